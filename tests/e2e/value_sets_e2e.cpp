// The real zepword choosing a value set from the Cypher menu, the choice kept
// in ZEPHRAN.OPT and in force at the next start (F7 shows it, Block View
// counts with it), a user's set file with a bad line refused with its line
// number at start-up, and a cypher choice going back to the cypher's values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_pane.h"

namespace {

using testing_support::read_host_file;
using testing_support::TmuxPane;

class SetPane : public TmuxPane {
 public:
  SetPane() : TmuxPane("valuesets") {}

  // The Cypher pull-down from the start's Select item.
  void open_cypher_menu() {
    ASSERT_TRUE(wait_for("Select a Text File")) << screen();
    for (int i = 0; i < 3; ++i) press("Right");
    ASSERT_TRUE(wait_for("Select a Value Set")) << screen();
  }
  // Esc on a pull-down's first item moves to Exit (a key typed while the
  // screen is still being given back is dropped: Esc once more then).
  void exit_program() {
    keys("Escape");
    if (!wait_for("Return to Main Menu", 3)) keys("Escape");
    ASSERT_TRUE(wait_for("Return to Main Menu")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for("Exit Text Analysis?")) << screen();
    keys("Enter");
    EXPECT_EQ(exit_code(), 0) << screen();
  }
};

TEST(ValueSetsE2E, ChosenFromTheCypherMenuKeptForTheNextRunAndEndedByACypher) {
  SetPane pane;
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  std::ofstream(pane.home() / "ZEPHRAN.OPT", std::ios::binary) << "charset=hebrew\n";
  // Alef, bet, gimel in UTF-8: 1 + 2 + 3 under Hebrew Standard.
  std::ofstream(pane.home() / "TEXT" / "ZABG.TXT", std::ios::binary) << "\xD7\x90\xD7\x91\xD7\x92 Abc\n";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";

  // Cypher menu, fifth entry, the second set of the list.
  pane.open_cypher_menu();
  if (HasFatalFailure()) return;
  for (int i = 0; i < 4; ++i) pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("SELECT A VALUE SET")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("hebrew-standard")) << pane.screen();
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Value Set = Hebrew Standard")) << pane.screen();
  EXPECT_TRUE(pane.wait_for("Letters Valued = 27")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_gone("Value Set = Hebrew Standard")) << pane.screen();
  pane.exit_program();
  if (HasFatalFailure()) return;
  EXPECT_EQ(read_host_file(pane.home() / "ZEPHRAN.OPT"), "charset=hebrew\nvalues=hebrew-standard\n");

  // The next run starts with the set: F7 shows it, the text counts with it
  // (the Latin word is worth nothing under a Hebrew set).
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("F7");
  ASSERT_TRUE(pane.wait_for("Short Name = hebrew-standard")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_gone("Short Name = hebrew-standard")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ZABG.TXT")) << pane.screen();
  pane.keys("End");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  EXPECT_TRUE(pane.wait_status("[00001][00000006]")) << pane.screen();

  // F8 and cypher 6: back to the cypher's values.
  pane.keys("F8");
  ASSERT_TRUE(pane.wait_for("Enter New Cypher Value:")) << pane.screen();
  pane.keys("6");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Cypher Number = 6")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_gone("Cypher Number = 6")) << pane.screen();
  // The Hebrew letters are no word characters of the cypher: the cursor
  // stands on "Abc".
  EXPECT_TRUE(pane.wait_status("[00001][00000034]")) << pane.screen();  // A1 + B20 + C13
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();
  pane.exit_program();
  if (HasFatalFailure()) return;
  EXPECT_EQ(read_host_file(pane.home() / "ZEPHRAN.OPT"), "charset=hebrew\n");
}

TEST(ValueSetsE2E, TheArchaicGreekLettersAreShownAndValued) {
  SetPane pane;
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  std::ofstream(pane.home() / "ZEPHRAN.OPT", std::ios::binary) << "charset=greek\nvalues=greek\n";
  // Revelation 13:18's number: chi 600, xi 60, stigma 6; then sampi 900.
  std::ofstream(pane.home() / "TEXT" / "ZREV.TXT", std::ios::binary) << "χξϛ ϡ\n";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ZREV.TXT")) << pane.screen();
  pane.keys("End");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  EXPECT_TRUE(pane.wait_for("χξϛ ϡ")) << pane.screen();
  EXPECT_TRUE(pane.wait_status("[00001][00000666]")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();
  pane.exit_program();
}

TEST(ValueSetsE2E, AUsersSetWithABadLineIsRefusedAtStartUp) {
  SetPane pane;
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  std::ofstream(pane.home() / "ZEPHRAN.OPT", std::ios::binary) << "charset=latin\nvalues=MINE\n";
  std::ofstream(pane.home() / "MINE.VAL", std::ios::binary) << "A 1\nB 2\nC 100000001\n";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Line 3: Value Over 100,000,000")) << pane.screen();
  EXPECT_TRUE(pane.wait_for("The Value Set is Not Used")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("F7");
  EXPECT_TRUE(pane.wait_for("Cypher Number = 6")) << pane.screen();
  pane.keys("Enter");
  pane.exit_program();
}

// A set that values the frame's line character leaves the pull-downs'
// separators what they are: the highlight steps over them, and Enter runs the
// item it shows.
TEST(ValueSetsE2E, ASetValuingTheSeparatorsLineKeepsTheMenusSeparators) {
  SetPane pane;
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  std::ofstream(pane.home() / "ZEPHRAN.OPT", std::ios::binary) << "charset=latin\nvalues=FRAME\n";
  std::ofstream(pane.home() / "FRAME.VAL", std::ios::binary) << "A 1\n\u2500 5\n\u2550 6\n";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  pane.open_cypher_menu();
  if (HasFatalFailure()) return;
  // The marker and the reverse video stand on the item after the separator.
  pane.keys("Down");
  ASSERT_TRUE(pane.wait_for("\u25ba" "Select a Cypher")) << pane.screen();
  EXPECT_NE(pane.styled().find("\033[7mSelect a Cypher"), std::string::npos) << pane.styled();
  pane.keys("Up");
  ASSERT_TRUE(pane.wait_for("\u25ba" "Toggle Hyphen")) << pane.screen();
  // Up from the first item wraps to the last, over no separator.
  pane.keys("Up");
  ASSERT_TRUE(pane.wait_for("\u25ba" "Print Char Assignments")) << pane.screen();
  pane.keys("Up");
  ASSERT_TRUE(pane.wait_for("\u25ba" "List Char Assignments")) << pane.screen();
  pane.keys("Up");
  ASSERT_TRUE(pane.wait_for("\u25ba" "Set a Char to a Value")) << pane.screen();
  pane.keys("Up");
  ASSERT_TRUE(pane.wait_for("\u25ba" "Show Current Cypher")) << pane.screen();
  // Enter runs the item shown: the box of the set in force.
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Value Set = FRAME.VAL")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_gone("Value Set = FRAME.VAL")) << pane.screen();
  pane.exit_program();
}

}  // namespace
