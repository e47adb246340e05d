// A cypher's letter values and a value set fill the tables they are given
// for the character set given, each its own, and leave the run's own tables
// as they were.
#include <gtest/gtest.h>

#include <string>

#include "engine/cypher/letter_values.h"
#include "engine/cypher/value_sets.h"
#include "engine/text/charset.h"
#include "engine/text/values.h"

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

TEST_F(GivenTables, LetterValuesGoIntoTheTablesGivenWithTheirHyphenMode) {
  // The built-in cypher: A 1, B 20, Z 8.
  text::ValueTables joined, apart;
  joined.hyphen_mode = 1;
  apart.hyphen_mode = 0;
  joined.char_value[static_cast<uint8_t>('#')] = apart.char_value[static_cast<uint8_t>('#')] = 7;
  cypher::apply_letter_values(cypher::BUILTIN_VALUES, joined);
  cypher::apply_letter_values(cypher::BUILTIN_VALUES, apart);
  for (const text::ValueTables* t : {&joined, &apart}) {
    EXPECT_EQ(t->char_value[static_cast<uint8_t>('A')], 1);
    EXPECT_EQ(t->char_value[static_cast<uint8_t>('b')], 20);
    EXPECT_EQ(t->char_value[static_cast<uint8_t>('Z')], 8);
    EXPECT_EQ(t->char_value[static_cast<uint8_t>('#')], 0) << "every other character is cleared";
    EXPECT_EQ(t->word_char[static_cast<uint8_t>('\'')], 1);
    EXPECT_EQ(t->char_value[static_cast<uint8_t>('-')], 0);
  }
  EXPECT_EQ(joined.word_char[static_cast<uint8_t>('-')], 1);
  EXPECT_EQ(apart.word_char[static_cast<uint8_t>('-')], 0);
}

TEST_F(GivenTables, AValueSetFillsTheTablesForTheCharacterSetGiven) {
  const cypher::ValueSet* standard = cypher::find_builtin_value_set("hebrew-standard");
  const cypher::ValueSet* ordinal = cypher::find_builtin_value_set("english-ordinal");
  ASSERT_NE(standard, nullptr);
  ASSERT_NE(ordinal, nullptr);
  text::ValueTables hebrew, latin, english;
  cypher::apply_value_set(*standard, core::Charset::hebrew, hebrew);
  const cypher::Placement in_latin = cypher::apply_value_set(*standard, core::Charset::latin, latin);
  cypher::apply_value_set(*ordinal, core::Charset::latin, english);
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
