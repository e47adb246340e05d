// The menu manager: reading a hand-off file, the editor setting, and the
// whole loop of the real `zephran` program with a stand-in workbench and a
// stand-in editor (shell scripts that log what they were given).
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/menu_manager.h"

namespace fs = std::filesystem;

namespace {

// Checks the menu manager at two levels: its text helpers and editor choice are called directly
// with tables of inputs, and the built program is run as a child process. For the second, a
// fixture makes a temporary tree with a drive folder, data files and two shell scripts, and passes
// their places through environment variables. What the manager did is then read from the logs the
// scripts append to, the files on the drive and the exit code. Those runs are skipped when the
// binary cannot be found.
TEST(MenuManager, HandOffText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string path;
  };
  // The path ends at the first CR, LF or NUL and is cut to 63 characters. The NUL case passes its
  // length, 8 + 1 + 4 = 13, because a string built from the bare literal would stop at the NUL.
  const Case cases[] = {
      {"as the workbench writes it", "C:\\TEXTS\\A.TXT", "C:\\TEXTS\\A.TXT"},
      {"CR LF from another program", "C:\\TEXTS\\A.TXT\r\n", "C:\\TEXTS\\A.TXT"},
      {"LF", "C:\\A.TXT\nrest", "C:\\A.TXT"},
      {"empty", "", ""},
      {"only a line end", "\r\n", ""},
      {"NUL inside", std::string("C:\\A.TXT\0junk", 13), "C:\\A.TXT"},
      {"longer than 63", std::string(100, 'X'), std::string(63, 'X')},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::handoff_text(c.bytes), c.path) << c.name;
}

TEST(MenuManager, CommandWords) {
  struct Case {
    const char* command;
    std::vector<std::string> words;
  };
  // Runs of spaces and tabs separate words and yield no empty ones, at either end or between.
  const Case cases[] = {
      {"vi", {"vi"}},
      {"emacs -nw", {"emacs", "-nw"}},
      {"  code  --wait\t", {"code", "--wait"}},
      {"", {}},
      {"nano; rm -rf /", {"nano;", "rm", "-rf", "/"}},  // words, never a shell line
  };
  for (const Case& c : cases) EXPECT_EQ(platform::split_command_words(c.command), c.words) << c.command;
}

// Sets or clears an environment variable for one test and puts it back.
struct EnvVar {
  std::string name;
  bool had;
  std::string old;
  EnvVar(const char* n, const char* value) : name(n) {
    const char* o = std::getenv(n);
    // Remembering whether the variable existed keeps unset apart from set but empty, so the
    // destructor can restore either state.
    had = o != nullptr;
    // The value is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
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
  // VISUAL wins over EDITOR when both are set; one that holds only blanks counts as not set.
  const Case cases[] = {
      {"vim -p", "nano", {"vim", "-p"}},
      {nullptr, "emacs -nw", {"emacs", "-nw"}},
      {"  ", "joe", {"joe"}},
  };
  for (const Case& c : cases) {
    // These live for one pass of the loop, so each case starts from the caller's environment
    // again.
    EnvVar v("VISUAL", c.visual), e("EDITOR", c.editor);
    EXPECT_EQ(platform::editor_command(), c.command);
  }
  // PATH is replaced too, so that no editor installed on the test machine can be found through it.
  EnvVar v("VISUAL", nullptr), e("EDITOR", nullptr), path("PATH", "/nonexistent");
  EXPECT_TRUE(platform::editor_command().empty());
}

// ------------------------------------------------------------ the program

std::string slurp(const fs::path& p) {
  // A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
  // comparison.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_script(const fs::path& p, const std::string& body) {
  // The temporary stream closes at the end of this statement, so the script is completely written
  // before anything runs it.
  std::ofstream(p) << "#!/bin/sh\n" << body;
  // The owner's execute permission is needed because the scripts are started by their path.
  fs::permissions(p, fs::perms::owner_all);
}

struct ManagerRun : ::testing::Test {
  fs::path work, drive, data;
  std::string program;
  void SetUp() override {
    const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
    // A skip leaves SetUp at once with work still empty, which TearDown has to allow for.
    if (!bin) GTEST_SKIP() << "ZEPHRAN_BINARY_DIR is not set (run through ctest)";
    program = std::string(bin) + "/bin/zephran";
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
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
                 "  [ -n \"$HANDOFF\" ] && printf '%s\\r\\n' \"$HANDOFF\" > \"$h\"\n"
                 "  exit \"$EXIT_CODE\"\n"
                 "fi\n"
                 "rm -f \"$h\"\n"
                 "exit 0\n");
    // The first argument is the --flag from the EDITOR setting and the second is the text's path,
    // so the added line lands in the text itself.
    write_script(work / "editor", "echo \"$*\" >> \"$EDITLOG\"\necho edited >> \"$2\"\n");
  }
  void TearDown() override {
    // After a skip there is no folder, and an empty path must not be handed to remove_all.
    if (!work.empty()) fs::remove_all(work);
  }
  int run(const std::string& handoff, int exit_code) {
    // VISUAL is removed so that EDITOR decides. The single quotes keep each value whole for the
    // inner shell, while the next step wraps everything in double quotes, so values must hold no
    // quotes or dollar signs. Backslashes before letters, as in C:\ZEPHRAN, pass unchanged.
    std::string command = "env -u VISUAL ZEPHRAN_DRIVES='C=" + drive.string() + "' ZEPHRAN_DATA='" +
                          data.string() + "' ZEPHRAN_ZEPWORD='" + (work / "zepword").string() +
                          "' EDITOR='" + (work / "editor").string() + " --flag' LOG='" +
                          (work / "log").string() + "' EDITLOG='" + (work / "editlog").string() +
                          "' DRIVE='" + drive.string() + "' HANDOFF='" + handoff +
                          "' EXIT_CODE=" + std::to_string(exit_code) + " '" + program + "'";
    // The manager starts nothing without a terminal: script(1) gives it one.
    command = "TERM=xterm script -qec \"" + command + "\" /dev/null </dev/null >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // The -e option makes script(1) return its child's exit code, so this is the manager's own. If
    // the command was ended by a signal the result is -1, which matches no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ManagerRun, FirstRunEditsAndRestarts) {
  EXPECT_EQ(run("C:\\ZEPHRAN\\TEXT\\NOTE.TXT", 0), 0);
  // The drive starts without a ZEPHRAN folder, so the first start is ZEPINIT. It hands over a
  // text, the editor runs, and the workbench starts again as ZEPTALK with EDIT.
  EXPECT_EQ(slurp(work / "log"), "ZEPINIT 1.11\nZEPTALK 1.11 EDIT\n");
  const fs::path text = drive / "ZEPHRAN" / "TEXT" / "NOTE.TXT";
  EXPECT_EQ(slurp(work / "editlog"), "--flag " + text.string() + "\n");
  // The editor script can create the file but not its folder, so TEXT must have existed before the
  // editor was started.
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
  // A nonzero workbench exit becomes the manager's exit code and its hand-off is not followed.
  // Only C is mapped to a folder, so a text on Q starts no editor; the workbench just starts
  // again, without EDIT.
  const Case cases[] = {
      {"normal exit", "", 0, 0, "ZEPTALK 1.11\n"},
      {"forced exit", "C:\\ZEPHRAN\\TEXT\\NOTE.TXT", 1, 1, "ZEPTALK 1.11\n"},
      {"text on an unknown drive", "Q:\\NOTE.TXT", 0, 0, "ZEPTALK 1.11\nZEPTALK 1.11\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(drive / "ZEPHRAN");
    // An existing configuration makes this a later run, so ZEPTALK starts instead of ZEPINIT. Its
    // contents let the last check show that the file was not replaced.
    std::ofstream(drive / "ZEPHRAN" / "ZEPHRAN.CFG") << "settings";
    // The workbench script counts its starts by the lines in this log. Lines left from the case
    // before would make a first start look like a later one, and no hand-off would be written.
    fs::remove(work / "log");
    fs::remove(work / "editlog");
    EXPECT_EQ(run(c.handoff, c.workbench_exit), c.manager_exit);
    EXPECT_EQ(slurp(work / "log"), c.log);
    EXPECT_FALSE(fs::exists(work / "editlog")) << "the editor never ran";
    EXPECT_EQ(slurp(drive / "ZEPHRAN" / "ZEPHRAN.CFG"), "settings") << "the user's settings stay";
  }
}

TEST_F(ManagerRun, HelpAndUnknownArguments) {
  std::string help = "'" + program + "' --help >/dev/null 2>&1";
  int status = std::system(help.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // An unknown argument gives 2, which differs from the 1 that a forced exit of the workbench
  // passes on.
  std::string bad = "'" + program + "' --bogus >/dev/null 2>&1";
  status = std::system(bad.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
