// The real workbench printing to targets that do not take the bytes: a
// print command that never ends and a FIFO nobody reads as the printer file.
// Neither freezes the program: the time-out box comes (at once for the FIFO,
// on a key or after the printer time-out for the command), the keys work in
// it, and Abort ends the command with everything it started.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/printer_setup_steps.h"
#include "support/tmux_pane.h"

namespace {

using testing_support::capture;
using testing_support::TmuxPane;

// Processes whose command line holds "sleep <marker>" ("" when none). The
// pattern does not match the shell that runs pgrep.
std::string sleeping(const std::string& marker) {
  return capture("pgrep -f -- " + testing_support::shell_quote("slee[p] " + marker) + " 2>/dev/null");
}

TEST(StuckPrinterE2E, PrintTestToATargetThatTakesNothingShowsTheTimeOutBox) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  struct Case {
    const char* name;
    std::string lpt1;   // "" for the FIFO
    bool key_cuts_wait;  // the wait for the command ends on a key
  };
  // A sleep no other program runs, so that it can be looked for.
  const std::string marker = "987654";
  const Case cases[] = {
      {"command that never ends", "|sleep " + marker + " & wait", true},
      {"FIFO nobody reads", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxPane pane("stuck-printer");
    testing_support::write_settings_in_zephran_home(pane);
    std::string lpt1 = c.lpt1;
    if (lpt1.empty()) {
      lpt1 = (pane.dir() / "printer.fifo").string();
      ASSERT_EQ(mkfifo(lpt1.c_str(), 0600), 0);
    }
    // A time-out far longer than the test waits: the box comes on the key.
    ASSERT_TRUE(pane.start_zepword("ZEPINIT 1.11", {{"ZEPHRAN_PATH", ""},
                                                    {"ZEPHRAN_LPT1", lpt1},
                                                    {"ZEPHRAN_PRINTER_TIMEOUT", "600"}}))
        << "zepword not built or tmux missing";
    ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
    ASSERT_NO_FATAL_FAILURE(testing_support::open_line_feed_screen(pane));
    pane.keys("Enter");  // the print test
    if (c.key_cuts_wait) {
      for (int i = 0; i < 100 && sleeping(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(sleeping(marker).empty()) << "the print command runs";
      pane.keys("Space");
    }
    ASSERT_TRUE(pane.wait_for("Has Timed Out on an Attempt")) << pane.screen();
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for("Printer has Timed Out")) << pane.screen();
    EXPECT_NE(pane.screen().find("Abort Printing"), std::string::npos) << pane.screen();
    pane.keys("Down");
    pane.keys("Enter");  // Abort
    ASSERT_TRUE(pane.wait_gone("Printer has Timed Out")) << pane.screen();
    EXPECT_EQ(pane.screen().find("PRINT TEST COMPLETE"), std::string::npos) << pane.screen();
    for (int i = 0; i < 100 && !sleeping(marker).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(sleeping(marker).empty()) << "Abort ended the print command's group";

    // The workbench goes on: the keys lead back through the setup screens.
    pane.keys("Escape");
    ASSERT_TRUE(pane.wait_for("PRINTER SETUP OPTION MENU")) << pane.screen();
    pane.keys("Escape");
    ASSERT_TRUE(pane.wait_for("Set Printer Defaults")) << pane.screen();
    pane.kill();
  }
}

}  // namespace
