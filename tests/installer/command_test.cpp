// The built-in command interpreter: the COPY forms the installer uses and
// their failures, SYS, the directory commands, and how it is started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "installer/command.h"
#include "platform/platform.h"
#include "support/session.h"

namespace {

namespace fs = std::filesystem;

// Runs single DOS command lines through the installer's interpreter and compares status, output
// text and the files left behind. Drives A: and B: are host folders owned by the session: tests
// put files there directly, pass a command to interpret_command, then look at the folders again
// without going through the interpreter. SetUp gives every test the same three files on A: and an
// empty SUB on B:, and makes B: current, so names without a drive mean B:. Parameterized suites
// build on this fixture, so each table row starts from fresh drives. The last test works on a
// plain host folder instead.
struct CommandTest : ::testing::Test {
  testing_support::Session session;
  std::string a, b;
  void SetUp() override {
    a = session.add_drive('A');
    b = session.add_drive('B');
    write(a, "ONE.TXT", "first\n");
    write(a, "TWO.TXT", "second\n");
    write(a, "PROG.EXE", "#!/bin/sh\n");
    // Mode 0740 is set explicitly, replacing whatever the umask gave, so that
    // CopyKeepsTheProgramRunnable has an exact set of bits to look for on the copy.
    fs::permissions(fs::path(a) / "PROG.EXE", fs::perms::owner_all | fs::perms::group_read, fs::perm_options::replace);
    fs::create_directories(fs::path(b) / "SUB");
    // Drives count from 0 for A:, so 1 is B:. COPY with a bare target such as OTHER.TXT, or with
    // no target, relies on this to land in B:'s folder.
    platform::set_current_drive(1);
  }
  // Missing parent folders are created, so a name may hold a path such as SUB/OLD.TXT, with the
  // host's slash. An existing file is replaced.
  static void write(const std::string& root, const std::string& name, const std::string& bytes) {
    fs::create_directories((fs::path(root) / name).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // command runs. Binary mode keeps them exactly as given.
    std::ofstream(fs::path(root) / name, std::ios::binary) << bytes;
  }
  // A file that is missing reads as an empty string, so comparing with non-empty bytes also proves
  // that the file exists.
  static std::string read(const std::string& root, const std::string& name) {
    std::ifstream in(fs::path(root) / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static bool exists(const std::string& root, const std::string& name) { return fs::exists(fs::path(root) / name); }
};

struct CopyCase {
  const char* command;
  const char* lands;  // path under B:'s folder
  const char* bytes;
  const char* output;
};
// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// SetUp runs again for each row, and no copy from one row can satisfy another.
class CopyForms : public CommandTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyForms, FileLandsWhereTheCommandSays) {
  installer::CommandResult r = installer::interpret_command(GetParam().command);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read(b, GetParam().lands), GetParam().bytes);
  EXPECT_EQ(r.output, GetParam().output);
}

// The rows vary the target: full name, root, bare drive, existing folder, bare name, none. In
// "copy a:\one.txt b:\sub" SUB is a folder, so the file lands as SUB/ONE.TXT, in capitals although
// typed in small letters. Switches may touch the command word or follow the operands. A pattern
// makes COPY list names even when it matches one file: T*.TXT finds only TWO.TXT, yet its name is
// printed.
INSTANTIATE_TEST_SUITE_P(
    Forms, CopyForms,
    ::testing::Values(CopyCase{"COPY A:\\ONE.TXT B:\\ONE.TXT", "ONE.TXT", "first\n", "        1 File(s) copied\n"},
                      CopyCase{"COPY A:\\ONE.TXT B:\\", "ONE.TXT", "first\n", "        1 File(s) copied\n"},
                      CopyCase{"COPY A:\\ONE.TXT B:", "ONE.TXT", "first\n", "        1 File(s) copied\n"},
                      CopyCase{"copy a:\\one.txt b:\\sub", "SUB/ONE.TXT", "first\n", "        1 File(s) copied\n"},
                      CopyCase{"COPY A:\\ONE.TXT OTHER.TXT", "OTHER.TXT", "first\n", "        1 File(s) copied\n"},
                      CopyCase{"COPY A:\\TWO.TXT", "TWO.TXT", "second\n", "        1 File(s) copied\n"},
                      CopyCase{"COPY/V A:\\ONE.TXT B:\\SUB\\X.TXT /B", "SUB/X.TXT", "first\n",
                               "        1 File(s) copied\n"},
                      CopyCase{"  COPY   A:\\T*.TXT   B:\\*.*  ", "TWO.TXT", "second\n",
                               "A:\\TWO.TXT\n        1 File(s) copied\n"}));

// The old file is longer than the six new bytes, so any tail left by writing over it without
// truncating would show in the comparison.
TEST_F(CommandTest, CopyOverwritesAShorterOrLongerFile) {
  write(b, "ONE.TXT", "a much longer old file than the new one\n");
  EXPECT_EQ(installer::interpret_command("COPY A:\\ONE.TXT B:\\ONE.TXT").status, 0);
  EXPECT_EQ(read(b, "ONE.TXT"), "first\n");
}

// *.TXT matches two of the three files on A:. PROG.EXE must be missing from both the list and the
// count.
TEST_F(CommandTest, CopyOfSeveralFilesListsThem) {
  installer::CommandResult r = installer::interpret_command("COPY A:\\*.TXT B:\\SUB\\");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "A:\\ONE.TXT\nA:\\TWO.TXT\n        2 File(s) copied\n");
  EXPECT_EQ(read(b, "SUB/TWO.TXT"), "second\n");
}

TEST_F(CommandTest, CopyKeepsTheProgramRunnable) {
  ASSERT_EQ(installer::interpret_command("COPY A:\\PROG.EXE B:\\").status, 0);
  EXPECT_EQ(fs::status(fs::path(b) / "PROG.EXE").permissions(), fs::perms::owner_all | fs::perms::group_read);
}

struct CopyFailure {
  const char* command;
  const char* output;
};
class CopyFailures : public CommandTest, public ::testing::WithParamInterface<CopyFailure> {};

// ONE.TXT is the name most of these commands would create on B:, so its absence shows that the
// refusal came without a copy under that name.
TEST_P(CopyFailures, AreSaidAndCounted) {
  installer::CommandResult r = installer::interpret_command(GetParam().command);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, GetParam().output);
  EXPECT_FALSE(exists(b, "ONE.TXT"));
}

// Mistakes in the command line itself (bad switch, wrong number of operands, "+" or a wildcard
// target) give the message alone. Failures over drives, paths or files also print the count of 0.
// Several sources onto one plain file name are refused before the first is copied, and a missing
// target folder is not created.
INSTANTIATE_TEST_SUITE_P(
    Failures, CopyFailures,
    ::testing::Values(
        CopyFailure{"COPY A:\\NONE.TXT B:\\", "File not found - A:\\NONE.TXT\n        0 File(s) copied\n"},
        CopyFailure{"COPY A:\\NOWHERE\\ONE.TXT B:\\", "Path not found - A:\\NOWHERE\\ONE.TXT\n        0 File(s) copied\n"},
        CopyFailure{"COPY Q:\\ONE.TXT B:\\", "Invalid drive\n        0 File(s) copied\n"},
        CopyFailure{"COPY A:\\ONE.TXT Q:\\", "Invalid drive\n        0 File(s) copied\n"},
        CopyFailure{"COPY A:\\*.TXT B:\\ONE.TXT",
                    "Cannot copy several files onto one - B:\\ONE.TXT\n        0 File(s) copied\n"},
        CopyFailure{"COPY A:\\ONE.TXT B:\\*.BAK", "Invalid parameter - B:\\*.BAK\n"},
        CopyFailure{"COPY A:\\ONE.TXT+A:\\TWO.TXT B:\\", "Invalid parameter - A:\\ONE.TXT+A:\\TWO.TXT\n"},
        CopyFailure{"COPY /X A:\\ONE.TXT B:\\", "Invalid switch - /X\n"},
        CopyFailure{"COPY", "Required parameter missing\n"},
        CopyFailure{"COPY A:\\ONE.TXT B:\\ C:\\", "Invalid number of parameters\n"},
        CopyFailure{"COPY A:\\ONE.TXT A:\\ONE.TXT", "File cannot be copied onto itself\n        0 File(s) copied\n"},
        CopyFailure{"COPY A:\\ONE.TXT B:\\MISSING\\ONE.TXT",
                    "File creation error - B:\\MISSING\\ONE.TXT (Path not found)\n        0 File(s) copied\n"}));

// The 40000-byte source is too big for the limit set on B:, so writing fails during the copy. COPY
// must then delete the target it began, as well as report the shortage.
TEST_F(CommandTest, FullDiskLeavesNoPartialCopy) {
  write(a, "BIG.DAT", std::string(40000, 'x'));
  platform::headless_fail_writes_after('B', 1000);
  installer::CommandResult r = installer::interpret_command("COPY A:\\BIG.DAT B:\\");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "Insufficient disk space\n        0 File(s) copied\n");
  EXPECT_FALSE(exists(b, "BIG.DAT"));
}

TEST_F(CommandTest, SysPutsTheStartupFilesOnTheTarget) {
  // The names come from the installer's own list, so the test follows changes to it. Each file
  // holds its own name, which would reveal contents swapped between files.
  for (const std::string& name : installer::startup_files()) write(a, name, "start-up " + name);
  // SYS takes the start-up files from the current drive, so A: must be current here.
  platform::set_current_drive(0);
  installer::CommandResult r = installer::interpret_command("SYS B:");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "System transferred\n");
  for (const std::string& name : installer::startup_files()) EXPECT_EQ(read(b, name), "start-up " + name);
}

// The drive number counts from 0: with 0 the command runs from A:, with 1 from B:.
struct SysCase {
  const char* command;
  int drive;  // current drive
  const char* output;
};
class SysFailures : public CommandTest, public ::testing::WithParamInterface<SysCase> {};

TEST_P(SysFailures, AreSaid) {
  platform::set_current_drive(GetParam().drive);
  installer::CommandResult r = installer::interpret_command(GetParam().command);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, GetParam().output);
  EXPECT_FALSE(exists(b, "IO.SYS"));
}

// Neither drive has start-up files here, so the messages also fix the order of the checks: "SYS
// Q:" and "SYS B:" run from B: itself both report the drive, not the missing system.
INSTANTIATE_TEST_SUITE_P(Failures, SysFailures,
                         ::testing::Values(SysCase{"SYS B:", 0, "No system on default drive\n"},
                                           SysCase{"SYS B:", 1, "Invalid drive\n"},
                                           SysCase{"SYS Q:", 0, "Invalid drive\n"},
                                           SysCase{"SYS B:\\X", 0, "Invalid parameter - B:\\X\n"},
                                           SysCase{"SYS", 0, "Required parameter missing\n"}));

struct DirectoryCase {
  const char* command;
  int status;
  const char* output;
  const char* exists_after;  // under B:, or ""
  const char* gone_after;
};
class DirectoryCommands : public CommandTest, public ::testing::WithParamInterface<DirectoryCase> {};

// These files give the rows their conditions: OLD.TXT makes SUB non-empty so that RD refuses it,
// EMPTY can be removed, and the two TMP files show which ones a pattern or a single name deletes.
TEST_P(DirectoryCommands, Work) {
  write(b, "SUB/OLD.TXT", "x");
  write(b, "DEL1.TMP", "x");
  write(b, "DEL2.TMP", "x");
  fs::create_directories(fs::path(b) / "EMPTY");
  installer::CommandResult r = installer::interpret_command(GetParam().command);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.output, GetParam().output);
  if (*GetParam().exists_after) {
    EXPECT_TRUE(exists(b, GetParam().exists_after));
  }
  // An empty name would mean B:'s folder itself, which exists, so without this test every row with
  // nothing to check would fail.
  if (*GetParam().gone_after) {
    EXPECT_FALSE(exists(b, GetParam().gone_after));
  }
}

// A bare drive or a folder name counts as every file in it, so "DEL B:" and "DEL B:\SUB" ask just
// as *.* does, while DEL*.TMP does not. A declined deletion still returns status 0. An empty
// command succeeds silently, and an unknown one such as FORMAT returns 1.
INSTANTIATE_TEST_SUITE_P(
    Commands, DirectoryCommands,
    ::testing::Values(DirectoryCase{"MD B:\\NEW", 0, "", "NEW", ""}, DirectoryCase{"mkdir NEW2", 0, "", "NEW2", ""},
                      DirectoryCase{"MD B:\\SUB", 1, "Unable to create directory\n", "SUB/OLD.TXT", ""},
                      DirectoryCase{"MD", 1, "Required parameter missing\n", "", ""},
                      DirectoryCase{"RD B:\\EMPTY", 0, "", "", "EMPTY"},
                      DirectoryCase{"RD B:\\SUB", 1, "Invalid path, not directory,\nor directory not empty\n",
                                    "SUB/OLD.TXT", ""},
                      DirectoryCase{"DEL B:\\DEL*.TMP", 0, "", "SUB", "DEL1.TMP"},
                      DirectoryCase{"ERASE DEL2.TMP", 0, "", "DEL1.TMP", "DEL2.TMP"},
                      DirectoryCase{"DEL B:\\NONE.TMP", 1, "File not found\n", "", ""},
                      // Every file of a folder: asked first, and no one answers yes here.
                      DirectoryCase{"DEL B:\\*.*", 0, "Are you sure (Y/N)?N\n", "DEL1.TMP", ""},
                      DirectoryCase{"DEL B:", 0, "Are you sure (Y/N)?N\n", "DEL2.TMP", ""},
                      DirectoryCase{"DEL B:\\SUB", 0, "Are you sure (Y/N)?N\n", "SUB/OLD.TXT", ""},
                      DirectoryCase{"DEL B:\\NUL", 1, "Access denied\n", "SUB", ""},
                      DirectoryCase{"CD B:\\NOWHERE", 1, "Invalid directory\n", "", ""},
                      DirectoryCase{"FORMAT B:", 1, "Bad command or file name\n", "SUB", ""},
                      DirectoryCase{"", 0, "", "SUB", ""}));

// The user's answer to "Are you sure (Y/N)?" decides.
bool answered_yes = false;
std::string asked;
// Questions are appended, not assigned, so being asked twice would make the text differ from the
// single expected question.
bool answer(const std::string& question) {
  asked += question;
  return answered_yes;
}

// With a callback installed the question goes to it and the output stays empty, unlike the
// DirectoryCommands rows, where question and "N" are printed. KEEP.TXT in the root shows that a
// yes for SUB reaches no further.
TEST_F(CommandTest, DeletingEveryFileOfAFolderTakesTheAnswer) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    write(b, "SUB/OLD.TXT", "x");
    write(b, "KEEP.TXT", "x");
    answered_yes = yes;
    asked.clear();
    installer::set_command_confirmation(answer);
    const installer::CommandResult r = installer::interpret_command("DEL B:\\SUB\\*.*");
    // The callback is removed before the checks, since other tests count on nobody answering the
    // question.
    installer::set_command_confirmation(nullptr);
    EXPECT_EQ(asked, "Are you sure (Y/N)?");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(exists(b, "SUB/OLD.TXT"), !yes);
    EXPECT_TRUE(exists(b, "KEEP.TXT"));
  }
}

// CON shows the file and NUL swallows it; the other device names take no
// copy; none of them becomes an ordinary file.
TEST_F(CommandTest, CopyToADeviceMakesNoFile) {
  struct Case {
    const char* command;
    int status;
    const char* output;
  };
  // A device name counts as one even behind a folder (B:\CON) or with an extension (NUL.TXT). With
  // CON the file's text appears in the output, between its listed name and the count. CON is
  // refused as a source.
  const Case cases[] = {
      {"COPY A:\\ONE.TXT CON", 0, "first\n        1 File(s) copied\n"},
      {"COPY A:\\*.TXT B:\\CON", 0, "A:\\ONE.TXT\nfirst\nA:\\TWO.TXT\nsecond\n        2 File(s) copied\n"},
      {"COPY A:\\ONE.TXT B:\\NUL", 0, "        1 File(s) copied\n"},
      {"COPY A:\\*.TXT NUL.TXT", 0, "A:\\ONE.TXT\nA:\\TWO.TXT\n        2 File(s) copied\n"},
      {"COPY A:\\ONE.TXT B:\\PRN", 1, "Access denied - B:\\PRN\n        0 File(s) copied\n"},
      {"COPY A:\\ONE.TXT LPT1", 1, "Access denied - LPT1\n        0 File(s) copied\n"},
      {"COPY CON B:\\TYPED.TXT", 1, "Invalid parameter - CON\n        0 File(s) copied\n"},
  };
  // The length is given because the text has a control byte in it: 5 + 1 + 6 = 12 bytes. The
  // extension BIN keeps the file out of the *.TXT rows.
  write(a, "ZED.BIN", std::string("shown\x1ahidden", 12));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const installer::CommandResult r = installer::interpret_command(c.command);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.output);
    // Adds 1 for each entry of B: other than the fixture's SUB. B: is not emptied between rows, so
    // the total must stay 0 throughout.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(b)) entries += e.path().filename() != "SUB";
    EXPECT_EQ(entries, 0u);
  }
  // Showing a file on CON stops at byte 0x1A, so "hidden" is not printed. The text before it has
  // no line end, and one is put in ahead of the count.
  EXPECT_EQ(installer::interpret_command("COPY A:\\ZED.BIN CON").output, "shown\n        1 File(s) copied\n");
}

// The steps depend on each other: "CD SUB" sets the directory that the bare CD prints, and "CD\"
// needs no blank to return to the root. After "A:", the failed change to Q: must leave drive 0
// current.
TEST_F(CommandTest, ChangingDirectoryAndDrive) {
  EXPECT_EQ(installer::interpret_command("CD SUB").status, 0);
  EXPECT_EQ(installer::interpret_command("CD").output, "B:\\SUB\n");
  EXPECT_EQ(installer::interpret_command("CD\\").status, 0);
  EXPECT_EQ(installer::interpret_command("CD B:").output, "B:\\\n");
  EXPECT_EQ(installer::interpret_command("A:").status, 0);
  EXPECT_EQ(platform::current_drive(), 0);
  EXPECT_EQ(installer::interpret_command("Q:").output, "Invalid drive\n");
  EXPECT_EQ(platform::current_drive(), 0);
}

TEST_F(CommandTest, DirListsAFolder) {
  write(b, "SUB/LONGNAME.TXT", "12345");
  write(b, "SUB/NOEXT", "");
  fs::create_directories(fs::path(b) / "SUB" / "INNER");
  struct Case {
    const char* command;
    int status;
    const char* output;
  };
  // Name and extension are printed in separate columns without the dot, and an empty file shows
  // size 0. A missing folder and a pattern without matches have different messages.
  for (const Case& c : {Case{"DIR B:\\SUB\\*.TXT", 0, "LONGNAME TXT         5\n      1 File(s)\n"},
                        Case{"DIR B:\\SUB\\NOEXT", 0, "NOEXT                0\n      1 File(s)\n"},
                        Case{"DIR B:\\NOWHERE\\", 1, "Path not found\n"},
                        Case{"DIR B:\\SUB\\*.BAK", 1, "File not found\n"},
                        Case{"DIR Q:", 1, "Invalid drive\n"}}) {
    installer::CommandResult r = installer::interpret_command(c.command);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.output, c.output) << c.command;
  }
  // Only parts of this listing are checked, so the order of entries is left open. The count of 3
  // is two files plus the folder INNER.
  installer::CommandResult all = installer::interpret_command("DIR SUB");
  EXPECT_NE(all.output.find("INNER           <DIR>\n"), std::string::npos) << all.output;
  EXPECT_NE(all.output.find("      3 File(s)\n"), std::string::npos) << all.output;
}

// The words after /c, in either case, are joined into one command line. Without the switch, or
// with an empty interpreter path, the call returns 1 and runs nothing, which the absence of
// TWO.TXT confirms.
TEST_F(CommandTest, InterpreterTakesOneCommandAfterSlashC) {
  installer::CommandResult r = installer::run_interpreter("A:\\COMMAND.COM", {"/c", "COPY", "A:\\ONE.TXT", "B:\\"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read(b, "ONE.TXT"), "first\n");
  EXPECT_EQ(installer::run_interpreter("A:\\COMMAND.COM", {"COPY A:\\TWO.TXT B:\\"}).status, 1);
  EXPECT_EQ(installer::run_interpreter("", {"/C", "COPY A:\\TWO.TXT B:\\"}).status, 1);
  EXPECT_FALSE(exists(b, "TWO.TXT"));
}

// Values set by the program lie over the platform's environment: "comspec" hides COMSPEC whatever
// the case, while dos_environment still gives the old value. Resetting drops the override and lets
// the platform's value through again; the first reset clears any left from before.
TEST_F(CommandTest, ProgramEnvironmentHidesThePlatformEntry) {
  installer::reset_program_environment();
  platform::headless_set_environment("COMSPEC", "C:\\COMMAND.COM");
  EXPECT_EQ(installer::program_environment("COMSPEC"), "C:\\COMMAND.COM");
  installer::set_program_environment("comspec", "B:\\COMMAND.COM");
  EXPECT_EQ(installer::program_environment("COMSPEC"), "B:\\COMMAND.COM");
  EXPECT_EQ(platform::dos_environment("COMSPEC"), "C:\\COMMAND.COM");
  installer::reset_program_environment();
  EXPECT_EQ(installer::program_environment("COMSPEC"), "C:\\COMMAND.COM");
}

TEST(DisketteFolders, SiblingIsFoundWhateverItsCase) {
  std::string pattern = (fs::temp_directory_path() / "zepset-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so base can be taken from it only after this
  // call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path base = pattern;
  fs::create_directories(base / "SYSTEM");
  fs::create_directories(base / "data");
  // The result carries the spelling found on disk, "data", not the requested "DATA". A trailing
  // slash must not make SYSTEM itself the folder searched, and a missing sibling or an empty start
  // gives an empty string.
  EXPECT_EQ(installer::sibling_folder((base / "SYSTEM").string(), "DATA"), (base / "data").string());
  EXPECT_EQ(installer::sibling_folder((base / "SYSTEM").string() + "/", "DATA"), (base / "data").string());
  EXPECT_EQ(installer::sibling_folder((base / "SYSTEM").string(), "DOS"), "");
  EXPECT_EQ(installer::sibling_folder("", "DOS"), "");
  fs::remove_all(base);
}

}  // namespace
