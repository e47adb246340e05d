// The spreadsheet build: the words it takes from a passage, the cell width
// rule, the display lines, the sums against a plain count, the refusals and
// the abort question.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "sheet_fixture.h"
#include "support/session.h"

namespace {

using namespace sheet_testing;
using spreadsheet::sheet;

// One row of the build table: a passage and the sheet expected from it. The rows given may stop
// short of the sheet's own lines, and the 100-word case gives none, so its text is checked in the
// word line alone.
struct BuildCase {
  const char* name;
  std::string passage;
  int n, width, digits;
  long total;
  int line_limit;
  std::string word_line;
  std::vector<std::string> rows;  // display lines 2, 3, ... (as far as given)
};

class BuildTable : public ::testing::TestWithParam<BuildCase> {};

// Lines are numbered as in the sheet's own records: 0 is a header, 1 the words, and r + 2 the sums
// of r + 1 consecutive words.
TEST_P(BuildTable, WordsWidthsAndLines) {
  SheetSession session;
  const BuildCase& c = GetParam();
  // An ASSERT, because every later check reads the sheet, which a refused build does not leave
  // behind. The screen is printed to show which box came up.
  ASSERT_EQ(build(c.passage), 0) << screen();
  const spreadsheet::Spreadsheet& s = sheet();
  EXPECT_TRUE(spreadsheet::spreadsheet_exists());
  EXPECT_EQ(s.word_count, c.n);
  EXPECT_EQ(s.cell_width, c.width);
  EXPECT_EQ(s.number_width, c.digits);
  EXPECT_EQ(s.segment_total, c.total);
  EXPECT_EQ(s.line_limit, c.line_limit);
  EXPECT_EQ(s.total_width, c.n * c.width);
  EXPECT_EQ(s.word_line, c.word_line);
  // 100000 columns is far past the widest line of the table (100 words of 12), so the whole line
  // comes back.
  EXPECT_EQ(spreadsheet::line_text(1, 0, 100000), c.word_line);
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const int line = static_cast<int>(i) + 2;
    EXPECT_EQ(spreadsheet::line_text(line, 0, 100000), c.rows[i]) << "line " << line;
  }
  // The header record and the bounds of every line.
  ASSERT_EQ(s.lines.size(), static_cast<size_t>(c.n + 3));
  // The header record carries the low 16 bits of the total in its indent; the totals of this table
  // are all small enough to be kept whole.
  EXPECT_EQ(s.lines[0].indent, static_cast<int32_t>(c.total & 0xFFFF));
  EXPECT_EQ(s.lines[0].length, c.width);
  EXPECT_EQ(s.lines[1].length, c.n * c.width);
  // The loop runs to r == n, one record past the last row of sums. For two words and a width of 4
  // the indents are 0, 2, 4 and the lengths 10, 8, 6.
  for (int r = 0; r <= c.n; ++r) {
    EXPECT_EQ(s.lines[r + 2].indent, c.width / 2 * r);
    EXPECT_EQ(s.lines[r + 2].length, c.n * c.width + 2 - c.width / 2 * r);
  }
  // That extra last record has bounds but no text.
  EXPECT_EQ(spreadsheet::line_text(c.n + 2, 0, 1000), "");
}

std::string repeat(const std::string& word, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += word + " ";
  return out;
}

// n copies of a word in slots of w, the trailing blanks cut.
std::string slots(const std::string& word, int w, int n) {
  std::string out;
  // The word must not be longer than w: the subtraction is unsigned and would wrap to a huge count
  // of blanks.
  for (int i = 0; i < n; ++i) out += word + std::string(static_cast<size_t>(w) - word.size(), ' ');
  // With nothing but blanks, find_last_not_of gives npos, and npos + 1 is 0, so the result is
  // empty.
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

// The word line loses its trailing blanks but the rows keep theirs: at a width of 4, "3   7   " is
// two full cells, and "  10  " is half a cell of indent and one cell. Hyphens inside a word add
// width but no value: well-to-do is 52 + 35 + 19 = 106.
INSTANTIATE_TEST_SUITE_P(
    Passages, BuildTable,
    ::testing::Values(
        BuildCase{"two_words", "ab cd", 2, 4, 2, 10, 5, "ab  cd", {"3   7   ", "  10  "}},
        BuildCase{"separators_around", "  ab,, cd.  ", 2, 4, 2, 10, 5, "ab  cd", {"3   7   ", "  10  "}},
        // An apostrophe alone and a hyphen alone have no value: no words.
        BuildCase{"zero_valued_runs", "' ab - cd '' --", 2, 4, 2, 10, 5, "ab  cd", {"3   7   ", "  10  "}},
        BuildCase{"three_words_odd", "ab cd ef", 3, 4, 2, 21, 5, "ab  cd  ef",
                  {"3   7   11  ", "  10  18  ", "    21  "}},
        BuildCase{"short_words_still_four", "a b", 2, 4, 1, 3, 5, "a   b", {"1   2   ", "  3   "}},
        BuildCase{"three_digit_total_long_word", "zzzzzzz a", 2, 8, 3, 183, 5, "zzzzzzz a",
                  {"182     1       ", "    183     "}},
        BuildCase{"lines_joined_by_blank", "ab\ncd ", 2, 4, 2, 10, 5, "ab  cd", {"3   7   ", "  10  "}},
        BuildCase{"hyphenated_word_whole", "well-to-do ab", 2, 12, 3, 109, 5, "well-to-do  ab",
                  {"106         3           ", "      109         "}},
        // Five digits of total against a longest word of 4: W0 = 4 + 5 + 2.
        BuildCase{"five_digit_total", repeat("zzzz", 100), 100, 12, 5, 10400, 103,
                  slots("zzzz", 12, 100), {}}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

// Every cell against the sum counted word by word, and every slice of every
// line against the line written out cell by cell.
TEST(Build, CellsAreTheSumsOfTheirWords) {
  SheetSession session;
  const std::vector<std::string> words = {"in",  "the", "beginning", "was", "word", "and", "light",
                                          "of",  "men", "shineth",   "a",   "dark", "zeal", "quiet",
                                          "xyz", "by",  "jot",       "it",  "lamp", "seven"};
  std::string passage;
  // The semicolon stands between blanks as a run of its own and must add no word; the word count
  // below confirms it.
  for (const auto& w : words) passage += w + " ; ";
  ASSERT_EQ(build(passage), 0);
  const spreadsheet::Spreadsheet& s = sheet();
  const int n = static_cast<int>(words.size());
  ASSERT_EQ(s.word_count, n);
  const int W = s.cell_width;
  for (int len = 1; len <= n; ++len) {
    for (int j = 0; j + len <= n; ++j) {
      unsigned sum = 0;
      for (int k = j; k < j + len; ++k) sum += letters(words[k]);
      // The first argument of cell is the number of consecutive words and the second the index of
      // the first one, from 0. Reducing the plain sum once at the end gives the same value as
      // wrapping at each addition.
      EXPECT_EQ(spreadsheet::cell(len, j), sum % 65536) << len << " words from " << j;
    }
  }
  for (int r = 0; r < n; ++r) {
    // Row r is moved in by half a cell for each row above it and has n - r cells, since a run of r
    // + 1 words can start at only that many places.
    std::string full(static_cast<size_t>(W / 2 * r), ' ');
    for (int j = 0; j < n - r; ++j) {
      char cellText[40];
      // Each sum stands at the left of its cell with blanks up to W. The buffer takes 39
      // characters and the terminator, so W has to stay below 40 for this word list.
      std::snprintf(cellText, sizeof cellText, "%-*u", W, static_cast<unsigned>(spreadsheet::cell(r + 1, j)));
      full += cellText;
    }
    ASSERT_EQ(spreadsheet::line_text(r + 2, 0, 1 << 20), full) << "line " << r + 2;
    // The starts cover the line's first column, places that fall in the indent of the lower rows,
    // the first digit, the last column and the position just past the end.
    for (size_t from : {size_t{0}, size_t{1}, size_t{5}, static_cast<size_t>(W / 2 * r), size_t{77}, full.size() - 1, full.size()}) {
      for (size_t count : {size_t{1}, size_t{3}, size_t{77}}) {
        // A start at or past the end must give an empty text. The test is made before substr,
        // which throws when the start lies beyond the end.
        EXPECT_EQ(spreadsheet::line_text(r + 2, from, count), from < full.size() ? full.substr(from, count) : "")
            << "line " << r + 2 << " from " << from << " count " << count;
      }
    }
  }
}

// Cells wrap at 65536 while the total keeps every word's value.
TEST(Build, SumsWrapWhileTheTotalDoesNot) {
  SheetSession session;
  // 40000 still fits in 16 bits, so only the sum of two words passes the limit: 80000 - 65536 =
  // 14464. A nonzero word_char makes the letter part of a word.
  text::values().char_value['q'] = 40000;
  text::values().word_char['q'] = 1;
  ASSERT_EQ(build("q q"), 0);
  const spreadsheet::Spreadsheet& s = sheet();
  EXPECT_EQ(s.segment_total, 80000);
  EXPECT_EQ(s.number_width, 5);
  EXPECT_EQ(s.cell_width, 12);
  EXPECT_EQ(spreadsheet::cell(1, 0), 40000);
  EXPECT_EQ(spreadsheet::cell(2, 0), 80000 - 65536);
  EXPECT_EQ(s.lines[0].indent, 80000 & 0xFFFF);
  EXPECT_EQ(spreadsheet::line_text(3, 0, 100), "      14464       ");
}

// A word longer than the old 64-character buffer is held whole and the cell
// is wide enough for it.
TEST(Build, LongWordsAreHeldWhole) {
  SheetSession session;
  const std::string longword(90, 'k');
  ASSERT_EQ(build(longword + " ab"), 0);
  const spreadsheet::Spreadsheet& s = sheet();
  // 90 letters and two blanks; the three digits of the total, 993, need far less.
  EXPECT_EQ(s.cell_width, 92);
  EXPECT_EQ(s.word_line, longword + "  ab");
  EXPECT_EQ(spreadsheet::cell(2, 0), 90 * 11 + 3);
}

TEST(Build, RefusesFewerThanTwoWords) {
  SheetSession session;
  // No text at all, one word, runs without value only, and one word followed by such runs.
  for (const char* passage : {"", "ab", " ' - ,,", "ab ' -"}) {
    // A good sheet is built before each refusal, so its absence afterwards is the work of the
    // refused build.
    ASSERT_EQ(build("ab cd"), 0);
    platform::headless_push_keys({' '});
    EXPECT_FALSE(runs_out([&] { EXPECT_EQ(build(passage), -2); })) << passage;
    EXPECT_FALSE(spreadsheet::spreadsheet_exists()) << passage;
  }
  arm_snap();
  // SNAP stands ahead of the key that closes the box, so the snapshot is taken while the box is
  // still up.
  platform::headless_push_keys({SNAP, ' '});
  EXPECT_EQ(build("lonely"), -2);
  const std::string shown = snapped();
  for (const char* line : {"SPREADSHEET PROBLEM", "A Request to Transfer Marked Text",
                           "Has Been Determined to Have Fewer", "Than Two Words in the Text Segment",
                           "Please Select a Text Segment which", "Contains Two or More Words"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
}

TEST(Build, MemoryRefusalReleasesEverything) {
  SheetSession session;
  std::string passage;
  for (int i = 0; i < 300; ++i) passage += "word ";
  const size_t used = platform::pool_used();
  // 300 words make 300 * 301 / 2 = 45150 sums, over 90000 bytes at 16 bits each, so 60000 bytes
  // beyond the present use cannot hold them.
  platform::set_pool_budget(used + 60000);
  platform::headless_push_keys({SNAP, ' '});
  EXPECT_EQ(build(passage), -1);
  EXPECT_NE(snapped().find("Available Memory Exceeded"), std::string::npos) << snapped();
  EXPECT_FALSE(spreadsheet::spreadsheet_exists());
  // The pool is back at its level from before the build: nothing taken up to the refusal is kept.
  EXPECT_EQ(platform::pool_used(), used);
}

// A previous sheet is gone once a new build starts, whatever its outcome.
TEST(Build, NewBuildOrNewTextDiscardsTheSheet) {
  SheetSession session;
  ASSERT_EQ(build("ab cd"), 0);
  platform::headless_push_keys({' '});
  EXPECT_EQ(build("ab"), -2);
  EXPECT_FALSE(spreadsheet::spreadsheet_exists());
  // The refusal above left no sheet, so a new one is needed to show that loading a text discards
  // it too.
  ASSERT_EQ(build("ab cd"), 0);
  ASSERT_EQ(text::load_text("C:\\WORK.TXT"), 1);
  EXPECT_FALSE(spreadsheet::spreadsheet_exists());
}

struct AbortCase {
  const char* name;
  std::vector<int> keys;
  int result;
};

class AbortQuestion : public ::testing::TestWithParam<AbortCase> {};

TEST_P(AbortQuestion, KeyDuringRendering) {
  SheetSession session;
  const std::string passage = "the light shineth in darkness and the darkness comprehended it not";
  ASSERT_EQ(build(passage), 0);
  // The sums of an undisturbed build are copied out first, because the second build replaces the
  // sheet they come from.
  std::vector<uint16_t> plain;
  for (int len = 1; len <= sheet().word_count; ++len)
    for (int j = 0; j + len <= sheet().word_count; ++j) plain.push_back(spreadsheet::cell(len, j));

  // The waiting key makes the build stop and ask. The first queued key, x, is that interruption,
  // and the ones after it answer the question.
  platform::headless_key_pending(true);
  platform::headless_push_keys(GetParam().keys);
  EXPECT_EQ(build(passage), GetParam().result);
  // No key may be left over: x must not be taken as an answer, and the question must be asked only
  // once.
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  if (GetParam().result == 0) {
    std::vector<uint16_t> again;
    for (int len = 1; len <= sheet().word_count; ++len)
      for (int j = 0; j + len <= sheet().word_count; ++j) again.push_back(spreadsheet::cell(len, j));
    EXPECT_EQ(again, plain);
  } else {
    EXPECT_FALSE(spreadsheet::spreadsheet_exists());
  }
}

// ENTER alone continues, so No is highlighted at first; UP moves to Yes. Abandoning gives -2, the
// same result as a passage of too few words.
INSTANTIATE_TEST_SUITE_P(
    Answers, AbortQuestion,
    ::testing::Values(AbortCase{"no_continues", {'x', ui::key::ENTER}, 0},
                      AbortCase{"yes_abandons", {'x', ui::key::UP, ui::key::ENTER}, -2}),
    [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

TEST(Build, AbortQuestionWording) {
  SheetSession session;
  platform::headless_key_pending(true);
  platform::headless_push_keys({'x', SNAP, ui::key::ENTER});
  EXPECT_EQ(build("ab cd ef"), 0);
  const std::string shown = snapped();
  for (const char* line : {"SPREADSHEET CREATION MANAGER", "Abort Spreadsheet Request?", "YES - Abort",
                           "NO  - Continue", "Building Spreadsheet...", "3 Words in Block"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
}

}  // namespace

namespace {

// Sizes past 16 bits: a sheet wider than 65535 columns is built and viewed
// whole; a passage of more words than the 16-bit count holds is refused.
TEST(BuildSizes, WiderThanSixteenBits) {
  SheetSession session;
  std::string passage;
  // 7000 words in cells of 12 make 84000 columns, past the 65535 of a 16-bit number. The sum of
  // all, 7000 * 3 = 21000, still fits its cell without wrapping.
  for (int i = 0; i < 7000; ++i) passage += "ab ";
  ASSERT_EQ(build(passage), 0);
  const spreadsheet::Spreadsheet& s = sheet();
  EXPECT_EQ(s.cell_width, 12);
  EXPECT_EQ(s.total_width, 84000);
  EXPECT_EQ(s.lines[1].length, 84000);
  // The last cell starts at 6999 * 12 = 83988. 20 columns are asked for, but only the 12 up to the
  // end of the line come back.
  EXPECT_EQ(spreadsheet::line_text(2, 83988, 20), "3           ");
  EXPECT_EQ(spreadsheet::line_text(7001, 0, 1 << 20), std::string(6 * 6999, ' ') + "21000       ");
  EXPECT_EQ(spreadsheet::cell(7000, 0), 21000);

  platform::headless_push_keys({ui::key::DEL});
  EXPECT_TRUE(runs_out([] { spreadsheet::view_spreadsheet(sheet().line_limit, sheet().total_width); }));
  EXPECT_EQ(testing_support::cells_text(1, 0, 14), "[0001] [83988]");
  // The window of 77 columns stands against the right end of the sheet, at column 83923, and the
  // last cell lies inside it.
  EXPECT_EQ(spreadsheet::viewer_state().window_left, 84000 - 77);
}

TEST(BuildSizes, MoreWordsThanTheCountHolds) {
  SheetSession session;
  std::string passage;
  // 65536 is the first count that 16 bits cannot hold. The refusal shows the same box and result
  // as a lack of memory.
  for (int i = 0; i < 65536; ++i) passage += "a ";
  platform::headless_push_keys({SNAP, ' '});
  EXPECT_EQ(build(passage), -1);
  EXPECT_NE(snapped().find("Available Memory Exceeded"), std::string::npos) << snapped();
  EXPECT_FALSE(spreadsheet::spreadsheet_exists());
}

}  // namespace
