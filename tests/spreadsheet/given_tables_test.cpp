// The spreadsheet's arithmetic on what it is given: the words of a segment
// under two sets of value tables in one process, and the triangle of sums
// of given word values with its 16-bit wrap-around.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/spreadsheet/segment_words.h"
#include "engine/spreadsheet/triangle.h"
#include "engine/text/values.h"

namespace {

// The letters valued a = 1 .. z = 26 in either case, or reversed (z = 1 ..
// a = 26); the hyphen a word character of value 0 when it joins.
text::ValueTables latin_tables(bool reversed, bool hyphen_joins) {
  text::ValueTables t;
  for (int i = 0; i < 26; ++i) {
    const uint16_t v = static_cast<uint16_t>(reversed ? 26 - i : i + 1);
    t.char_value['a' + i] = t.char_value['A' + i] = v;
    t.word_char['a' + i] = t.word_char['A' + i] = v;
  }
  t.word_char[static_cast<uint8_t>('-')] = hyphen_joins ? 1 : 0;
  return t;
}

TEST(SegmentWords, CountAndWordsFollowTheTablesGiven) {
  const text::ValueTables ordinal = latin_tables(false, false);
  const text::ValueTables joined = latin_tables(false, true);
  const text::ValueTables reversed = latin_tables(true, false);
  struct Case {
    const char* name;
    const text::ValueTables* tables;
    const char* segment;
    std::vector<std::string> words;  // word and value
    uint32_t total;
    size_t longest;
  };
  const Case cases[] = {
      {"ordinal", &ordinal, "x-ray ox", {"x 24", "ray 44", "ox 39"}, 107, 3},
      {"hyphen joins", &joined, "x-ray ox", {"x-ray 68", "ox 39"}, 107, 5},
      {"reversed", &reversed, "x-ray ox", {"x 3", "ray 37", "ox 15"}, 55, 3},
      // A run worth nothing is no word, but its width still counts.
      {"a run worth nothing", &joined, "--- ox", {"ox 39"}, 39, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string segment = c.segment;
    spreadsheet::SegmentCount count;
    std::vector<uint32_t> seen;
    EXPECT_TRUE(spreadsheet::count_valued_words(*c.tables, segment.c_str(), segment.size(), count, [&](uint32_t n) {
      seen.push_back(n);
      return true;
    }));
    EXPECT_EQ(count.words, c.words.size());
    EXPECT_EQ(count.total, c.total);
    EXPECT_EQ(count.longest, c.longest);
    EXPECT_EQ(seen.size(), c.words.size());
    std::vector<std::string> words;
    spreadsheet::for_each_valued_word(*c.tables, segment.c_str(), segment.size(), [&](size_t start, size_t n, uint16_t v) {
      words.push_back(segment.substr(start, n) + " " + std::to_string(v));
    });
    EXPECT_EQ(words, c.words);
  }
}

TEST(SegmentWords, CountingStopsWhenTheWatchSaysSo) {
  const text::ValueTables ordinal = latin_tables(false, false);
  const std::string segment = "a b c d";
  spreadsheet::SegmentCount count;
  EXPECT_FALSE(spreadsheet::count_valued_words(ordinal, segment.c_str(), segment.size(), count,
                                               [](uint32_t n) { return n < 2; }));
  EXPECT_EQ(count.words, 2u);
  EXPECT_EQ(count.total, 3u);
}

TEST(Triangle, RowsHoldTheSumsOfRunsInSixteenBits) {
  // Word values 3, 5, 65535, 2: every run of consecutive words, its sum
  // taken modulo 65536.
  const uint32_t n = 4;
  std::vector<size_t> row_start;
  spreadsheet::lay_out_triangle(n, row_start);
  EXPECT_EQ(row_start, (std::vector<size_t>{0, 0, 4, 7, 9, 0}));
  ASSERT_EQ(spreadsheet::triangle_cells(n), 10u);
  std::vector<uint16_t> sums(10, 0);
  const uint16_t words[] = {3, 5, 65535, 2};
  for (uint32_t j = 0; j < n; ++j) sums[row_start[1] + j] = words[j];
  for (uint32_t L = 2; L <= n; ++L) spreadsheet::fill_triangle_row(sums.data(), row_start, n, L);
  const std::vector<std::vector<uint16_t>> rows = {
      {3, 5, 65535, 2},
      {8, 4, 1},  // 5 + 65535 = 65540 and 65535 + 2 = 65537 wrap
      {7, 6},     // 3 + 5 + 65535, 5 + 65535 + 2
      {9},        // all four: 65545
  };
  for (uint32_t L = 1; L <= n; ++L) {
    SCOPED_TRACE(L);
    const std::vector<uint16_t> row(sums.begin() + static_cast<long>(row_start[L]),
                                    sums.begin() + static_cast<long>(row_start[L] + n - L + 1));
    EXPECT_EQ(row, rows[L - 1]);
  }
}

}  // namespace
