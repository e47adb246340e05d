// The help viewer's window, its scrolling and its refusals, and the help
// requests of the hot keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help.h"
#include "help_fixture.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"
#include "ui/keys.h"

using help_testing::body_of;
using help_testing::built_help_file;
using help_testing::HelpSession;
using help_testing::raw_help_file;
using help_testing::stops_waiting;
using testing_support::cells_text;
using testing_support::row_text;
using testing_support::screen_dump;

namespace {

std::vector<std::string> numbered_lines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

std::vector<uint16_t> screen() {
  const uint16_t* c = platform::screen_cells();
  return std::vector<uint16_t>(c, c + platform::kCells);
}

void fill_screen_with(char ch) {
  uint16_t* c = platform::screen_cells();
  for (int i = 0; i < platform::kCells; ++i) c[i] = static_cast<uint16_t>(0x0700 | ch);
}

TEST(HelpViewer, SmallTopicWindow) {
  HelpSession s;
  s.install(built_help_file({{"Short", {"one", "three", "two22"}}}));
  fill_screen_with('.');
  // Three lines of at most 5, widened to the 8 of "Esc-Exit": W = 8, w = 12,
  // h = 8, top = 9, left = 32; the frame is 14 columns wide.
  ASSERT_TRUE(stops_waiting([] { help::show_help("Short"); })) << screen_dump();
  auto framed = [](const std::string& inner) { return "\xB3" + inner + "\xB3"; };
  const std::string line(12, '\xC4');
  EXPECT_EQ(cells_text(8, 32, 14), std::string(14, '.'));
  EXPECT_EQ(cells_text(9, 32, 14), framed(std::string(12, '\xDF')));
  EXPECT_EQ(cells_text(10, 32, 14), framed("   Short    "));
  EXPECT_EQ(cells_text(11, 32, 14), framed(line));
  EXPECT_EQ(cells_text(12, 32, 14), framed("  one       "));
  EXPECT_EQ(cells_text(13, 32, 14), framed("  three     "));
  EXPECT_EQ(cells_text(14, 32, 14), framed("  two22     "));
  EXPECT_EQ(cells_text(15, 32, 14), framed(line));
  EXPECT_EQ(cells_text(16, 32, 14), framed("  Esc-Exit  "));
  EXPECT_EQ(cells_text(17, 32, 14), "\xC0" + line + "\xD9");
  EXPECT_EQ(cells_text(18, 32, 14), std::string(14, '.'));
  EXPECT_EQ(cells_text(12, 31, 1), ".");
  EXPECT_EQ(cells_text(12, 46, 1), ".");
}

TEST(HelpViewer, ClosingKeysAreReturnedAndTheScreenComesBack) {
  for (int16_t key : {ui::key::ESC, ui::key::ENTER}) {
    HelpSession s;
    s.install(built_help_file({{"Topic", numbered_lines(4)}}));
    fill_screen_with('#');
    std::vector<uint16_t> before = screen();
    platform::headless_push_keys({'X', ui::key::PGDN, key});
    EXPECT_EQ(help::show_help("Topic"), key);
    EXPECT_EQ(screen(), before) << screen_dump();
  }
}

TEST(HelpViewer, TrailingBlanksOfTheRequestAreIgnoredButCaseIsNot) {
  HelpSession s;
  s.install(built_help_file({{"Select Next Cypher", {"x"}}}));
  platform::headless_push_keys({ui::key::ESC});
  EXPECT_EQ(help::show_help("Select Next Cypher       "), ui::key::ESC);
  // A name differing in case is not found: the not-available box takes the key.
  platform::headless_push_keys({ui::key::ESC});
  EXPECT_EQ(help::show_help("select next cypher"), 0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(HelpViewer, SeventeenLinesNeedNoScrollingEighteenDo) {
  HelpSession s;
  s.install(built_help_file({{"Seventeen", numbered_lines(17)}, {"Eighteen", numbered_lines(18)}}));
  ASSERT_TRUE(stops_waiting([] { help::show_help("Seventeen"); }));
  // h = 22, top = 2: the hint row is 23, the first text row 5.
  EXPECT_NE(row_text(23).find("Esc-Exit"), std::string::npos) << screen_dump();
  EXPECT_EQ(row_text(23).find("More"), std::string::npos);
  EXPECT_NE(row_text(21).find("Line 17"), std::string::npos);

  ASSERT_TRUE(stops_waiting([] { help::show_help("Eighteen"); }));
  EXPECT_NE(row_text(23).find("Esc-Exit"), std::string::npos) << screen_dump();
  EXPECT_NE(row_text(23).find("\x19,PGDN-More"), std::string::npos) << screen_dump();
  EXPECT_NE(row_text(5).find("Line 1 "), std::string::npos);

  platform::headless_push_keys({ui::key::PGDN});
  ASSERT_TRUE(stops_waiting([] { help::show_help("Eighteen"); }));
  EXPECT_NE(row_text(5).find("Line 18"), std::string::npos) << screen_dump();
  EXPECT_NE(row_text(23).find("\x18,PGUP-More"), std::string::npos) << screen_dump();
}

// Each scrolling key, alone or after others, leaves a known first line.
TEST(HelpViewer, ScrollKeysAndTheirKeypadDigits) {
  struct Case {
    std::vector<int> keys;
    int first_line;  // shown on the window's first text row
    const char* hint;
  };
  const Case cases[] = {
      {{ui::key::DOWN}, 2, "\x18,\x19,PGUP,PGDN-More"},
      {{'2'}, 2, "\x18,\x19,PGUP,PGDN-More"},
      {{ui::key::PGDN}, 18, "\x18,\x19,PGUP,PGDN-More"},
      {{'3'}, 18, "\x18,\x19,PGUP,PGDN-More"},
      {{'3', '3'}, 35, "\x18,PGUP-More"},
      {{'3', '3', '3'}, 35, "\x18,PGUP-More"},  // no page past the end
      {{'3', ui::key::PGUP}, 1, "\x19,PGDN-More"},
      {{'3', '9'}, 1, "\x19,PGDN-More"},
      {{'2', '9'}, 1, "\x19,PGDN-More"},  // not above the first line
      {{'2', '2', ui::key::UP}, 2, "\x18,\x19,PGUP,PGDN-More"},
      {{'2', '8'}, 1, "\x19,PGDN-More"},
      {{'8'}, 1, "\x19,PGDN-More"},
  };
  for (const Case& c : cases) {
    HelpSession s;
    s.install(built_help_file({{"Long", numbered_lines(40)}}));
    platform::headless_push_keys(c.keys);
    ASSERT_TRUE(stops_waiting([] { help::show_help("Long"); }));
    std::string expect = "Line " + std::to_string(c.first_line) + " ";
    EXPECT_NE(row_text(5).find(expect), std::string::npos) << c.first_line << "\n" << screen_dump();
    EXPECT_NE(row_text(23).find(c.hint), std::string::npos) << c.first_line << "\n" << screen_dump();
  }
}

TEST(HelpViewer, ShortTopicIgnoresTheScrollKeys) {
  HelpSession s;
  s.install(built_help_file({{"Short", numbered_lines(3)}}));
  platform::headless_push_keys({ui::key::PGDN, '2', ui::key::DOWN});
  ASSERT_TRUE(stops_waiting([] { help::show_help("Short"); }));
  EXPECT_NE(screen_dump().find("Line 1 "), std::string::npos) << screen_dump();
}

// A hand-made file with lines wider than the screen and a title wider than
// its lines: everything stays inside 80 columns and inside the frame.
TEST(HelpViewer, WideLinesAreCutAtTheWindowEdge) {
  HelpSession s;
  std::string wide(120, 'W');
  s.install(raw_help_file({{"Wide", body_of({wide, "short"})}}));
  ASSERT_TRUE(stops_waiting([] { help::show_help("Wide"); }));
  // W = 73: w = 77, left = 0; the frame's right side is column 78.
  // h = 7, top = 10: the first text row is 13.
  EXPECT_EQ(cells_text(13, 0, 3), "\xB3  ");
  EXPECT_EQ(cells_text(13, 3, 73), std::string(73, 'W'));
  EXPECT_EQ(cells_text(13, 76, 3), "  \xB3") << screen_dump();
}

TEST(HelpViewer, TitleLongerThanTheLinesStaysInsideTheFrame) {
  HelpSession s;
  s.install(raw_help_file({{"Show Current Cypher    F7", body_of({"ab"})}}));
  ASSERT_TRUE(stops_waiting([] { help::show_help("Show Current Cypher    F7"); }));
  // Title of 25: W = 22, w = 26, left = 25, top = 10; the title fills the 25
  // columns from 26 and the right side stands at 52.
  EXPECT_EQ(cells_text(11, 25, 1), "\xB3") << screen_dump();
  EXPECT_EQ(cells_text(11, 26, 25), "Show Current Cypher    F7");
  EXPECT_EQ(cells_text(11, 51, 2), " \xB3");
}

// Topic texts the file promises but cannot deliver.
TEST(HelpViewer, BrokenTopicTextsShowTheirBoxesAndNothingElse) {
  std::string many;
  for (int i = 0; i < 511; ++i) many += std::string("x") + '\0';
  struct Case {
    const char* what;
    std::string body;
    size_t boxes;
  };
  const Case cases[] = {
      {"no lines", std::string("\0\0abc", 5), 2},
      {"511 lines", many, 2},
  };
  for (const Case& c : cases) {
    HelpSession s;
    s.install(raw_help_file({{"Bad", c.body}}));
    ASSERT_EQ(help::help_state().count, 1) << c.what;
    std::vector<int> keys(c.boxes, ui::key::ESC);
    platform::headless_push_keys(keys);
    EXPECT_EQ(help::show_help("Bad"), 0) << c.what;
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.what;
  }
}

TEST(HelpViewer, FileGoneAfterStartShowsBoxesAndNoViewer) {
  HelpSession s;
  s.install(built_help_file({{"Topic", {"x"}}}));
  platform::remove_file("C:\\ZEPHRAN\\ZEPHRAN.HLP");
  // The missing-file box, then the not-available box.
  platform::headless_push_keys({ui::key::ESC, ui::key::ESC});
  EXPECT_EQ(help::show_help("Topic"), 0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(HelpViewer, WithoutAnIndexOnlyTheNotAvailableBoxIsShown) {
  HelpSession s;
  platform::headless_push_keys({ui::key::ESC});
  help::check_help_header();  // the missing-file box, once
  // A file that turns up later is not looked for again.
  s.write_file("ZEPHRAN/ZEPHRAN.HLP", built_help_file({{"Topic", {"x"}}}));
  platform::headless_push_keys({ui::key::ESC});
  EXPECT_EQ(help::show_help("Topic"), 0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(HelpViewer, MemoryShortageRefusesTheTopic) {
  HelpSession s;
  s.install(built_help_file({{"Topic", {"x"}}}));
  platform::set_pool_budget(platform::pool_used());
  platform::headless_push_keys({ui::key::ESC, ui::key::ESC});  // memory box, then not available
  EXPECT_EQ(help::show_help("Topic"), 0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  platform::set_pool_budget(256u << 20);
}

TEST(HelpViewer, NoTopicShowsNothing) {
  HelpSession s;
  EXPECT_EQ(help::show_help(nullptr), 0);
}

}  // namespace
