// ZEPSETUP as a user meets it: the start checks, the menus, the hard-disk
// and two-floppy installations, the work data disk, the manual printout and
// the failed steps, each checked on the screen and in the files it leaves.
#include "installer_fixture.h"
#include "support/tmux_pane.h"
#include "ui/console.h"
#include "ui/keys.h"

namespace installer_tests {
namespace {

using namespace ui::key;
// Scripts are vectors of int, so plain character codes such as 'c' and the key names of ui::key
// stand side by side in one list.
constexpr int Y = 'y', N = 'n', ENT = ENTER;

// A line centred in the 79-column field of the installer's messages.
std::string ui_centred_in(const std::string& text, int width) {
  // Each half is rounded down on its own, so an odd text in an even width sits one column further
  // right than (width - size) / 2 would put it: 27 characters in 40 give 20 - 13 = 7, not 6.
  int pad = width / 2 - static_cast<int>(text.size()) / 2;
  // A text wider than the field gives a negative pad, which would turn into a huge unsigned count;
  // it starts at the left edge instead.
  std::string s = std::string(pad > 0 ? pad : 0, ' ') + text;
  // Blanks fill the field to its full width, so a comparison with cells_text also catches
  // leftovers to the right of the text. A longer text is cut here.
  s.resize(width, ' ');
  return s;
}
std::string ui_centred(const std::string& text) { return ui_centred_in(text, 79); }
// The start of a row whose centred field begins at column 1.
std::string ui_centred_at1(const std::string& text) {
  // The extra blank is column 0. "Install Codexa Text File? (Y/N)" has 31 characters, so its pad
  // is 39 - 15 = 24 and it starts in column 25. Trailing blanks go, those of the text itself
  // included, because the result serves as a prefix of the row.
  std::string s = " " + ui_centred(text);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}
// Only as many characters as the text has are compared, so whatever follows on the row is ignored
// and an empty text would match any row.
std::string row_start(int row, const std::string& text) {
  return testing_support::row_text(row).substr(0, text.size());
}
// As a macro it reports a failure at the line of the test that uses it, with the whole screen
// attached. The text argument is evaluated twice, so it must have no side effects.
#define EXPECT_ROW_STARTS(row, text) EXPECT_EQ(row_start(row, text), text) << screen()

// ZEPHRAN.CFG as the workbench reads it, built field by field.
std::string word(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// The name must fit in 64 characters: the subtraction is unsigned and would wrap for a longer one.
// A name of exactly 64 gets no terminating zero.
std::string folder_field(const std::string& s) { return s + std::string(64 - s.size(), '\0'); }
// The fields are appended in file order without gaps: 4 bytes of version, 12 for six words, 4 for
// the 32-bit number, 6 * 64 = 384 for the folders, 8 and 4 for more words and 2 single bytes, 418
// in all. A field added or dropped shifts everything behind it.
std::string expected_settings(const std::string& spd, const std::string& dic, const std::string& phr,
                              const std::string& wv, const std::string& text, const std::string& editor, int slow) {
  // The version takes four characters with no terminating zero; the next word follows directly.
  std::string b = "1.11";
  // word() puts the low byte first, so 66 becomes the bytes 42 00 in hexadecimal.
  b += word(66) + word(79) + word(0) + word(1) + word(1) + word(1);
  // The low word comes first as well, which makes the value 6 read 06 00 00 00.
  b += word(6) + word(0);  // the cypher number, 32 bits
  b += folder_field(spd) + folder_field(dic) + folder_field(phr) + folder_field(wv) + folder_field(text) +
       folder_field(editor);
  b += word(1) + word(0) + word(1) + word(0);  // Display memory: reserved words 0
  b += word(1) + word(1);
  // The answer to the snow question is a single byte at offset 416, the last but one of the file.
  b += static_cast<char>(slow);
  b += static_cast<char>(1);
  return b;
}
// The five work folders lie below \ZEPHRAN, while the editor's folder is \ZEPHRAN itself. Each
// path ends in a backslash, as in C:\ZEPHRAN\SPD\.
std::string hard_disk_settings(char d, int slow) {
  std::string h = std::string(1, d) + ":\\ZEPHRAN\\";
  return expected_settings(h + "SPD\\", h + "DIC\\", h + "PHR\\", h + "WV\\", h + "TEXT\\", h, slow);
}

// Keys of a whole hard-disk installation onto C: on a colour display:
// requirements, "Hard Drive", no snow, drive C, yes, data disk in, the
// sample text, no manual.
const std::vector<int> HARD_DISK_KEYS = {ENT, ENT, ENT, 'c', Y, ENT, Y, N};

// ---------------------------------------------------------------- start

struct StartCase {
  // The path under which the installer believes it was started; its drive letter decides the case.
  const char* program_path;
  // True when the run must end with exit code 1 before it asks for a key.
  bool refused;
};
class StartDrive : public InstallerTest, public ::testing::WithParamInterface<StartCase> {};

// Runs one start path through to the exit. A refused start shows its message and ends by itself,
// an accepted one gets as far as the menu and is aborted there, and neither may add or remove a
// file on C: or the floppy in B:.
TEST_P(StartDrive, OnlyDriveAStartsTheInstallation) {
  // SetUp has already set a path on A:, so the path of the case has to replace it before run().
  platform::headless_set_program_path(GetParam().program_path);
  // tree() lists names only, so these snapshots show files added or removed, not changed contents.
  const auto c_before = tree(hard_disk());
  const auto b_before = tree(floppy1());
  if (GetParam().refused) {
    // The script is empty, so the refusal has to come without waiting for a key.
    EXPECT_EQ(run({}), 1);
    // This message field begins in column 1, unlike the requirements and failure screens, whose
    // fields begin in column 0.
    EXPECT_EQ(testing_support::cells_text(1, 1, 79),
              ui_centred("This Installation Disk MUST be in Drive A: to Begin!"));
    EXPECT_EQ(testing_support::cells_text(2, 1, 79), ui_centred("Please Begin with this Disk in Drive A:"));
    EXPECT_EQ(testing_support::cells_text(5, 1, 79), ui_centred("Aborting..."));
    // The text must reach the console output as well as the screen cells.
    EXPECT_NE(platform::headless_console().find("Aborting..."), std::string::npos);
  } else {
    // Enter leaves the requirements screen and Esc aborts at the menu. An abort the user asks for
    // exits with 0, a refused start with 1.
    EXPECT_EQ(run({ENT, ESC}), 0);
    EXPECT_NE(platform::headless_console().find("Installation ABORTED!"), std::string::npos);
  }
  EXPECT_EQ(tree(hard_disk()), c_before);
  EXPECT_EQ(tree(floppy1()), b_before);
}

// Upper and lower case letters are paired to show that the drive check ignores case. An empty path
// names no drive and is refused like a wrong one.
INSTANTIATE_TEST_SUITE_P(Paths, StartDrive,
                         ::testing::Values(StartCase{"B:\\ZEPSETUP.EXE", true}, StartCase{"b:\\zepsetup.exe", true},
                                           StartCase{"C:\\ZEPHRAN\\ZEPSETUP.EXE", true}, StartCase{"", true},
                                           StartCase{"A:\\ZEPSETUP.EXE", false},
                                           StartCase{"a:\\zepsetup.exe", false}));

// Three keys other than Enter are given and the requirements must still be on the screen
// afterwards; had one of them been accepted, the next screen would have replaced them.
TEST_F(InstallerTest, RequirementsScreenWaitsForEnterOnly) {
  ASSERT_TRUE(run_until_waiting({'x', ESC, DOWN}));
  EXPECT_EQ(testing_support::cells_text(1, 0, 79), ui_centred("Z E P H R A N"));
  EXPECT_EQ(testing_support::cells_text(2, 0, 79), ui_centred("Revision 1.11"));
  EXPECT_EQ(testing_support::cells_text(15, 0, 79), ui_centred("Two Floppy Drives (at least 360 k. each)"));
  EXPECT_EQ(testing_support::cells_text(19, 0, 79), ui_centred("Press ENTER to Continue"));
}

TEST_F(InstallerTest, ConfigurationMenuLayout) {
  ASSERT_TRUE(run_until_waiting({ENT}));
  // Seven lines in all: the dialog spans rows 8 to 18; the widest entry (40
  // characters) decides the width.
  EXPECT_EQ(testing_support::cells_text(9, 18, 40), ui_centred_in("SELECT SYSTEM CONFIGURATION:", 40));
  // The entry is checked over the full 40 columns, 10 letters and 30 blanks, since the bar covers
  // the whole width and not just the words.
  EXPECT_EQ(testing_support::cells_text(13, 18, 40), "Hard Drive" + std::string(30, ' '));
  EXPECT_EQ(testing_support::cells_text(17, 18, 40), "ESC - Abort Installation" + std::string(16, ' '));
  // 0x70 is reverse video and 0x07 normal text, so the bar starts on the first entry, row 13, and
  // the second entry is plain.
  EXPECT_EQ(testing_support::attribute_at(13, 18), 0x70);
  EXPECT_EQ(testing_support::attribute_at(14, 18), 0x07);
  // The marker of the selected entry has its own column, just left of the text. The cast keeps the
  // comparison independent of whether char is signed.
  EXPECT_EQ(static_cast<unsigned char>(testing_support::cells_text(13, 17, 1)[0]), 16);
}

struct MenuCase {
  std::vector<int> keys;  // after the requirements screen
  const char* shown;      // a line of the screen the choice opens
};
class MenuKeys : public InstallerTest, public ::testing::WithParamInterface<MenuCase> {};

// Each case moves the bar and presses Enter, and the screen that opens tells which entry was
// chosen. The entries stand on rows 13 to 17, and the bar starts on the first.
TEST_P(MenuKeys, BarMovesAndWraps) {
  platform::set_video_mode(7);  // no snow question in between
  std::vector<int> keys = {ENT};
  keys.insert(keys.end(), GetParam().keys.begin(), GetParam().keys.end());
  ASSERT_TRUE(run_until_waiting(keys)) << screen();
  EXPECT_TRUE(screen_has(GetParam().shown)) << screen();
}

// RIGHT and '6' are two steps down and open the third entry; three times '2' opens the fourth. UP
// twice goes from the first entry round to the fifth and on to the fourth, so it reaches the same
// manual screen from the other side.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(MenuCase{{ENT}, "Please Enter the Target Drive"},
                      MenuCase{{DOWN, ENT}, "At this Point You Must Have Two Newly Formatted Floppies"},
                      MenuCase{{RIGHT, '6', ENT}, "At this Point You Must Have One Newly Formatted Floppy"},
                      MenuCase{{'2', '2', '2', ENT}, "Insert \"ZEPHRAN DATA Disk\" in Drive A:"},
                      MenuCase{{UP, UP, ENT}, "Insert \"ZEPHRAN DATA Disk\" in Drive A:"},
                      MenuCase{{'4', '4', ENT}, "Please Enter the Target Drive"},
                      MenuCase{{LEFT, '8', '8', '8', '8', ENT}, "Please Enter the Target Drive"}));

// There are two ways to abort: Esc, or one step up, which wraps to the last entry, followed by
// Enter. Both have to end with 0 and leave C: empty.
TEST_F(InstallerTest, AbortFromTheMenu) {
  for (const std::vector<int>& keys : {std::vector<int>{ENT, ESC}, std::vector<int>{ENT, UP, ENT}}) {
    // A second run in one test needs a fresh platform first and SetUp after it, because SetUp maps
    // the drives, sets the program path and resets the installer's state on that platform.
    platform::init_headless();
    SetUp();
    EXPECT_EQ(run(keys), 0);
    EXPECT_TRUE(screen_has("Installation ABORTED!"));
    EXPECT_TRUE(tree(hard_disk()).empty());
  }
}

// ---------------------------------------------------------------- hard disk

class HardDisk : public InstallerTest, public ::testing::WithParamInterface<bool> {};

// The same script runs against an empty drive and against an earlier installation. The outcome
// must be the same, except that a text of the user's survives in the second case.
TEST_P(HardDisk, InstallsTreeFilesAndSettings) {
  const bool existing = GetParam();
  if (existing) {
    // A tree from an earlier installation, with stale files and settings.
    for (const char* d : {"TEXT", "DIC", "PHR", "SPD", "WV"}) fs::create_directories(hard_disk() / "ZEPHRAN" / d);
    // The old file has 37 bytes and the new one 24, so a copy that overwrote it without shortening
    // it would leave 13 stale bytes and fail the comparison below.
    write_host(hard_disk() / "ZEPHRAN" / "ZEPWORD.EXE", "old program, longer than the new one\n");
    // The stale settings are as long as the new ones, 418 bytes, so only their contents can show
    // that they were replaced.
    write_host(hard_disk() / "ZEPHRAN" / "ZEPHRAN.CFG", std::string(418, 'x'));
    write_host(hard_disk() / "ZEPHRAN" / "TEXT" / "MINE.TXT", "a text of the user\n");
  }
  EXPECT_EQ(run(HARD_DISK_KEYS), 0) << screen();
  const fs::path home = hard_disk() / "ZEPHRAN";
  // These four come from the system disk, the five checked next from the data disk, so a pass also
  // shows that the disks were changed at the right moment.
  for (const char* name : {"ZEPHRAN.EXE", "ZEPWORD.EXE", "ZEPORDER.DOC", "SETCLK.COM"})
    EXPECT_EQ(read_host(home / name), content_of(name)) << name;
  for (const char* name : {"ZEPEDIT.EXE", "ZEPEDIT.DOC", "ZEPEDIT.HLP", "ZEPHRAN.DAT", "ZEPHRAN.HLP"})
    EXPECT_EQ(read_host(home / name), content_of(name)) << name;
  // The sample text goes into TEXT, not beside the programs, and is there because the script
  // answers its question with Y.
  EXPECT_EQ(read_host(home / "TEXT" / "CODEXA.TXT"), content_of("CODEXA.TXT"));
  for (const char* d : {"TEXT", "DIC", "PHR", "SPD", "WV"}) EXPECT_TRUE(fs::is_directory(home / d)) << d;
  EXPECT_EQ(read_host(home / "ZEPHRAN.CFG"), hard_disk_settings('C', 0));
  if (existing) {
    EXPECT_EQ(read_host(home / "TEXT" / "MINE.TXT"), "a text of the user\n");
  }
  // The installer copies the programs but not itself.
  EXPECT_FALSE(fs::exists(home / "ZEPSETUP.EXE"));
  EXPECT_EQ(testing_support::cells_text(1, 1, 79), ui_centred("Installation Complete!"));
  EXPECT_EQ(testing_support::cells_text(2, 1, 79), ui_centred("Type \"ZEPHRAN\"   (without the quotes) to Start."));
  int row, column;
  platform::get_cursor_position(row, column);
  // The cursor is left below the closing message, so that what is written after the exit does not
  // overwrite it.
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 1);
  EXPECT_NE(platform::headless_console().find("Installation Complete!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Targets, HardDisk, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ExistingTree" : "EmptyDrive"; });

// The typed letter decides the folders in the settings as well as the target of the copies, and C:
// stays empty. Declining the sample text leaves out the file but not its folder.
TEST_F(InstallerTest, HardDiskOnAnotherDriveWithoutSampleText) {
  const std::string d = session.add_drive('D');
  EXPECT_EQ(run({ENT, ENT, ENT, 'd', Y, ENT, N, N}), 0) << screen();
  EXPECT_EQ(read_host(fs::path(d) / "ZEPHRAN" / "ZEPHRAN.CFG"), hard_disk_settings('D', 0));
  EXPECT_FALSE(fs::exists(fs::path(d) / "ZEPHRAN" / "TEXT" / "CODEXA.TXT"));
  EXPECT_TRUE(fs::is_directory(fs::path(d) / "ZEPHRAN" / "TEXT"));
  EXPECT_TRUE(tree(hard_disk()).empty());
}

// The starter ZEPHRAN of a hard-disk installation, run by the host shell
// with a stand-in ZEPHRAN.EXE that shows the drive table it was given: the
// installed drive's folder is C: and the installed letter, wherever that
// folder is, and the caller's other drives stay.
TEST_F(InstallerTest, HardDiskStarterRunsTheMenuManagerOnTheInstalledDrive) {
  struct Case {
    char letter;
    std::vector<int> keys;
  };
  // The host folder of D: is obtained once and serves both passes; only its mapping has to be
  // renewed after each restart of the platform.
  const std::string d = session.add_drive('D');
  for (const Case& c : {Case{'C', HARD_DISK_KEYS}, Case{'D', {ENT, ENT, ENT, 'd', Y, ENT, N, N}}}) {
    SCOPED_TRACE(c.letter);
    platform::init_headless();
    SetUp();
    platform::map_drive('D', d);
    ASSERT_EQ(run(c.keys), 0) << screen();
    const fs::path drive = c.letter == 'C' ? hard_disk() : fs::path(d);
    // The starter is a file without an extension, named like the folder it lies in.
    const fs::path starter = drive / "ZEPHRAN" / "ZEPHRAN";
    ASSERT_TRUE(fs::exists(starter));
    // The host shell starts the file directly, so a copy without the execute bit would be useless.
    EXPECT_NE(fs::status(starter).permissions() & fs::perms::owner_exec, fs::perms::none);
    // This script must be written after run(), which copies the fixture's ZEPHRAN.EXE to the same
    // place. It prints the drive table, one blank and its arguments.
    write_host(drive / "ZEPHRAN" / "ZEPHRAN.EXE", "#!/bin/sh\necho \"$ZEPHRAN_DRIVES $*\"\n");
    fs::permissions(drive / "ZEPHRAN" / "ZEPHRAN.EXE", fs::perms::owner_all);
    // An installation on C: yields a single entry. One on D: yields two with the same folder, C=
    // and then D=, so paths with either letter lead to the installed files.
    const std::string tail = c.letter == 'C' ? "" : ";D=" + drive.string();
    // Starting from / shows that the starter finds its folder without help from the current
    // directory, and env -u keeps a table inherited from the test's own environment out of the
    // result.
    EXPECT_EQ(testing_support::capture("cd / && env -u ZEPHRAN_DRIVES " + testing_support::shell_quote(starter.string()) +
                                       " two words"),
              "C=" + drive.string() + tail + " two words\n");
    // The caller's A: entry stays in front of the added ones. Without arguments the blank before
    // "$*" remains, hence the blank before the newline.
    EXPECT_EQ(testing_support::capture("ZEPHRAN_DRIVES='A=/floppy' " + testing_support::shell_quote(starter.string())),
              "A=/floppy;C=" + drive.string() + tail + " \n");
  }
}

// Only Enter confirms the data disk. Each of the two other keys rings once and the prompt stays,
// so nothing may yet have been read from that disk.
TEST_F(InstallerTest, DataDiskPromptRingsForOtherKeys) {
  ASSERT_TRUE(run_until_waiting({ENT, ENT, ENT, 'c', Y, 'x', ' '}));
  EXPECT_TRUE(screen_has("Please Insert the ZEPHRAN \"Data Disk\" in Drive A:"));
  EXPECT_EQ(platform::headless_tones().size(), 2u);
  // The system files are in, the data files wait for the data disk.
  EXPECT_TRUE(fs::exists(hard_disk() / "ZEPHRAN" / "SETCLK.COM"));
  EXPECT_FALSE(fs::exists(hard_disk() / "ZEPHRAN" / "ZEPHRAN.DAT"));
}

struct SnowCase {
  const char* name;
  // Mode 7 is the monochrome text mode, in which the snow question is not asked.
  bool mono;
  // The keys that answer the question; empty when it does not appear.
  std::vector<int> snow_keys;
  // The byte expected in the settings, 1 for a display with snow and 0 otherwise.
  int slow;
};
class Snow : public InstallerTest, public ::testing::WithParamInterface<SnowCase> {};

// The answer is followed from the key to the settings file. The keys before and after it are
// shared, so a question that appeared or stayed away unexpectedly would shift the script and the
// run would not end as planned.
TEST_P(Snow, AnswerReachesTheSettings) {
  if (GetParam().mono) platform::set_video_mode(7);
  std::vector<int> keys = {ENT, ENT};
  keys.insert(keys.end(), GetParam().snow_keys.begin(), GetParam().snow_keys.end());
  for (int k : std::vector<int>{'c', Y, ENT, N, N}) keys.push_back(k);
  EXPECT_EQ(run(keys), 0) << screen();
  EXPECT_EQ(read_host(hard_disk() / "ZEPHRAN" / "ZEPHRAN.CFG"), hard_disk_settings('C', GetParam().slow));
}

// The question has two entries with No first, so one step down or one step up, by wrapping, both
// select Yes. Esc counts as No.
INSTANTIATE_TEST_SUITE_P(Answers, Snow,
                         ::testing::Values(SnowCase{"No", false, {ENT}, 0}, SnowCase{"Yes", false, {DOWN, ENT}, 1},
                                           SnowCase{"YesByWrap", false, {UP, ENT}, 1},
                                           SnowCase{"Esc", false, {ESC}, 0}, SnowCase{"Mono", true, {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallerTest, SnowQuestionText) {
  ASSERT_TRUE(run_until_waiting({ENT, ENT}));
  EXPECT_TRUE(screen_has("SCREEN UPDATE MANAGEMENT"));
  EXPECT_TRUE(screen_has(" Experencing this Problem "));
  EXPECT_TRUE(screen_has("NO, There is No \"SNOW\""));
  EXPECT_TRUE(screen_has("YES, There is \"SNOW\"  "));
}

// The digit is passed over and the letter is shown in upper case. Z: is refused right at the
// prompt, before the Y / N question.
TEST_F(InstallerTest, TargetDrivePrompt) {
  platform::set_video_mode(7);
  ASSERT_TRUE(run_until_waiting({ENT, ENT, '5', 'z'}));
  EXPECT_ROW_STARTS(0, std::string("Please Enter the Target Drive"));
  EXPECT_ROW_STARTS(1, std::string("for the ZEPHRAN Installation"));
  EXPECT_ROW_STARTS(3, std::string("                      ======> Z:"));
  EXPECT_ROW_STARTS(6, std::string("Drive Does Not Exist!!"));
  EXPECT_ROW_STARTS(7, std::string("Press \"ENTER\" to Continue"));
}

// 'q' at the error message and 'x' at the Y / N question are stray keys that the prompts have to
// pass over.
TEST_F(InstallerTest, TargetDriveAnswers) {
  platform::set_video_mode(7);
  // Z does not exist, N asks again, Esc at the drive goes back to the menu,
  // which Esc then aborts: nothing is installed anywhere.
  EXPECT_EQ(run({ENT, ENT, 'z', 'q', ENT, 'c', 'x', N, 'c', ESC, ESC, ESC}), 0) << screen();
  EXPECT_TRUE(tree(hard_disk()).empty());
  EXPECT_TRUE(screen_has("Installation ABORTED!"));
}

TEST_F(InstallerTest, ConfirmQuestionNamesTheDrive) {
  platform::set_video_mode(7);
  ASSERT_TRUE(run_until_waiting({ENT, ENT, 'c'}));
  EXPECT_ROW_STARTS(6, std::string("Install ZEPHRAN on Drive C:?  (Y / N) "));
}

// B: passes the check at the prompt, since its letter is below the last drive, and fails only when
// it is selected after the Y. The first run looks at the message, the second leaves it with Enter
// and aborts at the menu with exit code 0.
TEST_F(InstallerTest, DriveThatCannotBeSelectedGoesBackToTheMenu) {
  platform::set_video_mode(7);
  platform::unmap_drive('B');  // below the last drive, but not there
  ASSERT_TRUE(run_until_waiting({ENT, ENT, 'b', Y}));
  EXPECT_ROW_STARTS(0, std::string("Drive Does Not Exist!!"));
  EXPECT_ROW_STARTS(2, std::string("Press \"ENTER\" to Continue"));
  platform::init_headless();
  // SetUp maps B: again, so the drive has to be unmapped a second time after it.
  SetUp();
  platform::set_video_mode(7);
  platform::unmap_drive('B');
  EXPECT_EQ(run({ENT, ENT, 'b', Y, ENT, ESC}), 0);
  EXPECT_TRUE(tree(hard_disk()).empty());
}

// ---------------------------------------------------------------- failures

struct FailureCase {
  const char* name;
  // Called after SetUp, it damages the fresh installation set or the target. It is a plain
  // function pointer, so the lambdas below can capture nothing and reach the folders through the
  // fixture they are given.
  void (*arrange)(InstallerTest&);
  const char* listed;  // the failed step as the last screen lists it
};
class HardDiskFailure : public InstallerTest, public ::testing::WithParamInterface<FailureCase> {};

// A failed step does not stop the run: the rest of the script is still used up, and the list of
// failures takes the place of the closing message. The first run ends on that list, the second
// goes one Enter further.
TEST_P(HardDiskFailure, IsListedAndNotCalledComplete) {
  GetParam().arrange(*this);
  std::vector<int> keys = HARD_DISK_KEYS;
  ASSERT_TRUE(run_until_waiting(keys)) << screen();
  EXPECT_EQ(testing_support::cells_text(1, 0, 79), ui_centred("Installation NOT Complete!")) << screen();
  EXPECT_TRUE(screen_has(GetParam().listed)) << screen();
  // The heading of the failure screen does not contain this text, because its NOT stands between
  // the words, so the search cannot match it by accident.
  EXPECT_FALSE(screen_has("Installation Complete!"));
  // Enter goes back to the configuration menu.
  platform::init_headless();
  SetUp();
  // SetUp has rebuilt the set and emptied C:, which also undid the damage of the case.
  GetParam().arrange(*this);
  keys.push_back(ENT);
  ASSERT_TRUE(run_until_waiting(keys));
  EXPECT_TRUE(screen_has("SELECT SYSTEM CONFIGURATION:")) << screen();
}

// One cause can make several steps fail; a case checks a single line of the list. For the full
// disk, the four system files alone take 24 + 24 + 25 + 23 = 96 of the 100 bytes, so the data
// files can no longer fit.
INSTANTIATE_TEST_SUITE_P(
    Causes, HardDiskFailure,
    ::testing::Values(
        FailureCase{"MissingProgram", [](InstallerTest& t) { fs::remove(t.system() / "ZEPWORD.EXE"); },
                    "COPY A:\\ZEPWORD.EXE C:\\ZEPHRAN\\ZEPWORD.EXE: File not found - A:\\ZEPWORD.EXE"},
        FailureCase{"MissingDataFile", [](InstallerTest& t) { fs::remove(t.data() / "ZEPHRAN.HLP"); },
                    "COPY A:\\ZEPHRAN.HLP C:\\ZEPHRAN\\ZEPHRAN.HLP: File not found - A:\\ZEPHRAN.HLP"},
        FailureCase{"NoComspec", [](InstallerTest&) { platform::headless_set_environment("COMSPEC", ""); },
                    "COPY A:\\ZEPHRAN.EXE C:\\ZEPHRAN\\ZEPHRAN.EXE: COMSPEC is not set"},
        FailureCase{"FolderIsAFile", [](InstallerTest& t) { write_host(t.hard_disk() / "ZEPHRAN", "in the way"); },
                    "MD \\ZEPHRAN: Unable to create directory"},
        FailureCase{"SettingsCannotBeWritten",
                    [](InstallerTest& t) { fs::create_directories(t.hard_disk() / "ZEPHRAN" / "ZEPHRAN.CFG"); },
                    "Can Not Write C:\\ZEPHRAN\\ZEPHRAN.CFG"},
        FailureCase{"DiskFull", [](InstallerTest&) { platform::headless_fail_writes_after('C', 100); },
                    "Insufficient disk space"},
        FailureCase{"EmptyProgram", [](InstallerTest& t) { write_host(t.system() / "ZEPWORD.EXE", ""); },
                    "COPY A:\\ZEPWORD.EXE C:\\ZEPHRAN\\ZEPWORD.EXE: Empty file - A:\\ZEPWORD.EXE"},
        FailureCase{"EmptyDataFile", [](InstallerTest& t) { write_host(t.data() / "ZEPHRAN.DAT", ""); },
                    "COPY A:\\ZEPHRAN.DAT C:\\ZEPHRAN\\ZEPHRAN.DAT: Empty file - A:\\ZEPHRAN.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file left by an earlier installation stays whole when the new
// one cannot be written.
TEST_F(InstallerTest, FailedSettingsWriteKeepsTheEarlierFile) {
  write_host(hard_disk() / "ZEPHRAN" / "ZEPHRAN.CFG", "earlier settings");
  installer::state().failures.clear();
  // 100 bytes are fewer than the 418 of a settings file, so the write starts and breaks off
  // partway.
  platform::headless_fail_writes_after('C', 100);
  installer::write_first_configuration("C:\\ZEPHRAN\\");
  // The limit is lifted again before the results are checked.
  platform::headless_fail_writes_after('C', -1);
  ASSERT_EQ(installer::state().failures.size(), 1u);
  EXPECT_EQ(installer::state().failures[0], "Can Not Write C:\\ZEPHRAN\\ZEPHRAN.CFG");
  EXPECT_EQ(read_host(hard_disk() / "ZEPHRAN" / "ZEPHRAN.CFG"), "earlier settings");
  // A partly written new file must not stay behind beside the earlier one.
  EXPECT_FALSE(fs::exists(hard_disk() / "ZEPHRAN" / "ZEPHRAN.NEW"));
}

// Step i is shown on row 4 + i, so rows 5 to 18 hold the first 14, and row 19 counts the others:
// 30 - 14 = 16.
TEST_F(InstallerTest, ManyFailuresAreCountedOnTheLastLine) {
  installer::state().failures.clear();
  for (int i = 1; i <= 30; ++i) installer::step_failed("failed step " + std::to_string(i));
  platform::headless_push_keys({'x', ENT});
  installer::show_failures();
  EXPECT_ROW_STARTS(5, std::string("failed step 1"));
  EXPECT_ROW_STARTS(18, std::string("failed step 14"));
  EXPECT_ROW_STARTS(19, std::string("... and 16 More"));
  EXPECT_EQ(testing_support::cells_text(21, 0, 79), ui_centred("Press ENTER to Continue"));
  // Both keys are used up, which shows that 'x' did not close the list and Enter did.
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// ---------------------------------------------------------------- floppies

const std::vector<int> FLOPPY_KEYS = {ENT, DOWN, ENT,  // requirements, "Two Floppy Drives"
                                      ENT,             // no snow
                                      Y, ENT,          // floppies at hand; DOS disk and first floppy in
                                      ENT,             // second floppy in
                                      ENT,             // system disk back
                                      ENT,             // boot disk done
                                      ENT,             // data disk and work floppy in
                                      Y,               // the sample text
                                      N};              // no manual

// Follows a whole run with its changes of disks. The second floppy becomes the boot disk for A:
// and the first the work data disk for B:. Both are compared as complete lists, so a file too many
// fails as surely as a missing one.
TEST_F(InstallerTest, TwoFloppyInstallation) {
  const auto dos_before = tree(dos());
  EXPECT_EQ(run(FLOPPY_KEYS), 0) << screen();

  // The boot disk: start-up files, interpreter, boot files, programs, settings.
  for (const char* name : {"IO.SYS", "DOS.SYS", "COMMAND.COM"})
    EXPECT_EQ(read_host(floppy2() / name), content_of(name)) << name;
  for (const char* name : {"ZEPHRAN.EXE", "ZEPWORD.EXE", "ZEPORDER.DOC", "SETCLK.COM"})
    EXPECT_EQ(read_host(floppy2() / name), content_of(name)) << name;
  // The file is compared byte for byte, with a carriage return and line feed after each line. The
  // path names both drives because the programs are divided between the two disks, and COMSPEC
  // points to the copy of the interpreter on the boot disk.
  EXPECT_EQ(read_host(floppy2() / "AUTOEXEC.BAT"),
            "echo off\r\nREM\r\nREM Zephran AutoBoot File\r\nREM For Two Floppy Based System\r\n"
            "REM Requires PATH Setup to be\r\nREM As Indicated Below.\r\nREM     \"SET PATH=A:\\;B:\\\"\r\n"
            "REM\r\nREM SETCLK Sets the System Time\r\nREM and Date but is NOT Critical\r\n"
            "REM to the Performance of ZEPHRAN.\r\nREM\r\nREM COMMAND.COM MUST be Available\r\n"
            "REM During RunTime!\r\nREM See COMSPEC Below.\r\nREM\r\nset path=A:\\;B:\\\r\n"
            "set comspec=A:\\COMMAND.COM\r\nSETCLK\r\nZEPHRAN\r\n");
  EXPECT_EQ(read_host(floppy2() / "CONFIG.SYS"), "FILES=16\r\nBUFFERS=16\r\nBREAK=ON\r\n");
  // The settings file lies on the boot disk, but its folders are on B:, where the work data disk
  // will be.
  EXPECT_EQ(read_host(floppy2() / "ZEPHRAN.CFG"),
            expected_settings("B:\\SPD\\", "B:\\DIC\\", "B:\\PHR\\", "B:\\WV\\", "B:\\TEXT\\", "B:\\", 0));
  EXPECT_EQ(tree(floppy2()), (std::vector<std::string>{"AUTOEXEC.BAT", "COMMAND.COM", "CONFIG.SYS", "DOS.SYS", "IO.SYS",
                                                       "SETCLK.COM", "ZEPHRAN.CFG", "ZEPHRAN.EXE", "ZEPORDER.DOC",
                                                       "ZEPWORD.EXE"}));

  // The work data disk: folders, data files, the sample text; the
  // interpreter it carried during the copies is gone again.
  EXPECT_EQ(tree(floppy1()),
            (std::vector<std::string>{"DIC/", "PHR/", "SPD/", "TEXT/", "TEXT/CODEXA.TXT", "WV/", "ZEPEDIT.DOC",
                                      "ZEPEDIT.EXE", "ZEPEDIT.HLP", "ZEPHRAN.DAT", "ZEPHRAN.HLP"}));
  for (const char* name : {"ZEPEDIT.EXE", "ZEPEDIT.DOC", "ZEPEDIT.HLP", "ZEPHRAN.DAT", "ZEPHRAN.HLP"})
    EXPECT_EQ(read_host(floppy1() / name), content_of(name)) << name;

  EXPECT_EQ(tree(dos()), dos_before);
  EXPECT_TRUE(tree(hard_disk()).empty());
  // The run ends on A:, drive number 0, although SetUp started it on C:, number 2.
  EXPECT_EQ(platform::current_drive(), 0);
  EXPECT_EQ(testing_support::cells_text(2, 1, 79), ui_centred("Place your Zephran \"BOOT\" Disk in Drive A:"));
  EXPECT_EQ(testing_support::cells_text(13, 1, 79), ui_centred("these Disks."));
}

TEST_F(InstallerTest, TwoFloppyScreens) {
  struct Step {
    // The length of the script, counted from the start of FLOPPY_KEYS. With 4 keys the snow
    // question is answered and the question about the floppies is on the screen.
    size_t keys;        // keys of FLOPPY_KEYS given
    int row;
    std::string text;   // at the start of the row
  };
  const std::vector<Step> steps = {
      {4, 5, ui_centred_at1("Do You Have these two Newly Formatted Floppies Now?  (Y/N): ")},
      {5, 10, "This disk must contain \"COMMAND.COM\" and \"SYS.COM\""},
      {6, 2, "And Insert the Second Formatted Disk in Drive B:"},
      {7, 2, "And Insert the ZEPHRAN \"SYSTEM\" Disk Back in Drive A:"},
      {8, 8, "And Label it \"ZEPHRAN BOOT DISK - DRIVE A:\""},
      {9, 6, "Insert the Other Newly Formatted Disk in Drive B:"},
      {10, 10, ui_centred_at1("Install Codexa Text File? (Y/N)")},
      {11, 14, ui_centred_at1("Do you what to Print the Zephran Editor Manual? (Y / N): ")},
  };
  // A run that ran out of keys was left by an exception and cannot be resumed, so each step starts
  // again from the requirements screen with a longer part of the script.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    platform::init_headless();
    SetUp();
    ASSERT_TRUE(run_until_waiting(std::vector<int>(FLOPPY_KEYS.begin(), FLOPPY_KEYS.begin() + step.keys)));
    EXPECT_ROW_STARTS(step.row, step.text);
  }
}

// 'x' is not an answer and is passed over; N ends the run with exit code 1 before anything is
// written to either floppy.
TEST_F(InstallerTest, NoFormattedFloppies) {
  EXPECT_EQ(run({ENT, DOWN, ENT, ENT, 'x', N}), 1);
  EXPECT_EQ(testing_support::cells_text(6, 1, 79), ui_centred("***  NO!  ***"));
  EXPECT_EQ(testing_support::cells_text(9, 1, 79), ui_centred("Please Format Two Floppies and Re-Start"));
  EXPECT_EQ(testing_support::cells_text(11, 1, 79), ui_centred("Aborting..."));
  EXPECT_TRUE(tree(floppy1()).empty());
  EXPECT_TRUE(tree(floppy2()).empty());
}

// A boot file that cannot be created ends the installation at once with exit code 1, whereas a
// failed copy is listed and the run goes on.
TEST_F(InstallerTest, BootFilesThatCannotBeCreated) {
  fs::create_directories(floppy2() / "CONFIG.SYS");  // a folder where the file goes
  EXPECT_EQ(run(FLOPPY_KEYS), 1);
  EXPECT_ROW_STARTS(0, std::string("Error On Drive B:!!"));
  EXPECT_ROW_STARTS(2, std::string("Aborting Installation..."));
  EXPECT_FALSE(platform::headless_tones().empty());
  // The interpreter is put on the first floppy before the boot files are written to the second.
  // The folders and data files come later and must not have been started.
  EXPECT_TRUE(tree(floppy1()).size() == 1);  // only the interpreter got there
}

// Copying an empty file counts as a failure even though the source exists. The run still goes
// through the whole script before it lists the step.
TEST_F(InstallerTest, EmptyCommandInterpreterIsAFailedStep) {
  write_host(dos() / "COMMAND.COM", "");
  ASSERT_TRUE(run_until_waiting(FLOPPY_KEYS));
  EXPECT_EQ(testing_support::cells_text(1, 0, 79), ui_centred("Installation NOT Complete!")) << screen();
  EXPECT_TRUE(screen_has("COPY A:\\COMMAND.COM B:\\: Empty file - A:\\COMMAND.COM")) << screen();
}

TEST_F(InstallerTest, FloppyInstallationWithFailedSteps) {
  fs::remove(dos() / "IO.SYS");
  std::vector<int> keys = FLOPPY_KEYS;
  ASSERT_TRUE(run_until_waiting(keys));
  EXPECT_EQ(testing_support::cells_text(1, 0, 79), ui_centred("Installation NOT Complete!")) << screen();
  // The double colon is right: the command is "SYS B:", and a colon and a blank separate it from
  // the message.
  EXPECT_TRUE(screen_has("SYS B:: No system on default drive")) << screen();
  EXPECT_FALSE(screen_has("Installation Complete!"));
  platform::init_headless();
  SetUp();
  // SetUp wrote the file again, so it has to be removed once more for the second run.
  fs::remove(dos() / "IO.SYS");
  keys.push_back(ENT);
  // Enter on the failure list ends a floppy installation with exit code 1, while the hard-disk
  // installation goes back to the menu.
  EXPECT_EQ(run(keys), 1);
  EXPECT_NE(platform::headless_console().find("SYS B:: No system on default drive"), std::string::npos);
}

// ---------------------------------------------------------------- work data disk

const std::vector<int> WORK_DISK_KEYS = {ENT, DOWN, DOWN, ENT, Y, ENT, ENT};

// The third menu entry prepares only the floppy for B:. No snow question comes, and the sample
// text and the interpreter must not be on the finished disk.
TEST_F(InstallerTest, FurtherWorkDataDisk) {
  // A file on the other floppy shows that this path leaves that disk alone.
  write_host(floppy2() / "KEEP.TXT", "other disk\n");
  EXPECT_EQ(run(WORK_DISK_KEYS), 0) << screen();
  EXPECT_EQ(tree(floppy1()), (std::vector<std::string>{"DIC/", "PHR/", "SPD/", "TEXT/", "WV/", "ZEPEDIT.DOC",
                                                       "ZEPEDIT.EXE", "ZEPEDIT.HLP", "ZEPHRAN.DAT", "ZEPHRAN.HLP"}));
  EXPECT_EQ(read_host(floppy1() / "ZEPHRAN.DAT"), content_of("ZEPHRAN.DAT"));
  EXPECT_EQ(tree(floppy2()), std::vector<std::string>{"KEEP.TXT"});
  EXPECT_TRUE(tree(hard_disk()).empty());
  EXPECT_ROW_STARTS(5, std::string("You Should Label it \"ZEPHRAN WORK DATA DISK - DRIVE B:\""));
  // After the run COMSPEC has the value that SetUp gave it.
  EXPECT_EQ(installer::program_environment("COMSPEC"), "A:\\COMMAND.COM");
}

TEST_F(InstallerTest, WorkDataDiskAsksForTheDiskWithTheDataFiles) {
  // This is WORK_DISK_KEYS without its last Enter, so the run stops at the prompt for the second
  // disk.
  ASSERT_TRUE(run_until_waiting({ENT, DOWN, DOWN, ENT, Y, ENT}));
  EXPECT_ROW_STARTS(1, std::string("And Insert the ZEPHRAN \"DATA\" Disk in Drive A:"));
  EXPECT_ROW_STARTS(3, std::string("Press ENTER when Ready"));
}

TEST_F(InstallerTest, WorkDataDiskWithoutFloppy) {
  EXPECT_EQ(run({ENT, DOWN, DOWN, ENT, 'q', N}), 1);
  EXPECT_TRUE(screen_has("Please Format One Floppy and Re-Start"));
  EXPECT_TRUE(tree(floppy1()).empty());
}

TEST_F(InstallerTest, WorkDataDiskWithFailedSteps) {
  fs::remove(data() / "ZEPEDIT.HLP");
  std::vector<int> keys = WORK_DISK_KEYS;
  // The added Enter leaves the failure list, and the exit code is 1. The list is still on the
  // screen after the exit and can be searched there.
  keys.push_back(ENT);
  EXPECT_EQ(run(keys), 1);
  EXPECT_TRUE(screen_has("Installation NOT Complete!"));
  // The target has no drive or folder: these copies go to the current folder.
  EXPECT_TRUE(screen_has("COPY A:\\ZEPEDIT.HLP ZEPEDIT.HLP: File not found - A:\\ZEPEDIT.HLP")) << screen();
}

// ---------------------------------------------------------------- manual

const std::string MANUAL =
    "THE EDITOR\r\n"
    "  indented line with trailing controls\t\t\x01\n"
    "trailing blanks stay   \n"
    "\n" +
    std::string(300, 'w') + "\n"
    "last line\n"
    "\x1a"
    "after the end of file\n";
// Control characters at the end of a line are dropped but blanks are kept, and each line ends in
// exactly one carriage return and line feed, whichever ending it had. A line of 300 characters is
// split into 254 + 46. Ctrl-Z, 0x1A, ends the text, so what follows it is not printed.
const std::string PRINTED =
    "THE EDITOR\r\n"
    "  indented line with trailing controls\r\n"
    "trailing blanks stay   \r\n"
    "\r\n" +
    std::string(254, 'w') + "\r\n" + std::string(46, 'w') + "\r\n" + "last line\r\n";

// 'x' must not start the printout; Enter does. Afterwards the menu returns by itself, with the bar
// on the fourth entry, row 13 + 3 = 16.
TEST_F(InstallerTest, ManualFromTheMenu) {
  write_host(data() / "ZEPEDIT.DOC", MANUAL);
  ASSERT_TRUE(run_until_waiting({ENT, UP, UP, ENT, 'x', ENT}));
  EXPECT_EQ(platform::headless_printer(0).received, PRINTED);
  // Back in the menu with the bar on the printing entry.
  EXPECT_EQ(testing_support::attribute_at(16, 18), 0x70) << screen();
  EXPECT_TRUE(screen_has("Print the Zephran Editor Manual"));
}

TEST_F(InstallerTest, ManualScreenFromTheMenu) {
  ASSERT_TRUE(run_until_waiting({ENT, UP, UP, ENT}));
  EXPECT_EQ(testing_support::cells_text(1, 0, 79), ui_centred("Insert \"ZEPHRAN DATA Disk\" in Drive A:"));
  EXPECT_EQ(testing_support::cells_text(4, 0, 79), ui_centred("Get the Printer Ready!"));
  EXPECT_EQ(testing_support::cells_text(6, 0, 79), ui_centred("the Very TOP of the Paper"));
  EXPECT_EQ(testing_support::cells_text(8, 0, 79), ui_centred("Press ENTER when Ready"));
}

// The data disk is already in A: at this point, so the screen leaves out the request to insert it
// and its lines stand three rows higher than from the menu: 1 and 5 instead of 4 and 8.
TEST_F(InstallerTest, ManualDuringTheInstallation) {
  write_host(data() / "ZEPEDIT.DOC", MANUAL);
  ASSERT_TRUE(run_until_waiting({ENT, ENT, ENT, 'c', Y, ENT, N, Y}));
  EXPECT_EQ(testing_support::cells_text(1, 0, 79), ui_centred("Get the Printer Ready!"));
  EXPECT_EQ(testing_support::cells_text(5, 0, 79), ui_centred("Press ENTER when Ready"));
  platform::init_headless();
  SetUp();
  // SetUp put the short default manual back, so the long one must be written again.
  write_host(data() / "ZEPEDIT.DOC", MANUAL);
  EXPECT_EQ(run({ENT, ENT, ENT, 'c', Y, ENT, N, Y, ENT}), 0) << screen();
  EXPECT_EQ(platform::headless_printer(0).received, PRINTED);
  EXPECT_EQ(read_host(hard_disk() / "ZEPHRAN" / "ZEPHRAN.CFG"), hard_disk_settings('C', 0));
}

// A printout leaves the data disk in A:, so the installation has to ask for the system disk before
// it copies programs. The bar is then on the fourth entry, and two steps down wrap past the fifth
// to "Hard Drive". The second run confirms both disks and checks a file from each.
TEST_F(InstallerTest, HardDiskAfterAPrintoutAsksForTheSystemDisk) {
  ASSERT_TRUE(run_until_waiting({ENT, UP, UP, ENT, ENT, DOWN, DOWN, ENT, ENT, 'c', Y}));
  EXPECT_EQ(testing_support::cells_text(1, 0, 79), ui_centred("Please Insert the ZEPHRAN \"SYSTEM\" Disk in Drive A:"));
  platform::init_headless();
  SetUp();
  EXPECT_EQ(run({ENT, UP, UP, ENT, ENT, DOWN, DOWN, ENT, ENT, 'c', Y, ENT, ENT, Y, N}), 0) << screen();
  EXPECT_EQ(read_host(hard_disk() / "ZEPHRAN" / "ZEPWORD.EXE"), content_of("ZEPWORD.EXE"));
  EXPECT_EQ(read_host(hard_disk() / "ZEPHRAN" / "ZEPHRAN.DAT"), content_of("ZEPHRAN.DAT"));
}

struct MissingManualCase {
  const char* name;
  std::vector<int> keys;
  // The error begins three rows below the "Press ENTER when Ready" line, on row 8 + 3 = 11 from
  // the menu and on 5 + 3 = 8 within an installation.
  int first_row;
};
class MissingManual : public InstallerTest, public ::testing::WithParamInterface<MissingManualCase> {};

// The missing file is noticed only after Enter at the printer prompt. The message must come with a
// tone and before a single byte reaches the printer.
TEST_P(MissingManual, IsReportedAndTheRunGoesOn) {
  fs::remove(data() / "ZEPEDIT.DOC");
  ASSERT_TRUE(run_until_waiting(GetParam().keys));
  const int r = GetParam().first_row;
  EXPECT_EQ(testing_support::cells_text(r, 0, 79), ui_centred("Error Reading Text File ZEPEDIT.DOC!!")) << screen();
  EXPECT_EQ(testing_support::cells_text(r + 1, 0, 79), ui_centred("Can't Install!!"));
  EXPECT_EQ(testing_support::cells_text(r + 2, 0, 79), ui_centred("Press ENTER to Continue"));
  EXPECT_FALSE(platform::headless_tones().empty());
  EXPECT_TRUE(platform::headless_printer(0).received.empty());
}

INSTANTIATE_TEST_SUITE_P(Callers, MissingManual,
                         ::testing::Values(MissingManualCase{"FromTheMenu", {ENT, UP, UP, ENT, ENT}, 11},
                                           MissingManualCase{"FromTheInstallation",
                                                             {ENT, ENT, ENT, 'c', Y, ENT, N, Y, ENT},
                                                             8}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty manual prints nothing, and says so instead of passing for a
// printout.
TEST_F(InstallerTest, EmptyManualIsReported) {
  // The file exists and can be opened, so this case needs its own message and must not be reported
  // as a read error.
  write_host(data() / "ZEPEDIT.DOC", "");
  ASSERT_TRUE(run_until_waiting({ENT, UP, UP, ENT, ENT}));
  EXPECT_EQ(testing_support::cells_text(11, 0, 79), ui_centred("Text File ZEPEDIT.DOC is Empty!!")) << screen();
  EXPECT_EQ(testing_support::cells_text(12, 0, 79), ui_centred("Nothing was Printed"));
  EXPECT_EQ(testing_support::cells_text(13, 0, 79), ui_centred("Press ENTER to Continue"));
  EXPECT_TRUE(platform::headless_printer(0).received.empty());
}

// After the answers, the three Enters leave the printer prompt, the read error and the list of
// failed steps. That leads back to the menu, where Esc ends the run with 0.
TEST_F(InstallerTest, MissingManualDoesNotStopTheInstallation) {
  fs::remove(data() / "ZEPEDIT.DOC");
  // The copy of the manual fails (it is a data file) and the printout is
  // refused, but everything else is installed.
  EXPECT_EQ(run({ENT, ENT, ENT, 'c', Y, ENT, N, Y, ENT, ENT, ENT, ESC}), 0) << screen();
  EXPECT_EQ(read_host(hard_disk() / "ZEPHRAN" / "ZEPHRAN.CFG"), hard_disk_settings('C', 0));
}

// A printer that stops accepting data must end the printout with a message instead of holding up
// the program.
TEST_F(InstallerTest, PrinterThatStopsIsReported) {
  write_host(data() / "ZEPEDIT.DOC", MANUAL);
  platform::headless_printer(0).time_out_after = 20;
  ASSERT_TRUE(run_until_waiting({ENT, UP, UP, ENT, ENT}));
  EXPECT_EQ(testing_support::cells_text(11, 0, 79), ui_centred("Error Printing ZEPEDIT.DOC!!")) << screen();
  // The bound leaves room for one byte beyond the 20 after which the printer stops.
  EXPECT_LE(platform::headless_printer(0).received.size(), 21u);
}

}  // namespace
}  // namespace installer_tests

namespace installer_tests {
namespace {

using namespace ui::key;

// Ctrl-Break at the menu ends the run with exit code 1 and ^C on the console, unlike Esc at the
// same place, which exits with 0.
TEST_F(InstallerTest, CtrlBreakEndsTheInstallation) {
  EXPECT_EQ(run({ENTER, platform::kBreakKey}), 1);
  EXPECT_NE(platform::headless_console().find("^C"), std::string::npos);
  EXPECT_TRUE(tree(hard_disk()).empty());
}

TEST_F(InstallerTest, BinaryManualIsPrintedWithoutHanging) {
  std::string junk;
  // 7919 is odd, so each stretch of 256 bytes holds every byte value once. Ctrl-Z, 26, first comes
  // at i = 134, since 134 * 7919 leaves 26 when divided by 256. The largest product is below 2^31
  // and fits an int.
  for (int i = 0; i < 200000; ++i) junk += static_cast<char>((i * 7919) % 256);
  write_host(data() / "ZEPEDIT.DOC", junk);
  ASSERT_TRUE(run_until_waiting({ENTER, UP, UP, ENTER, ENTER}));
  // Being back at the menu without another key shows that the printout came to an end by itself.
  EXPECT_TRUE(screen_has("SELECT SYSTEM CONFIGURATION:")) << screen();
  // Reading stops at the first Ctrl-Z of the text-mode stream.
  EXPECT_LT(platform::headless_printer(0).received.size(), junk.size());
}

TEST_F(InstallerTest, DisketteSetIsFoundBesideDriveA) {
  // SetUp filled in the folders and marked them as known; they are cleared so that the search has
  // to find them from the mapped drives alone.
  installer::state() = installer::InstallerState{};
  installer::find_diskettes();
  // This is a reference, so the entries that find_floppies() fills in later are seen through it
  // too.
  const auto& folders = installer::state().diskette_folder;
  EXPECT_EQ(fs::path(folders[installer::SYSTEM]), system());
  EXPECT_EQ(fs::path(folders[installer::DATA]), data());
  EXPECT_EQ(fs::path(folders[installer::DOS]), dos());
  // Blank floppies are looked for only when a floppy path asks for them.
  EXPECT_TRUE(folders[installer::FIRST_FLOPPY].empty());
  // Looking for the diskettes must not create a folder for a second floppy as a side effect.
  EXPECT_FALSE(fs::exists(floppy1().string() + "-2"));
  // The folder mapped to B: becomes the first floppy. The second gets the same name with "-2"
  // added and is created on the spot.
  installer::find_floppies();
  EXPECT_EQ(fs::path(folders[installer::FIRST_FLOPPY]), floppy1());
  EXPECT_EQ(folders[installer::SECOND_FLOPPY], floppy1().string() + "-2");
  EXPECT_TRUE(fs::is_directory(floppy1().string() + "-2"));
  fs::remove_all(floppy1().string() + "-2");
}

}  // namespace
}  // namespace installer_tests

namespace installer_tests {
namespace {

using namespace ui::key;

TEST_F(InstallerTest, KeysTypedAheadAreThrownAway) {
  // Type-ahead puts the keys of the script in the buffer at once. The other tests run without it,
  // so their scripts are not lost when a screen discards waiting keys.
  platform::headless_set_type_ahead(true);
  // Enter leaves the requirements screen; the Downs typed with it are gone,
  // so the bar is still on the first entry.
  ASSERT_TRUE(run_until_waiting({ENTER, DOWN, DOWN}));
  // No key is left although the bar has not moved, so the two Downs were discarded and not merely
  // still waiting.
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_EQ(testing_support::attribute_at(13, 18), 0x70) << screen();
  // Row 15 is where two steps down would have taken the bar.
  EXPECT_EQ(testing_support::attribute_at(15, 18), 0x07);
}

TEST_F(InstallerTest, ConsoleTextWrapsScrollsAndRings) {
  ui::clear_screen();
  // 85 characters fill the 80 columns of row 0 and put five on row 1; the newline then moves the
  // cursor to row 2.
  installer::console_text(std::string(85, 'w') + "\n");
  EXPECT_EQ(testing_support::row_text(0), std::string(80, 'w'));
  EXPECT_EQ(testing_support::cells_text(1, 0, 6), "wwwww ");
  for (int i = 2; i <= 30; ++i) installer::console_text("line " + std::to_string(i) + "\n");
  // Rows 0 to 30 were written and the cursor stands on row 31: seven rows
  // scrolled away.
  EXPECT_EQ(testing_support::cells_text(0, 0, 7), "line 7 ");
  EXPECT_EQ(testing_support::cells_text(23, 0, 8), "line 30 ");
  int row, column;
  platform::get_cursor_position(row, column);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 0);
  // The bell takes up no cell, and the backspace moves the cursor back onto the b, which the c
  // then replaces. This is the only bell in the test, hence a single tone.
  installer::console_text("ab\a\bc");
  EXPECT_EQ(testing_support::cells_text(24, 0, 3), "ac ");
  EXPECT_EQ(platform::headless_tones().size(), 1u);
}

}  // namespace
}  // namespace installer_tests
