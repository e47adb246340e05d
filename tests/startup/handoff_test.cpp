// The hand-off file ZEPTALK.$$$: its bytes, reading it back after the
// restart, the text picker's pattern, and the "Edit Text Options" screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "startup/handoff.h"
#include "support/session.h"
#include "ui/keys.h"

using testing_support::Session;
using testing_support::screen_dump;

namespace {

// Gives each test a home directory, a text directory with one file in it, and no picker pattern.
// Files are named from the root of drive C with forward slashes, while the program's own paths use
// the DOS form.
struct HandoffSession : Session {
  HandoffSession() {
    std::strcpy(core::run_state().home_directory, "C:\\ZEPHRAN\\");
    std::strcpy(core::settings().text_dir, "C:\\TEXTS\\");
    write_file("TEXTS/README.TXT", "a text\n");
    // The pattern is held outside this struct, so one set by an earlier test could otherwise still
    // be there.
    startup::discard_text_file_pattern();
  }
  std::string handoff() const { return read_file("ZEPHRAN/ZEPTALK.$$$"); }
  bool has_handoff() const { return exists("ZEPHRAN/ZEPTALK.$$$"); }
};

// Runs edit_text_file; the exit code when it ended the program, -1 when it
// returned to the menu.
int run_edit() {
  // The end of the program arrives here as an exception. ScriptExhausted is not caught, so a run
  // that asks for more keys than its script holds fails the test; tests that want the screen at
  // that point call edit_text_file themselves.
  try {
    startup::edit_text_file();
  } catch (const platform::ProgramExit& e) {
    return e.code;
  }
  return -1;
}

TEST(Handoff, WritesThePathAloneInBinary) {
  HandoffSession s;
  EXPECT_EQ(startup::write_handoff("C:\\TEXTS\\LETTER.TXT"), 1);
  // The whole file is compared, so a line end or a NUL after the path would fail.
  EXPECT_EQ(s.handoff(), "C:\\TEXTS\\LETTER.TXT");
  // A second request replaces the first.
  EXPECT_EQ(startup::write_handoff("C:\\A.TXT"), 1);
  // The second path is shorter, 8 characters against 19, so a file that was not cut first would
  // still show the tail of the old path.
  EXPECT_EQ(s.handoff(), "C:\\A.TXT");
}

TEST(Handoff, NewTextPathAddsTheBackslashOnlyWhenMissing) {
  for (const char* dir : {"C:\\TEXTS\\", "C:\\TEXTS"}) {
    // A new session for each spelling, so that the second check cannot pass on the file left by
    // the first.
    HandoffSession s;
    std::strcpy(core::settings().text_dir, dir);
    EXPECT_EQ(startup::new_text_path("LETTER"), 1);
    EXPECT_EQ(s.handoff(), "C:\\TEXTS\\LETTER.TXT") << dir;
  }
}

TEST(Handoff, PathsLongerThanTheSystemHoldsAreRefusedNotCut) {
  HandoffSession s;
  std::string long_path = "C:\\" + std::string(56, 'D') + "\\A.TXT";  // 65 characters
  platform::headless_push_keys({ui::key::ESC});
  EXPECT_EQ(startup::write_handoff(long_path.c_str()), 0);
  // No key left over means that a box came up and took the ESC.
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_FALSE(s.has_handoff());
  // 63 characters and a terminator fill the 64 bytes that the reading tests pass as a buffer.
  std::string fits = "C:\\" + std::string(54, 'D') + "\\A.TXT";  // 63 characters
  EXPECT_EQ(startup::write_handoff(fits.c_str()), 1);
  EXPECT_EQ(s.handoff(), fits);
}

TEST(Handoff, UnwritableFileIsReported) {
  HandoffSession s;
  // The session has no such directory, so the file cannot be opened for writing.
  std::strcpy(core::run_state().home_directory, "C:\\NOWHERE\\");
  // The DOS error box of the open, then "File Error!".
  platform::headless_push_keys({ui::key::ESC, ui::key::ESC});
  EXPECT_EQ(startup::write_handoff("C:\\TEXTS\\A.TXT"), 0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(Handoff, ReadingTakesTheFirstLineAndDeletesTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string path;
  };
  // The NUL case passes its length, 8 + 1 + 4 = 13, because a string made from the bare literal
  // would end at the NUL. In the last case the file has 65 bytes, but the limit is on the line
  // without its end, so its 63 characters are accepted.
  const Case cases[] = {
      {"as written by the workbench", "C:\\TEXTS\\A.TXT", "C:\\TEXTS\\A.TXT"},
      {"with CR LF from another program", "C:\\TEXTS\\A.TXT\r\n", "C:\\TEXTS\\A.TXT"},
      {"with LF", "C:\\TEXTS\\A.TXT\n", "C:\\TEXTS\\A.TXT"},
      {"with a second line", "C:\\A.TXT\nC:\\B.TXT\n", "C:\\A.TXT"},
      {"NUL-terminated", std::string("C:\\A.TXT\0junk", 13), "C:\\A.TXT"},
      {"empty", "", ""},
      {"only a line end", "\r\n", ""},
      {"63 characters and a line end", std::string(63, 'P') + "\r\n", std::string(63, 'P')},
  };
  for (const Case& c : cases) {
    HandoffSession s;
    s.write_file("ZEPHRAN/ZEPTALK.$$$", c.bytes);
    char path[64];
    // Filled with a letter so that the terminator must come from read_handoff; the empty cases
    // would otherwise pass on a buffer that happened to hold zeros.
    std::memset(path, 'x', sizeof path);
    EXPECT_EQ(startup::read_handoff(path), static_cast<int>(c.path.size())) << c.what;
    EXPECT_EQ(std::string(path), c.path) << c.what;
    // The file is gone even when it held no path, so a request is read once.
    EXPECT_FALSE(s.has_handoff()) << c.what;
  }
}

TEST(Handoff, OverlongHandoffIsRefusedWithABox) {
  HandoffSession s;
  // One character more than a 64-byte buffer can hold with its terminator. The file is deleted
  // although its path is refused.
  s.write_file("ZEPHRAN/ZEPTALK.$$$", std::string(64, 'P'));
  platform::headless_push_keys({ui::key::ESC});
  char path[64];
  EXPECT_EQ(startup::read_handoff(path), 0);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_FALSE(s.has_handoff());
}

TEST(Handoff, MissingFileGivesNothingAndNoBox) {
  HandoffSession s;
  // Old contents, to show that the buffer is emptied even when there is no file to read.
  char path[64] = "old";
  EXPECT_EQ(startup::read_handoff(path), 0);  // a box would run out of keys
  EXPECT_STREQ(path, "");
}

TEST(Handoff, PatternIsTheDirectoryOfThePath) {
  struct Case {
    const char* path;
    const char* pattern;
  };
  // What stands up to the last backslash is kept and "*.*" put after it; a bare name has no
  // directory and gives "*.*" alone.
  const Case cases[] = {
      {"C:\\TEXTS\\A.TXT", "C:\\TEXTS\\*.*"},
      {"C:\\A.TXT", "C:\\*.*"},
      {"D:\\X\\Y\\Z\\NOTE.TXT", "D:\\X\\Y\\Z\\*.*"},
      {"NOTE.TXT", "*.*"},
  };
  for (const Case& c : cases) {
    HandoffSession s;
    EXPECT_EQ(startup::text_file_pattern(), nullptr);
    startup::set_text_file_pattern_from(c.path);
    ASSERT_NE(startup::text_file_pattern(), nullptr) << c.path;
    EXPECT_STREQ(startup::text_file_pattern(), c.pattern);
    startup::discard_text_file_pattern();
    EXPECT_EQ(startup::text_file_pattern(), nullptr);
  }
  // A directory with no room for "*.*" leaves no pattern rather than a cut one.
  HandoffSession s;
  // The path has 63 characters and would itself fit, but its directory takes 62, and 62 + 3 = 65
  // does not.
  std::string deep = "C:\\" + std::string(58, 'D') + "\\A";
  startup::set_text_file_pattern_from(deep.c_str());
  EXPECT_EQ(startup::text_file_pattern(), nullptr);
}

TEST(EditText, EscLeavesTheScreenAsItWasAndSavesTheSettings) {
  HandoffSession s;
  const uint16_t* c = platform::screen_cells();
  // A copy of the cells, since c points at the live screen and is read again after the run.
  std::vector<uint16_t> before(c, c + platform::kCells);
  platform::headless_push_keys({ui::key::ESC});
  EXPECT_EQ(run_edit(), -1);
  EXPECT_EQ(std::vector<uint16_t>(c, c + platform::kCells), before);
  EXPECT_TRUE(s.exists("ZEPHRAN/ZEPHRAN.CFG"));
  EXPECT_FALSE(s.has_handoff());
}

TEST(EditText, OffersTwoChoicesWithoutACurrentText) {
  HandoffSession s;
  // With no keys given, the first request for one throws, which leaves the options on the screen
  // to be read.
  try {
    startup::edit_text_file();
  } catch (const platform::ScriptExhausted&) {
  }
  std::string screen = screen_dump();
  EXPECT_NE(screen.find("EDIT TEXT OPTIONS:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("(ESC - Cancel Text Edit Option)"), std::string::npos);
  EXPECT_EQ(screen.find("Edit Current Text File"), std::string::npos);
  EXPECT_NE(screen.find("Select a Text File"), std::string::npos);
  EXPECT_NE(screen.find("Create a New Text File"), std::string::npos);
}

TEST(EditText, CurrentTextIsHandedOff) {
  HandoffSession s;
  // With a working text set, "Edit Current Text File" is the first line, so ENTER alone picks it.
  std::strcpy(core::run_state().working_text_file, "C:\\TEXTS\\README.TXT");
  platform::headless_push_keys({ui::key::ENTER});
  EXPECT_EQ(run_edit(), 0);
  EXPECT_EQ(s.handoff(), "C:\\TEXTS\\README.TXT");
}

TEST(EditText, CreatingANewNameHandsItOffWithoutMakingTheFile) {
  HandoffSession s;
  // Without a text the second line is "Create a New Text File".
  platform::headless_push_keys({ui::key::DOWN, ui::key::ENTER});
  platform::headless_type("LETTER");
  platform::headless_push_keys({ui::key::ENTER});
  EXPECT_EQ(run_edit(), 0);
  EXPECT_EQ(s.handoff(), "C:\\TEXTS\\LETTER.TXT");
  // The path is handed over with its directory and extension added, but creating the file is left
  // to whoever takes up the request.
  EXPECT_FALSE(s.exists("TEXTS/LETTER.TXT"));
}

TEST(EditText, NewNameThatWouldNotFitIsRefused) {
  HandoffSession s;
  // 3 + 50 + 1 = 54; the directory is legal by itself, and only the name typed below takes the
  // path over 63.
  std::string dir = "C:\\" + std::string(50, 'T') + "\\";  // 54 characters
  std::strcpy(core::settings().text_dir, dir.c_str());
  platform::headless_push_keys({ui::key::DOWN, ui::key::ENTER});
  platform::headless_type("LETTERS");  // 54 + 7 + 4 = 65
  // The refusal box, then the options again, left with Esc.
  platform::headless_push_keys({ui::key::ENTER, ui::key::ESC, ui::key::ESC});
  EXPECT_EQ(run_edit(), -1);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_FALSE(s.has_handoff());
}

TEST(EditText, ExistingNameOverwrittenOrKept) {
  struct Case {
    const char* what;
    std::vector<int> answer;
    std::string contents;
  };
  // Overwriting leaves a file with a single line end, and editing leaves the old text; both hand
  // over the same path. The name typed is README, which becomes the fixture's README.TXT.
  const Case cases[] = {
      {"overwrite", {ui::key::ENTER}, "\r\n"},
      {"edit as it is", {ui::key::DOWN, ui::key::ENTER}, "a text\n"},
  };
  for (const Case& c : cases) {
    HandoffSession s;
    platform::headless_push_keys({ui::key::DOWN, ui::key::ENTER});
    platform::headless_type("README");
    platform::headless_push_keys({ui::key::ENTER});
    platform::headless_push_keys(c.answer);
    EXPECT_EQ(run_edit(), 0) << c.what;
    EXPECT_EQ(s.read_file("TEXTS/README.TXT"), c.contents) << c.what;
    EXPECT_EQ(s.handoff(), "C:\\TEXTS\\README.TXT") << c.what;
  }
}

TEST(EditText, EscInTheNameFieldReturnsToTheOptions) {
  HandoffSession s;
  // ESC closes the name field only. The options come back and ask for another key, which is where
  // the script runs out.
  platform::headless_push_keys({ui::key::DOWN, ui::key::ENTER, ui::key::ESC});
  try {
    startup::edit_text_file();
  } catch (const platform::ScriptExhausted&) {
  }
  EXPECT_NE(screen_dump().find("EDIT TEXT OPTIONS:"), std::string::npos) << screen_dump();
  EXPECT_FALSE(s.has_handoff());
}

TEST(EditText, SelectedFileIsHandedOff) {
  HandoffSession s;
  // The list holds ".." and the one file; END goes to the file.
  platform::headless_push_keys({ui::key::ENTER, ui::key::END, ui::key::ENTER});
  EXPECT_EQ(run_edit(), 0);
  EXPECT_EQ(s.handoff(), "C:\\TEXTS\\README.TXT");
}

TEST(EditText, UnwritableHandoffKeepsTheUserInTheWorkbench) {
  HandoffSession s;
  // A directory in the hand-off file's place: the settings can be saved,
  // the request cannot be written.
  s.write_file("ZEPHRAN/ZEPTALK.$$$/X", "");
  std::strcpy(core::run_state().working_text_file, "C:\\TEXTS\\README.TXT");
  // Edit Current: the open's error box and "File Error!", then the options
  // again; Esc leaves them.
  platform::headless_push_keys({ui::key::ENTER, ui::key::ESC, ui::key::ESC, ui::key::ESC});
  EXPECT_EQ(run_edit(), -1);
  // Select a Text File: the same boxes, and back to the menu.
  platform::headless_push_keys(
      {ui::key::DOWN, ui::key::ENTER, ui::key::END, ui::key::ENTER, ui::key::ESC, ui::key::ESC});
  EXPECT_EQ(run_edit(), -1);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_TRUE(s.exists("ZEPHRAN/ZEPTALK.$$$/X"));
}

TEST(EditText, EmptyTextDirectoryListIsReported) {
  HandoffSession s;
  s.add_drive('D');  // an empty root: not even ".." to list
  std::strcpy(core::settings().text_dir, "D:\\");
  // Clears earlier tones, so that those found at the end come from this run.
  platform::headless_clear_tones();
  // "Select a Text File", then the "File Not Found!" box, and back to the menu.
  platform::headless_push_keys({ui::key::ENTER, ui::key::ESC});
  EXPECT_EQ(run_edit(), -1);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_FALSE(platform::headless_tones().empty()) << "the problem box beeps";
  EXPECT_FALSE(s.has_handoff());
}

}  // namespace
