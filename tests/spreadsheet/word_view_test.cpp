// Word View: the chunks of whole cells, the three ways in (a cell, the whole
// sheet, a passage straight from a view), the values under the words, the
// direct view's limits, and the keys that page through the buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "sheet_fixture.h"
#include "support/session.h"
#include "ui/keys.h"

namespace {

using namespace sheet_testing;
namespace key = ui::key;

// Reads row i of the view's window, counted from 1: window row 1 is screen row 3, and the text
// runs for 77 columns from column 1. Comparisons therefore need an expected text of exactly 77
// characters, which padded supplies.
std::string window_row(int i) { return testing_support::cells_text(i + 2, 1, 77); }

// Cuts or fills text to exactly n characters. The default suits window_row; the chunk tests pass a
// cell or chunk width instead, so that a short tag such as "w0" takes up its full cell.
std::string padded(const std::string& text, size_t n = 77) {
  std::string out = text.substr(0, n);
  out.resize(n, ' ');
  return out;
}

struct ChunkCase {
  const char* name;
  int cell_width, words;
  // Three records a chunk (words, values, blank) plus record 0, so three chunks give 3 * 3 + 1 =
  // 10.
  int count;
  std::vector<int> lengths;  // of the chunks
};

class Chunking : public ::testing::TestWithParam<ChunkCase> {};

// Builds two strings of equal cells, has them cut into chunks, and compares the records with the
// source strings piece by piece. The tags differ from cell to cell, so a chunk that begins in the
// wrong cell fails the comparison.
TEST_P(Chunking, WholeCellsPerLine) {
  SheetSession session;
  const ChunkCase& c = GetParam();
  std::string words, values;
  for (int i = 0; i < c.words; ++i) {
    char slot[16];
    std::snprintf(slot, sizeof slot, "w%d", i);
    words += padded(slot, static_cast<size_t>(c.cell_width));
    std::snprintf(slot, sizeof slot, "%d", i);
    values += padded(slot, static_cast<size_t>(c.cell_width));
  }
  const int length = c.words * c.cell_width;
  ASSERT_EQ(spreadsheet::build_word_view(words, values, length, c.cell_width), c.count);
  const spreadsheet::WordViewBuffer& b = spreadsheet::word_view_buffer();
  // Asserted, not just expected: the loop below indexes records up to 3 * k + 3 and must not run
  // on a buffer that holds fewer.
  ASSERT_EQ(b.count, c.count);
  int from = 0;
  for (size_t k = 0; k < c.lengths.size(); ++k) {
    // Chunks count from 0 but their records from 1: chunk 0 is records 1 to 3, chunk 1 is records
    // 4 to 6.
    const auto& w = b.records[3 * k + 1];
    const auto& v = b.records[3 * k + 2];
    const auto& blank = b.records[3 * k + 3];
    EXPECT_EQ(w.length, c.lengths[k]);
    EXPECT_EQ(v.length, c.lengths[k]);
    EXPECT_EQ(blank.length, c.lengths[k]);
    // The text is taken by the record's own length, so the test does not rely on a terminator
    // after it.
    EXPECT_EQ(std::string(w.text, w.length), words.substr(from, c.lengths[k]));
    EXPECT_EQ(std::string(v.text, v.length), values.substr(from, c.lengths[k]));
    EXPECT_EQ(std::string(blank.text, blank.length), std::string(c.lengths[k], ' '));
    // A chunk always starts at a cell.
    EXPECT_EQ(from % c.cell_width, 0);
    from += c.lengths[k];
  }
  // The lengths in the table must add up to the full text, as in 72 + 72 + 16 = 160 = 20 * 8; a
  // case that left cells out would fail here.
  EXPECT_EQ(from, length);
}

// A line takes as many whole cells as fit in 77 columns, and at least one. Width 8 gives 77 / 8 =
// 9 cells or 72 columns, so 20 words leave two cells, 16 columns, for the third chunk. The "nine
// words" of the first name are those of one line, not of the case.
INSTANTIATE_TEST_SUITE_P(
    Widths, Chunking,
    ::testing::Values(ChunkCase{"width_8_nine_words", 8, 20, 10, {72, 72, 16}},
                      ChunkCase{"width_8_exact_multiple", 8, 18, 7, {72, 72}},
                      ChunkCase{"width_12_six_words", 12, 7, 7, {72, 12}},
                      ChunkCase{"width_40_one_word", 40, 3, 10, {40, 40, 40}},
                      // Wider than the window: still one cell per line.
                      ChunkCase{"width_82_wider_than_window", 82, 2, 7, {82, 82}}),
    [](const ::testing::TestParamInfo<ChunkCase>& info) { return std::string(info.param.name); });

// Builds the expected 80-column header row, with the header centred around column 38. A header of
// 65 characters starts at column 38 - 32 = 6. The replaced stretch is as long as the header, so
// the bar keeps its 79 columns, and the last column is added as a blank.
std::string header_bar(const std::string& header) {
  std::string bar(79, ' ');
  bar.replace(static_cast<size_t>(38 - static_cast<int>(header.size()) / 2), header.size(), header);
  return bar + " ";
}

struct DirectCase {
  const char* name;
  std::string passage;
  long held_total;  // what the view holds for the marked segment
  std::string words_row, values_row;
  // Kept apart from values_row because the two can print one number differently: 40000 in the
  // header is -25536 in the row.
  std::string line_value;
};

class DirectWordView : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectWordView, WordsAndValues) {
  SheetSession session;
  // 40000 is more than a signed 16-bit number holds, so the values row shows 40000 - 65536 =
  // -25536. The letter must also count as a word character, or it would not form a word.
  text::values().char_value['q'] = 40000;
  text::values().word_char['q'] = 1;
  text::values().char_value['w'] = 23;
  const DirectCase& c = GetParam();
  text::values().segment_total = static_cast<int32_t>(c.held_total);
  // With no keys in the script, the view draws itself and runs out at its first request for a key.
  // That leaves its screen standing for the checks below.
  platform::headless_push_keys({});
  ASSERT_TRUE(runs_out([&] { spreadsheet::word_view_direct(c.passage.c_str()); }));
  EXPECT_EQ(window_row(1), padded(c.words_row)) << testing_support::screen_dump();
  EXPECT_EQ(window_row(2), padded(c.values_row));
  EXPECT_EQ(window_row(3), padded(""));
  EXPECT_EQ(testing_support::row_text(1),
            header_bar("[ Word View ]     Line Value = " + c.line_value + "   Cypher = 6      ENTER to Exit"));
  // The header is in reverse video over 79 columns; the last column is left out of this check.
  EXPECT_EQ(testing_support::reverse_map(1).substr(0, 79), std::string(79, '#'));
}

INSTANTIATE_TEST_SUITE_P(
    Passages, DirectWordView,
    ::testing::Values(DirectCase{"single_word", "lamp", 42, "lamp", "42", "42"},
                      DirectCase{"value_longer_than_word", "w", 23, "w", "23", "23"},
                      // Five digits under one letter: W = 3 + 5 + 2 + 2 holds them all.
                      DirectCase{"five_digits_under_one_letter", "q", 40000, "q", "-25536", "40000"},
                      DirectCase{"two_words", "ab, cd", 10, "ab  cd", "3   7", "10"},
                      // Values of 32768 and more print with a sign here.
                      DirectCase{"signed_values", "q ab", -25533, "q           ab", "-25536      3", "-25533"}),
    [](const ::testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.name); });

TEST(WordViewDirect, SingleWordIsOneChunk) {
  SheetSession session;
  text::values().segment_total = 42;
  platform::headless_push_keys({});
  ASSERT_TRUE(runs_out([] { spreadsheet::word_view_direct("lamp"); }));
  // One chunk makes 3 * 1 + 1 = 4 records.
  EXPECT_EQ(spreadsheet::word_view_buffer().count, 4);
}

TEST(WordViewDirect, FiveHundredTwelveWordsAndNoMore) {
  SheetSession session;
  std::string passage;
  for (int i = 0; i < 512; ++i) passage += "ab ";
  // Each "ab" is worth 3, so the total is 1536, whose four digits enter into the cell width.
  text::values().segment_total = 512 * 3;
  platform::headless_push_keys({});
  ASSERT_TRUE(runs_out([&] { spreadsheet::word_view_direct(passage.c_str()); }));
  // W = 10 (four digits of total against words of 2), seven words a line.
  EXPECT_EQ(spreadsheet::word_view_buffer().count, 3 * 74 + 1);

  // The passage ends in a space, so this adds a 513th word instead of lengthening the last one.
  passage += "ab";
  // Empties the buffer of the first view, so that the count of 0 at the end shows the refused
  // passage put nothing in it.
  spreadsheet::free_word_view();
  arm_snap();
  // SNAP comes first, to keep a copy of the screen while the box is up; the space then closes the
  // box.
  platform::headless_push_keys({SNAP, ' '});
  EXPECT_EQ(spreadsheet::word_view_direct(passage.c_str()), 0);
  for (const char* line : {"Can Not Load Text Segment into", "Word View Buffer", "Text Segment Exceeds the",
                           "Word View Buffer Size", "513 Words in Block"})
    EXPECT_NE(snapped().find(line), std::string::npos) << line << "\n" << snapped();
  EXPECT_EQ(spreadsheet::word_view_buffer().count, 0);
}

TEST(WordViewDirect, NoWords) {
  SheetSession session;
  arm_snap();
  platform::headless_push_keys({SNAP, ' '});
  // Apostrophes and hyphens without a letter do not make a word, so the passage is refused with a
  // box and a return of 0.
  EXPECT_EQ(spreadsheet::word_view_direct(" ' -- "), 0);
  for (const char* line : {"WORD VIEW PROBLEM", "Than One Word in the Text Segment", "Contains One or More Words"})
    EXPECT_NE(snapped().find(line), std::string::npos) << line << "\n" << snapped();
}

TEST(WordViewDirect, LeavesTheSpreadsheetAlone) {
  SheetSession session;
  ASSERT_EQ(build("ab cd ef gh"), 0);
  // A copy, taken before the direct view runs; "after" below is a reference to the live sheet.
  const spreadsheet::Spreadsheet before = spreadsheet::sheet();
  // The cypher, cycle and total now differ from those of the sheet, and the passage has a
  // 12-letter word. If the direct view stored its own widths or cypher in the sheet, the
  // comparisons below would show it.
  cypher::cypher_state().number = 9;
  cypher::cypher_state().cycle_text = "3 5 ";
  text::values().segment_total = 1234567;
  platform::headless_push_keys({key::ESC});
  EXPECT_EQ(spreadsheet::word_view_direct("zzzzzzzzzzzz yy x"), 0);
  const spreadsheet::Spreadsheet& after = spreadsheet::sheet();
  EXPECT_EQ(after.number_width, before.number_width);
  EXPECT_EQ(after.cell_width, before.cell_width);
  EXPECT_EQ(after.build_cypher, 6);
  EXPECT_EQ(after.build_cycle, "11");
  EXPECT_EQ(after.word_line, before.word_line);
  EXPECT_TRUE(spreadsheet::spreadsheet_exists());
}

TEST(WordViewFromSheet, CellAndWholeSheet) {
  SheetSession session;
  ASSERT_EQ(build("ab cd ef gh"), 0);
  // A value on line 2: that one word.
  platform::headless_push_keys({key::RIGHT, key::ENTER});
  ASSERT_TRUE(runs_out([] { spreadsheet::view_spreadsheet(7, 16); }));
  EXPECT_EQ(window_row(1), padded("cd"));
  EXPECT_EQ(window_row(2), padded("7"));
  EXPECT_EQ(testing_support::row_text(1),
            header_bar("[ Word View ]     Line Value = 7    Cypher = 6      ENTER to Exit"));
  // The total cell: every word.
  platform::headless_push_keys({'-', key::ENTER});
  ASSERT_TRUE(runs_out([] { spreadsheet::view_spreadsheet(7, 16); }));
  EXPECT_EQ(window_row(1), padded("ab  cd  ef  gh"));
  EXPECT_EQ(window_row(2), padded("3   7   11  15"));
  EXPECT_EQ(testing_support::row_text(1),
            header_bar("[ Word View ]     Line Value = 36   Cypher = 6      ENTER to Exit"));
  // Three words from the middle of line 4.
  platform::headless_push_keys({key::RIGHT, key::RIGHT, key::DOWN, key::ENTER});
  ASSERT_TRUE(runs_out([] { spreadsheet::view_spreadsheet(7, 16); }));
  EXPECT_EQ(window_row(1), padded("cd  ef  gh"));
  EXPECT_EQ(window_row(2), padded("7   11  15"));

  // Display menu: the whole sheet under the cypher it was built with.
  cypher::cypher_state().number = 12;
  platform::headless_push_keys({});
  ASSERT_TRUE(runs_out([] { spreadsheet::word_view_display(); }));
  EXPECT_EQ(window_row(1), padded("ab  cd  ef  gh"));
  EXPECT_EQ(window_row(2), padded("3   7   11  15"));
  EXPECT_EQ(testing_support::row_text(1),
            header_bar("[ Word View ]     Line Value = 36   Cypher = 6    ESC to Exit"));
}

TEST(WordViewFromSheet, EnterReturnsToTheViewer) {
  SheetSession session;
  ASSERT_EQ(build("ab cd ef gh"), 0);
  // The first ENTER opens the view on "cd", the second closes it, and the viewer then runs out of
  // keys. Its row holds the four words again, and the view's buffer has been released.
  platform::headless_push_keys({key::RIGHT, key::ENTER, key::ENTER});
  ASSERT_TRUE(runs_out([] { spreadsheet::view_spreadsheet(7, 16); }));
  EXPECT_EQ(testing_support::cells_text(1, 0, 13), "[0001] [0004]");
  EXPECT_EQ(window_row(1), padded("ab  cd  ef  gh"));
  EXPECT_EQ(spreadsheet::word_view_buffer().count, 0);
}

// Thirty chunks of cell width 8, so 91 records: record 3c+1 starts "cNN",
// 3c+2 "vNN", 3c+3 is blank.
struct PageCase {
  const char* name;
  std::vector<int> keys;
  // The record expected on window row 1 after the keys.
  int top;
};

class WordViewKeys : public ::testing::TestWithParam<PageCase> {};

// Gives the first three characters expected of a record. For record 71, 70 / 3 = 23 with remainder
// 1, so it is "v23"; record 21 has remainder 2 and is blank.
std::string record_text(int record) {
  const int c = (record - 1) / 3;
  char text[16];
  switch ((record - 1) % 3) {
    case 0: std::snprintf(text, sizeof text, "c%02d", c); return text;
    case 1: std::snprintf(text, sizeof text, "v%02d", c); return text;
    default: return "   ";
  }
}

TEST_P(WordViewKeys, TopRecord) {
  SheetSession session;
  std::string words, values;
  for (int c = 0; c < 30; ++c) {
    char slot[8];
    std::snprintf(slot, sizeof slot, "c%02d", c);
    // 72 columns are nine cells of 8, one full line, so each tag starts a chunk of its own.
    words += padded(slot, 72);
    std::snprintf(slot, sizeof slot, "v%02d", c);
    values += padded(slot, 72);
  }
  const int count = spreadsheet::build_word_view(words, values, 30 * 72, 8);
  ASSERT_EQ(count, 91);
  platform::headless_push_keys(GetParam().keys);
  ASSERT_TRUE(runs_out([&] { spreadsheet::word_view(count, "[ Word View ]", "0"); }));
  const int top = GetParam().top;
  EXPECT_EQ(window_row(1).substr(0, 3), record_text(top)) << testing_support::screen_dump();
  // Top records such as 21 and 81 are blank, so row 1 alone could not tell them from other blank
  // records; the 20 rows together can. Rows past record 90 must be blank.
  for (int i = 1; i <= 20; ++i) {
    const int record = top + i - 1;
    EXPECT_EQ(window_row(i).substr(0, 3), record < count ? record_text(record) : "   ") << "row " << i;
  }
}

// The last record is 90, so a top of 71 fills the 20 rows exactly. END from the start stops there,
// but after three page downs it goes on to 81 and leaves ten rows empty. The keypad script goes
// through 21, 22, 21, 20, 21 and 1 before its END gives 71.
INSTANTIATE_TEST_SUITE_P(
    Scripts, WordViewKeys,
    ::testing::Values(PageCase{"start", {}, 1},
                      PageCase{"down", {key::DOWN}, 2},
                      PageCase{"right_and_left", {key::RIGHT, key::RIGHT, key::LEFT}, 2},
                      PageCase{"up_at_top", {key::UP}, 1},
                      PageCase{"page_down", {key::PGDN}, 21},
                      PageCase{"page_down_to_last_page", {key::PGDN, key::PGDN, key::PGDN, key::PGDN, key::PGDN}, 71},
                      PageCase{"end_far_from_the_end", {key::END}, 71},
                      PageCase{"end_near_the_end", {key::PGDN, key::PGDN, key::PGDN, key::END}, 81},
                      PageCase{"down_on_the_last_record", {key::END, key::DOWN}, 71},
                      PageCase{"page_up", {key::END, key::PGUP}, 51},
                      PageCase{"page_up_to_top", {key::PGDN, key::DOWN, key::PGUP}, 2},
                      PageCase{"page_up_at_top", {key::PGUP}, 1},
                      PageCase{"home", {key::END, key::HOME}, 1},
                      PageCase{"keypad", {'3', '2', '8', '8', '6', '9', '1'}, 71}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(WordViewScreen, ControlsBoxBeepAndExit) {
  SheetSession session;
  // Sound is switched on because the test listens for a tone further down.
  core::settings().sound_on = 1;
  const std::string before = testing_support::screen_dump();
  ASSERT_EQ(spreadsheet::build_word_view("ab  cd", "3   7", 8, 4), 4);
  arm_snap();
  // F1 opens the controls box, SNAP copies it and the space closes it. Z is not a key of the view,
  // and ESC leaves with 0 and the screen as it was before.
  platform::headless_push_keys({key::F1, SNAP, ' ', 'Z', key::ESC});
  EXPECT_EQ(spreadsheet::word_view(4, "[ Word View ]", "10"), 0);
  for (const char* line : {"Word View Controls", "*** Word View Navigation ***", "ENTER/ESC - Exit Word View",
                           "    P     - Print/File Word View Text Report"})
    EXPECT_NE(snapped().find(line), std::string::npos) << line << "\n" << snapped();
  EXPECT_FALSE(platform::headless_tones().empty());
  EXPECT_EQ(testing_support::screen_dump(), before);
}

}  // namespace
