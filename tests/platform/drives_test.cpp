// DOS paths on host directories: case-insensitive resolution, the drive's
// root as a hard limit, 8.3 names only, upper-case creation, and the DOS
// errors of paths that lead nowhere.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"

namespace fs = std::filesystem;
using testing_support::Session;

namespace {

// A drive C: holding Texts/Notes.txt, a long name, a link inside the drive
// and a link that points out of it.
struct DriveFixture : ::testing::Test {
  // Host folder of drive C:. Host paths in these tests are built with host(), and as a member it
  // outlives TearDown().
  Session session;
  // A host folder that belongs to no drive, target of the links that must not be followed. SetUp()
  // makes it and TearDown() removes it.
  std::string outside;
  void SetUp() override {
    // Mixed case on the host, so the upper-case and lower-case paths in the tests succeed only if
    // the lookup ignores case.
    session.write_file("Texts/Notes.txt", "hello\n");
    // Twelve letters before the dot, four more than 8.3 allows, so this file exists on the host
    // but has no DOS name.
    session.write_file("Texts/longfilename.txt", "long\n");
    session.write_file("sub/deep/A.TXT", "a");
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zepoutside-XXXXXX";
    outside = mkdtemp(pattern);
    std::FILE* f = std::fopen((outside + "/SECRET.TXT").c_str(), "w");
    std::fputs("secret", f);
    std::fclose(f);
    // Two ways out of the drive: OUT is a directory on the way to a file, LEAK.TXT is the file
    // itself. They fail with different errors, 3 and 2.
    fs::create_directory_symlink(outside, session.host("OUT"));
    fs::create_directory_symlink(session.host("Texts"), session.host("INSIDE"));
    fs::create_symlink(outside + "/SECRET.TXT", session.host("Texts/LEAK.TXT"));
  }
  // remove_all deletes links without following them. The session's own links into this folder
  // dangle from here on.
  void TearDown() override { fs::remove_all(outside); }

  // Returns the file's bytes, or the DOS error as text such as "<error 3>", so that one string
  // column in a table can expect either.
  std::string read(const std::string& dos) {
    platform::Stream* s = platform::open_stream(dos, "rb");
    if (!s) return "<error " + std::to_string(platform::dos_error()) + ">";
    std::string bytes;
    // An int, so that the byte 0xFF (255) stays distinct from the negative value that ends the
    // loop.
    int c;
    while ((c = platform::stream_getc(s)) >= 0) bytes += static_cast<char>(c);
    platform::close_stream(s);
    return bytes;
  }
};

TEST_F(DriveFixture, OpeningResolvesOrFailsWithTheDosError) {
  struct Case {
    const char* path;
    std::string expected;
  };
  // The error tells where resolution stopped: 3 when a directory on the way cannot be entered, 2
  // when only the last name is not found, 5 when that name is a directory, 15 when the drive
  // letter is not mapped.
  const Case cases[] = {
      {"C:\\TEXTS\\NOTES.TXT", "hello\n"},
      {"c:\\texts\\notes.txt", "hello\n"},
      {"C:/Texts/Notes.TXT", "hello\n"},
      {"C:\\..\\..\\TEXTS\\NOTES.TXT", "hello\n"},           // .. stops at the root
      {"C:\\TEXTS\\.\\..\\TEXTS\\NOTES.TXT", "hello\n"},
      {"C:\\INSIDE\\NOTES.TXT", "hello\n"},                  // a link within the drive
      {"C:\\OUT\\SECRET.TXT", "<error 3>"},                  // a link that leaves the drive
      {"C:\\TEXTS\\LEAK.TXT", "<error 2>"},
      {"C:\\TEXTS\\LONGFILENAME.TXT", "<error 2>"},          // not an 8.3 name on the host
      {"C:\\TEXTS\\MISSING.TXT", "<error 2>"},
      {"C:\\NOWHERE\\NOTES.TXT", "<error 3>"},
      {"C:\\TEXTS\\NOTES.TXT\\X.TXT", "<error 3>"},          // a file on the way
      {"C:\\SUB\\DEEP\\A.TXT", "a"},
      {"C:\\TEXTS", "<error 5>"},                            // a directory is no file
      {"Q:\\TEXTS\\NOTES.TXT", "<error 15>"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.path), c.expected) << c.path;
}

TEST_F(DriveFixture, RelativePathsFollowTheCurrentDirectory) {
  // change_directory returns the DOS error itself, 0 for success. make_directory and the file
  // calls below return -1 and leave the number in dos_error().
  ASSERT_EQ(platform::change_directory("C:\\texts\\..\\TEXTS"), 0);
  // Drives count from 0 for A:, so 2 is C:. The result has neither drive letter nor leading
  // backslash, which makes the root an empty string.
  EXPECT_EQ(platform::current_directory(2), "TEXTS");
  EXPECT_EQ(read("NOTES.TXT"), "hello\n");
  // A drive letter without a backslash after it is still relative: it starts from that drive's
  // current directory, here TEXTS.
  EXPECT_EQ(read("C:NOTES.TXT"), "hello\n");
  EXPECT_EQ(read("..\\SUB\\DEEP\\A.TXT"), "a");
  EXPECT_EQ(platform::change_directory("C:\\SUB\\DEEP"), 0);
  EXPECT_EQ(platform::current_directory(2), "SUB\\DEEP");
  EXPECT_EQ(platform::change_directory("\\"), 0);
  EXPECT_EQ(platform::current_directory(2), "");
  // A file cannot be entered, nor can a link that leaves the drive. Both count as a path not
  // found, and the current directory stays at the root.
  EXPECT_EQ(platform::change_directory("C:\\TEXTS\\NOTES.TXT"), 3);
  EXPECT_EQ(platform::change_directory("C:\\OUT"), 3);
  EXPECT_EQ(platform::current_directory(2), "");
}

TEST_F(DriveFixture, NewFilesAndDirectoriesGetUpperCaseNames) {
  platform::Stream* s = platform::open_stream("c:\\texts\\fresh.txt", "w");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(platform::close_stream(s), 0);
  // Only the new name is put in upper case; the existing folder keeps its host spelling, Texts.
  EXPECT_TRUE(fs::exists(session.host("Texts/FRESH.TXT")));
  EXPECT_EQ(platform::make_directory("C:\\texts\\newdir"), 0);
  EXPECT_TRUE(fs::is_directory(session.host("Texts/NEWDIR")));
  // DOS cuts a long name down to 8.3 rather than refusing it.
  s = platform::open_stream("C:\\TEXTS\\LONGERNAME.TEXT", "w");
  // LONGERNAME is cut to its first eight letters and TEXT to three, giving LONGERNA.TEX.
  ASSERT_NE(s, nullptr);
  platform::close_stream(s);
  EXPECT_TRUE(fs::exists(session.host("Texts/LONGERNA.TEX")));
  EXPECT_EQ(platform::make_directory("C:\\TEXTS\\NEWDIR"), -1);
  EXPECT_EQ(platform::dos_error(), 5);
  EXPECT_EQ(platform::make_directory("C:\\NO\\SUCH"), -1);
  EXPECT_EQ(platform::dos_error(), 3);
  // Cutting does not help here: the space itself is not allowed in a name, although it falls
  // within the first eight characters.
  EXPECT_EQ(platform::open_stream("C:\\TEXTS\\BAD NAME.TXT", "w"), nullptr);
}

TEST_F(DriveFixture, HostPathsAndBack) {
  std::string host;
  // An existing file comes back in the host's own spelling, not in that of the DOS path.
  ASSERT_TRUE(platform::host_path("C:\\TEXTS\\NOTES.TXT", host));
  EXPECT_EQ(host, session.host("Texts/Notes.txt"));
  // The last name need not exist: it is added in upper case to the resolved folder. A missing
  // folder still fails with 3.
  ASSERT_TRUE(platform::host_path("C:\\TEXTS\\NEW.TXT", host));
  EXPECT_EQ(host, session.host("Texts/NEW.TXT"));
  EXPECT_FALSE(platform::host_path("C:\\NOWHERE\\NEW.TXT", host));
  EXPECT_EQ(platform::dos_error(), 3);

  EXPECT_EQ(platform::dos_path_of_host(session.host("Texts/Notes.txt")), "C:\\TEXTS\\NOTES.TXT");
  EXPECT_EQ(platform::dos_path_of_host(session.root), "C:\\");
  // An empty string means that there is no DOS path, whether because the name is not 8.3 or
  // because no drive holds the file.
  EXPECT_EQ(platform::dos_path_of_host(session.host("Texts/longfilename.txt")), "");
  EXPECT_EQ(platform::dos_path_of_host(outside), "");
  // The more specific drive wins when one drive lies inside another.
  platform::map_drive('D', session.host("sub"));
  // The file is also C:\SUB\DEEP\A.TXT, so both drives could name it.
  EXPECT_EQ(platform::dos_path_of_host(session.host("sub/deep/A.TXT")), "D:\\DEEP\\A.TXT");
}

TEST_F(DriveFixture, DeleteRenameAndRemoveDirectory) {
  session.write_file("Texts/OLD.TXT", "x");
  EXPECT_EQ(platform::rename_file("C:\\TEXTS\\OLD.TXT", "C:\\TEXTS\\new.txt"), 0);
  EXPECT_TRUE(fs::exists(session.host("Texts/NEW.TXT")));
  // Renaming never replaces here: an existing target gives error 5 and NEW.TXT stays for the steps
  // below.
  EXPECT_EQ(platform::rename_file("C:\\TEXTS\\NEW.TXT", "C:\\TEXTS\\NOTES.TXT"), -1);
  EXPECT_EQ(platform::dos_error(), 5);
  EXPECT_EQ(platform::rename_file("C:\\TEXTS\\GONE.TXT", "C:\\TEXTS\\X.TXT"), -1);
  EXPECT_EQ(platform::dos_error(), 2);
  session.add_drive('D');
  // A rename cannot move a file between drives, even when both folders are on the same host disk:
  // error 17.
  EXPECT_EQ(platform::rename_file("C:\\TEXTS\\NEW.TXT", "D:\\NEW.TXT"), -1);
  EXPECT_EQ(platform::dos_error(), 17);

  EXPECT_EQ(platform::remove_file("C:\\TEXTS\\NEW.TXT"), 0);
  EXPECT_EQ(platform::remove_file("C:\\TEXTS\\NEW.TXT"), -1);
  EXPECT_EQ(platform::dos_error(), 2);
  EXPECT_EQ(platform::remove_file("C:\\TEXTS"), -1);
  EXPECT_EQ(platform::dos_error(), 5);
  EXPECT_EQ(platform::remove_directory("C:\\SUB"), -1);  // not empty
  EXPECT_EQ(platform::dos_error(), 5);
  ASSERT_EQ(platform::change_directory("C:\\SUB\\DEEP"), 0);
  // DEEP still holds A.TXT, which alone would give 5. Getting 16 shows that the check for the
  // current directory comes first.
  EXPECT_EQ(platform::remove_directory("C:\\SUB\\DEEP"), -1);
  EXPECT_EQ(platform::dos_error(), 16);
  // Both obstacles must go before the removal can succeed: leave the directory, then delete its
  // only file.
  ASSERT_EQ(platform::change_directory("C:\\"), 0);
  ASSERT_EQ(platform::remove_file("C:\\SUB\\DEEP\\A.TXT"), 0);
  EXPECT_EQ(platform::remove_directory("C:\\SUB\\DEEP"), 0);
  EXPECT_FALSE(fs::exists(session.host("sub/deep")));
}

TEST_F(DriveFixture, ReadOnlyFilesAreRefusedForWritingAndDeleting) {
  session.write_file("Texts/LOCKED.TXT", "keep");
  fs::permissions(session.host("Texts/LOCKED.TXT"), fs::perms::owner_read);
  // Masked, because other attribute bits may be set as well.
  EXPECT_EQ(platform::file_attributes("C:\\TEXTS\\LOCKED.TXT") & platform::kReadOnly, platform::kReadOnly);
  EXPECT_EQ(platform::open_stream("C:\\TEXTS\\LOCKED.TXT", "w"), nullptr);
  EXPECT_EQ(platform::dos_error(), 5);
  // On a POSIX host, deleting depends on the folder's permissions and not on the file's, so this
  // refusal has to come from the platform layer.
  EXPECT_EQ(platform::remove_file("C:\\TEXTS\\LOCKED.TXT"), -1);
  EXPECT_EQ(platform::dos_error(), 5);
  // Opening with "w" would have emptied the file, so its contents show that the refusal came
  // before any truncation.
  EXPECT_EQ(read("C:\\TEXTS\\LOCKED.TXT"), "keep");
}

TEST(Drives, CurrentDriveAndMedia) {
  Session session;
  // Drive 7 is H:, which is not mapped. The call returns the error and C: stays current.
  EXPECT_EQ(platform::set_current_drive(7), 15);
  EXPECT_EQ(platform::current_drive(), 2);
  std::string a1 = session.add_drive('A');
  std::string a2 = session.add_drive('B');  // only for a second temporary folder
  // Unmapping B: leaves its folder in a2 usable as the second diskette for A:.
  platform::unmap_drive('B');
  platform::set_drive_media('A', {a1, a2});
  EXPECT_EQ(platform::drive_host_directory('A'), a1);
  EXPECT_EQ(platform::set_current_drive(0), 0);
  EXPECT_EQ(platform::drive_host_directory('B'), "");
  EXPECT_TRUE(platform::next_medium('A'));
  EXPECT_EQ(platform::drive_host_directory('A'), a2);
  // After the last medium there is no wrapping round: the call returns false and a2 stays in the
  // drive.
  EXPECT_FALSE(platform::next_medium('A'));
  EXPECT_EQ(platform::drive_host_directory('A'), a2);
}

TEST(Drives, MissingDriveFolderIsDriveNotReady) {
  Session session;
  platform::map_drive('A', session.root + "/no-diskette");
  // The starting code 0xFF differs from the expected 2, so a handler that was not called cannot
  // pass for one that was.
  struct Seen {
    uint8_t code = 0xFF;
    uint16_t word = 0;
    int calls = 0;
  };
  // Static, so that the handler can reach it without a capture. It is reset by hand below because
  // a static keeps its values if the test runs again in the same process.
  static Seen seen;
  seen = Seen{};
  // Without a handler DOS's own error number for "drive not ready".
  EXPECT_EQ(platform::open_stream("A:\\X.TXT", "r"), nullptr);
  // Device codes map to DOS errors by adding 19: code 2, not ready, gives 21.
  EXPECT_EQ(platform::dos_error(), 21);
  platform::set_critical_handler([](uint8_t code, uint16_t word) {
    seen.code = code;
    seen.word = word;
    ++seen.calls;
  });
  EXPECT_EQ(platform::open_stream("A:\\X.TXT", "w"), nullptr);
  // With a handler installed the same failure ends as 83 instead, after the handler has been
  // called once.
  EXPECT_EQ(platform::dos_error(), 83);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.code, 2);
  EXPECT_EQ(seen.word & 0xFF, 0);           // drive A:
  EXPECT_EQ(seen.word & 0x8000, 0);         // a disk, not a character device
  platform::FindData data;
  // find_first returns the error directly, and its failure goes through the handler too, which
  // makes the second call.
  EXPECT_EQ(platform::find_first("A:\\*.*", 0, data), 83);
  EXPECT_EQ(seen.calls, 2);
  // Taken out again, so that this handler is not left installed for code that runs after the test.
  platform::set_critical_handler(nullptr);
}

}  // namespace
