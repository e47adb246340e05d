// The real zepword printing through a real print spooler: a private CUPS
// scheduler of the test's own (its socket, spool and a queue whose backend
// writes each job to a file), LPT1 set to a pipe into CUPS's lp, and the
// printer setup's line-feed test sent through it. Skipped where CUPS is not
// installed or the scheduler cannot be started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/printer_setup_steps.h"
#include "support/tmux_pane.h"

namespace fs = std::filesystem;

namespace {

using testing_support::capture;
using testing_support::read_host_file;
using testing_support::shell_quote;
using testing_support::TmuxPane;

bool have(const char* program) {
  return !capture(std::string("command -v ") + program + " 2>/dev/null").empty();
}

// One scheduler in `root`, ended (by its own process id) when the test ends.
class Spooler {
 public:
  explicit Spooler(const fs::path& root) : root_(root) {}
  ~Spooler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      for (int i = 0; i < 50 && ::kill(pid_, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  std::string socket() const { return (root_ / "cups.sock").string(); }

  // Writes the configuration and the file backend, starts the scheduler and
  // adds the queue ZEPTEST that appends every job to `out`. "" when all went
  // well, else what failed.
  std::string start(const fs::path& out) {
    std::error_code ec;
    for (const char* d : {"spool", "tmp", "cache", "state", "log", "conf", "bin/backend", "bin/daemon"})
      fs::create_directories(root_ / d, ec);
    // The scheduler runs its jobs as an unprivileged user: the places it
    // writes are open to it.
    for (const char* d : {"", "spool", "tmp"})
      fs::permissions(root_ / d, fs::perms::all | fs::perms::sticky_bit, ec);
    fs::copy_file("/usr/lib/cups/daemon/cups-exec", root_ / "bin/daemon/cups-exec", ec);
    if (ec) return "no /usr/lib/cups/daemon/cups-exec";
    const fs::path backend = root_ / "bin/backend/zepfile";
    std::ofstream(backend) << "#!/bin/sh\n"
                              "if [ $# -eq 0 ]; then echo 'direct zepfile \"Unknown\" \"File\"'; exit 0; fi\n"
                              "out=\"${DEVICE_URI#zepfile:}\"\n"
                              "if [ $# -ge 6 ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n";
    fs::permissions(backend, fs::perms::owner_all, ec);
    std::ofstream(root_ / "conf/cupsd.conf") << "Listen " << socket() << "\n"
                                             << "LogLevel warn\nWebInterface No\nBrowsing No\n"
                                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n";
    const std::string r = root_.string();
    std::ofstream(root_ / "conf/cups-files.conf")
        << "ServerRoot " << r << "/conf\nServerBin " << r << "/bin\nRequestRoot " << r << "/spool\n"
        << "TempDir " << r << "/tmp\nCacheDir " << r << "/cache\nStateDir " << r << "/state\n"
        << "ErrorLog " << r << "/log/error_log\nAccessLog " << r << "/log/access_log\n"
        << "PageLog " << r << "/log/page_log\n";
    const std::string pid = capture("cupsd -f -c " + shell_quote(r + "/conf/cupsd.conf") + " -s " +
                                    shell_quote(r + "/conf/cups-files.conf") + " >" +
                                    shell_quote(r + "/log/stdout") + " 2>&1 </dev/null & echo $!");
    pid_ = std::atoi(pid.c_str());
    if (pid_ <= 0) return "cupsd did not start";
    const std::string host = " -h " + shell_quote(socket());
    bool running = false;
    for (int i = 0; i < 100 && !running; ++i) {
      running = capture("lpstat" + host + " -r 2>/dev/null").find("is running") != std::string::npos;
      if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!running) return "the scheduler did not answer: " + read_host_file(root_ / "log/stdout");
    capture("lpadmin" + host + " -p ZEPTEST -E -v " + shell_quote("zepfile:" + out.string()) + " -m raw 2>&1");
    if (capture("lpstat" + host + " -p ZEPTEST 2>&1").find("enabled") == std::string::npos)
      return "the queue could not be made";
    return "";
  }

 private:
  fs::path root_;
  pid_t pid_ = 0;
};

TEST(PrinterSpoolerE2E, PrintTestReachesTheSpoolersQueue) {
  if (geteuid() != 0 || !have("cupsd") || !have("lp") || !have("lpadmin") || !have("lpstat"))
    GTEST_SKIP() << "CUPS (cups-daemon, cups-client) not installed, or not run as root";
  TmuxPane pane("printer-spooler");
  Spooler spooler(pane.dir() / "cups");
  const fs::path out = pane.dir() / "cups" / "printed.out";
  const std::string problem = spooler.start(out);
  if (!problem.empty()) GTEST_SKIP() << "no private CUPS scheduler: " << problem;

  testing_support::write_settings_in_zephran_home(pane);
  const std::string lp = "|lp -h " + shell_quote(spooler.socket()) + " -d ZEPTEST -o raw";
  ASSERT_TRUE(pane.start_zepword("ZEPINIT 1.11", {{"ZEPHRAN_PATH", ""}, {"ZEPHRAN_LPT1", lp}}))
      << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();

  // Setup, "Set Printer Defaults", "Set Printer Line Feed Option", the test.
  ASSERT_NO_FATAL_FAILURE(testing_support::open_line_feed_screen(pane));
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("PRINT TEST COMPLETE")) << pane.screen();

  // The spooler prints the job on its own time.
  const std::string want = "This is Line One      (LF is ON)\n\rAnd this is Line Two\n\r";
  std::string got;
  for (int i = 0; i < 100 && got != want; ++i) {
    got = read_host_file(out);
    if (got != want) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(got, want) << read_host_file(pane.dir() / "cups" / "log" / "error_log");

  pane.keys("Enter");
  pane.keys("Escape");
  pane.keys("Escape");
  pane.kill();
}

}  // namespace
