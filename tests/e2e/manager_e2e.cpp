// The menu manager zephran when the workbench under it dies without giving
// the terminal back (a crash, SIGKILL): the manager gives it back, out of the
// alternate screen with the cursor shown and the line mode on, before it
// says what happened.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/tmux_pane.h"

namespace {

using testing_support::TmuxPane;

// The workbench process under the manager under the pane's shell.
std::string workbench_pid(const TmuxPane& pane) {
  const std::string manager = testing_support::child_process(pane.pane_pid());
  return manager.empty() ? "" : testing_support::child_process(manager);
}

TEST(ManagerE2E, TerminalIsGivenBackAfterTheWorkbenchDies) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  struct Case {
    int sig;
    const char* name;
  };
  for (const Case c : {Case{SIGSEGV, "SIGSEGV"}, Case{SIGKILL, "SIGKILL"}}) {
    SCOPED_TRACE(c.name);
    TmuxPane pane("manager-crash");
    ASSERT_TRUE(pane.copy_demo_drive()) << "no demo drive";
    ASSERT_TRUE(pane.start_manager({{"ZEPHRAN_LPT1", (pane.dir() / "printer.out").string()}}))
        << "zephran not built or tmux missing";
    ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
    EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag}"), "1 0") << "the workbench has the terminal";
    const std::string pid = workbench_pid(pane);
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(::kill(std::stoi(pid), c.sig), 0);
    EXPECT_EQ(pane.exit_code(), 128 + c.sig) << pane.screen();
    EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag}"), "0 1");
    const std::string screen = pane.screen();
    EXPECT_NE(screen.find("ended unexpectedly (code " + std::to_string(128 + c.sig) + ")"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("STTY=icanon echo"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Select a Text File"), std::string::npos) << "the message is not over the old picture\n"
                                                                    << screen;
  }
}

}  // namespace
