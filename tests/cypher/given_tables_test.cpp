// A cypher's letter values and a value set fill the tables they are given
// for the character set given, each its own, and leave the run's own tables
// as they were.
#include <gtest/gtest.h>

#include <string>

#include "engine/cypher/letter_values.h"
#include "engine/cypher/value_sets.h"
#include "engine/text/charset.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

// The run's own tables hold a mark while a test runs, which must still be
// there after it.
class GivenTables : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = text::values();
    text::values() = text::ValueTables{};
    text::values().char_value[static_cast<uint8_t>('A')] = 99;
  }
  void TearDown() override {
    EXPECT_EQ(text::values().char_value[static_cast<uint8_t>('A')], 99) << "the run's tables were written";
    text::values() = saved_;
  }

 private:
  text::ValueTables saved_;
};

TEST_F(GivenTables, LetterValuesGoIntoTheTablesGivenWithTheirModesAndSet) {
  // The built-in cypher: A 1, B 20, Z 8. The hyphen joins in the tables'
  // hyphen mode; the maqaf (0x9E) in their maqaf mode, under Hebrew only.
  struct Case {
    text::Charset set;
    int16_t hyphen_mode, maqaf_mode;
    uint16_t hyphen_word, maqaf_word;
  };
  const Case cases[] = {
      {text::Charset::latin, 1, 0, 1, 0},
      {text::Charset::latin, 0, 1, 0, 0},
      {text::Charset::hebrew, 0, 1, 0, 1},
      {text::Charset::hebrew, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.set)) + " " + std::to_string(c.hyphen_mode) + " " +
                 std::to_string(c.maqaf_mode));
    text::ValueTables t;
    t.hyphen_mode = c.hyphen_mode;
    t.maqaf_mode = c.maqaf_mode;
    t.char_value[static_cast<uint8_t>('#')] = t.word_char[static_cast<uint8_t>('#')] = 7;
    cypher::apply_letter_values(cypher::BUILTIN_VALUES, c.set, t);
    EXPECT_EQ(t.char_value[static_cast<uint8_t>('A')], 1);
    EXPECT_EQ(t.char_value[static_cast<uint8_t>('b')], 20);
    EXPECT_EQ(t.char_value[static_cast<uint8_t>('Z')], 8);
    EXPECT_EQ(t.char_value[static_cast<uint8_t>('#')], 0) << "every other character is cleared";
    EXPECT_EQ(t.word_char[static_cast<uint8_t>('#')], 0);
    EXPECT_EQ(t.word_char[static_cast<uint8_t>('\'')], 1);
    EXPECT_EQ(t.char_value[static_cast<uint8_t>('-')], 0);
    EXPECT_EQ(t.word_char[static_cast<uint8_t>('-')], c.hyphen_word);
    EXPECT_EQ(t.word_char[text::kMaqafCode], c.maqaf_word);
  }
}

TEST_F(GivenTables, AValueSetFillsTheTablesForTheCharacterSetGiven) {
  const cypher::ValueSet* standard = cypher::find_builtin_value_set("hebrew-standard");
  const cypher::ValueSet* ordinal = cypher::find_builtin_value_set("english-ordinal");
  ASSERT_NE(standard, nullptr);
  ASSERT_NE(ordinal, nullptr);
  text::ValueTables hebrew, latin, english;
  cypher::apply_value_set(*standard, text::Charset::hebrew, hebrew);
  const cypher::Placement in_latin = cypher::apply_value_set(*standard, text::Charset::latin, latin);
  cypher::apply_value_set(*ordinal, text::Charset::latin, english);
  // Code page 862: alef 0x80, final kaf 0x8A, tav 0x9A.
  EXPECT_EQ(hebrew.char_value[0x80], 1);
  EXPECT_EQ(hebrew.char_value[0x8A], 20);
  EXPECT_EQ(hebrew.char_value[0x9A], 400);
  EXPECT_NE(hebrew.word_char[0x9A], 0);
  // Code page 437 holds no Hebrew letter: 0x80 is C cedilla.
  EXPECT_EQ(in_latin.placed, 0);
  EXPECT_EQ(latin.char_value[0x80], 0);
  EXPECT_EQ(latin.word_char[0x80], 0);
  // English ordinal: G 7, o 15, d 4.
  EXPECT_EQ(english.char_value[static_cast<uint8_t>('G')], 7);
  EXPECT_EQ(english.char_value[static_cast<uint8_t>('o')], 15);
  EXPECT_EQ(english.char_value[static_cast<uint8_t>('d')], 4);
  EXPECT_EQ(english.char_value[0x80], 3) << "C cedilla takes its letter's value";
}

}  // namespace
