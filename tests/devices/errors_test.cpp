// The DOS and critical-error boxes of the reporting file operations, the
// critical handler's counted installs, and the directory tests and creation
// with the scratch file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/errors.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"
#include "ui/keys.h"

namespace {

using testing_support::Session;

// The screen as it stands while a box waits for its key: F5 is a hot key, so
// its action runs inside the box's key wait; the second key closes the box.
std::vector<std::string>& shots() {
  // One list serves all tests in the program, so each BoxWatch empties it before use.
  static std::vector<std::string> s;
  return s;
}
// Copies all 25 rows into one string. Each row ends in a newline, so a searched text matches only
// if it lies within a single row.
void take_shot() {
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += testing_support::row_text(r) + "\n";
  shots().push_back(screen);
}

// Detects a box by the keys it uses up. Two keys are queued: a box takes both, F5 for the picture
// and Enter to close, while a call without a box leaves both. The queue serves just one box, so a
// test that expects another needs a new session and a new watch. It is built after the session and
// the setup calls, right before the calls under test.
struct BoxWatch {
  BoxWatch() {
    shots().clear();
    ui::key_state().actions.list_assignments = take_shot;
    platform::headless_push_keys({ui::key::F5, ui::key::ENTER});
  }
  // One box was shown (and closed by its one key).
  bool shown() const { return platform::headless_keys_left() == 0 && shots().size() == 1; }
  // Both conditions count: untouched keys show that nothing waited for input, and the empty list
  // that F5 never ran.
  bool silent() const { return platform::headless_keys_left() == 2 && shots().empty(); }
  // Looks at the first picture only, and is false when no box came up.
  bool says(const std::string& text) const { return !shots().empty() && shots()[0].find(text) != std::string::npos; }
};

// The title and message describe the box of open_or_report. For file_openable the message is
// looked for only where the answer is -1.
struct OpenCase {
  const char* name;
  const char* path;
  const char* mode;
  const char* title;
  const char* message;
  // 1 means it can be opened, 0 that the file or directory is missing, which is answered silently,
  // and -1 that the drive failed and a box was shown.
  int openable;  // file_openable's answer
};

// Runs each case twice in separate sessions, since the first call's box uses up both queued keys.
// The same missing file that gives open_or_report a box must leave file_openable silent.
TEST(ReportingOpen, BoxesForFailedOpens) {
  const OpenCase cases[] = {
      {"missing file", "C:\\NOFILE.TXT", "r", "ZEPHRAN SYSTEM ERROR", "File Not Found", 0},
      {"missing directory", "C:\\NODIR\\X.TXT", "r", "ZEPHRAN SYSTEM ERROR", "Directory Path Not Found", 0},
      {"drive not ready", "A:\\X.TXT", "r", "Error on Drive A:", "Drive Not Ready", -1},
      {"drive not ready, writing", "A:\\X.TXT", "w", "Error on Drive A:", "Drive Not Ready", -1},
  };
  for (const OpenCase& c : cases) {
    {
      Session s;
      // Nothing creates this host directory, so A: behaves like a drive with no disk in it.
      platform::map_drive('A', s.root + "/no-medium-here");
      BoxWatch box;
      EXPECT_EQ(devices::open_or_report(c.path, c.mode), nullptr) << c.name;
      EXPECT_TRUE(box.shown()) << c.name;
      EXPECT_TRUE(box.says(c.title)) << c.name << "\n" << (shots().empty() ? "" : shots()[0]);
      EXPECT_TRUE(box.says(c.message)) << c.name;
      EXPECT_FALSE(platform::headless_tones().empty()) << c.name << ": the box beeps";
      // The call installs the handler for its own duration and must take it out on the failure
      // path too.
      EXPECT_EQ(platform::critical_handler(), nullptr) << c.name << ": handler removed again";
    }
    {
      Session s;
      platform::map_drive('A', s.root + "/no-medium-here");
      BoxWatch box;
      EXPECT_EQ(devices::file_openable(c.path, c.mode), c.openable) << c.name;
      if (c.openable == -1) {
        EXPECT_TRUE(box.shown()) << c.name;
        EXPECT_TRUE(box.says(c.message)) << c.name;
      } else {
        EXPECT_TRUE(box.silent()) << c.name;
      }
    }
  }
}

// One watch covers three calls in a row: both keys must still be queued after the open, the close
// and the openable question.
TEST(ReportingOpen, SuccessShowsNothing) {
  Session s;
  s.write_file("HERE.TXT", "text");
  BoxWatch box;
  platform::Stream* in = devices::open_or_report("C:\\HERE.TXT", "r");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(devices::close_or_report(in), 0);
  EXPECT_EQ(devices::file_openable("C:\\HERE.TXT", "r"), 1);
  EXPECT_TRUE(box.silent());
}

// Mode "w" empties a file when it is really opened that way, so the content is compared and not
// just the answer.
TEST(FileOpenable, AskingToWriteAnExistingFileLeavesItWhole) {
  Session s;
  s.write_file("KEEP.TXT", "the user's words");
  EXPECT_EQ(devices::file_openable("C:\\KEEP.TXT", "w"), 1);
  EXPECT_EQ(s.read_file("KEEP.TXT"), "the user's words");
}

// Each block has its own session and watch because one box empties the key queue.
TEST(ReportingCalls, RemoveRenameAndFindFirst) {
  {
    Session s;
    BoxWatch box;
    EXPECT_NE(devices::remove_or_report("C:\\GONE.TXT"), 0);
    EXPECT_TRUE(box.says("File Not Found"));
  }
  {
    Session s;
    BoxWatch box;
    EXPECT_NE(devices::rename_or_report("C:\\GONE.TXT", "C:\\NEW.TXT"), 0);
    EXPECT_TRUE(box.shown());
    EXPECT_TRUE(box.says("ZEPHRAN SYSTEM ERROR"));
  }
  {
    Session s;
    s.write_file("OLD.TXT", "x");
    BoxWatch box;
    EXPECT_EQ(devices::rename_or_report("C:\\OLD.TXT", "C:\\NEW.TXT"), 0);
    // Removing the new name without an error also proves that the rename took effect.
    EXPECT_EQ(devices::remove_or_report("C:\\NEW.TXT"), 0);
    EXPECT_TRUE(box.silent());
  }
  {
    // An empty directory: find-first fails with the number DOS gives and
    // the box shows its text.
    Session s;
    platform::make_directory("C:\\EMPTY");
    BoxWatch box;
    platform::FindData data{};
    const int e = devices::find_first_or_report(data, "C:\\EMPTY\\*.TXT", 0);
    // Either number is accepted for an empty directory, but the box must then show the text
    // belonging to the number returned.
    ASSERT_TRUE(e == 2 || e == 18) << e;
    EXPECT_TRUE(box.says(e == 18 ? "No More Files" : "File Not Found"));
  }
}

struct CriticalCase {
  // The low byte is the drive, counted from 0 for A:, and the top bit marks a fault with no drive.
  // 0x1A01 therefore reads as B:, its high byte not changing the title, while 0x8000 gives the
  // plain title.
  uint16_t drive_and_flags;
  uint8_t code;
  const char* title;
  const char* message;
};

// Calls the report directly, with no failing drive behind it. Code 15 shows that a number without
// a text of its own still gets a message.
TEST(ReportBoxes, CriticalErrorTitlesAndMessages) {
  const CriticalCase cases[] = {
      {0x0000, 0, "Error on Drive A:", "Attempt to Write on Protected Diskette"},
      {0x0002, 2, "Error on Drive C:", "Drive Not Ready"},
      {0x1A01, 12, "Error on Drive B:", "General Failure"},
      {0x8000, 9, "SYSTEM ERROR", "Printer Out of Paper"},
      {0x0000, 15, "Error on Drive A:", "Unknown System Error"},
  };
  for (const CriticalCase& c : cases) {
    Session s;
    BoxWatch box;
    devices::report_critical_error(c.drive_and_flags, c.code);
    EXPECT_TRUE(box.says(c.title)) << c.title << c.code;
    EXPECT_TRUE(box.says(c.message)) << c.message;
  }
}

// Tries the edges of the number range: 0 and 88 have their own texts, while 89 and -1 fall outside
// and share the unknown text. 14, 49 and 81 have only a numbered text.
TEST(ReportBoxes, DosErrorMessages) {
  const std::pair<int, const char*> cases[] = {
      {0, "Unknown error code"}, {5, "Drive Error"},           {14, "Error 14"},
      {21, "Drive Not Ready!"},  {49, "Error 49"},             {81, "Error 81"},
      {83, "Fail on INT 24"},    {88, "Network Device Fault"}, {89, "Unknown System Error"},
      {-1, "Unknown System Error"},
  };
  for (const auto& [e, text] : cases) {
    Session s;
    BoxWatch box;
    devices::report_dos_error(e);
    EXPECT_TRUE(box.says("ZEPHRAN SYSTEM ERROR")) << e;
    EXPECT_TRUE(box.says(text)) << e;
  }
}

TEST(MessageTables, NumberedRowsAndSharedTexts) {
  // The std::string on the right makes this a comparison of characters and not of pointers.
  for (int e : {14, 37, 43, 49, 73, 79, 81}) EXPECT_EQ(devices::dos_error_messages[e], "Error " + std::to_string(e));
  EXPECT_STREQ(devices::dos_error_messages[53], devices::dos_error_messages[67]);
  // The two tables word the same fault differently: the DOS text ends in an exclamation mark, the
  // device text does not. Tests that look for the box text depend on that.
  EXPECT_STREQ(devices::device_error_messages[2], "Drive Not Ready");
  EXPECT_STREQ(devices::dos_error_messages[21], "Drive Not Ready!");
  // A null row would break any box that prints it, so every number in the table needs a text.
  for (const char* m : devices::dos_error_messages) ASSERT_NE(m, nullptr);
}

// Follows the count through nested use. The first install makes it 1; the failing open raises it
// to 2 and drops it back to 1, as does the explicit pair after it. Only the last matching remove
// brings it to 0 and clears the handler.
TEST(CriticalHandler, InstallsAreCounted) {
  Session s;
  devices::install_critical_handler();
  // Kept for comparison, so the later checks prove that the same handler is still in place and not
  // merely that there is one.
  const platform::CriticalHandler ours = platform::critical_handler();
  ASSERT_NE(ours, nullptr);
  // A reporting call inside the stretch installs and removes on its own.
  BoxWatch box;
  EXPECT_EQ(devices::open_or_report("C:\\NOFILE.TXT", "r"), nullptr);
  EXPECT_EQ(platform::critical_handler(), ours);
  devices::install_critical_handler();
  devices::remove_critical_handler();
  EXPECT_EQ(platform::critical_handler(), ours);
  devices::remove_critical_handler();
  EXPECT_EQ(platform::critical_handler(), nullptr);
  devices::remove_critical_handler();  // one too many does nothing
  EXPECT_EQ(platform::critical_handler(), nullptr);
}

TEST(CriticalHandler, RecordsTheFaultOfAFailedCall) {
  Session s;
  platform::map_drive('A', s.root + "/no-medium-here");
  // The record is shared by the whole program, so it is cleared first; what is read afterwards
  // then comes from this call.
  devices::critical_error() = {};
  BoxWatch box;
  EXPECT_EQ(devices::file_openable("A:\\X.TXT", "r"), -1);
  EXPECT_EQ(devices::critical_error().device_code, 2);
  // Only the low byte is compared, where 0 stands for A:. The flags in the high byte are left
  // open.
  EXPECT_EQ(devices::critical_error().drive_and_flags & 0xFF, 0);
  EXPECT_EQ(devices::critical_error().pending, 0) << "consumed by the report";
}

struct UsableCase {
  const char* name;
  std::string directory;
  int usable;
};

// Covers what is refused from the text alone as well as what needs the disk. Even the drive that
// is not ready must give a quiet 0 here, whereas file_openable shows a box for it.
TEST(DirectoryUsable, LengthCharactersAndExistence) {
  const UsableCase cases[] = {
      {"existing", "C:\\TEXT", 1},
      {"existing with backslash", "C:\\TEXT\\", 1},
      {"root", "C:\\", 1},
      {"missing", "C:\\NOWHERE", 0},
      {"drive not ready", "A:\\", 0},
      {"65 characters", "C:\\TEXT\\" + std::string(57, 'X'), 0},
      {"control character", "C:\\TE\x01XT", 0},
      {"character above 127", "C:\\TE\x82XT", 0},
      {"empty", "", 0},
  };
  for (const UsableCase& c : cases) {
    Session s;
    platform::map_drive('A', s.root + "/no-medium-here");
    platform::make_directory("C:\\TEXT");
    BoxWatch box;
    EXPECT_EQ(devices::directory_usable(c.directory.c_str()), c.usable) << c.name;
    EXPECT_TRUE(box.silent()) << c.name << ": never shows anything";
    // Whatever the answer, the probe must leave no scratch file behind, neither in the directory
    // nor in the root.
    EXPECT_FALSE(s.exists("TEXT/ZEPTEST.$$$")) << c.name;
    EXPECT_FALSE(s.exists("ZEPTEST.$$$")) << c.name;
  }
}

// The probe must neither overwrite nor delete a file that already has the scratch name, and must
// still find the directory usable.
TEST(DirectoryUsable, AUsersFileWithTheScratchNameIsKept) {
  Session s;
  s.write_file("TEXT/ZEPTEST.$$$", "not yours");
  EXPECT_EQ(devices::directory_usable("C:\\TEXT"), 1);
  EXPECT_EQ(s.read_file("TEXT/ZEPTEST.$$$"), "not yours");
}

// A, then A\B, then A\B\C must come into being, because a directory can only be made inside one
// that exists.
TEST(MakeDirectoryTree, CreatesParentsFirst) {
  Session s;
  BoxWatch box;
  EXPECT_EQ(devices::make_directory_tree("C:\\A\\B\\C"), 0);
  // Masks out the directory bit so that other attributes do not matter.
  EXPECT_EQ(platform::file_attributes("C:\\A\\B\\C") & platform::kDirectory, platform::kDirectory);
  EXPECT_TRUE(box.silent());
  // Existing now: still 0, and no scratch file is left anywhere on the way.
  EXPECT_EQ(devices::make_directory_tree("C:\\A\\B\\C"), 0);
  for (const char* p : {"A/ZEPTEST.$$$", "A/B/ZEPTEST.$$$", "A/B/C/ZEPTEST.$$$"}) EXPECT_FALSE(s.exists(p)) << p;
}

// The only parent is the root, which always exists, so the walk upwards has to stop there.
TEST(MakeDirectoryTree, DirectoryBelowTheRootHasNoParentToMake) {
  Session s;
  EXPECT_EQ(devices::make_directory_tree("C:\\NEW"), 0);
  EXPECT_TRUE(s.exists("NEW"));
}

// Same promise as for directory_usable, now when the tree call meets a directory that already
// exists.
TEST(MakeDirectoryTree, AUsersScratchNamedFileSurvives) {
  Session s;
  s.write_file("WORK/ZEPTEST.$$$", "keep me");
  EXPECT_EQ(devices::make_directory_tree("C:\\WORK"), 0);
  EXPECT_EQ(s.read_file("WORK/ZEPTEST.$$$"), "keep me");
}

// PLAIN is a file, so SUB cannot be made in it. Exactly one box may appear: the call gives up at
// SUB and does not go on to report DEEP as well.
TEST(MakeDirectoryTree, FailureEndsTheRequestWithABox) {
  Session s;
  s.write_file("PLAIN", "a file, not a directory");
  BoxWatch box;
  EXPECT_EQ(devices::make_directory_tree("C:\\PLAIN\\SUB\\DEEP"), -1);
  EXPECT_TRUE(box.shown());
  EXPECT_TRUE(box.says("ZEPHRAN SYSTEM ERROR"));
  EXPECT_FALSE(s.exists("PLAIN/SUB"));
}

TEST(MakeDirectoryTree, NoMemoryForTheWorkBuffer) {
  Session s;
  // Setting the budget to what is already in use makes the next request for pool memory fail. It
  // comes after the session is built, so only the call under test runs short.
  platform::set_pool_budget(platform::pool_used());
  BoxWatch box;
  EXPECT_EQ(devices::make_directory_tree("C:\\NEW"), -1);
  EXPECT_TRUE(box.says("Available Memory Exceeded"));
  // Running out of memory must leave the disk as it was, with no directory made.
  EXPECT_FALSE(s.exists("NEW"));
}

}  // namespace
