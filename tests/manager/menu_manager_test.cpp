// The menu manager: reading a hand-off file, the editor setting, and the
// whole loop of the real `zephran` program with a stand-in workbench and a
// stand-in editor (shell scripts that log what they were given).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manager/menu_manager.h"

namespace fs = std::filesystem;

namespace {

TEST(MenuManager, HandOffText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string path;
  };
  const Case cases[] = {
      {"as the workbench writes it", "C:\\TEXTS\\A.TXT", "C:\\TEXTS\\A.TXT"},
      {"CR LF from another program", "C:\\TEXTS\\A.TXT\r\n", "C:\\TEXTS\\A.TXT"},
      {"LF", "C:\\A.TXT\nrest", "C:\\A.TXT"},
      {"empty", "", ""},
      {"only a line end", "\r\n", ""},
      {"NUL inside", std::string("C:\\A.TXT\0junk", 13), "C:\\A.TXT"},
      {"longer than 63", std::string(100, 'X'), std::string(63, 'X')},
  };
  for (const Case& c : cases) EXPECT_EQ(manager::handoff_text(c.bytes), c.path) << c.name;
}

TEST(MenuManager, CommandWords) {
  struct Case {
    const char* command;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"vi", {"vi"}},
      {"emacs -nw", {"emacs", "-nw"}},
      {"  code  --wait\t", {"code", "--wait"}},
      {"", {}},
      {"nano; rm -rf /", {"nano;", "rm", "-rf", "/"}},  // words, never a shell line
  };
  for (const Case& c : cases) EXPECT_EQ(manager::split_command_words(c.command), c.words) << c.command;
}

// Sets or clears an environment variable for one test and puts it back.
struct EnvVar {
  std::string name;
  bool had;
  std::string old;
  EnvVar(const char* n, const char* value) : name(n) {
    const char* o = std::getenv(n);
    had = o != nullptr;
    if (o) old = o;
    if (value) setenv(n, value, 1);
    else unsetenv(n);
  }
  ~EnvVar() {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

TEST(MenuManager, EditorChoice) {
  struct Case {
    const char* visual;
    const char* editor;
    std::vector<std::string> command;
  };
  const Case cases[] = {
      {"vim -p", "nano", {"vim", "-p"}},
      {nullptr, "emacs -nw", {"emacs", "-nw"}},
      {"  ", "joe", {"joe"}},
  };
  for (const Case& c : cases) {
    EnvVar v("VISUAL", c.visual), e("EDITOR", c.editor);
    EXPECT_EQ(manager::editor_command(), c.command);
  }
  EnvVar v("VISUAL", nullptr), e("EDITOR", nullptr), path("PATH", "/nonexistent");
  EXPECT_TRUE(manager::editor_command().empty());
}

// ------------------------------------------------------------ the program

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The scripts can start a second manager on the same home (the manager's
// environment is theirs): its standard error and exit code go to SECONDLOG.
void write_script(const fs::path& p, const std::string& body) {
  std::ofstream(p) << "#!/bin/sh\n"
                   << "second() { \"$MANAGER\" 2>>\"$SECONDLOG\"; echo \"rc=$?\" >>\"$SECONDLOG\"; }\n"
                   << body;
  fs::permissions(p, fs::perms::owner_all);
}

struct ManagerRun : ::testing::Test {
  fs::path work, drive, data;
  std::string program;
  void SetUp() override {
    const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
    if (!bin) GTEST_SKIP() << "ZEPHRAN_BINARY_DIR is not set (run through ctest)";
    program = std::string(bin) + "/bin/zephran";
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
    char pattern[] = "/tmp/zepmanager-XXXXXX";
    work = mkdtemp(pattern);
    drive = work / "drive";
    data = work / "data";
    fs::create_directories(drive);
    fs::create_directories(data);
    std::ofstream(data / "ZEPHRAN.DAT") << "cyphers";
    std::ofstream(data / "ZEPHRAN.HLP") << "help";
    std::ofstream(data / "CODEXA.TXT") << "sample";
    // The stand-in workbench logs its arguments; on its first start it hands
    // the text named by HANDOFF over (when set) and ends with EXIT_CODE; a
    // later start takes the hand-off file away as the workbench does.
    write_script(work / "zepword",
                 "echo \"$*\" >> \"$LOG\"\n"
                 "n=$(wc -l < \"$LOG\")\n"
                 "[ \"$n\" -gt 4 ] && exit 9\n"
                 "h=\"$DRIVE/ZEPHRAN/ZEPTALK.\\$\\$\\$\"\n"
                 "if [ \"$n\" = 1 ]; then\n"
                 "  [ \"$SECOND_FROM\" = workbench ] && second\n"
                 "  [ -n \"$HANDOFF\" ] && printf '%s\\r\\n' \"$HANDOFF\" > \"$h\"\n"
                 "  exit \"$EXIT_CODE\"\n"
                 "fi\n"
                 "[ -f \"$h\" ] && cat \"$h\" >> \"$HANDOFFLOG\"\n"
                 "rm -f \"$h\"\n"
                 "exit 0\n");
    // The editor may start a second manager on the same home, or take the
    // hand-off file away as a second manager once did.
    write_script(work / "editor",
                 "echo \"$*\" >> \"$EDITLOG\"\necho edited >> \"$2\"\n"
                 "[ \"$SECOND_FROM\" = editor ] && second\n"
                 "[ -n \"$EDITOR_REMOVES_HANDOFF\" ] && rm -f \"$DRIVE/ZEPHRAN/ZEPTALK.\\$\\$\\$\"\n"
                 "exit 0\n");
  }
  void TearDown() override {
    if (!work.empty()) fs::remove_all(work);
  }
  int run(const std::string& handoff, int exit_code, const std::string& extra = "") {
    std::string command = "env -u VISUAL " + extra + " MANAGER='" + program + "' SECONDLOG='" +
                          (work / "second").string() + "' HANDOFFLOG='" + (work / "handoff").string() +
                          "' ZEPHRAN_DRIVES='C=" + drive.string() + "' ZEPHRAN_DATA='" +
                          data.string() + "' ZEPHRAN_ZEPWORD='" + (work / "zepword").string() +
                          "' EDITOR='" + (work / "editor").string() + " --flag' LOG='" +
                          (work / "log").string() + "' EDITLOG='" + (work / "editlog").string() +
                          "' DRIVE='" + drive.string() + "' HANDOFF='" + handoff +
                          "' EXIT_CODE=" + std::to_string(exit_code) + " '" + program + "'";
    // The manager starts nothing without a terminal: script(1) gives it one.
    command = "TERM=xterm script -qec \"" + command + "\" /dev/null </dev/null >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ManagerRun, FirstRunEditsAndRestarts) {
  EXPECT_EQ(run("C:\\ZEPHRAN\\TEXT\\NOTE.TXT", 0), 0);
  EXPECT_EQ(slurp(work / "log"), "ZEPINIT 1.11\nZEPTALK 1.11 EDIT\n");
  const fs::path text = drive / "ZEPHRAN" / "TEXT" / "NOTE.TXT";
  EXPECT_EQ(slurp(work / "editlog"), "--flag " + text.string() + "\n");
  EXPECT_EQ(slurp(text), "edited\n");
  for (const char* name : {"ZEPHRAN.CFG", "ZEPHRAN.DAT", "ZEPHRAN.HLP", "TEXT/CODEXA.TXT"})
    EXPECT_TRUE(fs::exists(drive / "ZEPHRAN" / name)) << name;
  for (const char* dir : {"TEXT", "DIC", "PHR", "SPD", "WV"})
    EXPECT_TRUE(fs::is_directory(drive / "ZEPHRAN" / dir)) << dir;
  EXPECT_EQ(slurp(drive / "ZEPHRAN" / "ZEPHRAN.DAT"), "cyphers");
}

TEST_F(ManagerRun, EndingsOfTheWorkbench) {
  struct Case {
    const char* name;
    std::string handoff;
    int workbench_exit;
    int manager_exit;
    std::string log;
  };
  const Case cases[] = {
      {"normal exit", "", 0, 0, "ZEPTALK 1.11\n"},
      {"forced exit", "C:\\ZEPHRAN\\TEXT\\NOTE.TXT", 1, 1, "ZEPTALK 1.11\n"},
      {"text on an unknown drive", "Q:\\NOTE.TXT", 0, 0, "ZEPTALK 1.11\nZEPTALK 1.11\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(drive / "ZEPHRAN");
    std::ofstream(drive / "ZEPHRAN" / "ZEPHRAN.CFG") << "settings";
    fs::remove(work / "log");
    fs::remove(work / "editlog");
    EXPECT_EQ(run(c.handoff, c.workbench_exit), c.manager_exit);
    EXPECT_EQ(slurp(work / "log"), c.log);
    EXPECT_FALSE(fs::exists(work / "editlog")) << "the editor never ran";
    EXPECT_EQ(slurp(drive / "ZEPHRAN" / "ZEPHRAN.CFG"), "settings") << "the user's settings stay";
  }
}

// The manager keeps the handed-off path itself: the workbench gets it back
// even when the hand-off file went away during the edit.
TEST_F(ManagerRun, HandOffIsWrittenAgainBeforeTheRestart) {
  EXPECT_EQ(run("C:\\ZEPHRAN\\TEXT\\NOTE.TXT", 0, "EDITOR_REMOVES_HANDOFF=1"), 0);
  EXPECT_EQ(slurp(work / "log"), "ZEPINIT 1.11\nZEPTALK 1.11 EDIT\n");
  EXPECT_EQ(slurp(work / "handoff"), "C:\\ZEPHRAN\\TEXT\\NOTE.TXT") << "as the workbench writes it: no line end";
  EXPECT_FALSE(fs::exists(drive / "ZEPHRAN" / "ZEPTALK.$$$"));
}

// A second manager on the same home is told so and ends, without touching
// the first one's hand-off; while the first is inside an edit it names the
// text being edited.
TEST_F(ManagerRun, SecondManagerOnTheSameHomeIsRefused) {
  struct Case {
    const char* from;
    const char* message;
  };
  const Case cases[] = {
      {"workbench", "already runs on the home C:\\ZEPHRAN\\"},
      {"editor", "is editing C:\\ZEPHRAN\\TEXT\\NOTE.TXT; finish that edit there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    for (const char* f : {"log", "editlog", "second", "handoff"}) fs::remove(work / f);
    EXPECT_EQ(run("C:\\ZEPHRAN\\TEXT\\NOTE.TXT", 0, std::string("SECOND_FROM=") + c.from), 0);
    const std::string second = slurp(work / "second");
    EXPECT_NE(second.find("zephran: Another zephran (process "), std::string::npos) << second;
    EXPECT_NE(second.find(c.message), std::string::npos) << second;
    EXPECT_NE(second.find("rc=1\n"), std::string::npos) << second;
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 2) << "one line, then the exit code";
    const std::string log = slurp(work / "log");
    EXPECT_EQ(log.substr(log.find('\n') + 1), "ZEPTALK 1.11 EDIT\n") << "the first goes on";
    EXPECT_EQ(slurp(work / "handoff"), "C:\\ZEPHRAN\\TEXT\\NOTE.TXT");
  }
  // The lock goes with the manager: the next one starts.
  fs::remove(work / "log");
  EXPECT_EQ(run("", 0), 0);
  EXPECT_EQ(slurp(work / "log"), "ZEPTALK 1.11\n");
}

// A pipe left where the hand-off file goes: the manager does not wait on it
// and ends as after a normal exit of the workbench.
TEST_F(ManagerRun, PipeAsTheHandOffFileIsNotWaitedOn) {
  write_script(work / "zepword",
               "echo \"$*\" >> \"$LOG\"\n"
               "mkfifo \"$DRIVE/ZEPHRAN/ZEPTALK.\\$\\$\\$\"\n"
               "exit 0\n");
  EXPECT_EQ(run("", 0), 0);
  EXPECT_EQ(slurp(work / "log"), "ZEPINIT 1.11\n");
  EXPECT_FALSE(fs::exists(work / "editlog"));
}

// The signals held back as a program starts: the bits of SIGHUP, SIGINT and
// SIGTERM in the SigBlk line of its /proc status.
unsigned long ending_signals_held(const std::string& status) {
  const size_t at = status.find("SigBlk:");
  if (at == std::string::npos) return ~0ul;
  const unsigned long mask = std::stoul(status.substr(at + 7), nullptr, 16);
  return mask & ((1ul << (SIGHUP - 1)) | (1ul << (SIGINT - 1)) | (1ul << (SIGTERM - 1)));
}

// The workbench starts with its end requests held (it lets them through once
// its handlers are in place); the editor starts with none held. The
// stand-ins are perl, which leaves the mask as it finds it (sh clears it).
TEST_F(ManagerRun, OnlyTheWorkbenchStartsWithItsEndRequestsHeld) {
  const std::string status_line =
      "open(my $s, '<', '/proc/self/status'); my @l = grep { /^SigBlk/ } <$s>;";
  std::ofstream(work / "zepword") << "#!/usr/bin/perl\n"
                                  << status_line << "\n"
                                  << "open(my $o, '>>', \"$ENV{LOG}.workbench\"); print $o @l;\n"
                                  << "open(my $g, '>>', $ENV{LOG}); print $g \"@ARGV\\n\";\n"
                                  << "my $h = \"$ENV{DRIVE}/ZEPHRAN/ZEPTALK.\\$\\$\\$\";\n"
                                  << "if (@ARGV == 2) { open(my $t, '>', $h); print $t 'C:\\\\ZEPHRAN\\\\TEXT\\\\NOTE.TXT'; }"
                                  << " else { unlink $h; }\n";
  std::ofstream(work / "editor") << "#!/usr/bin/perl\n"
                                 << status_line << "\n"
                                 << "open(my $o, '>>', $ENV{EDITLOG}); print $o @l;\n";
  fs::permissions(work / "zepword", fs::perms::owner_all);
  fs::permissions(work / "editor", fs::perms::owner_all);
  EXPECT_EQ(run("", 0), 0);
  EXPECT_EQ(slurp(work / "log"), "ZEPINIT 1.11\nZEPTALK 1.11 EDIT\n");
  const unsigned long all = (1ul << (SIGHUP - 1)) | (1ul << (SIGINT - 1)) | (1ul << (SIGTERM - 1));
  const std::string workbench = slurp(work / "log.workbench");
  EXPECT_EQ(ending_signals_held(workbench), all) << workbench;
  EXPECT_EQ(ending_signals_held(workbench.substr(workbench.find('\n') + 1)), all) << workbench;
  EXPECT_EQ(ending_signals_held(slurp(work / "editlog")), 0ul) << slurp(work / "editlog");
}

// SIGKILL of the manager: the workbench gets an end request at once, and
// while one that does not take it still runs, it holds the home's lock, so
// a new manager on the home refuses to start a second workbench.
TEST_F(ManagerRun, KilledManagerLeavesTheLockWithItsWorkbench) {
  write_script(work / "zepword",
               "echo \"$*\" >> \"$LOG\"\n"
               "trap 'echo TERM >> \"$LOG.signals\"' TERM\n"
               "echo $$ > \"$LOG.workbench\"\n"
               "echo $PPID > \"$LOG.manager\"\n"
               "i=0; while [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
               "exit 0\n");
  fs::create_directories(drive / "ZEPHRAN");
  std::ofstream(drive / "ZEPHRAN" / "ZEPHRAN.CFG") << "settings";
  const fs::path first_done = work / "first.done";
  const std::string environment = "env -u VISUAL ZEPHRAN_DRIVES='C=" + drive.string() + "' ZEPHRAN_DATA='" +
                                  data.string() + "' ZEPHRAN_ZEPWORD='" + (work / "zepword").string() +
                                  "' LOG='" + (work / "log").string() + "' ";
  // Under a shell that stays, as a user's does: the manager is no session
  // leader, whose end would hang the terminal up for the workbench anyway.
  const std::string first = "(TERM=xterm script -qec \"" + environment + "'" + program +
                            "'; sleep 2\" /dev/null </dev/null >/dev/null 2>&1; touch '" + first_done.string() +
                            "') &";
  ASSERT_EQ(std::system(first.c_str()), 0);
  for (int i = 0; i < 500 && !fs::exists(work / "log.manager"); ++i) usleep(10000);
  usleep(50000);
  const std::string manager = slurp(work / "log.manager"), workbench = slurp(work / "log.workbench");
  ASSERT_FALSE(manager.empty());
  ASSERT_EQ(kill(std::stoi(manager), SIGKILL), 0);
  for (int i = 0; i < 200 && !fs::exists(work / "log.signals"); ++i) usleep(10000);
  EXPECT_EQ(slurp(work / "log.signals"), "TERM\n") << "the workbench was told its manager is gone";
  const fs::path second_err = work / "second.err";
  const std::string second = "TERM=xterm script -qec \"" + environment + "'" + program + "' 2>'" +
                             second_err.string() + "'\" /dev/null </dev/null >/dev/null 2>&1";
  const int status = std::system(second.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(slurp(second_err).find("already runs on the home C:\\ZEPHRAN\\"), std::string::npos)
      << slurp(second_err);
  EXPECT_EQ(slurp(work / "log"), "ZEPTALK 1.11\n") << "no second workbench";
  kill(std::stoi(workbench), SIGKILL);
  for (int i = 0; i < 500 && !fs::exists(first_done); ++i) usleep(10000);
}

TEST_F(ManagerRun, HelpAndUnknownArguments) {
  std::string help = "'" + program + "' --help >/dev/null 2>&1";
  int status = std::system(help.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string bad = "'" + program + "' --bogus >/dev/null 2>&1";
  status = std::system(bad.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
