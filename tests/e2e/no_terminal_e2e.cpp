// The three programs where there is no terminal to draw on: standard input
// from /dev/null, standard output into a file, a terminal type that cannot
// place the cursor. Each says so on one line and ends at once with code 1
// (a time limit catches one that waits or spins); --help and --version work
// all the same. A terminal that goes away under the workbench without a
// hang-up signal ends it too. And the settings the programs read from the
// environment are the same in their --help, their manual pages and the
// README.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/tmux_pane.h"

namespace fs = std::filesystem;
using testing_support::capture;
using testing_support::read_host_file;
using testing_support::shell_quote;
using testing_support::TmuxPane;

namespace {

struct Program {
  const char* name;
  const char* arguments;  // what its normal start passes
};
const Program kPrograms[] = {{"zephran", ""}, {"zepword", "ZEPTALK 1.11"}, {"zepsetup", ""}};

struct Missing {
  const char* what;
  const char* redirection;  // shell words after the arguments
  const char* term;         // TERM for the run, nullptr for the pane's own
  const char* reason;
};
const Missing kMissing[] = {
    {"input from /dev/null", "</dev/null", nullptr, "standard input is not a terminal"},
    {"output into a file", ">out.txt", nullptr, "standard output is not a terminal"},
    {"TERM=dumb", "", "dumb", "TERM=dumb cannot move the cursor"},
    {"unknown TERM", "", "zephran-no-such-terminal", "TERM=zephran-no-such-terminal is not a known terminal type"},
};

fs::path program_path(const char* name) { return fs::path(testing_support::binary_dir()) / "bin" / name; }

// Starts the workbench on a new 80x25 pseudo terminal (its standard input
// and output; in a session of its own when asked, so that the terminal is
// its controlling one) over the home drive given. The child's process id,
// the terminal's master side in `master`; -1 when either could not be made.
pid_t start_on_a_terminal(const std::string& program, const fs::path& drive, bool own_session, int& master) {
  int slave = -1;
  struct winsize size = {25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    if (own_session) setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    close(master);
    close(slave);
    setenv("TERM", "xterm", 1);
    setenv("ZEPHRAN_DRIVES", ("C=" + drive.string()).c_str(), 1);
    execl(program.c_str(), "C:\\ZEPHRAN\\ZEPWORD.EXE", "ZEPTALK", "1.11", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  return child;
}

TEST(NoTerminalE2E, EveryProgramRefusesAtOnceWithOneLine) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  for (const Program& p : kPrograms) {
    for (const Missing& m : kMissing) {
      SCOPED_TRACE(std::string(p.name) + ", " + m.what);
      // A real terminal around the run, so only the one thing is missing.
      TmuxPane pane(std::string("noterm-") + p.name, TmuxPane::Drive::empty);
      TmuxPane::Run run;
      run.program = "/usr/bin/timeout";
      run.arguments = "10 " + shell_quote(program_path(p.name).string()) + " " + p.arguments + " " +
                      m.redirection + " 2>err.txt";
      if (m.term) run.env.push_back({"TERM", m.term});
      ASSERT_TRUE(pane.start(run)) << "tmux or timeout missing";
      EXPECT_EQ(pane.exit_code(20), 1) << pane.screen();
      EXPECT_EQ(read_host_file(pane.dir() / "err.txt"),
                std::string(p.name) + ": Zephran needs a terminal of at least 80 x 25 characters (" + m.reason +
                    ")\n");
      // Nothing was drawn into the file, and the manager made no home.
      if (fs::exists(pane.dir() / "out.txt")) {
        EXPECT_EQ(read_host_file(pane.dir() / "out.txt"), "");
      }
      EXPECT_FALSE(fs::exists(pane.drive() / "ZEPHRAN"));
    }
  }
}

TEST(NoTerminalE2E, HelpAndVersionNeedNoTerminal) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string program = shell_quote(program_path(p.name).string());
    EXPECT_EQ(capture("TERM=dumb timeout 10 " + program + " --version </dev/null 2>&1; echo rc=$?"),
              std::string(p.name) + " 1.11\nrc=0\n");
    const std::string help = capture("TERM=dumb timeout 10 " + program + " --help </dev/null 2>&1; echo rc=$?");
    EXPECT_EQ(help.rfind("Usage: ", 0), 0u) << help;
    EXPECT_NE(help.find("\nrc=0\n"), std::string::npos) << help;
  }
}

// The workbench on a pseudo-terminal that is not its controlling terminal,
// so closing the terminal's other end sends no hang-up: every read then
// comes back empty at once, and the key wait must end the program instead of
// asking again for ever.
TEST(NoTerminalE2E, ATerminalGoneWithoutAHangUpEndsTheWorkbench) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  const std::string program = program_path("zepword").string();
  const fs::path drive = fs::temp_directory_path() / ("zep-noterm-gone-" + std::to_string(::getpid()));
  fs::create_directories(drive / "ZEPHRAN");
  int master = -1;
  const pid_t child = start_on_a_terminal(program, drive, false, master);
  ASSERT_GE(child, 0);
  // Read the screen until the workbench waits for a key: its first box (the
  // new home has no settings file) is drawn and nothing more comes.
  std::string shown;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 500) <= 0) {
      if (!shown.empty()) break;
      continue;
    }
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_NE(shown.find("Any Key"), std::string::npos) << "the workbench never waited for a key";
  close(master);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && ended == 0; ++i) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) usleep(100000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_EQ(ended, child) << "the workbench still ran 10 seconds after its terminal went away";
  std::error_code ec;
  fs::remove_all(drive, ec);
}

// The terminal's modes the workbench sets, seen as the bytes it writes to a
// pseudo terminal: bracketed paste on and the explicit bidi mode (CSI 8 l)
// before the first screen, both undone (CSI ?2004 l, CSI 8 h) at the end,
// whether Ctrl-C ends it or a signal does.
TEST(NoTerminalE2E, TheTerminalsModesAreSetAtStartAndGivenBackAtEveryEnd) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  const std::string program = program_path("zepword").string();
  struct Case {
    const char* name;
    const char* keys;  // written to the terminal, or nullptr
    int signal;        // sent to the workbench, or 0
  };
  const Case cases[] = {{"Ctrl-C", "\003", 0}, {"SIGTERM", nullptr, SIGTERM}, {"SIGHUP", nullptr, SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path drive = fs::temp_directory_path() / ("zep-modes-" + std::to_string(::getpid()));
    fs::create_directories(drive / "ZEPHRAN");
    int master = -1;
    const pid_t child = start_on_a_terminal(program, drive, true, master);
    ASSERT_GE(child, 0);
    // Everything the program writes until `done` holds, or it ends.
    std::string shown;
    auto read_until = [&](auto done) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < until && !done()) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<size_t>(n));
      }
    };
    read_until([&] { return shown.find("Any Key") != std::string::npos; });
    ASSERT_NE(shown.find("Any Key"), std::string::npos) << "the workbench never waited for a key";
    const size_t first_screen = shown.find("Any Key");
    const size_t paste_on = shown.find("\033[?2004h"), explicit_on = shown.find("\033[8l");
    EXPECT_LT(paste_on, first_screen);
    EXPECT_LT(explicit_on, first_screen);
    const size_t before_end = shown.size();
    if (c.keys) {
      EXPECT_EQ(write(master, c.keys, std::strlen(c.keys)), static_cast<ssize_t>(std::strlen(c.keys)));
    }
    if (c.signal) kill(child, c.signal);
    int status = 0;
    pid_t ended = 0;
    read_until([&] {
      if (ended == 0) ended = waitpid(child, &status, WNOHANG);
      return ended == child && shown.find("\033[8h", before_end) != std::string::npos;
    });
    for (int i = 0; i < 50 && ended == 0; ++i) {
      ended = waitpid(child, &status, WNOHANG);
      if (ended == 0) usleep(100000);
    }
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    EXPECT_EQ(ended, child) << "the workbench did not end";
    EXPECT_NE(shown.find("\033[?2004l", before_end), std::string::npos);
    EXPECT_NE(shown.find("\033[8h", before_end), std::string::npos);
    close(master);
    std::error_code ec;
    fs::remove_all(drive, ec);
  }
}

// The setting names (ZEPHRAN_..., VISUAL, EDITOR) in a text, the three
// printer ports counted as one.
std::set<std::string> setting_names(const std::string& text) {
  static const std::regex name(R"(\b(ZEPHRAN_[A-Z0-9_]+|VISUAL|EDITOR)\b)");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
    std::string n = (*it)[1];
    if (std::regex_match(n, std::regex("ZEPHRAN_LPT[1-3]"))) n = "ZEPHRAN_LPTn";
    names.insert(n);
  }
  return names;
}

// The part of a text from the line that starts with `from` to the next line
// that starts with `to` (or the end).
std::string section(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find("\n" + from);
  if (start == std::string::npos) return std::string();
  const size_t end = text.find("\n" + to, start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The README's table of settings: each setting name with the programs of its
// "read by" column ("all" for every program).
std::vector<std::pair<std::string, std::string>> readers_of_settings(const std::string& table) {
  std::vector<std::pair<std::string, std::string>> rows;
  size_t start = 0;
  while (start < table.size()) {
    size_t end = table.find('\n', start);
    if (end == std::string::npos) end = table.size();
    const std::string line = table.substr(start, end - start);
    start = end + 1;
    if (line.rfind("| `", 0) != 0) continue;
    const size_t names_end = line.find(" | ", 2);
    const size_t readers_end = names_end == std::string::npos ? names_end : line.find(" | ", names_end + 3);
    if (readers_end == std::string::npos) continue;
    const std::string readers = line.substr(names_end + 3, readers_end - names_end - 3);
    for (const std::string& name : setting_names(line.substr(0, names_end))) rows.emplace_back(name, readers);
  }
  return rows;
}

TEST(NoTerminalE2E, SettingsAreListedAlikeInHelpManualAndReadme) {
  if (testing_support::binary_dir().empty()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  const fs::path source = testing_support::source_dir();
  const std::string readme = section(read_host_file(source / "README.md"), "## Environment", "## ");
  ASSERT_FALSE(readme.empty()) << "README.md has no Environment section";
  const std::set<std::string> in_readme = setting_names(readme);
  std::set<std::string> in_helps;
  for (const char* program : {"zephran", "zepsetup"}) {
    SCOPED_TRACE(program);
    const std::string help = capture(shell_quote(program_path(program).string()) + " --help </dev/null");
    const std::set<std::string> in_help = setting_names(help);
    const std::string manual = section(read_host_file(source / "packaging" / (std::string(program) + ".1")),
                                       ".SH ENVIRONMENT", ".SH ");
    EXPECT_EQ(setting_names(manual), in_help) << "the manual page and --help differ";
    // Each program's --help names what the README says it reads; the menu
    // manager's speaks for the workbench it starts as well.
    for (const auto& [name, readers] : readers_of_settings(readme)) {
      const bool reads = readers.find("all") != std::string::npos ||
                         readers.find(std::string("`") + program + "`") != std::string::npos ||
                         (std::string(program) == "zephran" && readers.find("`zepword`") != std::string::npos);
      if (reads) {
        EXPECT_EQ(in_help.count(name), 1u) << name << " is read by " << readers << " but not in the --help";
      }
    }
    for (const std::string& name : in_help) EXPECT_EQ(in_readme.count(name), 1u) << name << " is not in the README";
    in_helps.insert(in_help.begin(), in_help.end());
  }
  for (const std::string& name : in_readme) EXPECT_EQ(in_helps.count(name), 1u) << name << " is in no --help";
}

}  // namespace
