// Word scanning, word values and range totals over the value tables.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

// Letters valued by their place in the alphabet, as a cypher load leaves
// them; the apostrophe always joins, the hyphen follows the mode.
void alphabet_tables(int hyphen) {
  text::ValueTables& t = text::values();
  t = text::ValueTables{};
  for (int i = 0; i < 26; ++i) {
    for (char c : {static_cast<char>('A' + i), static_cast<char>('a' + i)}) {
      t.char_value[static_cast<uint8_t>(c)] = static_cast<uint16_t>(i + 1);
      t.word_char[static_cast<uint8_t>(c)] = static_cast<uint16_t>(i + 1);
    }
  }
  t.word_char[static_cast<uint8_t>('\'')] = 1;
  text::set_hyphen_mode(hyphen);
}

void hand_value(uint8_t code, uint16_t value) {
  text::values().char_value[code] = value;
  text::values().word_char[code] = value;
}

int count_words(const std::string& s) {
  int n = 0;
  const char* at = s.c_str();
  int remaining = static_cast<int>(s.size());
  for (;;) {
    text::WordScan w = text::next_word(at, remaining);
    if (!w.found) break;
    ++n;
    at += w.start + w.length;
    remaining -= w.after;
  }
  return n;
}

struct TotalCase {
  const char* name;
  std::string text;
  int hyphen;
  int words;
  int32_t total;
};

TEST(WordTotals, TableOfTexts) {
  const TotalCase cases[] = {
      {"hyphen joins", "well-known", 1, 1, 129},
      {"hyphen separates", "well-known", 0, 2, 129},
      {"apostrophe joins", "don't", 1, 1, 53},
      {"apostrophe joins with hyphen off", "don't", 0, 1, 53},
      {"quoted word keeps its value", "'word'", 1, 1, 60},
      {"case does not matter", "Word WORD word", 1, 3, 180},
      {"double hyphen is a word of value 0", "--", 1, 1, 0},
      {"double hyphen is no word when off", "--", 0, 0, 0},
      {"lone apostrophe", "'", 0, 1, 0},
      {"only punctuation", "  ,.;!?  ", 1, 0, 0},
      {"digits are separators", "1988", 1, 0, 0},
      {"empty text", "", 1, 0, 0},
      {"words among punctuation", "In the beginning, God.", 1, 4, 23 + 33 + 81 + 26},
  };
  for (const TotalCase& c : cases) {
    alphabet_tables(c.hyphen);
    EXPECT_EQ(count_words(c.text), c.words) << c.name;
    EXPECT_EQ(text::range_value(c.text.c_str(), static_cast<int>(c.text.size())), c.total) << c.name;
  }
}

TEST(WordTotals, HandValuesJoinAndSplitWords) {
  alphabet_tables(1);
  const std::string cafe = "caf\x82";
  hand_value(0x82, 5);
  EXPECT_EQ(count_words(cafe), 1);
  EXPECT_EQ(text::range_value(cafe.c_str(), 4), 3 + 1 + 6 + 5);
  // Given 0 again, the character splits: "caf" is the word, the rest a separator.
  hand_value(0x82, 0);
  text::WordScan w = text::next_word(cafe.c_str(), 4);
  ASSERT_TRUE(w.found);
  EXPECT_EQ(w.length, 3);
  EXPECT_EQ(text::range_value(cafe.c_str(), 4), 10);
}

struct WrapCase {
  int characters;
  int16_t word;   // the 16-bit sum read as signed
  int32_t total;  // widened with its sign
};

TEST(WordTotals, SixteenBitWordValuesWrapAndWidenWithSign) {
  alphabet_tables(1);
  hand_value(0x82, 999);
  const WrapCase cases[] = {
      {32, 31968, 31968},                     // still positive
      {40, -25576, -25576},                   // 39960 counts as 39960 - 65536
      {66, 398, 398},                         // 65934 wraps to 398
  };
  for (const WrapCase& c : cases) {
    const std::string word(c.characters, '\x82');
    EXPECT_EQ(text::word_value(word.c_str(), c.characters), c.word) << c.characters;
    EXPECT_EQ(text::range_value(word.c_str(), c.characters), c.total) << c.characters;
  }
  // Two such words in one range add as signed numbers.
  const std::string two = std::string(40, '\x82') + " " + std::string(40, '\x82');
  EXPECT_EQ(text::range_value(two.c_str(), static_cast<int>(two.size())), -51152);
}

struct ScanCase {
  const char* text;
  int limit;
  bool found;
  int start, length, after;
};

TEST(NextWord, StartLengthAndAfter) {
  alphabet_tables(1);
  const ScanCase cases[] = {
      {"abc def", 7, true, 0, 3, 3},
      {"  abc def", 9, true, 2, 3, 5},
      {"ab cd", 3, true, 0, 2, 2},
      {" abc", 1, false, 0, 0, 1},   // the word starts at the limit: not in range
      {"abc", 0, false, 0, 0, 1},    // empty range
      {",,,", 3, false, 0, 0, 1},
      {"x", 1, true, 0, 1, 1},       // the NUL after the range ends the word
  };
  for (const ScanCase& c : cases) {
    text::WordScan w = text::next_word(c.text, c.limit);
    EXPECT_EQ(w.found, c.found) << c.text << " / " << c.limit;
    EXPECT_EQ(w.after, c.after) << c.text << " / " << c.limit;
    if (c.found) {
      EXPECT_EQ(w.start, c.start) << c.text;
      EXPECT_EQ(w.length, c.length) << c.text;
    }
  }
}

TEST(HyphenMode, MirroredInTheWordCharacterTable) {
  alphabet_tables(1);
  for (int on : {0, 1, 0}) {
    text::set_hyphen_mode(on);
    EXPECT_EQ(text::values().hyphen_mode, on);
    EXPECT_EQ(text::values().word_char[static_cast<uint8_t>('-')], on);
    EXPECT_EQ(text::values().char_value[static_cast<uint8_t>('-')], 0);
  }
}

}  // namespace

namespace {

// Ranges longer than 16 bits count: a word, or a run of separators, of
// 40,000 characters is found whole and the scan goes on past it.
TEST(NextWord, WordsAndGapsBeyondSixteenBits) {
  alphabet_tables(1);
  const struct {
    const char* what;
    std::string text;
    int start, length, after;
    int32_t total;
  } cases[] = {
      // 40,000 a's are worth 40,000, a 16-bit sum that reads as 40,000 - 65,536.
      {"a long word", std::string(40000, 'a'), 0, 40000, 40000, -25536},
      {"a long gap", std::string(40000, ' ') + "b", 40000, 1, 40001, 2},
      {"a long gap between words", "c" + std::string(40000, ',') + "d", 0, 1, 1, 3 + 4},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.text.size());
    const text::WordScan w = text::next_word(c.text.c_str(), n);
    EXPECT_TRUE(w.found) << c.what;
    EXPECT_EQ(w.start, c.start) << c.what;
    EXPECT_EQ(w.length, c.length) << c.what;
    EXPECT_EQ(w.after, c.after) << c.what;
    EXPECT_EQ(text::range_value(c.text.c_str(), n), c.total) << c.what;
  }
}

}  // namespace
