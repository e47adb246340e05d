// The screen the workbench leaves behind on a terminal that has no separate
// screen for full-screen programs (TERM=linux, vt100: what is drawn stays
// when the program ends), after the window was made smaller: each way out
// leaves a clean screen, with nothing of the frame or the menus on it, only
// what the program prints on its way out.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_pane.h"

using testing_support::TmuxPane;

namespace {

struct Exit {
  const char* name;
  const char* term;
  bool forced;  // Ctrl-C, else the Exit menu
};
const Exit kExits[] = {
    {"forced-linux", "linux", true},
    {"forced-vt100", "vt100", true},
    {"menu-linux", "linux", false},
};

// Any of the frame's or the menus' drawing characters, or the menu bar.
bool has_picture(const std::string& screen) {
  for (const char* piece : {"│", "─", "═", "║", "Display     Select"})
    if (screen.find(piece) != std::string::npos) return true;
  return false;
}

TEST(ExitScreenE2E, EveryExitAfterAResizeLeavesACleanScreen) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  for (const Exit& e : kExits) {
    SCOPED_TRACE(e.name);
    TmuxPane pane(std::string("exit-") + e.name);
    ASSERT_TRUE(pane.copy_demo_drive());
    ASSERT_TRUE(pane.start_manager({{"TERM", e.term}}, {}, false, false, 120, 40)) << "zephran or tmux missing";
    ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
    pane.resize(80, 25);
    ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
    if (e.forced) {
      pane.keys("C-c");
      ASSERT_TRUE(pane.wait_for("Leaving Zephran...")) << pane.screen();
      EXPECT_EQ(pane.line(0), "Forced Exit!") << pane.screen();
      EXPECT_EQ(pane.line(1), "Leaving Zephran...") << pane.screen();
    } else {
      ASSERT_TRUE(pane.leave_through_exit()) << pane.screen();
    }
    EXPECT_EQ(pane.exit_code(), e.forced ? 1 : 0) << pane.screen();
    EXPECT_FALSE(has_picture(pane.screen())) << pane.screen();
  }
}

}  // namespace
