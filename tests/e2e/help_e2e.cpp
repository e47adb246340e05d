// The real zepword inside an 80x25 tmux pane with the help file built from
// data/help: F1 context help on a menu entry and F2's table of contents.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "startup/settings.h"
#include "support/tmux_pane.h"

namespace fs = std::filesystem;

namespace {

// Both tests fill the drive through build_help_file() and write_settings() before start(), so the
// workbench finds its help and its settings when it comes up.
class HelpPane : public testing_support::TmuxPane {
 public:
  explicit HelpPane(const std::string& name) : TmuxPane("help-" + name) {}

  // Builds ZEPHRAN.HLP into the drive's C:\ZEPHRAN with the shipped tool.
  bool build_help_file() const {
    const std::string bin = testing_support::binary_dir();
    const std::string src = testing_support::source_dir();
    // With an empty directory the paths below would turn relative and depend on where the test was
    // run, so the build counts as failed instead.
    if (bin.empty() || src.empty()) return false;
    // The command goes through a shell, hence the quoting of each path. Only standard output is
    // dropped; the tool's errors still reach the test log.
    const std::string cmd = testing_support::shell_quote((fs::path(bin) / "bin" / "build_help").string()) + " " +
                            testing_support::shell_quote((fs::path(src) / "data" / "help").string()) + " " +
                            testing_support::shell_quote((home() / "ZEPHRAN.HLP").string()) + " >/dev/null";
    return std::system(cmd.c_str()) == 0;
  }

  void write_settings() const {
    core::Settings s;
    // The list holds pointers to the arrays inside s, so the loop fills s itself, and must do so
    // before settings_bytes(s) reads it.
    for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir,
                    s.editor_dir})
      std::snprintf(d, 64, "C:\\ZEPHRAN\\");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program starts.
    std::ofstream(home() / "ZEPHRAN.CFG", std::ios::binary) << core::settings_bytes(s);
  }

  bool start() { return start_zepword("ZEPINIT 1.11"); }
};

TEST(HelpE2E, ContextHelpOnAMenuEntry) {
  HelpPane pane("context");
  ASSERT_TRUE(pane.build_help_file()) << "build_help not built";
  pane.write_settings();
  ASSERT_TRUE(pane.start()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("F1");
  ASSERT_TRUE(pane.wait_for("Chooses the working text")) << pane.screen();
  EXPECT_NE(pane.screen().find("Esc-Exit"), std::string::npos) << pane.screen();
  pane.keys("Escape");
  // Waits for the help text to go, because the menu entry alone would prove nothing if it had
  // stayed visible beside the help.
  ASSERT_TRUE(pane.wait_gone("Chooses the working text")) << pane.screen();
  EXPECT_NE(pane.screen().find("Select a Text File"), std::string::npos) << pane.screen();
}

// Two Enters go down from the contents to a topic list to a page, and three Escapes climb back
// out. The bottom line tells the levels apart: "Exit" in the contents, "Return to" in the list.
TEST(HelpE2E, TableOfContentsFromAnywhere) {
  HelpPane pane("contents");
  ASSERT_TRUE(pane.build_help_file()) << "build_help not built";
  pane.write_settings();
  ASSERT_TRUE(pane.start()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("F2");
  ASSERT_TRUE(pane.wait_for("ESC - Exit Table of Contents")) << pane.screen();
  EXPECT_NE(pane.screen().find("Getting Started"), std::string::npos) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ESC - Return to Table of Contents")) << pane.screen();
  EXPECT_NE(pane.screen().find("General Help"), std::string::npos) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("The Help Manual of Zephran.")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("ESC - Return to Table of Contents")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("ESC - Exit Table of Contents")) << pane.screen();
  pane.keys("Escape");
  // Both bottom lines contain these words, so their absence shows that neither level is still
  // open.
  ASSERT_TRUE(pane.wait_gone("Table of Contents")) << pane.screen();
  EXPECT_NE(pane.screen().find("Select a Text File"), std::string::npos) << pane.screen();
}

}  // namespace
