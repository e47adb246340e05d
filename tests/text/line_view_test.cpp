// Line View driven by key scripts: line moves, paging, sideways scrolling and
// its bound, the line totals, the refusals and the switch to Block View.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "spreadsheet/spreadsheet.h"
#include "support/session.h"
#include "text_fixture.h"
#include "ui/keys.h"

namespace {

using text_testing::letters;
using text_testing::status;
using text_testing::status_of;
using text_testing::TextSession;
namespace key = ui::key;

// Line 1 is longer than the screen; lines 2-45 are "line xxx" lines.
const std::string kLongLine =
    "the first line is long enough to run past the right edge of the screen by far and then "
    "some more words";

std::string line_text() {
  std::string t = kLongLine + "\n";
  for (int i = 2; i <= 45; ++i) t += "line " + std::string(3, static_cast<char>('a' + i % 26)) + "\n";
  return t;
}

int line_value(int line) {
  if (line == 1) return letters(kLongLine);
  return letters("line") + 3 * (line % 26 + 1);
}

// The 77 cells a line fills at a given sideways offset, padded with blanks or cut to fit. The
// length is tested first because substr throws when the offset lies past the end of the string.
std::string shown(const std::string& line, int offset) {
  std::string s = static_cast<int>(line.size()) > offset ? line.substr(offset) : "";
  s.resize(77, ' ');
  return s;
}

// A key script and the state it must end in. Lines and the top line count from 1, the column
// offset from 0.
struct LineCase {
  const char* name;
  std::vector<int> keys;  // ESC to leave is added
  int current_line;
  int top_line;
  int column_offset;
};

TEST(LineView, KeyScripts) {
  const std::vector<LineCase> cases = {
      {"entry", {}, 1, 1, 0},
      {"down", {key::DOWN, key::DOWN}, 3, 1, 0},
      {"up at the top stays", {key::UP}, 1, 1, 0},
      {"keypad digits move", {'2', '2', '8'}, 2, 1, 0},
      {"right scrolls by five", {key::RIGHT, key::RIGHT, key::RIGHT}, 1, 1, 15},
      {"left stops at zero", {key::RIGHT, key::LEFT, key::LEFT}, 1, 1, 0},
      {"down past the screen scrolls", {key::END, key::DOWN}, 21, 2, 0},
      {"up past the screen scrolls", {key::PGDN, key::UP}, 20, 20, 0},
      {"page down", {key::PGDN}, 21, 21, 0},
      {"page down stops at the last page", {key::PGDN, key::PGDN, key::PGDN}, 26, 26, 0},
      {"page down on the last page goes to its first line",
       {key::PGDN, key::PGDN, key::DOWN, key::DOWN, key::PGDN}, 26, 26, 0},
      {"page up", {key::PGDN, key::DOWN, key::PGUP}, 1, 1, 0},
      {"end goes to the bottom of the screen", {key::END}, 20, 1, 0},
      {"end twice goes to the last page", {key::END, key::END}, 26, 26, 0},
      {"end three times reaches the last line", {key::END, key::END, key::END}, 45, 26, 0},
      {"end on the last line stays", {key::END, key::END, key::END, key::END}, 45, 26, 0},
      {"down on the last line stays", {key::END, key::END, key::END, key::DOWN}, 45, 26, 0},
      {"home goes to the top of the screen and resets the offset",
       {key::PGDN, key::DOWN, key::RIGHT, key::HOME}, 21, 21, 0},
      {"home twice goes to the top of the text", {key::PGDN, key::DOWN, key::HOME, key::HOME}, 1, 1, 0},
  };
  // A new session and text for each script, so that the starting line is 1 whatever the script
  // before it did.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load(line_text());
    std::vector<int> keys = c.keys;
    keys.push_back(key::ESC);
    platform::headless_push_keys(keys);
    EXPECT_EQ(text::line_view(), 0);
    const text::LineViewState& l = text::line_state();
    EXPECT_EQ(l.current_line, c.current_line);
    EXPECT_EQ(l.top_line, c.top_line);
    EXPECT_EQ(l.column_offset, c.column_offset);
    EXPECT_EQ(status(), status_of(c.current_line, line_value(c.current_line)));
    // The current line is reversed over all 77 cells, the others are not.
    int screen = 3 + c.current_line - c.top_line;
    EXPECT_EQ(testing_support::reverse_map(screen).substr(1, 77), std::string(77, '#'));
    // A row that must not be reversed: the first text row, or the second when the current line is
    // itself on the first. Text rows start at screen row 3.
    int other = screen == 3 ? 4 : 3;
    EXPECT_EQ(testing_support::reverse_map(other).substr(1, 77), std::string(77, '.'));
  }
}

TEST(LineView, SidewaysScrollShowsLaterColumns) {
  TextSession s;
  s.load(line_text());
  platform::headless_push_keys({key::RIGHT, key::RIGHT, key::ESC});
  text::line_view();
  EXPECT_EQ(testing_support::cells_text(3, 1, 77), shown(kLongLine + " ", 10));
  // An offset past the end of a line must give a blank row.
  EXPECT_EQ(testing_support::cells_text(4, 1, 77), shown("", 0));  // "line ccc " is shorter than 10
  // The total counts the words beyond the shown columns too.
  EXPECT_EQ(status(), status_of(1, letters(kLongLine)));
}

// A labelled text: each line's reference dimmed before its text, the text
// in the 69 cells after "Gen 1:1 " scrolling sideways while the reference
// stays, the current line's text alone reversed, the total the text's.
TEST(LineView, LabelledLinesKeepTheirReferencesAsTheTextScrolls) {
  // Attributes of the first 8 cells: seven dimmed for the reference and one plain for the blank
  // after it. With the 69 cells of text they make up the 77 of the row.
  const std::string label = "ddddddd.";
  auto narrow = [](const std::string& line, int offset) { return shown(line, offset).substr(0, 69); };
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string row3, row4;  // cells
    std::string map3, map4;  // attributes
    std::string status;
  };
  const std::vector<Case> cases = {
      {"the first line current", {}, "Gen 1:1 " + narrow(kLongLine + " ", 0), "Gen 1:2 " + narrow("line two ", 0),
       label + std::string(69, '#'), label + std::string(69, '.'), status_of(1, letters(kLongLine))},
      {"scrolled two steps", {key::RIGHT, key::RIGHT}, "Gen 1:1 " + narrow(kLongLine + " ", 10),
       "Gen 1:2 " + std::string(69, ' '), label + std::string(69, '#'), label + std::string(69, '.'),
       status_of(1, letters(kLongLine))},
      // line 12 + 9 + 14 + 5, two 20 + 23 + 15: "Gen" would add 26.
      {"the second line current", {key::DOWN}, "Gen 1:1 " + narrow(kLongLine + " ", 0),
       "Gen 1:2 " + narrow("line two ", 0), label + std::string(69, '.'), label + std::string(69, '#'),
       status_of(2, 98)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    // The tab parts the reference from the text; on the screen a blank stands in its place.
    s.load("Gen 1:1\t" + kLongLine + "\nGen 1:2\tline two\n");
    std::vector<int> keys = c.keys;
    keys.push_back(key::ESC);
    platform::headless_push_keys(keys);
    text::line_view();
    EXPECT_EQ(text_testing::cells(3), c.row3);
    EXPECT_EQ(text_testing::cells(4), c.row4);
    EXPECT_EQ(text_testing::attributes(3), c.map3);
    EXPECT_EQ(text_testing::attributes(4), c.map4);
    EXPECT_EQ(status(), c.status);
  }
}

TEST(LineView, ShownLinesAndStatusLine) {
  TextSession s;
  s.load(line_text());
  platform::headless_push_keys({key::ESC});
  text::line_view();
  // Both sides drop their first 17 columns, so columns 17 to 78 are compared and whatever stands
  // to the left of them is not.
  EXPECT_EQ(testing_support::row_text(1).substr(17, 62),
            std::string("                           [Line View Mode]    ENTER-Process Text   ESC to Exit")
                .substr(17));
  EXPECT_EQ(testing_support::cells_text(3, 1, 77), shown(kLongLine, 0));
  EXPECT_EQ(testing_support::cells_text(4, 1, 77), shown("line ccc ", 0));
  // 45 lines: the ending empty line is never shown.
  platform::headless_push_keys({key::END, key::END, key::ESC});
  text::line_view();
  EXPECT_EQ(testing_support::cells_text(22, 1, 77), shown("line ttt ", 0));  // line 45
}

TEST(LineView, OffsetIsBounded) {
  TextSession s;
  s.load(line_text());
  // Enough steps of five columns to reach the bound, then three more that must be refused. The
  // counts below hold because the bound is a multiple of five.
  std::vector<int> keys(text::kMaxColumnOffset / 5 + 3, key::RIGHT);
  keys.push_back(key::ESC);
  platform::headless_clear_tones();
  platform::headless_push_keys(keys);
  text::line_view();
  EXPECT_EQ(text::line_state().column_offset, text::kMaxColumnOffset);
  EXPECT_EQ(platform::headless_tones().size(), 6u);  // three refused steps, two tones each
}

// The key brings up a message with two tones, the first ESC closes it and the second leaves the
// view. No key left over shows that the message took one of its own.
TEST(LineView, RefusalsBeepAndTakeAKey) {
  for (int k : {'F', 'N', 'L'}) {
    SCOPED_TRACE(k);
    TextSession s;
    s.load(line_text());
    platform::headless_clear_tones();
    platform::headless_push_keys({k, key::ESC, key::ESC});
    EXPECT_EQ(text::line_view(), 0);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{700, 850}));
  }
}

// Nothing is loaded here, unlike the empty text of the next test. One ESC answers the box and the
// view returns without waiting for another key.
TEST(LineView, NoTextShowsTheBox) {
  TextSession s;
  platform::headless_push_keys({key::ESC});
  EXPECT_EQ(text::line_view(), 0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(LineView, EmptyTextShowsNoLines) {
  TextSession s;
  s.load("");
  platform::headless_push_keys({key::DOWN, key::END, key::PGDN, key::RIGHT, key::HOME, key::UP, key::ESC});
  EXPECT_EQ(text::line_view(), 0);
  EXPECT_EQ(status(), status_of(1, 0));
  EXPECT_EQ(testing_support::reverse_map(3).substr(1, 77), std::string(77, '.'));
}

TEST(LineView, BGoesToBlockViewOnTheSameLine) {
  TextSession s;
  s.load(line_text());
  platform::headless_push_keys({key::PGDN, key::DOWN, key::DOWN, 'B'});
  EXPECT_EQ(text::line_view(), 1);
  const text::BlockViewState& b = text::block_state();
  // Line 1 has two rows, so line 23 starts on row 24; it keeps screen line 3.
  EXPECT_EQ(b.cursor_row, 24);
  EXPECT_EQ(b.cursor_line, 3);
  EXPECT_EQ(b.top_row, 22);
  platform::headless_push_keys({key::ESC});
  // The view is run by hand here, since line_view only reports the switch. Its status gives the
  // row, 24, and the value of the word "line" alone, not the whole line's total.
  text::block_view(0);
  EXPECT_EQ(status(), status_of(24, letters("line")));
}

TEST(LineView, PositionSurvivesButTheOffsetDoesNot) {
  TextSession s;
  s.load(line_text());
  platform::headless_push_keys({key::DOWN, key::RIGHT, key::ESC});
  text::line_view();
  platform::headless_push_keys({key::ESC});
  text::line_view();
  // Leaving runs the switch to Block View's position and back unchanged.
  EXPECT_EQ(text::line_state().current_line, 2);
  EXPECT_EQ(text::line_state().column_offset, 0);
}

TEST(LineView, ProcessMenuAbortKeepsItsOwnChoice) {
  TextSession s;
  s.load(line_text());
  // Two different values, so that a menu storing its choice in the other view's setting would be
  // noticed.
  core::settings().line_view_choice = 2;
  core::settings().block_view_choice = 1;
  // The first ENTER opens the menu, DOWN moves off the stored choice, the second ENTER takes the
  // entry reached, and ESC leaves the view.
  platform::headless_push_keys({key::ENTER, key::DOWN, key::ENTER, key::ESC});
  text::line_view();
  EXPECT_EQ(core::settings().line_view_choice, 2);
  EXPECT_EQ(core::settings().block_view_choice, 1);
}

}  // namespace

namespace {

TEST(LineView, EnterHandsTheCurrentLineOver) {
  TextSession s;
  s.load(line_text());
  platform::headless_push_keys({key::DOWN, key::ENTER, key::ENTER, key::ESC, key::ESC});
  text::line_view();
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  // Asserted, not just expected, because the lines below read the sheet.
  ASSERT_TRUE(spreadsheet::spreadsheet_exists());
  const std::string& words = spreadsheet::sheet().word_line;
  EXPECT_NE(words.find("line"), std::string::npos);
  EXPECT_NE(words.find("ccc"), std::string::npos);
  // The stored line is still the text's own.
  EXPECT_STREQ(text::text_line(2), "line ccc ");
  EXPECT_EQ(status(), status_of(2, line_value(2)));
  // The spreadsheet outlives the view, so it is released here and not left for later tests.
  spreadsheet::release_spreadsheet();
}

}  // namespace

namespace {

// Holds the screen as it stood while a box was up. By the time line_view returns the box is
// closed, so its text has to be caught from inside the run.
std::string g_seen;
void take_screen() { g_seen = testing_support::screen_dump(); }

TEST(LineView, BoxesShowTheirTexts) {
  struct BoxCase {
    const char* name;
    int key;
    std::vector<std::string> lines;
  };
  const BoxCase cases[] = {
      {"controls", key::F1,
       {"Line View Controls", "*** Line View  Navigation ***", "(Cursor Left & Right Scroll the Text in the",
        "B    - Go to Block View"}},
      {"already in Line View", 'L', {"P R O B L E M", "You are Already in Line View Mode!"}},
      {"no find here", 'F', {"You are in Line View Mode!", "Block View or the Spreadsheet", "Line View"}},
      {"hyphen off", 'H', {"Hyphen Status", "Hyphen Mode is Now OFF"}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load(line_text());
    // F5 runs this action, even while a box waits for a key, which lets the script take a picture
    // between opening the box and closing it.
    ui::key_state().actions.list_assignments = take_screen;
    // Emptied so that a picture from the case before cannot satisfy this one; if F5 did nothing,
    // the searches below would fail.
    g_seen.clear();
    platform::headless_push_keys({c.key, key::F5, key::ESC, key::ESC});
    text::line_view();
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    for (const std::string& line : c.lines) EXPECT_NE(g_seen.find(line), std::string::npos) << line << "\n" << g_seen;
  }
}

}  // namespace
