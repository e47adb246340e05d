// The real zepword inside an 80x25 tmux pane: start-up to the menu, walking
// the bar, the exit dialog and a normal exit, and Ctrl-C's forced exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "startup/settings.h"
#include "support/tmux_pane.h"

namespace fs = std::filesystem;

namespace {

using testing_support::read_host_file;
using testing_support::TmuxPane;

fs::path settings_file(const TmuxPane& pane) { return pane.home() / "ZEPHRAN.CFG"; }

std::string configured_settings() {
  core::Settings s;
  for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    std::snprintf(d, 64, "C:\\ZEPHRAN\\");
  return core::settings_bytes(s);
}

TEST(StartupE2E, MenuWalkAndNormalExit) {
  TmuxPane pane("startup-walk");
  std::ofstream(settings_file(pane), std::ios::binary) << configured_settings();
  ASSERT_TRUE(pane.start_zepword()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  EXPECT_NE(pane.line(1).find("Review or Edit a Text File or Select a Working Dictionary File"), std::string::npos)
      << pane.screen();
  // The Select pull-down: a double frame from column 12 and the marker on
  // its first item.
  EXPECT_NE(pane.line(2).find("╔═"), std::string::npos) << pane.screen();
  EXPECT_NE(pane.line(3).find("║ ►Select a Text File"), std::string::npos) << pane.screen();
  EXPECT_NE(pane.line(5).find("─────────────────────────"), std::string::npos) << pane.screen();

  pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Locate Text Phrases by Numerical Value")) << pane.screen();
  EXPECT_NE(pane.line(3).find("Find First Occurrence of a Value"), std::string::npos);

  // One key at a time: the workbench throws away keys typed ahead.
  pane.keys("Left");
  ASSERT_TRUE(pane.wait_for("Review or Edit a Text File")) << pane.screen();
  pane.keys("Left");
  ASSERT_TRUE(pane.wait_for("Display Current Text in Block")) << pane.screen();
  EXPECT_NE(pane.line(3).find("Block View"), std::string::npos) << pane.screen();
  pane.keys("Left");
  ASSERT_TRUE(pane.wait_for("Return to Main Menu")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Exit Text Analysis?")) << pane.screen();
  EXPECT_NE(pane.screen().find("YES - Proceed"), std::string::npos);
  pane.keys("Enter");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  EXPECT_EQ(read_host_file(settings_file(pane)), configured_settings());
}

TEST(StartupE2E, CtrlCIsAForcedExit) {
  TmuxPane pane("startup-break");
  core::Settings s;
  s.slow_screen = 1;  // start-up would write 0 back at a normal exit
  const std::string old = core::settings_bytes(s);
  std::ofstream(settings_file(pane), std::ios::binary) << old;
  ASSERT_TRUE(pane.start_zepword()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  pane.keys("C-c");
  ASSERT_TRUE(pane.wait_for("Leaving Zephran...")) << pane.screen();
  const std::string text = pane.screen();
  const size_t forced = text.find("Forced Exit!");
  ASSERT_NE(forced, std::string::npos) << text;
  EXPECT_LT(forced, text.find("Leaving Zephran..."));
  EXPECT_EQ(text.find("Display     Select"), std::string::npos) << "the screen was cleared\n" << text;
  EXPECT_EQ(pane.exit_code(), 1);
  EXPECT_EQ(read_host_file(settings_file(pane)), old);
}

TEST(StartupE2E, RefusalGivesTheTerminalBack) {
  TmuxPane pane("startup-refuse");
  ASSERT_TRUE(pane.start_zepword("zeptalk 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Without the ZEPHRAN Menu Manager")) << pane.screen();
  pane.keys("Enter");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  // Line mode and echo are back on for the shell.
  ASSERT_TRUE(pane.wait_for("STTY=")) << pane.screen();
  EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();
  EXPECT_FALSE(fs::exists(settings_file(pane))) << "nothing is written";
}

}  // namespace
