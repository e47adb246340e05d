// The terminal back end inside a real tmux pane: zephran starting the
// workbench, keys tmux sends (Shift-F10), a window that is too small and then
// grows, and signals that must always give the terminal back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/tmux_pane.h"

namespace {

using testing_support::child_process;

// zephran in its own tmux server with a drive C: of its own. After it ends,
// the pane is cleared and shows the terminal's line settings and the exit code.
class ManagerPane : public testing_support::TmuxPane {
 public:
  explicit ManagerPane(const std::string& name) : TmuxPane("platform-" + name, Drive::empty) {
    set_key_pause_ms(150);
  }

  bool start(int columns = 80, int rows = 25) {
    return start_manager({}, {"ZEPHRAN_DATA"}, /*discard_stderr=*/true,
                         /*clear_after=*/true, columns, rows);
  }

  // Sends a signal to the workbench the manager started, by its process id:
  // the pane's shell runs zephran, zephran runs zepword.
  bool signal_workbench(const char* sig, bool to_manager = false) const {
    const std::string shell = pane_pid();
    if (shell.empty()) return false;
    const std::string manager = child_process(shell);
    if (manager.empty()) return false;
    if (to_manager) return std::system(("kill -" + std::string(sig) + " " + manager).c_str()) == 0;
    const std::string workbench = child_process(manager);
    if (workbench.empty()) return false;
    return std::system(("kill -" + std::string(sig) + " " + workbench).c_str()) == 0;
  }
};

TEST(PlatformE2E, ShiftF10ReachesTheWorkbenchAndCtrlCEndsIt) {
  ManagerPane pane("keys");
  if (!pane.start()) GTEST_SKIP() << "ZEPHRAN_BINARY_DIR not set or zephran not built";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  // The highlighted menu item is drawn in reverse video, the frame in the
  // terminal's box-drawing characters.
  EXPECT_NE(pane.styled().find("\033[7mSelect"), std::string::npos) << pane.styled();
  EXPECT_NE(pane.screen().find("\u2514\u2500\u2500"), std::string::npos) << pane.screen();
  pane.keys("S-F10");
  EXPECT_TRUE(pane.wait_for("Memory Pool Report")) << pane.screen();
  pane.keys("Escape");
  pane.keys("C-c");
  ASSERT_TRUE(pane.wait_for("EXIT=1")) << pane.screen();
  EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();
}

TEST(PlatformE2E, SmallWindowAsksForMoreAndTheScreenComesBackWhenItGrows) {
  ManagerPane pane("small");
  if (!pane.start(72, 20)) GTEST_SKIP() << "ZEPHRAN_BINARY_DIR not set or zephran not built";
  ASSERT_TRUE(pane.wait_for("please make it larger")) << pane.screen();
  pane.resize(80, 25);
  EXPECT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("C-c");
  EXPECT_TRUE(pane.wait_for("EXIT=1")) << pane.screen();
}

TEST(PlatformE2E, SignalsGiveTheTerminalBack) {
  struct Case {
    const char* sig;
    const char* exit;  // the manager passes the workbench's end on
    bool to_manager;
  };
  // SIGINT while the workbench waits for a key is Ctrl-Break: the forced exit.
  const Case cases[] = {{"TERM", "EXIT=143", false},
                        {"HUP", "EXIT=129", false},
                        {"INT", "EXIT=1", false},
                        {"TERM", "EXIT=143", true}};  // passed on to the workbench
  for (const Case& c : cases) {
    const char* sig = c.sig;
    SCOPED_TRACE(sig);
    ManagerPane pane(std::string("signal-") + sig + (c.to_manager ? "-manager" : ""));
    if (!pane.start()) GTEST_SKIP() << "ZEPHRAN_BINARY_DIR not set or zephran not built";
    ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
    ASSERT_TRUE(pane.signal_workbench(sig, c.to_manager));
    ASSERT_TRUE(pane.wait_for("EXIT=")) << pane.screen();
    EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();
    EXPECT_NE(pane.screen().find(c.exit), std::string::npos) << pane.screen();
  }
}

}  // namespace
