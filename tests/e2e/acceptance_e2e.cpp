// The typical road through the real programs on a copy of the demo drive,
// started through the menu manager zephran in an 80x25 tmux pane with LPT1
// printing into a file: a text is chosen, a block marked in Block View and
// built into a spreadsheet, a number found and its cell opened in Word View,
// both saved as .SPD and .WV, a range phrase search written to a .PHR file, a
// dictionary built, the cypher changed with F8, the dictionary printed, and
// the workbench left through Exit. Every file is compared byte for byte with
// tests/e2e/fixtures/; the terminal must be back in its line mode afterwards.
//
// A file that differs is also written to <build>/acceptance-actual/ for a
// look with a diff tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_pane.h"

namespace fs = std::filesystem;
using testing_support::TmuxPane;

namespace {

// One key, then the text the screen must come to show.
::testing::AssertionResult step(const TmuxPane& pane, const std::string& key, const std::string& want,
                                int seconds = 10) {
  pane.keys(key);
  if (want.empty() || pane.wait_for(want, seconds)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after " << key << " no \"" << want << "\" on\n" << pane.screen();
}

// Several keys that stay on one screen (typing, moving).
void type(const TmuxPane& pane, const std::string& keys) {
  for (char c : keys) pane.keys(std::string(1, c) == " " ? "Space" : std::string("'") + c + "'");
}

void expect_fixture(const fs::path& actual, const std::string& fixture) {
  SCOPED_TRACE(fixture);
  const fs::path expected_path = fs::path(testing_support::source_dir()) / "tests" / "e2e" / "fixtures" / fixture;
  ASSERT_TRUE(fs::exists(expected_path)) << expected_path;
  ASSERT_TRUE(fs::exists(actual)) << actual << " was not written";
  const std::string want = testing_support::read_host_file(expected_path);
  const std::string got = testing_support::read_host_file(actual);
  if (got != want) {
    const fs::path keep = fs::path(testing_support::binary_dir()) / "acceptance-actual";
    std::error_code ec;
    fs::create_directories(keep, ec);
    std::ofstream(keep / fixture, std::ios::binary) << got;
  }
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << actual << " differs from " << expected_path;
}

TEST(AcceptanceE2E, TheTypicalRoadFromTextToPrintedDictionary) {
  TmuxPane pane("acceptance");
  if (testing_support::binary_dir().empty() || testing_support::source_dir().empty())
    GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR and ZEPHRAN_SOURCE_DIR are not set";
  ASSERT_TRUE(pane.copy_demo_drive()) << "the build has no demo drive";
  const fs::path printer = pane.dir() / "printer.out";
  ASSERT_TRUE(pane.start_manager({{"ZEPHRAN_LPT1", printer.string()}})) << "zephran not built or tmux missing";
  pane.set_key_pause_ms(200);
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();

  // Select a Text File: the sample text, last in the text directory.
  ASSERT_TRUE(step(pane, "Enter", "CODEXA.TXT"));
  pane.keys("End");
  ASSERT_TRUE(step(pane, "Enter", "[Block View Mode]"));
  ASSERT_TRUE(pane.wait_for("THE CODEX OF THE SEVEN LAMPS")) << pane.screen();

  // Mark the first six words and build their spreadsheet.
  pane.keys("+");
  for (int i = 0; i < 5; ++i) pane.keys("Right");
  ASSERT_TRUE(pane.wait_status("[00001][00000338]")) << pane.screen();
  ASSERT_TRUE(step(pane, "Enter", "TEXT PROCESS SELECTION MENU"));
  ASSERT_TRUE(step(pane, "Enter", "[Spreadsheet]"));
  ASSERT_TRUE(pane.wait_for("   126   98    78    132   134")) << pane.screen();

  // Find 151: the first cell is row 3, column 1 (CODEX OF THE), N the next.
  ASSERT_TRUE(step(pane, "F", "Enter Search Number"));
  pane.keys("BSpace");
  pane.keys("BSpace");
  type(pane, "151");
  ASSERT_TRUE(step(pane, "Enter", "[0003] [0006]"));
  ASSERT_TRUE(step(pane, "N", "[0003] [0012]"));

  // Word View of the found cell, saved as ROAD.WV.
  ASSERT_TRUE(step(pane, "Enter", "Line Value = 151"));
  ASSERT_TRUE(pane.wait_for("OF    THE")) << pane.screen();
  ASSERT_TRUE(step(pane, "P", "WORD VIEW PRINT OPTIONS"));
  pane.keys("Down");
  pane.keys("Down");
  ASSERT_TRUE(step(pane, "Enter", "Enter a Word View File Name"));
  type(pane, "ROAD");
  ASSERT_TRUE(step(pane, "Enter", "Press any Key to Continue"));
  ASSERT_TRUE(step(pane, "Enter", "WORD VIEW PRINT OPTIONS"));
  ASSERT_TRUE(step(pane, "Escape", "[ Word View ]"));
  ASSERT_TRUE(step(pane, "Escape", "[Spreadsheet]"));

  // The spreadsheet saved as ROAD.SPD.
  ASSERT_TRUE(step(pane, "P", "SPREADSHEET PRINT OPTIONS"));
  pane.keys("Down");
  ASSERT_TRUE(step(pane, "Enter", "Enter a Spreadsheet File Name"));
  type(pane, "ROAD");
  ASSERT_TRUE(step(pane, "Enter", "Press any Key to Continue"));
  ASSERT_TRUE(step(pane, "Enter", "SPREADSHEET PRINT OPTIONS"));
  ASSERT_TRUE(step(pane, "Escape", "[Spreadsheet]"));
  ASSERT_TRUE(step(pane, "Escape", "[Block View Mode]"));
  ASSERT_TRUE(step(pane, "Escape", "Display Current Text"));

  // Search: Locate Phrases by Number Range, 150 to 152, to ROAD.PHR.
  ASSERT_TRUE(step(pane, "Right", "Review or Edit a Text File"));
  ASSERT_TRUE(step(pane, "Right", "Locate Text Phrases by Numerical Value"));
  pane.keys("Down");
  pane.keys("Down");
  ASSERT_TRUE(step(pane, "Enter", "Enter Starting Value:"));
  type(pane, "150");
  pane.keys("Enter");
  type(pane, "152");
  ASSERT_TRUE(step(pane, "Enter", "PHRASE REPORT DEVICE MANAGEMENT"));
  pane.keys("Down");
  ASSERT_TRUE(step(pane, "Enter", "Phrase Analysis"));
  type(pane, "ROAD");
  ASSERT_TRUE(step(pane, "Enter", "Grand Total Found is", 60));
  ASSERT_TRUE(step(pane, "Enter", "Locate Text Phrases by Numerical Value"));

  // Zephran: Build a New Dictionary ROAD, then Add Text to Dictionary.
  ASSERT_TRUE(step(pane, "Right", "Select, Print, Add to or Build"));
  for (int i = 0; i < 4; ++i) pane.keys("Down");
  ASSERT_TRUE(step(pane, "Enter", "Enter a New Dictionary File Name"));
  type(pane, "ROAD");
  ASSERT_TRUE(step(pane, "Enter", "Build a New Dictionary"));
  pane.keys("Up");
  ASSERT_TRUE(step(pane, "Enter", "Merge Completed", 30));
  ASSERT_TRUE(step(pane, "Enter", "Add Text to Dictionary"));

  // F8: cypher 7 in place of 6.
  ASSERT_TRUE(step(pane, "F8", "Enter New Cypher Value:"));
  type(pane, "7");
  ASSERT_TRUE(step(pane, "Enter", "Cypher Number = 7"));
  ASSERT_TRUE(step(pane, "Enter", "Add Text to Dictionary"));

  // Print Dictionary File, sorted by value under the new cypher, to LPT1.
  pane.keys("Up");
  pane.keys("Up");
  ASSERT_TRUE(step(pane, "Enter", "Set Top of Paper at Print Head"));
  ASSERT_TRUE(step(pane, "Enter", "ZEPHRAN DICTIONARY OPTIONS", 30));
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("\u25baNumerical Sort of Words with Values", 60)) << pane.screen();
  ASSERT_TRUE(step(pane, "Escape", "Select, Print, Add to or Build"));

  // Exit: YES.
  for (int i = 0; i < 4; ++i) pane.keys("Left");
  ASSERT_TRUE(pane.wait_for("Exit Zephran Analysis System")) << pane.screen();
  ASSERT_TRUE(step(pane, "Enter", "Exit Text Analysis?"));
  pane.keys("Enter");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();

  const fs::path home = pane.home();
  expect_fixture(home / "SPD" / "ROAD.SPD", "ROAD.SPD");
  expect_fixture(home / "WV" / "ROAD.WV", "ROAD.WV");
  expect_fixture(home / "PHR" / "ROAD.PHR", "ROAD.PHR");
  expect_fixture(home / "DIC" / "ROAD.DIC", "ROAD.DIC");
  expect_fixture(printer, "ROAD.PRN");
  expect_fixture(home / "ZEPHRAN.CFG", "ROAD.CFG");
  // Nothing left behind: no hand-off file, no dictionary work file.
  EXPECT_FALSE(fs::exists(home / "ZEPTALK.$$$"));
  EXPECT_FALSE(fs::exists(home / "DIC" / "DICTWRK.$$$"));
}

}  // namespace
