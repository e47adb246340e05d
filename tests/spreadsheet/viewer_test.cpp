// The spreadsheet viewer: key scripts against the exact status line and
// highlight, the window's scrolling, the jumps, the number find and the
// order of its hits, the help boxes and reopening from the Display menu.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/run_state.h"
#include "platform/testing.h"
#include "sheet_fixture.h"
#include "support/session.h"
#include "ui/keys.h"

namespace {

using namespace sheet_testing;
using spreadsheet::viewer_state;
namespace key = ui::key;

// The status "[%-4.4d] [%-4.4d]" at the start of row 1.
std::string status() { return testing_support::cells_text(1, 0, 13); }

// The highlighted cells of a screen row.
std::string highlighted(int screen_row) {
  // The map marks reverse-video cells with '#', so this returns the highlighted text with its
  // padding, and an empty string when the row has no highlight. The scan starts at 1 because
  // column 0 belongs to the frame: sheet column 0 is drawn at screen column 1 while the window is
  // not scrolled.
  const std::string map = testing_support::reverse_map(screen_row);
  const std::string row = testing_support::row_text(screen_row);
  std::string out;
  for (int c = 1; c <= 77; ++c)
    if (map[c] == '#') out += row[c];
  return out;
}

// Opens the viewer on a new sheet of the passage and types the keys; the
// viewer is left waiting for the next one.
void view_with(const std::string& passage, const std::vector<int>& keys) {
  // A failed ASSERT leaves this helper but not the test that called it, so the caller's checks
  // still run and report failures of their own. ASSERT also obliges the helper to return void.
  ASSERT_EQ(build(passage), 0);
  platform::headless_push_keys(keys);
  // True here means the viewer asked for a key after the script was used up. A key that closed the
  // viewer would make runs_out return false and fail this check.
  ASSERT_TRUE(runs_out([] { spreadsheet::view_spreadsheet(spreadsheet::sheet().line_limit, spreadsheet::sheet().total_width); }));
}

// The highlight is compared with its padding: the total 36 has two digits, so a one-digit sum such
// as 3 is highlighted as "3 ".
struct MoveCase {
  // Becomes the last part of the gtest name, so it must be unique in its list and hold nothing but
  // letters, digits and underscores.
  const char* name;
  std::vector<int> keys;
  std::string status;
  std::string highlight;
};

class FourWordMoves : public ::testing::TestWithParam<MoveCase> {};

// "ab cd ef gh": W = 4, D = 2. Line 2 holds 3 7 11 15 at columns 0 4 8 12,
// line 3 10 18 26 at 2 6 10, line 4 21 33 at 4 8, line 5 36 at 6.
TEST_P(FourWordMoves, StatusAndHighlight) {
  SheetSession session;
  const MoveCase& c = GetParam();
  view_with("ab cd ef gh", c.keys);
  EXPECT_EQ(status(), c.status) << testing_support::screen_dump();
  const spreadsheet::ViewerState& v = viewer_state();
  // The word line is window row 1 and is drawn on screen row 3, hence the + 2. The first line of
  // sums is cursor row 2 and appears on screen row 4.
  EXPECT_EQ(highlighted(v.cursor.row + 2), c.highlight) << testing_support::screen_dump();
  EXPECT_EQ(v.cursor.row, v.cursor.line - v.top_line + 1);
}

// Neighbouring lines are offset by D = 2 columns, so a diagonal moves one line and 2 columns,
// while up and down keep the column and move two lines. DOWN from 11 at column 8 therefore lands
// on 33, three words long. In keypad_diagonals the status goes 2/2, 1/0, 1/4, 2/6, 1/8 and back to
// 2/6, where ef is added to cd: 7 + 11 = 18. A move without a target cell leaves the cursor where
// it was.
INSTANTIATE_TEST_SUITE_P(
    Keys, FourWordMoves,
    ::testing::Values(
        MoveCase{"start", {}, "[0001] [0000]", "3 "},
        MoveCase{"east", {key::RIGHT}, "[0001] [0004]", "7 "},
        MoveCase{"west_at_edge", {key::LEFT}, "[0001] [0000]", "3 "},
        MoveCase{"north_at_top", {key::UP}, "[0001] [0000]", "3 "},
        MoveCase{"south_without_cell", {key::DOWN}, "[0001] [0000]", "3 "},
        MoveCase{"south_west_without_cell", {key::END}, "[0001] [0000]", "3 "},
        MoveCase{"south_east", {key::PGDN}, "[0002] [0002]", "10"},
        MoveCase{"south_west", {key::RIGHT, key::END}, "[0002] [0002]", "10"},
        MoveCase{"south", {key::RIGHT, key::RIGHT, key::DOWN}, "[0003] [0008]", "33"},
        MoveCase{"south_then_north", {key::RIGHT, key::RIGHT, key::DOWN, key::UP}, "[0001] [0008]", "11"},
        MoveCase{"north_west", {key::PGDN, key::HOME}, "[0001] [0000]", "3 "},
        MoveCase{"north_east", {key::PGDN, key::PGUP}, "[0001] [0004]", "7 "},
        MoveCase{"east_to_row_end", {key::PGDN, key::RIGHT, key::RIGHT, key::RIGHT}, "[0002] [0010]", "26"},
        MoveCase{"south_east_past_bottom", {key::PGDN, key::PGDN, key::PGDN, key::PGDN}, "[0004] [0006]", "36"},
        MoveCase{"keypad_digits", {'6', '3', '2'}, "[0004] [0006]", "36"},
        MoveCase{"keypad_diagonals", {'3', '7', '6', '3', '9', '1'}, "[0002] [0006]", "18"},
        MoveCase{"beginning", {key::RIGHT, key::PGDN, key::INS}, "[0001] [0000]", "3 "},
        MoveCase{"end", {key::DEL}, "[0001] [0012]", "15"},
        MoveCase{"end_keypad", {'.'}, "[0001] [0012]", "15"},
        MoveCase{"center", {'+'}, "[0001] [0008]", "11"},
        MoveCase{"bottom", {'-'}, "[0004] [0006]", "36"},
        MoveCase{"bottom_then_north", {'-', key::UP}, "[0002] [0006]", "18"},
        MoveCase{"other_keys_change_nothing", {'Z', key::F5, key::TAB}, "[0001] [0000]", "3 "}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(Viewer, ScreenLayout) {
  SheetSession session;
  view_with("ab cd ef gh", {});
  // The first 13 columns hold the status, so they are cut from both sides. The header text is 79
  // characters long, and the added blank is the 80th column, which the reverse bar checked next
  // does not need to cover.
  EXPECT_EQ(testing_support::row_text(1).substr(13),
            std::string("                [Spreadsheet]    F4-KeyPad Help   ENTER-Word View   ESC to Exit").substr(13) +
                " ");
  EXPECT_EQ(testing_support::reverse_map(1).substr(0, 79), std::string(79, '#'));
  EXPECT_EQ(testing_support::cells_text(3, 1, 14), "ab  cd  ef  gh");
  EXPECT_EQ(testing_support::cells_text(4, 1, 16), "3   7   11  15  ");
  EXPECT_EQ(testing_support::cells_text(5, 1, 14), "  10  18  26  ");
  EXPECT_EQ(testing_support::cells_text(6, 1, 10), "    21  33");
  EXPECT_EQ(testing_support::cells_text(7, 1, 10), "      36  ");
  // The sheet of four words ends with the single sum on screen row 7, so the row below it must be
  // blank across all 77 inner columns.
  EXPECT_EQ(testing_support::cells_text(8, 1, 77), std::string(77, ' '));
  // The cast is needed because char may be signed; the frame's corner code would then be negative
  // and never equal 218.
  EXPECT_EQ(static_cast<unsigned char>(testing_support::row_text(2)[0]), 218u);
}

TEST(Viewer, TwoWordsSouthEastReachesThePair) {
  SheetSession session;
  view_with("ab cd", {key::PGDN, key::RIGHT});
  EXPECT_EQ(status(), "[0002] [0002]");
  EXPECT_EQ(highlighted(5), "10");
}

// Forty words "ab": W = 10 (total 120 has three digits), the sheet is 400
// columns wide and 42 lines deep.
TEST(Viewer, WindowFollowsTheCursor) {
  SheetSession session;
  std::string passage;
  for (int i = 0; i < 40; ++i) passage += "ab ";
  // The status gives the phrase length and the sheet column, top and left are the first visible
  // line and column, and row is the cursor's row within the window, where 1 is the top line.
  struct Step {
    std::vector<int> keys;
    std::string status;
    int top, left, row;
  };
  // RIGHT moves a full cell of 10 columns, PGDN half a cell of 5 and one line down. So 25 PGDN
  // reach column 125 and length 26, and 12 UP of two lines each bring the length back to 2.
  std::vector<int> eight_right(8, key::RIGHT);
  std::vector<int> right_then_left = eight_right;
  right_then_left.insert(right_then_left.end(), 7, key::LEFT);
  std::vector<int> down(25, key::PGDN);
  std::vector<int> down_up = down;
  down_up.insert(down_up.end(), 12, key::UP);
  std::vector<int> back_to_words = down_up;
  back_to_words.push_back(key::UP);
  const std::vector<Step> steps = {
      {std::vector<int>(7, key::RIGHT), "[0001] [0070]", 1, 10, 2},
      {eight_right, "[0001] [0080]", 1, 20, 2},
      {right_then_left, "[0001] [0010]", 1, 10, 2},
      {{key::DEL}, "[0001] [0390]", 1, 323, 2},
      {{key::DEL, key::RIGHT}, "[0001] [0390]", 1, 323, 2},
      {std::vector<int>(18, key::PGDN), "[0019] [0090]", 1, 20, 20},
      {down, "[0026] [0125]", 8, 55, 20},
      {down_up, "[0002] [0125]", 2, 55, 2},
      // Up once more: the word line comes back above the cursor.
      {back_to_words, "[0002] [0125]", 1, 55, 3},
      // Bottom: the last filled row shows the empty line 42, so one up.
      {{'-'}, "[0040] [0195]", 24, 165, 18},
      {{'+'}, "[0001] [0200]", 1, 170, 2},
  };
  // The passage is built again and the viewer opened afresh for each step, so the scroll position
  // of one step does not carry over into the next.
  for (const Step& s : steps) {
    view_with(passage, s.keys);
    const spreadsheet::ViewerState& v = viewer_state();
    EXPECT_EQ(status(), s.status) << s.keys.size() << " keys";
    EXPECT_EQ(v.top_line, s.top) << s.status;
    EXPECT_EQ(v.window_left, s.left) << s.status;
    EXPECT_EQ(v.cursor.row, s.row) << s.status;
    EXPECT_EQ(v.cursor.row, v.cursor.line - v.top_line + 1) << s.status;
    // The highlight is as wide as the total 120, three digits, even where the sum itself is
    // shorter. A smaller size would mean that the cell was cut off at the window's edge.
    EXPECT_EQ(highlighted(v.cursor.row + 2).size(), 3u) << s.status << "\n" << testing_support::screen_dump();
  }
}

// "a q a" with q worth 65535: the cells are 1 65535 1 / 0 0 / 1, so 1 is
// found in three cells and 65535 in one.
struct FindCase {
  const char* name;
  std::vector<int> keys;
  std::vector<std::string> statuses;  // after the find, then after each N
};

class FindOrder : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindOrder, HitsByStartWordThenLength) {
  SheetSession session;
  // Set after the session, whose constructor puts the plain letter values back, and before the
  // build, which adds up the values.
  text::values().char_value['q'] = 65535;
  text::values().word_char['q'] = 1;
  const FindCase& c = GetParam();
  // Replays the whole script with 0, 1, 2 and so on N keys, since the status can be read only
  // where a script stops. The last count rests on the final hit, where the search is still active.
  for (size_t k = 0; k < c.statuses.size(); ++k) {
    std::vector<int> keys = c.keys;
    keys.insert(keys.end(), k, 'N');
    view_with("a q a", keys);
    EXPECT_EQ(status(), c.statuses[k]) << k << " N keys";
    EXPECT_TRUE(viewer_state().search_active);
  }
}

// Sums are kept in 16 bits: a + q is 65536 and wraps to 0, and a + q + a wraps to 1. The first hit
// does not depend on the cursor: the empty entry is made on the last word, yet the find jumps to
// column 0. Typing 0 means the cursor's number, here 65535, while 65536 is not taken that way and
// finds the two cells that hold 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FindOrder,
    ::testing::Values(
        FindCase{"typed", {'F', '1', key::ENTER}, {"[0001] [0000]", "[0003] [0012]", "[0001] [0024]"}},
        FindCase{"empty_entry_takes_the_cursor_number",
                 {key::RIGHT, key::RIGHT, 'F', key::ENTER},
                 {"[0001] [0000]", "[0003] [0012]", "[0001] [0024]"}},
        FindCase{"zero_takes_the_cursor_number", {key::RIGHT, 'F', '0', key::ENTER}, {"[0001] [0012]"}},
        FindCase{"five_digit_entry", {'F', '6', '5', '5', '3', '5', key::ENTER}, {"[0001] [0012]"}},
        FindCase{"sums_that_wrapped_to_zero", {'F', '6', '5', '5', '3', '6', key::ENTER},
                 {"[0002] [0006]", "[0002] [0018]"}}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// On a large sheet the hits come in the order of the walk over the triangle
// column by column (starting word from the last, each from the longest
// phrase down), whatever order the triangle is read in, and carry the
// cell's place. A word worth 65000 makes the sums wrap, so that one starting
// word reaches a number more than once.
TEST(Viewer, FindOnALargeSheetKeepsTheColumnOrder) {
  SheetSession session;
  text::values().char_value['q'] = 65000;
  text::values().word_char['q'] = 1;
  // The standard fixes the output of mt19937 for a given seed, and the remainder is taken by hand,
  // so the passage is the same on every platform.
  std::mt19937 random(1801);
  const char* words[] = {"a", "be", "cat", "dog", "ox", "emu", "z", "hello", "q"};
  std::string passage;
  for (int i = 0; i < 1500; ++i) passage += std::string(words[random() % 9]) + " ";
  ASSERT_EQ(build(passage), 0);
  const spreadsheet::Spreadsheet& s = spreadsheet::sheet();
  const int32_t n = s.word_count, W = s.cell_width;
  // The first three numbers are read from the sheet, at lengths 1, 7 and 300, so they have at
  // least one hit. The other two are fixed and pass with an empty list if no cell holds them.
  for (uint16_t number : {spreadsheet::cell(1, 0), spreadsheet::cell(7, 100), spreadsheet::cell(300, 5),
                          static_cast<uint16_t>(3), static_cast<uint16_t>(65000)}) {
    SCOPED_TRACE(number);
    std::vector<std::tuple<int, int, int32_t>> expected;
    for (int32_t c = n; c >= 0; --c)
      for (int32_t r = n - c; r >= 1; --r)
        if (spreadsheet::cell(r, c) == number) expected.emplace_back(r + 1, c, (r - 1) * (W / 2) + c * W);
    ASSERT_TRUE(spreadsheet::collect_hits(number));
    std::vector<std::tuple<int, int, int32_t>> found;
    for (const spreadsheet::SearchHit& h : viewer_state().hits) found.emplace_back(h.line, h.start_word, h.column);
    // EXPECT_TRUE on the comparison makes a failure print the two counts instead of the full
    // lists, which can be long on a triangle of 1500 * 1501 / 2 cells.
    EXPECT_TRUE(found == expected) << found.size() << " hits, " << expected.size() << " expected";
  }
  spreadsheet::clear_hits();
}

TEST(Viewer, LastHitThenAskForASearch) {
  SheetSession session;
  text::values().char_value['q'] = 65535;
  text::values().word_char['q'] = 1;
  arm_snap();
  // The first N comes before any find and brings the box that asks for a number. The find lands on
  // the first of three hits, two N reach the third, and the next N brings the last-match box. That
  // also ends the search, so the final N asks for a number again.
  view_with("a q a", {'N', SNAP, ' ', 'F', '1', key::ENTER, 'N', 'N', 'N', SNAP, ' ', 'N', SNAP, ' '});
  const std::string& boxes = snapped();
  const size_t first = boxes.find("You must First Select a");
  const size_t last = boxes.find("Last Matching Number Found");
  // Snapshots are appended to one string, so positions in it give the order of the boxes.
  // Searching from first + 1 finds the second showing of the same text.
  const size_t again = boxes.find("You must First Select a", first + 1);
  EXPECT_NE(first, std::string::npos);
  EXPECT_GT(last, first);
  EXPECT_NE(again, std::string::npos);
  EXPECT_GT(again, last);
  EXPECT_FALSE(viewer_state().search_active);
  EXPECT_EQ(status(), "[0001] [0024]");
}

TEST(Viewer, FindWithoutMatchOrCancelled) {
  SheetSession session;
  arm_snap();
  // The largest sum is 36, so 99 cannot match. The cursor must stay put and no search may be left
  // active for N to continue.
  view_with("ab cd ef gh", {'F', '9', '9', key::ENTER, SNAP, ' '});
  EXPECT_NE(snapped().find("No Matching Number has been Found"), std::string::npos) << snapped();
  EXPECT_FALSE(viewer_state().search_active);
  EXPECT_EQ(status(), "[0001] [0000]");

  // The prompt over the header, then Esc: the header is back and nothing moved.
  view_with("ab cd ef gh", {key::RIGHT, 'F', SNAP, key::ESC});
  // The prompt offers the cursor's number, 7 after one RIGHT, which is the number an empty entry
  // then searches for.
  EXPECT_NE(snapped().find("Enter Search Number > 7 "), std::string::npos) << snapped();
  EXPECT_EQ(status(), "[0001] [0004]");
  EXPECT_NE(testing_support::row_text(1).find("[Spreadsheet]"), std::string::npos);
}

TEST(Viewer, HelpBoxes) {
  SheetSession session;
  arm_snap();
  view_with("ab cd ef gh", {key::F1, SNAP, ' '});
  for (const char* line : {"Spreadsheet Keys", "*** Spreadsheet Navigation ***", "INS -  Beginning  (Top Left)",
                           "  P    -  Print/File Spreadsheet", ">>>>  F4 - Key Pad Control Diagram  <<<<"})
    EXPECT_NE(snapped().find(line), std::string::npos) << line << "\n" << snapped();
  // Snapshots add up, so without this a line left from the F1 box could satisfy a check meant for
  // the F4 box.
  snapped().clear();
  view_with("ab cd ef gh", {key::F4, SNAP, ' '});
  const std::string grid_top = "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCB";
  for (const std::string& line : {std::string("SPREADSHEET Key Pad Control"), grid_top,
                                  std::string("\xBA home \xBA  up  \xBA pgup \xBA"),
                                  std::string("\xBA  SW  \xBA  S   \xBA  SE  \xBA"),
                                  std::string("  -    - Bottom Center"), std::string("F1-Other Keys Help")})
    EXPECT_NE(snapped().find(line), std::string::npos) << line << "\n" << snapped();
}

TEST(Viewer, BeepsOnlyForUnknownKeys) {
  SheetSession session;
  core::settings().sound_on = 1;
  // These keys are known to the viewer but have no cell to go to from the top left. They are tried
  // before Z so that its tone cannot count against them.
  view_with("ab cd", {key::LEFT, key::UP, key::DOWN});
  EXPECT_TRUE(platform::headless_tones().empty());
  view_with("ab cd", {'Z'});
  EXPECT_FALSE(platform::headless_tones().empty());
}

TEST(Viewer, EscRestoresAndTheDisplayMenuReopens) {
  SheetSession session;
  ASSERT_EQ(build("ab cd ef gh"), 0);
  const std::string before = testing_support::screen_dump();
  // ESC ends the viewer before the script is used up, so the call below needs no runs_out. A
  // further key wait would throw and fail the test.
  platform::headless_push_keys({key::RIGHT, 'F', '7', key::ENTER, key::ESC});
  EXPECT_EQ(spreadsheet::spreadsheet_viewer(), 0);
  EXPECT_EQ(testing_support::screen_dump(), before);
  EXPECT_TRUE(viewer_state().hits.empty());

  // With no keys the viewer stops at its first key wait, which shows the state it opens in: top
  // left and no search, although it was left on 7 with a search made.
  platform::headless_push_keys({});
  EXPECT_TRUE(runs_out([] { spreadsheet::spreadsheet_viewer(); }));
  EXPECT_EQ(status(), "[0001] [0000]");
  EXPECT_FALSE(viewer_state().search_active);
  EXPECT_EQ(viewer_state().top_line, 1);
  EXPECT_EQ(viewer_state().window_left, 0);
}

TEST(Viewer, DisplayMenuWithoutASheet) {
  SheetSession session;
  arm_snap();
  // One SNAP and one closing key for each of the two calls below. Both boxes end up in the same
  // snapshot string, so a single loop can check their lines.
  platform::headless_push_keys({SNAP, ' ', SNAP, ' '});
  EXPECT_EQ(spreadsheet::spreadsheet_viewer(), 0);
  EXPECT_EQ(spreadsheet::word_view_display(), 0);
  for (const char* line : {"A Spreadsheet has not yet been", "Created at this time", "Word View Requires that a",
                           "May Not be Viewed Outside of Block View"})
    EXPECT_NE(snapped().find(line), std::string::npos) << line << "\n" << snapped();
}

TEST(Viewer, NothingWithoutAWorkingText) {
  SheetSession session;
  ASSERT_EQ(build("ab cd"), 0);
  // Released after the build, so a sheet exists and the missing text alone must make the viewer
  // return. No keys are scripted: a viewer that opened would throw at its key wait instead of
  // returning 0.
  text::release_text();
  platform::headless_push_keys({});
  EXPECT_EQ(spreadsheet::view_spreadsheet(5, 8), 0);
}

TEST(Viewer, PrintMenuAndBack) {
  SheetSession session;
  view_with("ab cd ef gh", {key::RIGHT, 'P', SNAP, key::ESC});
  EXPECT_NE(snapped().find("SPREADSHEET PRINT OPTIONS"), std::string::npos) << snapped();
  EXPECT_NE(snapped().find("Change Report Spacing [ DOUBLE ]"), std::string::npos);
  // ESC closed the print menu and not the viewer: the sheet and header are drawn again, and the
  // cursor is still on the 7 that RIGHT had reached.
  EXPECT_EQ(testing_support::cells_text(4, 1, 16), "3   7   11  15  ");
  EXPECT_EQ(highlighted(4), "7 ");
  EXPECT_NE(testing_support::row_text(1).find("[Spreadsheet]"), std::string::npos);
}

}  // namespace

namespace {

// With the Hebrew set each word of the word line reads from the right in
// its own column, above its sums; the sums are drawn as they are.
TEST(Viewer, HebrewWordLineReadsRightToLeftAboveItsSums) {
  SheetSession session;
  core::options().charset = core::Charset::hebrew;
  // Codes 128 to 154 get the values 1 to 27, so the two words below add up to 1 + 2 = 3 and 3 + 4
  // + 5 = 12.
  for (int code = 128; code <= 154; ++code) {
    text::values().char_value[code] = text::values().word_char[code] = static_cast<uint16_t>(code - 127);
  }
  view_with("\x80\x81 \x82\x83\x84", {});
  // The letters are reversed within each word, but the words keep their places from left to right.
  // Reversing the whole line instead would put the second word above the first word's sum.
  EXPECT_EQ(testing_support::cells_text(3, 1, 10), "\x81\x80  \x84\x83\x82   ");
  EXPECT_EQ(testing_support::cells_text(4, 1, 10), "3   12    ");
  // SheetSession's own constructor and destructor leave the charset alone, so it is put back here.
  // The line is reached even after a failed check, since EXPECT goes on and an ASSERT in view_with
  // returns only from there.
  core::options().charset = core::Charset::latin;
}

}  // namespace
