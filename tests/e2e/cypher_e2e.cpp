// The real zepword inside an 80x25 tmux pane with a cypher database in its
// home directory: choosing a cypher by number (F8), the "Show Current
// Cypher" box, the Cypher menu, and the number kept in ZEPHRAN.CFG.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "cypher/cypher.h"
#include "startup/settings.h"
#include "support/tmux_pane.h"

namespace fs = std::filesystem;

namespace {

using testing_support::read_host_file;
using testing_support::TmuxPane;

// zepword with no search path for its data and LPT1 going to `printer`.
bool start(TmuxPane& pane, const std::string& arguments, const std::string& printer = "") {
  return pane.start_zepword(arguments, {{"ZEPHRAN_PATH", ""}, {"ZEPHRAN_LPT1", printer}});
}

std::string configured_settings() {
  core::Settings s;
  for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    std::snprintf(d, 64, "C:\\ZEPHRAN\\");
  return core::settings_bytes(s);
}

int32_t stored_cypher_number(const std::string& cfg) {
  core::Settings s;
  s.cypher_number = -1;
  char version[5] = {};
  core::settings_from_bytes(cfg, s, version);
  return s.cypher_number;
}

TEST(CypherE2E, SelectACypherByNumberAndShowIt) {
  TmuxPane pane("cypher-select");
  std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << configured_settings();
  std::ofstream(pane.home() / "ZEPHRAN.DAT", std::ios::binary) << cypher::build_database(2);
  // Cypher 14 is the second cycle of two steps.
  const cypher::StepList steps = cypher::full_cycles(2)[1];
  int16_t values[26] = {};
  cypher::build_letter_order(steps, 2, values);
  char a_cell[16], z_cell[16];
  std::snprintf(a_cell, sizeof a_cell, "[A = %2.2d]", values[0]);
  std::snprintf(z_cell, sizeof z_cell, "[Z = %2.2d]", values[25]);

  // The help file of the build, when there is one, spares its missing-file box.
  if (const char* bin = std::getenv("ZEPHRAN_BINARY_DIR")) {
    std::error_code ec;
    fs::copy_file(fs::path(bin) / "demo" / "ZEPHRAN" / "ZEPHRAN.HLP", pane.home() / "ZEPHRAN.HLP", ec);
  }
  ASSERT_TRUE(start(pane, "ZEPTALK 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search") || pane.wait_for("Any Key-Continue")) << pane.screen();
  if (pane.screen().find("ZEPHRAN.HLP") != std::string::npos) pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  EXPECT_EQ(pane.screen().find("P R O B L E M"), std::string::npos) << "the database was found\n" << pane.screen();

  pane.keys("F8");
  ASSERT_TRUE(pane.wait_for("<<  Select a New Cypher  >>")) << pane.screen();
  EXPECT_NE(pane.screen().find("Maximum Cyphers Availiable = " +
                               std::to_string(12 + cypher::full_cycles(2).size())),
            std::string::npos)
      << pane.screen();
  EXPECT_NE(pane.screen().find("Current Cypher: 6"), std::string::npos) << pane.screen();
  // One key at a time: keys typed ahead of the screen are dropped.
  pane.keys("1");
  ASSERT_TRUE(pane.wait_for("Enter New Cypher Value: 1")) << pane.screen();
  pane.keys("4");
  ASSERT_TRUE(pane.wait_for("Enter New Cypher Value: 14")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Cypher Number = 14")) << pane.screen();
  const std::string box = pane.screen();
  EXPECT_NE(box.find("Cycle = " + cypher::cycle_text_of(steps)), std::string::npos) << box;
  EXPECT_NE(box.find("Cypher Discovered on the " + cypher::iteration_text_of(steps) + " Iteration"),
            std::string::npos)
      << box;
  EXPECT_NE(box.find(a_cell), std::string::npos) << box;
  EXPECT_NE(box.find(z_cell), std::string::npos) << box;
  EXPECT_NE(box.find("Press Any Key to Return"), std::string::npos) << box;
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_gone("Press Any Key to Return")) << pane.screen();
  EXPECT_TRUE(pane.wait_gone("<<  Select a New Cypher  >>")) << pane.screen();

  // F7 shows the same cypher again from the menu.
  pane.keys("F7");
  ASSERT_TRUE(pane.wait_for("Cypher Number = 14")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("Press Any Key to Return")) << pane.screen();

  // Esc on the first item moves to Exit; the number is kept in ZEPHRAN.CFG.
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Return to Main Menu")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Exit Text Analysis?")) << pane.screen();
  pane.keys("Enter");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  EXPECT_EQ(stored_cypher_number(read_host_file(pane.home() / "ZEPHRAN.CFG")), 14);
}

TEST(CypherE2E, PrintCharAssignmentsThroughAPrintCommand) {
  TmuxPane pane("cypher-print");
  std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << configured_settings();
  std::ofstream(pane.home() / "ZEPHRAN.DAT", std::ios::binary) << cypher::build_database(1);
  if (const char* bin = std::getenv("ZEPHRAN_BINARY_DIR")) {
    std::error_code ec;
    fs::copy_file(fs::path(bin) / "demo" / "ZEPHRAN" / "ZEPHRAN.HLP", pane.home() / "ZEPHRAN.HLP", ec);
  }
  const fs::path paper = pane.home().parent_path().parent_path() / "paper.txt";
  ASSERT_TRUE(start(pane, "ZEPTALK 1.11", "|cat > " + paper.string())) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search") || pane.wait_for("Any Key-Continue")) << pane.screen();
  if (pane.screen().find("ZEPHRAN.HLP") != std::string::npos) pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();

  // The Cypher pull-down, then its last item (Up from the first wraps).
  for (int i = 0; i < 3; ++i) pane.press("Right");  // Search, Zephran, Cypher
  ASSERT_TRUE(pane.wait_for("Toggle Hyphen (Now ON )")) << pane.screen();
  pane.keys("Up");
  ASSERT_TRUE(pane.wait_for("►Print Char Assignments")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("When Printing the Listing to a Printer")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("CHARACTER ASSIGNMEMT PRINT OPTIONS")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Finished!")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_gone("Finished!")) << pane.screen();

  // The print command got the whole listing once the report ended.
  std::string printed;
  for (int i = 0; i < 100; ++i) {
    printed = read_host_file(paper);
    if (printed.size() >= 56 * 78) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 56);
  EXPECT_EQ(printed.substr(0, 78),
            "[  - 032 = 000]    [! - 033 = 000]    [\" - 034 = 000]    [# - 035 = 000]    \x0A\x0D");
  EXPECT_NE(printed.find("[B - 066 = 020]    [C - 067 = 013]"), std::string::npos) << "values of cypher 6";
}

// A text pasted through the terminal (its bracketed paste) goes into the
// entry field it lands in, up to the field's length; at the menu it does
// nothing. Typed keys keep their rule: those typed ahead are dropped.
TEST(CypherE2E, APasteFillsTheFieldItLandsIn) {
  TmuxPane pane("cypher-paste");
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  const std::string menu = pane.screen();
  pane.paste("2701");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pane.screen(), menu) << "a paste outside a field changes nothing";

  pane.keys("F8");
  ASSERT_TRUE(pane.wait_for("Enter New Cypher Value:")) << pane.screen();
  pane.paste("2701");
  ASSERT_TRUE(pane.wait_for("Enter New Cypher Value: 2701")) << pane.screen();
  pane.keys("BSpace");
  ASSERT_TRUE(pane.wait_for("Enter New Cypher Value: 270 ")) << pane.screen();
  pane.paste("123456789");
  ASSERT_TRUE(pane.wait_for("Enter New Cypher Value: 270123")) << pane.screen();
  EXPECT_EQ(pane.screen().find("2701234"), std::string::npos) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("Enter New Cypher Value:")) << pane.screen();
  pane.kill();
}

}  // namespace
