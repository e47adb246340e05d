// The menu manager zephran when the workbench under it dies without giving
// the terminal back (a crash, SIGKILL): the manager gives it back, out of the
// alternate screen with the cursor shown and the line mode on, before it
// says what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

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

namespace {

// A memory budget that makes no sense stops the programs at start with one
// line on standard error, before the terminal is taken; nothing is ignored.
TEST(ManagerE2E, NonsenseMemoryBudgetIsRefusedWithOneLine) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  struct Case {
    const char* budget;
    const char* line;
  };
  const Case cases[] = {
      {"abc", "Zephran: ZEPHRAN_MEMORY=\"abc\" is not a whole number of bytes from 1 to "},
      {"0", "Zephran: ZEPHRAN_MEMORY=0 leaves no memory; give a whole number of bytes from 1 to "},
      {"-5", "Zephran: ZEPHRAN_MEMORY=\"-5\" is not a whole number of bytes"},
      {"18446744073709547852", "Zephran: ZEPHRAN_MEMORY=18446744073709547852 is beyond this machine's address space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    TmuxPane pane("manager-memory");
    ASSERT_TRUE(pane.copy_demo_drive()) << "no demo drive";
    // Wide enough for the whole line.
    ASSERT_TRUE(pane.start_manager({{"ZEPHRAN_MEMORY", c.budget}}, {}, false, false, 200, 25))
        << "zephran not built or tmux missing";
    EXPECT_EQ(pane.exit_code(), 1) << pane.screen();
    const std::string screen = pane.screen();
    EXPECT_EQ(screen.find(c.line), 0u) << screen;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n') >= 2 ? screen.substr(screen.find('\n') + 1, 5) : "",
              "STTY=")
        << "one line, then the shell's\n"
        << screen;
  }
}

}  // namespace

namespace {

// True once the process is gone (or only a zombie no one reaps yet), within
// `seconds`.
bool process_ends(const std::string& pid, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const std::string stat = testing_support::read_host_file("/proc/" + pid + "/stat");
    const size_t paren = stat.rfind(')');
    if (stat.empty() || (paren != std::string::npos && stat.compare(paren + 2, 1, "Z") == 0)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// SIGKILL of the manager: the workbench under it ends too (it gives the
// terminal back on its way out) instead of running on outside the lock.
TEST(ManagerE2E, WorkbenchEndsWhenItsManagerIsKilled) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  TmuxPane pane("manager-killed");
  ASSERT_TRUE(pane.copy_demo_drive()) << "no demo drive";
  ASSERT_TRUE(pane.start_manager()) << "zephran not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  const std::string manager = testing_support::child_process(pane.pane_pid());
  const std::string workbench = workbench_pid(pane);
  ASSERT_FALSE(workbench.empty());
  ASSERT_EQ(::kill(std::stoi(manager), SIGKILL), 0);
  EXPECT_TRUE(process_ends(workbench, 5)) << "zepword runs on without its manager";
  EXPECT_EQ(pane.exit_code(), 128 + SIGKILL) << pane.screen();
  EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag}"), "0 1") << "the workbench gave the terminal back";
}

// A Ctrl-C in the instant the workbench starts, before its handlers are in
// place: the manager starts it with SIGINT held back, so it stays pending
// across the start (here a wrapper holds it and raises it before the exec,
// as a Ctrl-C in that instant would). It is the forced exit, code 1, not
// an end by SIGINT (130).
TEST(ManagerE2E, CtrlCAsTheWorkbenchStartsIsTheForcedExit) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  TmuxPane pane("manager-early-break");
  ASSERT_TRUE(pane.copy_demo_drive()) << "no demo drive";
  TmuxPane::Run run;
  run.program = "/usr/bin/perl";
  const std::string zepword = (std::filesystem::path(testing_support::binary_dir()) / "bin" / "zepword").string();
  run.arguments = "-e " + testing_support::shell_quote(
                      "use POSIX; sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGINT, SIGTERM, SIGHUP));"
                      "kill 'INT', $$; exec { $ARGV[0] } 'C:\\ZEPHRAN\\ZEPWORD.EXE', 'ZEPTALK', '1.11';") +
                  " " + testing_support::shell_quote(zepword);
  ASSERT_TRUE(pane.start(run)) << "perl or zepword missing";
  EXPECT_EQ(pane.exit_code(), 1) << pane.screen();
}

// zephran run from its build on a new home: the build's own data files fill
// the home; where the data folder lacks them, the line that says so (with
// the fix) is read before the screen opens, and Enter goes on without them.
TEST(ManagerE2E, ABuildFindsItsDataAndSaysWhatIsMissing) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  {
    TmuxPane pane("manager-build-data", TmuxPane::Drive::empty);
    ASSERT_TRUE(pane.start_manager({}, {"ZEPHRAN_DATA"})) << "zephran not built or tmux missing";
    ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
    for (const char* file : {"ZEPHRAN.DAT", "ZEPHRAN.HLP", "TEXT/CODEXA.TXT"})
      EXPECT_FALSE(testing_support::read_host_file(pane.home() / file).empty()) << file;
    pane.keys("C-c");
    EXPECT_EQ(pane.exit_code(), 1) << pane.screen();
  }
  TmuxPane pane("manager-no-data", TmuxPane::Drive::empty);
  ASSERT_TRUE(pane.start_manager({{"ZEPHRAN_DATA", (pane.dir() / "no-data").string()}}, {}, false, false, 200, 25));
  ASSERT_TRUE(pane.wait_for("Press Enter to start Zephran without them.")) << pane.screen();
  std::string said = pane.screen();
  said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
  for (const char* piece : {"zephran: The data folder ", "does not hold the cypher database ZEPHRAN.DAT, the help file ZEPHRAN.HLP, the sample text CODEXA.TXT", "Set ZEPHRAN_DATA to the folder that holds them"})
    EXPECT_NE(said.find(piece), std::string::npos) << piece << "\n" << pane.screen();
  EXPECT_EQ(pane.display("#{alternate_on}"), "0") << "the screen is not open yet";
  pane.keys("Enter");
  EXPECT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("C-c");
  EXPECT_EQ(pane.exit_code(), 1) << pane.screen();
}

}  // namespace
