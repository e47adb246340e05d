// The table of contents: chapter and topic menus, where each key leads, and
// when it refuses to open.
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
using help_testing::raw_help_file;
using help_testing::HelpSession;
using help_testing::stops_waiting;
using testing_support::attribute_at;
using testing_support::cells_text;
using testing_support::row_text;
using testing_support::screen_dump;

namespace {

// Drives the two-level contents menu with queued keys and reads the result off the emulated
// screen. Each test builds a session first, then queues its keys and opens the menu. Where the
// keys run out with something still open, stops_waiting gives control back so the screen can be
// examined; where they close everything, the menu returns by itself. The two menus have different
// footers, so finding one of them tells which level is showing.
const char* const kChapterFooter = "ESC - Exit Table of Contents";
const char* const kTopicFooter = "ESC - Return to Table of Contents";

// A chapter of two topics, one of none and one of a single topic. A line starting with ++ opens a
// chapter and the lines after it are its topics, so the line ahead of First belongs to no chapter.
struct ContentsSession : HelpSession {
  ContentsSession() {
    install(built_help_file({
        {"TABLE OF CONTENTS", {"Lines before the first chapter are not shown", "++First", "Alpha",
                               "Beta", "++Empty", "++Last", "Gamma"}},
        {"Alpha", {"Alpha text"}},
        {"Beta", {"Beta text"}},
        {"Gamma", {"Gamma text"}},
    }));
  }
};

// Tells that the text is somewhere on the screen, not where; the layout checks use cells_text for
// positions.
bool screen_has(const std::string& text) { return screen_dump().find(text) != std::string::npos; }

TEST(HelpContents, ChapterMenuLayout) {
  ContentsSession s;
  ASSERT_TRUE(stops_waiting([] { help::help_table_of_contents("TABLE OF CONTENTS"); }));
  // Three chapters: h = 8, top = 9, left = 16.
  EXPECT_EQ(cells_text(10, 17, 44), std::string(14, ' ') + "TABLE OF CONTENTS" + std::string(13, ' '))
      << screen_dump();
  // Entries start at top + 3 = 12 and take a row each, so the third is on 14. The bottom border is
  // on top + h = 17, with the footer just above it.
  EXPECT_EQ(cells_text(12, 22, 5), "First");
  EXPECT_EQ(cells_text(13, 22, 5), "Empty");
  EXPECT_EQ(cells_text(14, 22, 4), "Last");
  EXPECT_EQ(cells_text(16, 17, 40), std::string(8, ' ') + kChapterFooter + std::string(4, ' '));
  // Code page 437 box drawing: the left side and the lower left corner, both in column left = 16.
  EXPECT_EQ(cells_text(9, 16, 1), "\xB3");
  EXPECT_EQ(cells_text(17, 16, 1), "\xC0");
  EXPECT_FALSE(screen_has("Lines before"));
  EXPECT_EQ(attribute_at(12, 22), 0x70);  // the first chapter is highlighted
}

// Where a run of keys leaves the user: the text that must be on the screen.
TEST(HelpContents, KeysLeadThroughChaptersTopicsAndBack) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::vector<std::string> shown;
  };
  // The highlight starts on the first entry of each menu, so ENTER, DOWN, ENTER opens First, moves
  // from Alpha to Beta and shows Beta's text.
  const Case cases[] = {
      {"a chapter opens its topics", {ui::key::ENTER}, {kTopicFooter, "Alpha", "Beta"}},
      {"a topic opens in the viewer", {ui::key::ENTER, ui::key::DOWN, ui::key::ENTER}, {"Beta text"}},
      {"RETURN in the viewer goes back to the chapters",
       {ui::key::ENTER, ui::key::ENTER, ui::key::ENTER},
       {kChapterFooter}},
      {"ESC in the viewer goes back to the topics",
       {ui::key::ENTER, ui::key::ENTER, ui::key::ESC},
       {kTopicFooter, "Alpha"}},
      {"ESC in the topics goes back to the chapters", {ui::key::ENTER, ui::key::ESC}, {kChapterFooter}},
      {"a chapter without topics keeps the chapter menu", {ui::key::DOWN, ui::key::ENTER}, {kChapterFooter}},
      {"the last chapter", {ui::key::DOWN, ui::key::DOWN, ui::key::ENTER}, {kTopicFooter, "Gamma"}},
  };
  for (const Case& c : cases) {
    // A new session for each case keeps the menu state and screen of one run out of the next.
    ContentsSession s;
    platform::headless_push_keys(c.keys);
    ASSERT_TRUE(stops_waiting([] { help::help_table_of_contents("TABLE OF CONTENTS"); })) << c.what;
    for (const std::string& text : c.shown) EXPECT_TRUE(screen_has(text)) << c.what << "\n" << screen_dump();
  }
}

TEST(HelpContents, HighlightReturnsToTheLastChapterChosen) {
  ContentsSession s;
  platform::headless_push_keys({ui::key::DOWN, ui::key::DOWN, ui::key::ENTER, ui::key::ESC});
  ASSERT_TRUE(stops_waiting([] { help::help_table_of_contents("TABLE OF CONTENTS"); }));
  EXPECT_TRUE(screen_has(kChapterFooter));
  // Two DOWNs chose the third chapter, on row 12 + 2 = 14; the highlight must have left row 12.
  EXPECT_EQ(attribute_at(14, 22), 0x70) << screen_dump();
  EXPECT_NE(attribute_at(12, 22), 0x70);
}

TEST(HelpContents, EscClosesAndGivesTheScreenBack) {
  ContentsSession s;
  const uint16_t* c = platform::screen_cells();
  // A copy is needed because c points at the live cells, which the menus draw over.
  std::vector<uint16_t> before(c, c + platform::kCells);
  // The ENTERs open First and then Alpha; the ESCs leave the topic, the topic menu and the chapter
  // menu in turn.
  platform::headless_push_keys({ui::key::ENTER, ui::key::ENTER, ui::key::ESC, ui::key::ESC, ui::key::ESC});
  EXPECT_EQ(help::help_table_of_contents("TABLE OF CONTENTS"), 1);
  EXPECT_EQ(std::vector<uint16_t>(c, c + platform::kCells), before);
  EXPECT_EQ(help::help_state().contents_open, 0);
  // The dispatcher of the hot keys opens it by its name.
  platform::headless_push_keys({ui::key::ESC});
  help::help_viewer("TABLE OF CONTENTS");
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// A file from elsewhere may list more chapters than the window holds: the
// menu keeps to the screen and offers the first 17.
TEST(HelpContents, MoreChaptersThanTheScreenHoldsAreCut) {
  HelpSession s;
  std::vector<std::string> lines;
  // Counting from 101 gives every name three digits, so no name is the beginning of another and
  // the search for Chapter 118 cannot match by accident.
  for (int i = 1; i <= 20; ++i) lines.push_back("++Chapter " + std::to_string(100 + i));
  // Made with the raw helper because build_help_file refuses contents of more than 17 chapters.
  s.install(raw_help_file({{"TABLE OF CONTENTS", body_of(lines)}}));
  ASSERT_EQ(help::help_state().count, 1);
  ASSERT_TRUE(stops_waiting([] { help::help_table_of_contents("TABLE OF CONTENTS"); }));
  // h = 22, top = 2: entries on rows 5 to 21, the footer on row 23.
  EXPECT_EQ(cells_text(5, 22, 11), "Chapter 101") << screen_dump();
  EXPECT_EQ(cells_text(21, 22, 11), "Chapter 117");
  EXPECT_FALSE(screen_has("Chapter 118"));
  EXPECT_NE(row_text(23).find(kChapterFooter), std::string::npos);
  EXPECT_EQ(cells_text(24, 16, 1), "\xC0");
}

TEST(HelpContents, RefusesWhenOpenShowingATopicOrUntitled) {
  ContentsSession s;
  EXPECT_EQ(help::help_table_of_contents(""), 0);
  EXPECT_EQ(help::help_table_of_contents(nullptr), 0);
  help::help_state().contents_open = 1;
  EXPECT_EQ(help::help_table_of_contents("TABLE OF CONTENTS"), 0);
  // Cleared so that the next refusal can come only from topics_shown.
  help::help_state().contents_open = 0;
  help::help_state().topics_shown = 1;
  EXPECT_EQ(help::help_table_of_contents("TABLE OF CONTENTS"), 0);
  help::help_state().topics_shown = 0;
}

TEST(HelpContents, WithoutAHelpFileOnlyTheBoxIsShown) {
  HelpSession s;
  // On a first start a missing file is passed over silently, so this check shows no box. The flag
  // is cleared before the contents are asked for, and the one ESC then answers the box shown
  // there.
  core::run_state().first_start = 1;
  help::check_help_header();
  core::run_state().first_start = 0;
  platform::headless_push_keys({ui::key::ESC});
  EXPECT_EQ(help::help_table_of_contents("TABLE OF CONTENTS"), 0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

}  // namespace
