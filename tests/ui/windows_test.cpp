// Saved regions, frames, centring, message boxes, choice lists and dialogs,
// the yes/no dialog, pull-down menus and the menu bar.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ui/ui_fixture.h"

using testing_support::attribute_at;
using testing_support::cells_text;
using testing_support::reverse_map;
using testing_support::row_text;
using namespace uitest;
namespace key = ui::key;

namespace {

// Exercises the window layer on the headless screen, from saved regions and frames up to message
// boxes, lists, dialogs, pull-downs and the menu bar. Windows block until a key ends them, so a
// test queues its keys first, then makes the call, and checks the result and the screen
// afterwards. A spy key in the queue copies the whole screen into screens and maps while the
// window is still up, one entry per press. Many tests also compare snapshots from before and
// after, because a closed window must give back the cells it covered.
class WindowsTest : public UiTest {
 protected:
  std::vector<std::vector<std::string>> screens;  // one per spy key
  std::vector<std::vector<std::string>> maps;
  void SetUp() override {
    UiTest::SetUp();
    // The base SetUp clears the spy, so this has to come after it. Text and reverse map are pushed
    // together, which keeps the same index valid in both vectors.
    spy() = [this] {
      std::vector<std::string> rows, rev;
      for (int r = 0; r < 25; ++r) {
        rows.push_back(row_text(r));
        rev.push_back(reverse_map(r));
      }
      screens.push_back(rows);
      maps.push_back(rev);
    };
  }
  // Uses checked access, so a shot that was not taken throws instead of reading past the vector.
  char at(size_t shot, int row, int column) { return screens.at(shot).at(row).at(column); }
  // Frame codes lie above 127 and would be negative in a signed char; the cast lets them be
  // compared with numbers such as 201.
  uint8_t code_at(size_t shot, int row, int column) { return static_cast<uint8_t>(at(shot, row, column)); }
};

TEST_F(WindowsTest, SavedRegionGivesBackExactlyItsCells) {
  fill_pattern();
  auto before = snapshot();
  size_t used = platform::pool_used();
  // The saved area is one row and three columns larger than the corners given: bottom 7 becomes
  // row 8 and right 20 becomes column 23, hence 4 rows of 14 cells.
  ui::SavedRegion* region = ui::save_region(5, 10, 7, 20);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->rows, 4);            // rows 5..8
  EXPECT_EQ(region->cells_per_row, 14);  // columns 10..23
  EXPECT_GT(platform::pool_used(), used);
  // An empty text padded to 80 cells blanks the row. Each cell then holds 0x0720, a blank with
  // attribute 7, which is the value expected outside the region below.
  for (int r = 0; r < 25; ++r) ui::put_text("", ui::screen_offset(r, 0), 80);
  EXPECT_EQ(ui::restore_region(region), 1);
  // Restoring also releases the region's memory, so the pointer must not be used afterwards.
  EXPECT_EQ(platform::pool_used(), used);
  auto after = snapshot();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      bool inside = r >= 5 && r <= 8 && c >= 10 && c <= 23;
      EXPECT_EQ(after[r * 80 + c], inside ? before[r * 80 + c] : uint16_t{0x0720}) << r << "," << c;
    }
}

TEST_F(WindowsTest, SavedRegionMarginIsClippedToTheScreen) {
  struct Case {
    int top, left, bottom, right, rows, cells;
  } cases[] = {{23, 70, 24, 78, 2, 10}, {0, 0, 24, 79, 25, 80}, {-2, -5, 1, 2, 3, 6}, {24, 77, 24, 79, 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << "," << c.left);
    fill_pattern();
    auto before = snapshot();
    ui::SavedRegion* region = ui::save_region(c.top, c.left, c.bottom, c.right);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->rows, c.rows);
    EXPECT_EQ(region->cells_per_row, c.cells);
    for (int r = 0; r < 25; ++r) ui::put_text("", ui::screen_offset(r, 0), 80);
    ui::restore_region(region);
    auto after = snapshot();
    int restored = 0;
    // The pattern contains no blank cell, so after the wipe a cell matches its old value just when
    // the region put it back.
    for (int i = 0; i < platform::kCells; ++i) restored += after[i] == before[i];
    EXPECT_EQ(restored, c.rows * c.cells);
  }
}

TEST_F(WindowsTest, NestedWindowsRestoreInTurn) {
  fill_pattern();
  auto original = snapshot();
  // save_region takes inclusive corners and adds its margin, while draw_box takes exclusive ones.
  // The region covers rows 3 to 13 and columns 5 to 43, and the box rows 3 to 12 and columns 5 to
  // 43, so the box lies inside what was saved.
  ui::SavedRegion* outer = ui::save_region(3, 5, 12, 40);
  ui::draw_box(3, 5, 13, 44, ui::DOUBLE);
  auto with_outer = snapshot();
  ui::SavedRegion* inner = ui::save_region(8, 30, 15, 60);
  ui::draw_box(8, 30, 16, 64, ui::SINGLE);
  EXPECT_NE(snapshot(), with_outer);
  // The inner region was saved with the outer box on the screen, so it has to go back first. In
  // the other order its cells would paint a piece of the outer box over the restored background.
  ui::restore_region(inner);
  EXPECT_EQ(snapshot(), with_outer);
  ui::restore_region(outer);
  EXPECT_EQ(snapshot(), original);
}

TEST_F(WindowsTest, NoMemoryForARegion) {
  // Leaves 100 bytes in the pool, while a full screen of 25 x 80 two-byte cells needs 4000, so the
  // save has to fail.
  platform::set_pool_budget(platform::pool_used() + 100);
  ui::SavedRegion* region = ui::save_region(0, 0, 24, 79);
  EXPECT_EQ(region, nullptr);
  // Restoring a null region is reported with -1, so a caller can pass on a failed save without
  // testing it first.
  EXPECT_EQ(ui::restore_region(region), -1);
  // A message box still shows and closes; only the covered cells stay drawn over.
  platform::headless_push_keys({' '});
  ui::message_box({"P R O B L E M", "Low"}, 0, 1);
  // Read after the box has closed: with nothing saved, its text is still on row 12.
  EXPECT_NE(row_text(12).find("Low"), std::string::npos);
}

TEST_F(WindowsTest, BoxStyles) {
  struct Case {
    const char* name;
    const ui::BoxStyle* style;
    int number;  // draw_box_style argument, or -1 for draw_box
    // Three codes per row: left edge, filler, right edge. The message style has no top corners,
    // since its sides run up into the top row.
    std::initializer_list<int> top, middle, bottom;
  } cases[] = {
      {"double", &ui::DOUBLE, -1, {201, 205, 187}, {186, 32, 186}, {200, 205, 188}},
      {"dialog", &ui::DIALOG, -1, {213, 205, 184}, {179, 32, 179}, {212, 205, 190}},
      {"single", &ui::SINGLE, -1, {218, 196, 191}, {179, 32, 179}, {192, 196, 217}},
      {"message", &ui::MESSAGE, -1, {179, 223, 179}, {179, 32, 179}, {192, 196, 217}},
      {"style 0 is single", nullptr, 0, {218, 196, 191}, {179, 32, 179}, {192, 196, 217}},
      {"style 1 is double", nullptr, 1, {201, 205, 187}, {186, 32, 186}, {200, 205, 188}},
  };
  // Widens three codes to the 7 cells of the test box, one for each edge and five of filler.
  auto expand = [](std::initializer_list<int> three) {
    auto it = three.begin();
    std::string s(1, static_cast<char>(it[0]));
    s += std::string(5, static_cast<char>(it[1]));
    s += static_cast<char>(it[2]);
    return s;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill_pattern();
    auto before = snapshot();
    // A null style marks the cases that go through the numbered form instead.
    if (c.style)
      ui::draw_box(2, 3, 6, 10, *c.style);
    else
      ui::draw_box_style(2, 3, 6, 10, c.number);
    EXPECT_EQ(cells_text(2, 3, 7), expand(c.top));
    EXPECT_EQ(cells_text(3, 3, 7), expand(c.middle));
    EXPECT_EQ(cells_text(4, 3, 7), expand(c.middle));
    EXPECT_EQ(cells_text(5, 3, 7), expand(c.bottom));
    EXPECT_EQ(reverse_map(3).substr(3, 7), ".......");
    // bottom and right are exclusive
    EXPECT_EQ(platform::screen_cells()[6 * 80 + 3], before[6 * 80 + 3]);
    // Column 10 is the exclusive right edge, so the last column drawn is 9.
    EXPECT_EQ(platform::screen_cells()[2 * 80 + 10], before[2 * 80 + 10]);
  }
}

// The left padding is half the width less half the length, each rounded down: "abc" in 10 gets 5 -
// 1 = 4 blanks and "ab" in 7 gets 3 - 1 = 2. Text longer than the width is cut by the buffer form.
TEST_F(WindowsTest, CentreText) {
  struct Case {
    const char* source;
    int width;
    const char* expected;  // of the char buffer form
  } cases[] = {{"abc", 10, "    abc"}, {"abcd", 10, "   abcd"}, {"ab", 7, "  ab"},   {"", 5, "  "},
               {"abcdefgh", 4, "abcd"},  {"abcdef", 6, "abcdef"}, {"x", 1, "x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    char buffer[32];
    // The filler shows exactly which bytes the call writes.
    std::memset(buffer, 'Q', sizeof buffer);
    ui::centre_text(c.source, buffer, c.width);
    EXPECT_STREQ(buffer, c.expected);
    // The rest of the buffer up to and including index width is zeroed and the byte after it is
    // left alone, so a caller must provide width + 1 bytes.
    for (int i = static_cast<int>(std::strlen(buffer)); i <= c.width; ++i) EXPECT_EQ(buffer[i], '\0');
    EXPECT_EQ(buffer[c.width + 1], 'Q');
  }
  // Unlike the buffer form, the string form returns an overlong text uncut.
  EXPECT_EQ(ui::centre_text(std::string("abcdefgh"), 4), "abcdefgh");
  EXPECT_EQ(ui::centre_text(std::string("ab"), 52), std::string(25, ' ') + "ab");
}

// The expected sizes follow from the line count k and the longest line m, title included. The text
// field is m + 8 wide and the frame three more, the height is k + 4, the top row 12 less half the
// height, and the left column 38 less half the field. For 13 lines with m = 32 that gives field
// 40, width 43, height 17, top 12 - 8 = 4 and left 38 - 20 = 18.
TEST_F(WindowsTest, MessageBoxGeometry) {
  std::string l32(32, 'w');
  struct Case {
    const char* name;
    ui::LineArray lines;
    int centre;
    int top, left, height, width;  // frame rows top..top+height, columns left..left+width-1
    // The prompt is cut or padded to the longest line: 10 characters leave "Any Key-Co" and 5
    // leave "Any K". It starts at the left edge even when the body is centred.
    std::string prompt;            // on row top+k+3 from left+1
  } cases[] = {
      {"13 lines", {"TITLE", "one", l32, "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, 0,
       4, 18, 17, 43, "Any Key-Continue" + std::string(16, ' ')},
      {"title only", {"Title only"}, 1, 10, 29, 5, 21, "Any Key-Co"},
      {"short lines cut the prompt", {"Hi", "short"}, 1, 9, 32, 6, 16, "Any K"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screens.clear();
    maps.clear();
    fill_pattern();
    auto before = snapshot();
    platform::headless_clear_tones();
    platform::headless_push_keys({SPY_KEY, 'x'});
    ui::message_box(c.lines, 0, c.centre);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(platform::headless_tones().empty());
    ASSERT_EQ(screens.size(), 1u);
    const auto& s = screens[0];
    int t = c.top, l = c.left, w = c.width, h = c.height, k = static_cast<int>(c.lines.size());
    // The title field is one cell narrower than the space between the borders, and centring works
    // on this width.
    int f = w - 3;
    EXPECT_EQ(s[t].substr(l, w), cp({179}) + rep(223, w - 2) + cp({179}));
    EXPECT_EQ(s[t + 2].substr(l, w), cp({179}) + rep(196, w - 2) + cp({179}));
    // The lower rule is at top + k + 2, below the last body line, with the prompt and then the
    // bottom edge under it.
    EXPECT_EQ(s[t + h - 2].substr(l, w), cp({179}) + rep(196, w - 2) + cp({179}));
    EXPECT_EQ(s[t + h].substr(l, w), cp({192}) + rep(196, w - 2) + cp({217}));
    std::string title = ui::centre_text(c.lines[0], f);
    title.resize(f, ' ');
    EXPECT_EQ(s[t + 1].substr(l + 1, f), title);
    EXPECT_EQ(s[t + k + 3].substr(l + 1, c.prompt.size()), c.prompt);
    for (int r = t; r <= t + h; ++r) {
      // Frame columns only; the cells beside it are the pattern's.
      EXPECT_EQ(s[r][l + w], static_cast<char>(before[r * 80 + l + w] & 0xFF)) << r;
      if (l > 0) {
        EXPECT_EQ(s[r][l - 1], static_cast<char>(before[r * 80 + l - 1] & 0xFF)) << r;
      }
    }
    // The pattern is back by now, so the live row serves as the expected text for the row above
    // the frame.
    EXPECT_EQ(s[t - 1].substr(l, w), row_text(t - 1).substr(l, w));
  }
}

// The longest line has 24 characters and the field 32. Centred, it gets 16 - 12 = 4 blanks on the
// left and "ab" gets 16 - 1 = 15; otherwise both start at the edge of the field and are padded on
// the right.
TEST_F(WindowsTest, MessageBoxBodyAlignmentAndSignal) {
  for (int centre : {0, 1}) {
    SCOPED_TRACE(centre);
    screens.clear();
    // Tones add up across calls, so they are cleared for each pass of the loop.
    platform::headless_clear_tones();
    platform::headless_push_keys({SPY_KEY, 'x'});
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "ab"}, 1, centre);
    EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{700, 850}));
    // m = 24, F = 32, C = 22, T = 9: body lines from row 12, column 23.
    const auto& s = screens.at(0);
    EXPECT_EQ(s[12].substr(23, 32), std::string(centre ? 4 : 0, ' ') + "Can Not Process Request!" +
                                        std::string(centre ? 4 : 8, ' '));
    EXPECT_EQ(s[13].substr(23, 32), std::string(centre ? 15 : 0, ' ') + "ab" + std::string(centre ? 15 : 30, ' '));
  }
}

TEST_F(WindowsTest, MessageBoxStaysOnTheScreenWithOverlongLines) {
  fill_pattern();
  auto before = snapshot();
  platform::headless_push_keys({SPY_KEY, 'x'});
  // A line cut to 68 gives a field of 76 and a frame of 79, whose left edge is 38 - 38 = 0. This
  // is the widest box, and it still leaves column 79 free.
  ui::message_box({"T", std::string(100, 'L')}, 0, 0);
  EXPECT_EQ(snapshot(), before);
  const auto& s = screens.at(0);
  // Cut to 68 characters: the frame spans columns 0..78 and row 12 stays whole.
  EXPECT_EQ(s[12][0], static_cast<char>(179));
  EXPECT_EQ(s[12][78], static_cast<char>(179));
  EXPECT_EQ(s[12].substr(1, 68), std::string(68, 'L'));
  EXPECT_EQ(s[12][79], static_cast<char>(before[12 * 80 + 79] & 0xFF));
}

TEST_F(WindowsTest, MessageBoxTakesAtMost22Lines) {
  ui::LineArray lines = {"TITLE"};
  for (int i = 1; i < 25; ++i) lines.push_back("line " + std::to_string(i));
  fill_pattern();
  auto before = snapshot();
  platform::headless_push_keys({SPY_KEY, 'x'});
  ui::message_box(lines, 0, 0);
  EXPECT_EQ(snapshot(), before);
  std::string all;
  for (const auto& r : screens.at(0)) all += r;
  EXPECT_NE(all.find("line 21"), std::string::npos);
  EXPECT_EQ(all.find("line 22"), std::string::npos);
  // H = 26 from row -1: the title is on row 0, and nothing wrapped onto other rows.
  EXPECT_NE(screens[0][0].find("TITLE"), std::string::npos);
  EXPECT_EQ(screens[0][24].substr(0, 25), row_text(24).substr(0, 25));
}

// Entry 0 is a title that the list does not draw. Separators take up a row but have no number of
// their own, so "Three", on the fourth row, is choice 3 and "Five" is choice 5.
const ui::MenuList kList = {"title", "One  ", "Two  ", ui::separator(5), "Three", "Four ", "Five "};

// ENTER returns the number of the highlighted choice, ESC returns 27, and with left/right enabled
// those keys return 575 and 577. The digits 8, 2, 4 and 6 work as arrow keys. Moving the highlight
// does not touch the caller's position: starting on 5, DOWN wraps and ENTER returns 1 while sub
// stays 5. In these cases sub changes just when ESC resets it to 1.
TEST_F(WindowsTest, ChoiceListKeys) {
  struct Case {
    const char* name;
    int16_t start_sub;
    int left_right, esc_reset;
    std::vector<int> keys;
    int result;
    int16_t sub_after;
  } cases[] = {
      {"enter on the first", 1, 0, 0, {key::ENTER}, 1, 1},
      {"down steps over the separator", 1, 0, 0, {key::DOWN, key::DOWN, key::ENTER}, 3, 1},
      {"up over the separator", 1, 0, 0, {key::DOWN, key::DOWN, key::UP, key::ENTER}, 2, 1},
      {"up on the first wraps to the last", 1, 0, 0, {key::UP, key::ENTER}, 5, 1},
      {"down past the last wraps to the first", 5, 0, 0, {key::DOWN, key::ENTER}, 1, 5},
      {"keypad digits", 1, 0, 0, {'2', '2', '2', '8', key::ENTER}, 3, 1},
      {"starts on the position", 4, 0, 0, {key::ENTER}, 4, 4},
      {"an unknown position starts on 1", 9, 0, 0, {key::ENTER}, 1, 9},
      {"esc returns 27", 3, 0, 0, {key::ESC}, 27, 3},
      {"esc reset goes back to 1", 3, 0, 1, {key::ESC, key::ENTER}, 1, 1},
      {"esc reset on the first returns 27", 1, 0, 1, {key::ESC}, 27, 1},
      {"right with left/right", 2, 1, 0, {key::RIGHT}, 577, 2},
      {"left with left/right", 2, 1, 0, {'4'}, 575, 2},
      {"right without it moves down", 2, 0, 0, {key::RIGHT, '6', key::ENTER}, 4, 2},
      {"left without it moves up", 2, 0, 0, {key::LEFT, key::ENTER}, 1, 2},
      {"other keys are ignored", 1, 0, 0, {'X', key::F4, key::PGDN, key::ENTER}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MenuPosition position{1, c.start_sub};
    platform::headless_push_keys(c.keys);
    // The 6 counts the rows of the list, separator included and title left out.
    EXPECT_EQ(ui::choice_list(5, 10, 6, kList, position, c.left_right, 0, c.esc_reset, 0), c.result);
    EXPECT_EQ(position.sub, c.sub_after);
    // The list stops reading at the key that ends it, so nothing may be left over.
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
}

// The texts start at column 10 and the marker sits in column 9, outside the highlight. When the
// highlight moves, the old row has to lose both its marker and its reverse video.
TEST_F(WindowsTest, ChoiceListDrawsMarkerAndHighlight) {
  ui::MenuPosition position{1, 2};
  platform::headless_push_keys({SPY_KEY, key::DOWN, SPY_KEY, key::ENTER});
  EXPECT_EQ(ui::choice_list(5, 10, 6, kList, position, 0, 0, 0, 0), 3);
  ASSERT_EQ(screens.size(), 2u);
  // first shot: line 2 highlighted
  EXPECT_EQ(screens[0][5].substr(9, 6), " One  ");
  EXPECT_EQ(screens[0][6].substr(9, 6), cp({16}) + "Two  ");
  EXPECT_EQ(maps[0][6].substr(9, 7), ".#####.");
  EXPECT_EQ(screens[0][7].substr(10, 5), rep(196, 5));
  // second shot: the separator was passed, line 4 highlighted, line 2 plain
  EXPECT_EQ(screens[1][6].substr(9, 6), " Two  ");
  EXPECT_EQ(maps[1][6].substr(9, 7), ".......");
  EXPECT_EQ(screens[1][7].substr(9, 6), " " + rep(196, 5));
  EXPECT_EQ(screens[1][8].substr(9, 6), cp({16}) + "Three");
  EXPECT_EQ(maps[1][8].substr(10, 5), "#####");
}

TEST_F(WindowsTest, ChoiceListWidthAndContextHelp) {
  // Static, so that the lambda can write to it without a capture.
  static std::string topic;
  ui::key_state().actions.help = [](const char* t) { topic = t; };
  for (int help : {0, 1}) {
    topic.clear();
    ui::MenuPosition position{1, 1};
    platform::headless_push_keys({key::DOWN, key::F1, SPY_KEY, key::ENTER});
    EXPECT_EQ(ui::choice_list(5, 10, 6, kList, position, 0, help, 0, 8), 2);
    // With context help on, F1 passes the highlighted line as it stands, trailing blanks included;
    // with it off the topic stays empty.
    EXPECT_EQ(topic, help ? "Two  " : "");
  }
  // width 8 pads every line to 8 cells
  EXPECT_EQ(maps.back()[6].substr(10, 9), "########.");
  EXPECT_EQ(screens.back()[6].substr(10, 8), "Two     ");
}

// The highlight is moved before the first shot, so the comparison also proves that the list comes
// back on the same line and not on its starting one.
TEST_F(WindowsTest, HotKeyInAListLeavesItAsItWas) {
  ui::MenuPosition position{1, 1};
  platform::headless_push_keys({key::DOWN, SPY_KEY, key::F9, 'z', SPY_KEY, key::ENTER});
  EXPECT_EQ(ui::choice_list(5, 10, 6, kList, position, 0, 0, 0, 0), 2);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[1], screens[0]);
  EXPECT_EQ(maps[1], maps[0]);
}

// What a line is comes from its kind, whatever the value tables say of its
// characters: a separator stays one when its line character is valued, and
// an item whose text begins with no letter is chosen like any other.
TEST_F(WindowsTest, SeparatorsByKindNotByCharacterValues) {
  const ui::MenuList odd = {"", "1 One", ui::separator(5), rep(196, 5), "*Star", "\xCD\xCD\xCD"};
  struct Case {
    const char* name;
    bool frame_valued;  // the tables value the separator's line character
    const ui::MenuList& list;
    std::vector<int> keys;
    int marked;  // the line the marker and the highlight stand on
    int result;
  } cases[] = {
      {"no cypher loaded", false, kList, {key::DOWN, key::DOWN}, 4, 3},
      {"the line character valued: stepped over down", true, kList, {key::DOWN, key::DOWN}, 4, 3},
      {"the line character valued: stepped over up", true, kList, {key::DOWN, key::DOWN, key::UP}, 2, 2},
      {"the line character valued: wraps over none", true, kList, {key::UP, key::UP, key::UP}, 4, 3},
      {"items of any first character, down", false, odd, {key::DOWN, key::DOWN}, 4, 3},
      {"items of any first character, up", false, odd, {key::UP}, 5, 4},
      {"a line of frame characters given as an item", true, odd, {key::DOWN}, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text::values() = text::ValueTables{};
    if (c.frame_valued) {
      text::values().word_char[196] = 1;
      text::values().char_value[196] = 5;
      text::values().word_char[205] = 1;
    }
    ui::MenuPosition position{1, 1};
    screens.clear();
    for (int r = 0; r < 25; ++r) ui::put_text("", ui::screen_offset(r, 0), 80);
    std::vector<int> keys = c.keys;
    keys.push_back(SPY_KEY);
    keys.push_back(key::ENTER);
    platform::headless_push_keys(keys);
    EXPECT_EQ(ui::choice_list(5, 10, static_cast<int>(c.list.size()) - 1, c.list, position, 0, 0, 0, 0),
              c.result);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    ASSERT_EQ(screens.size(), 1u);
    for (int line = 1; line < static_cast<int>(c.list.size()); ++line)
      EXPECT_EQ(screens[0][4 + line].substr(9, 1), line == c.marked ? cp({16}) : " ") << "line " << line;
  }
}

const ui::LineArray kExitTitles = {"DIALOG", "Exit Text Analysis?"};
// Both answers are padded to 13 characters, which keeps the highlight equally wide on either.
const ui::MenuList kYesNo = {"", "YES - Proceed", "NO  - Cancel "};

// The longest title has 19 characters, so the text runs from column 29 to 47 and the frame, two
// columns wider on each side, from 27 to 49. Below the top edge come the heading, a rule, the
// second title, a blank row and the two items, which puts the bottom edge on row 16.
TEST_F(WindowsTest, ChoiceDialogGeometry) {
  fill_pattern();
  auto before = snapshot();
  ui::MenuPosition position{0, 1};
  platform::headless_push_keys({SPY_KEY, key::ENTER});
  EXPECT_EQ(ui::choice_dialog({"dialog", "Exit Text Analysis?"}, kYesNo, position, 1, 1, 0, 0), 1);
  EXPECT_EQ(snapshot(), before);
  const auto& s = screens.at(0);
  const auto& m = maps.at(0);
  EXPECT_EQ(s[9].substr(27, 23), cp({213}) + rep(205, 21) + cp({184}));
  EXPECT_EQ(s[16].substr(27, 23), cp({212}) + rep(205, 21) + cp({190}));
  for (int r = 10; r <= 15; ++r) {
    EXPECT_EQ(s[r][27], static_cast<char>(179)) << r;
    EXPECT_EQ(s[r][49], static_cast<char>(179)) << r;
  }
  EXPECT_EQ(s[10].substr(28, 21), "       DIALOG        ");  // upper-cased, centred in 19
  EXPECT_EQ(m[10].substr(27, 23), "..###################..");
  EXPECT_EQ(s[11].substr(28, 21), rep(205, 21));
  EXPECT_EQ(s[12].substr(29, 19), "Exit Text Analysis?");
  EXPECT_EQ(m[12].substr(29, 19), std::string(19, '#'));
  EXPECT_EQ(s[13].substr(28, 21), std::string(21, ' '));
  EXPECT_EQ(s[14].substr(31, 14), cp({16}) + "YES - Proceed");
  EXPECT_EQ(m[14].substr(31, 15), ".#############.");
  EXPECT_EQ(s[15].substr(31, 14), " NO  - Cancel ");
  // the saved margin reaches row 18 and column 53; beyond, nothing was touched
  EXPECT_EQ(s[17].substr(27, 27), row_text(17).substr(27, 27));
}

// The fourth argument centres the title lines below the heading: "ab" in 20 gets 10 - 1 = 9
// blanks. The fifth reverses them and is 0 here, so they stay plain.
TEST_F(WindowsTest, ChoiceDialogTitleLinesAlignment) {
  for (int centre : {0, 1}) {
    SCOPED_TRACE(centre);
    screens.clear();
    maps.clear();
    ui::MenuPosition position{0, 2};
    platform::headless_push_keys({SPY_KEY, key::ENTER});
    EXPECT_EQ(ui::choice_dialog({"Head", "a longer second line", "ab"}, kYesNo, position, centre, 0, 0, 0), 2);
    // Unlike the plain list, the dialog writes its result into the position.
    EXPECT_EQ(position.sub, 2);
    // w = 20, s = 5: top 9, left 26; title lines from row 12, column 28
    const auto& s = screens.at(0);
    EXPECT_EQ(s[12].substr(28, 20), "a longer second line");
    EXPECT_EQ(s[13].substr(28, 20), centre ? std::string(9, ' ') + "ab" + std::string(9, ' ') : "ab" + std::string(18, ' '));
    EXPECT_EQ(maps.at(0)[13].substr(28, 20), std::string(20, '.'));
    EXPECT_EQ(s[15].substr(31, 14), " YES - Proceed");
    EXPECT_EQ(s[16].substr(31, 14), cp({16}) + "NO  - Cancel ");
  }
}

TEST_F(WindowsTest, ChoiceDialogStatusLineHelpCells) {
  for (int help : {0, 1}) {
    SCOPED_TRACE(help);
    screens.clear();
    // Draws the frame before the snapshot, so that there is a status line to cover and give back.
    ui::draw_frame(0, 0);
    auto before = snapshot();
    ui::MenuPosition position{0, 1};
    platform::headless_push_keys({SPY_KEY, key::ESC});
    EXPECT_EQ(ui::choice_dialog(kExitTitles, kYesNo, position, 1, 1, 0, help), 27);
    // ESC is stored in the position as well, so a caller that shows the dialog again must set a
    // start value first.
    EXPECT_EQ(position.sub, 27);
    // The dialog takes over the first ten cells of row 24 in both cases, with the F1 hint or with
    // blanks, and must restore them although they lie outside its frame.
    EXPECT_EQ(screens.at(0)[24].substr(0, 10), help ? "F1/Help   " : "          ");
    EXPECT_EQ(snapshot(), before);
  }
}

// Titles and items together may take 22 lines, and at least one of each is needed. A refusal
// returns -1 before anything is drawn or sounded; the calls ask for sound 1, so a late refusal
// would leave a tone behind.
TEST_F(WindowsTest, ChoiceDialogRefusesWhatDoesNotFit) {
  ui::MenuList many = {""};
  // Entry 0 is not an item, so this makes 21 items, and with the two titles 23 lines.
  for (int i = 0; i < 21; ++i) many.push_back("Item");
  struct Case {
    const char* name;
    ui::LineArray titles;
    ui::MenuList items;
  } cases[] = {
      {"no title", {}, kYesNo},
      {"no items", kExitTitles, {"only a title"}},
      {"23 lines", kExitTitles, many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill_pattern();
    auto before = snapshot();
    ui::MenuPosition position{0, 1};
    EXPECT_EQ(ui::choice_dialog(c.titles, c.items, position, 1, 1, 1, 0), -1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(platform::headless_tones().size(), 0u);
  }
  many.pop_back();  // 2 + 20 = 22 lines fit
  ui::MenuPosition position{0, 20};
  platform::headless_push_keys({key::ENTER});
  // Starting on item 20 shows that the last line of the largest dialog can be reached.
  EXPECT_EQ(ui::choice_dialog(kExitTitles, many, position, 1, 1, 0, 0), 20);
}

TEST_F(WindowsTest, ChoiceDialogSounds) {
  struct Case {
    int sound, sound_on;
    std::vector<uint16_t> tones;
  } cases[] = {{0, 1, {}}, {1, 1, {4600}}, {1, 0, {}}, {2, 0, {8000}}, {3, 0, {2000}}, {3, 1, {2000}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    core::settings().sound_on = static_cast<int16_t>(c.sound_on);
    platform::headless_clear_tones();
    ui::MenuPosition position{0, 1};
    platform::headless_push_keys({key::ENTER});
    ui::choice_dialog(kExitTitles, kYesNo, position, 1, 1, c.sound, 0);
    EXPECT_EQ(platform::headless_tones(), c.tones);
  }
}

// The second item is returned as 0, so the answers are 1 for yes, 0 for no and 27 for ESC. A
// caller that tests for nonzero would take ESC for a yes. UP from the first item wraps to the
// second and gives 0 as well.
TEST_F(WindowsTest, YesNoDialog) {
  struct Case {
    std::vector<int> keys;
    int result;
  } cases[] = {{{key::ENTER}, 1}, {{key::DOWN, key::ENTER}, 0}, {{key::ESC}, 27}, {{key::UP, key::ENTER}, 0}};
  for (const auto& c : cases) {
    platform::headless_clear_tones();
    // The setting is off and the 8000 tone is still expected, since the dialog uses a sound that
    // ignores it.
    core::settings().sound_on = 0;
    platform::headless_push_keys(c.keys);
    EXPECT_EQ(ui::yes_no_dialog("Exit Text Analysis?"), c.result);
    EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{8000}));
  }
  screens.clear();
  platform::headless_push_keys({SPY_KEY, key::ENTER});
  ui::yes_no_dialog("Exit Text Analysis?");
  EXPECT_EQ(screens.at(0)[14].substr(31, 14), cp({16}) + "YES - Proceed");
  EXPECT_EQ(screens.at(0)[10].substr(35, 6), "DIALOG");
}

TEST_F(WindowsTest, PopupMenuRefusesBoxesOffTheScreen) {
  struct Case {
    int top, left, bottom, right;
  } cases[] = {{-1, 0, 5, 10}, {2, 0, 24, 10}, {2, -1, 8, 10}};
  for (const auto& c : cases) {
    fill_pattern();
    auto before = snapshot();
    ui::MenuPosition position{1, 1};
    EXPECT_EQ(ui::popup_menu(c.top, c.left, c.bottom, c.right, kList, position, ui::DOUBLE), -1);
    EXPECT_EQ(snapshot(), before);
  }
  // pushed left when it would pass column 79
  ui::MenuPosition position{1, 1};
  platform::headless_push_keys({SPY_KEY, key::ENTER});
  // The five text columns need three more on each side, 11 in all. From column 70 the box would
  // end at 80, so it moves to 68 to 78, with the marker in column 70 and the text from 71.
  EXPECT_EQ(ui::popup_menu(2, 70, 10, 77, kList, position, ui::DOUBLE), 1);
  EXPECT_EQ(code_at(0, 2, 68), 201);
  EXPECT_EQ(code_at(0, 2, 78), 187);
  EXPECT_EQ(screens.at(0)[3].substr(71, 5), "One  ");
}

// The main menu of the workbench.
struct MainMenu {
  // Entry 0 is an empty filler, so that list k belongs to label k of the bar. Within each list the
  // first string is the description and each separator is as wide as the items.
  std::vector<ui::MenuList> lists;
  // Points into lists, so lists must not grow or be replaced once this is filled, and a copied
  // MainMenu would still point into the original.
  std::vector<ui::MenuList*> table;
  const char* text = "Display     Select    Search     Zephran     Cypher     Setup     Help     Exit";
  MainMenu() {
    auto sep = ui::separator;
    lists = {
        {},
        {"Display Current Text in Block, in Line or in Word View Mode - View Spreadsheet", "Block View ",
         "Line View  ", sep(11), "Word View  ", "Spreadsheet"},
        {"Review or Edit a Text File or Select a Working Dictionary File", "Select a Text File       ",
         "Edit a Text File         ", sep(25), "Select Dictionary File   ", sep(25), "Select a Cypher        F8"},
        {"Locate Text Phrases by Numerical Value", "Find First Occurrence of a Value",
         "Locate Phrase by Exact Number   ", "Locate Phrases by Number Range  "},
        {"Select, Print, Add to or Build a Zephran Dictionary File", "Select Dictionary File", sep(22),
         "Print Dictionary File ", "Print Current Text    ", sep(22), "Add Text to Dictionary", sep(22),
         "Build a New Dictionary"},
        {"Set a Working Cypher, a Character Value, Print and/or List Char Assignments",
         "Toggle Hyphen (Now ON )  ", sep(25), "Select a Cypher        F8", "Select Next Cypher       ",
         "Select Previous Cypher   ", "Show Current Cypher    F7", sep(25), "Set a Char to a Value  F6",
         sep(25), "List Char Assignments  F5", "Print Char Assignments   "},
        {"Setup Program Defaults: Working Drive, Working Directory, Printer Defaults",
         "Toggle Sound (Now ON )  ", sep(24), "Set Printer Defaults    ", sep(24), "Show System Setup    F10",
         sep(24), "Set Default Directories ", sep(24), "Set Screen Update Speed "},
        {"Enter General Help Menu or Obtain Information about Zephran", "General Help", "Information ",
         "F-Key Info  "},
        {"Exit Zephran Analysis System & Return to Main Menu", "Return to Main Menu"},
    };
    // Runs after lists is complete and takes references; the address of a loop copy would be
    // worthless after each pass.
    for (auto& l : lists) table.push_back(&l);
  }
};

// The labels must be found with the character tables filled and with them empty, as the separators
// are.
TEST_F(WindowsTest, MenuBarLabels) {
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded);
    if (!loaded) text::values() = text::ValueTables{};
    MainMenu menu;
    ui::MenuBar* bar = ui::build_menu_bar(menu.text, menu.table.data(), 8);
    ASSERT_NE(bar, nullptr);
    // Eight labels plus an unused entry at each end, whose label is null.
    ASSERT_EQ(bar->items.size(), 10u);
    // Start column and the column after the end, so "Display" is 0 to 7. The first pair is a
    // filler that lets k index the table directly.
    const int columns[9][2] = {{0, 0}, {0, 7}, {12, 18}, {22, 28}, {33, 40}, {45, 51}, {56, 61}, {66, 70}, {75, 79}};
    for (int k = 1; k <= 8; ++k) {
      EXPECT_EQ(bar->items[k].first_column, columns[k][0]) << k;
      EXPECT_EQ(bar->items[k].end_column, columns[k][1]) << k;
      // Compares pointers: the label points into the menu text, so that text must outlive the bar.
      EXPECT_EQ(bar->items[k].label, menu.text + columns[k][0]);
      EXPECT_EQ(bar->items[k].pull_down, &menu.lists[k]);
    }
    EXPECT_EQ(bar->items[0].label, nullptr);
    EXPECT_EQ(bar->items[9].label, nullptr);
    // The caller owns the bar that build_menu_bar returns.
    delete bar;
  }
}

TEST_F(WindowsTest, TheEightPullDowns) {
  MainMenu menu;
  std::unique_ptr<ui::MenuBar> bar(ui::build_menu_bar(menu.text, menu.table.data(), 8));
  ui::MenuPosition current{1, 1}, remembered{1, 1};
  std::vector<int> keys;
  for (int i = 0; i < 8; ++i) keys.insert(keys.end(), {SPY_KEY, key::RIGHT});
  keys.push_back(key::ENTER);
  platform::headless_push_keys(keys);
  EXPECT_EQ(ui::menu_bar(menu.text, *bar, current, remembered, 8), 1);
  ASSERT_EQ(screens.size(), 8u);
  struct Box {
    int bottom, left, right;
  } boxes[] = {{8, 0, 16}, {9, 12, 42}, {6, 22, 59}, {11, 33, 60}, {14, 45, 75}, {12, 49, 78}, {6, 61, 78}, {4, 54, 78}};
  const int labels[8][2] = {{0, 7}, {12, 18}, {22, 28}, {33, 40}, {45, 51}, {56, 61}, {66, 70}, {75, 79}};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k + 1);
    const Box& b = boxes[k];
    EXPECT_EQ(code_at(k, 2, b.left), 201);
    EXPECT_EQ(code_at(k, 2, b.right), 187);
    EXPECT_EQ(code_at(k, b.bottom, b.left), 200);
    EXPECT_EQ(code_at(k, b.bottom, b.right), 188);
    EXPECT_EQ(code_at(k, 3, b.left), 186);
    if (b.right < 79) {
      EXPECT_NE(code_at(k, 2, b.right + 1), 205);
    }
    const std::string& first = menu.lists[k + 1][1].label;
    EXPECT_EQ(screens[k][3].substr(b.left + 2, first.size() + 1), cp({16}) + first);
    EXPECT_EQ(screens[k][1], menu.lists[k + 1][0].label + std::string(80 - menu.lists[k + 1][0].label.size(), ' '));
    std::string bar_map(80, '.');
    for (int c = labels[k][0]; c < labels[k][1]; ++c) bar_map[c] = '#';
    EXPECT_EQ(maps[k][0], bar_map);
  }
}

// Stepping to a neighbouring menu starts at its first item, except that the first menu reopens
// where remembered says: from 8, RIGHT with remembered 1,3 gives 1,3. ESC goes to the first item
// or on to the exit menu, and not by the highlighted row alone: in a list entered at item 3, two
// UPs reach item 1, yet ESC stays in that list and ENTER gives 2,1.
TEST_F(WindowsTest, MenuBarKeys) {
  struct Case {
    const char* name;
    ui::MenuPosition current, remembered;
    std::vector<int> keys;
    int result;
    int16_t sub;
  } cases[] = {
      {"enter", {2, 1}, {1, 1}, {key::ENTER}, 2, 1},
      {"separator skipped", {2, 1}, {1, 1}, {key::DOWN, key::DOWN, key::ENTER}, 2, 3},
      {"starts on the position", {3, 2}, {1, 1}, {key::ENTER}, 3, 2},
      {"sub 0 becomes 1", {3, 0}, {1, 1}, {key::ENTER}, 3, 1},
      {"esc resets, then moves to exit", {2, 1}, {1, 1}, {key::DOWN, key::DOWN, key::ESC, key::ESC, key::ENTER}, 8, 1},
      {"esc on exit stays on exit", {8, 1}, {1, 1}, {key::ESC, key::ESC, key::ENTER}, 8, 1},
      {"right on exit opens display at its memory", {8, 1}, {1, 3}, {key::RIGHT, key::ENTER}, 1, 3},
      {"left on display opens exit", {1, 1}, {1, 1}, {key::LEFT, key::ENTER}, 8, 1},
      {"right opens the next at its first item", {2, 3}, {1, 1}, {key::RIGHT, key::ENTER}, 3, 1},
      {"esc at the first item of a list entered lower", {2, 3}, {1, 1}, {key::UP, key::UP, key::ESC, key::ENTER}, 2, 1},
      {"wrap over both ends", {7, 1}, {1, 1}, {key::RIGHT, key::RIGHT, key::RIGHT, key::ENTER}, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainMenu menu;
    std::unique_ptr<ui::MenuBar> bar(ui::build_menu_bar(menu.text, menu.table.data(), 8));
    ui::MenuPosition current = c.current, remembered = c.remembered;
    platform::headless_push_keys(c.keys);
    EXPECT_EQ(ui::menu_bar(menu.text, *bar, current, remembered, 8), c.result);
    // The menu bar writes the final choice back into current, both the menu and the item.
    EXPECT_EQ(current.item, c.result);
    EXPECT_EQ(current.sub, c.sub);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
}

TEST_F(WindowsTest, MenuEscHighlightsTheFirstItem) {
  MainMenu menu;
  std::unique_ptr<ui::MenuBar> bar(ui::build_menu_bar(menu.text, menu.table.data(), 8));
  ui::MenuPosition current{5, 4}, remembered{1, 1};
  platform::headless_push_keys({key::ESC, SPY_KEY, key::ESC, SPY_KEY, key::ESC, SPY_KEY, key::ENTER});
  EXPECT_EQ(ui::menu_bar(menu.text, *bar, current, remembered, 8), 8);
  ASSERT_EQ(screens.size(), 3u);
  // The box starts at column 45 and its text three columns further on, at 48.
  EXPECT_EQ(maps[0][3].substr(48, 25), std::string(25, '#'));  // Cypher item 1
  EXPECT_EQ(maps[1][0].substr(75, 4), "####");                  // Exit
  EXPECT_EQ(maps[2][0].substr(75, 4), "####");
  EXPECT_EQ(screens[2][3].substr(57, 19), "Return to Main Menu");
}

TEST_F(WindowsTest, MenuWindowsNestAndRestore) {
  // A message box over a dialog over a pull-down: each gives back what it
  // covered. F5 in the pull-down opens the dialog, F7 in the dialog the box.
  MainMenu menu;
  std::unique_ptr<ui::MenuBar> bar(ui::build_menu_bar(menu.text, menu.table.data(), 8));
  ui::draw_frame(0, 0);
  auto base = snapshot();
  // The hot-key handlers below have no captures, so the snapshots and the answer they share with
  // the test must be static.
  static std::vector<uint16_t> in_menu, in_dialog, after_box, after_dialog;
  static int answer;
  auto grab = [](std::vector<uint16_t>& into) {
    const uint16_t* cells = platform::screen_cells();
    into.assign(cells, cells + platform::kCells);
  };
  // A lambda without captures converts to a plain function pointer, which lets the handlers reach
  // it through a static.
  static void (*grab_fn)(std::vector<uint16_t>&) = grab;
  // Replaces the handler that runs the spy, so in this test F5 opens the dialog instead of taking
  // a shot.
  ui::key_state().actions.list_assignments = [] {
    grab_fn(in_menu);
    answer = ui::yes_no_dialog("Nested?");
    grab_fn(after_dialog);
  };
  ui::key_state().actions.show_cypher = [] {
    grab_fn(in_dialog);
    ui::message_box({"P R O B L E M", "Can Not Process Request!"}, 0, 1);
    grab_fn(after_box);
  };
  ui::MenuPosition current{2, 1}, remembered{1, 1};
  // Read from the outside in and back: F5 opens the dialog, F7 the box, the blank closes the box,
  // the first ENTER answers yes and the second picks the menu item.
  platform::headless_push_keys({key::F5, key::F7, ' ', key::ENTER, key::ENTER});
  EXPECT_EQ(ui::menu_bar(menu.text, *bar, current, remembered, 8), 2);
  EXPECT_EQ(answer, 1);
  // Makes sure that the dialog changed the screen; otherwise the two equalities below would prove
  // nothing.
  EXPECT_NE(in_dialog, in_menu);
  EXPECT_EQ(after_box, in_dialog);
  EXPECT_EQ(after_dialog, in_menu);
  auto end = snapshot();
  // Starts at row 3, so the bar on row 0 and the description on row 1 are left out of the
  // comparison.
  for (int i = 3 * 80; i < platform::kCells; ++i) EXPECT_EQ(end[i], base[i]) << i;
}

}  // namespace
