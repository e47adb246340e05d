// Choosing and creating dictionary files, and the Zephran pull-down's checks
// in front of printing and merging.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary_fixture.h"
#include "platform/platform.h"
#include "startup/main_menu.h"
#include "support/session.h"
#include "ui/console.h"
#include "ui/keys.h"

namespace {

// Each case starts a fresh DictSession, queues the keys for the boxes it expects, and runs a
// dictionary function or a menu item. It then checks the result, the chosen path, the files on the
// drive and that no key is left over. F7 in a key list runs the show_cypher hook, which normally
// keeps the latest screen as the snapshot. The folder test needs two screens, so it swaps that
// hook for one that appends whole screens to this list. The list lasts for the whole program run
// and has to be cleared before use.
std::vector<std::string>& shots_seen() {
  static std::vector<std::string> s;
  return s;
}

using dictionary_testing::DictSession;
using dictionary_testing::dos_lines;
using dictionary_testing::snapshot_shows;
using ui::key::DOWN;
using ui::key::ENTER;
using ui::key::ESC;
using ui::key::F7;

// Returned as a std::string, so EXPECT_EQ compares the text itself. It is empty while no working
// dictionary is set.
std::string working_dictionary() { return core::run_state().working_dictionary_file; }

TEST(BuildDictionary, NamesAndAnswers) {
  struct Case {
    const char* name;
    const char* directory;
    std::string existing;  // bytes of C:\DIC\WORDS.DIC before, empty for none
    std::vector<int> keys;
    int result;
    std::string file;  // bytes of C:\DIC\WORDS.DIC after
  };
  const std::string old = dos_lines({"kept"});
  // The name is typed without its extension and may be in lower case; the file is still WORDS.DIC.
  // A new dictionary holds one empty line. Enter alone at the overwrite question means YES, one
  // step down means NO, and Esc counts as NO.
  const std::vector<Case> cases = {
      {"a new name", "C:\\DIC\\", "", {'w', 'o', 'r', 'd', 's', ENTER}, 0, "\r\n"},
      {"a directory without its backslash", "C:\\DIC", "", {'W', 'O', 'R', 'D', 'S', ENTER}, 0, "\r\n"},
      {"Esc at the name", "C:\\DIC\\", "", {'W', ESC}, -1, ""},
      {"no name at all", "C:\\DIC\\", "", {ENTER}, -1, ""},
      {"overwrite answered YES", "C:\\DIC\\", old, {'W', 'O', 'R', 'D', 'S', ENTER, ENTER}, 0, "\r\n"},
      {"overwrite answered NO", "C:\\DIC\\", old, {'W', 'O', 'R', 'D', 'S', ENTER, DOWN, ENTER}, -1, old},
      {"overwrite answered Esc", "C:\\DIC\\", old, {'W', 'O', 'R', 'D', 'S', ENTER, ESC}, -1, old},
  };
  for (const Case& c : cases) {
    // Built anew for each row; its constructor sets the directory to C:\DIC\, so the row's own
    // directory must be copied in after it.
    DictSession session;
    std::strcpy(core::settings().dictionary_dir, c.directory);
    if (!c.existing.empty()) session.write_file("DIC/WORDS.DIC", c.existing);
    platform::headless_push_keys(c.keys);
    // Starts with another path to show that a refusal leaves the caller's buffer as it was. The 64
    // bytes hold a path of 63 characters and its final zero.
    char target[64] = "C:\\DIC\\OLD.DIC";
    EXPECT_EQ(dictionary::build_new_dictionary(target), c.result) << c.name;
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
    // A missing file counts as empty text here, so read_file is called just for a file that
    // exists.
    EXPECT_EQ(session.exists("DIC/WORDS.DIC") ? session.read_file("DIC/WORDS.DIC") : "", c.file) << c.name;
    // A result of 0 puts the full path into the buffer, with the backslash added where the
    // directory setting lacks one.
    EXPECT_EQ(std::string(target), c.result == 0 ? "C:\\DIC\\WORDS.DIC" : "C:\\DIC\\OLD.DIC") << c.name;
  }
}

TEST(BuildDictionary, ThePromptAndTheOverwriteQuestion) {
  DictSession session;
  session.write_file("DIC/WORDS.DIC", "x\r\n");
  // The first F7 sees the empty prompt, the second the overwrite question. Each snapshot replaces
  // the one before, so the checks below read the second screen, where the prompt on row 4 must
  // still be visible.
  platform::headless_push_keys({F7, 'W', 'O', 'R', 'D', 'S', ENTER, F7, ESC});
  char target[64] = {};
  // Forgets earlier tones, so a tone found afterwards was sounded by this call.
  platform::headless_clear_tones();
  EXPECT_EQ(dictionary::build_new_dictionary(target), -1);
  // The last snapshot is the question; the beep came before it.
  EXPECT_TRUE(snapshot_shows(4, "Enter a New Dictionary File Name"));
  EXPECT_FALSE(platform::headless_tones().empty());
  bool asked = false;
  // Searches all 25 rows, so the test does not depend on where the question box stands.
  for (int r = 0; r < 25; ++r) asked = asked || snapshot_shows(r, "File WORDS.DIC exists!  Overwrite?");
  EXPECT_TRUE(asked);
}

TEST(BuildDictionary, RefusalsShowTheirBoxes) {
  struct Case {
    const char* name;
    const char* directory;
    int boxes;
  };
  // The first directory has 55 characters and WORDSXYZ.DIC has 12, which makes 67 and passes the
  // limit of 63. The second path is short enough, but its folder is missing, and that brings up
  // two boxes.
  const std::vector<Case> cases = {
      {"the path would pass 63 characters", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFF\\", 1},
      {"the directory does not exist", "C:\\NODIR\\", 2},
  };
  for (const Case& c : cases) {
    DictSession session;
    std::strcpy(core::settings().dictionary_dir, c.directory);
    std::vector<int> keys = {'W', 'O', 'R', 'D', 'S', 'X', 'Y', 'Z', ENTER};
    // One key closes one box. A wrong number of boxes would leave keys over or run out of them.
    for (int i = 0; i < c.boxes; ++i) keys.push_back(' ');
    platform::headless_push_keys(keys);
    char target[64] = {};
    EXPECT_EQ(dictionary::build_new_dictionary(target), -1) << c.name;
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
    EXPECT_STREQ(target, "") << c.name;
  }
}

// A new dictionary named as a folder is: the DOS box, then "File Error!",
// as when the name was opened for writing; the folder stays, no scratch
// file is left.
TEST(BuildDictionary, ANameThatIsAFolder) {
  DictSession session;
  // Writing a file inside it is what creates the folder WORDSXYZ.DIC, and the same file later
  // shows that the folder and its contents were left alone.
  session.write_file("DIC/WORDSXYZ.DIC/INSIDE", "");
  std::vector<int> keys = {'W', 'O', 'R', 'D', 'S', 'X', 'Y', 'Z', ENTER};
  // The DOS box, then the problem box, each seen by F7 before its key.
  for (int i = 0; i < 2; ++i) {
    keys.push_back(F7);
    keys.push_back(' ');
  }
  platform::headless_push_keys(keys);
  // Must follow the session, whose constructor resets the key state and installs the snapshot
  // hook. All 25 rows are joined into one string, so a search covers the whole screen.
  ui::key_state().actions.show_cypher = [] {
    std::string all;
    for (int r = 0; r < 25; ++r) all += testing_support::row_text(r) + "\n";
    shots_seen().push_back(all);
  };
  shots_seen().clear();
  char target[64] = {};
  EXPECT_EQ(dictionary::build_new_dictionary(target), -1);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  // An ASSERT, since the checks below index both screens.
  ASSERT_EQ(shots_seen().size(), 2u);
  EXPECT_NE(shots_seen()[0].find("ZEPHRAN SYSTEM ERROR"), std::string::npos) << shots_seen()[0];
  EXPECT_NE(shots_seen()[1].find("Can Not Process Request!"), std::string::npos) << shots_seen()[1];
  EXPECT_NE(shots_seen()[1].find("File Error!"), std::string::npos) << shots_seen()[1];
  EXPECT_STREQ(target, "");
  EXPECT_TRUE(session.exists("DIC/WORDSXYZ.DIC/INSIDE"));
  EXPECT_FALSE(session.exists("DIC/ZEPSAVE.$$$"));
}

TEST(SelectDictionary, ChoosingCancellingAndNothingFound) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<int> keys;
    int result;
    std::string chosen;
  };
  // The result is 1 for a choice, -2 for Esc and -1 when the directory holds no dictionary. The
  // first Down reaches the first file, so the second file needs two. With only a text file
  // present, the one key closes a box.
  const std::vector<Case> cases = {
      {"one file", {"WORDS.DIC"}, {DOWN, ENTER}, 1, "C:\\DIC\\WORDS.DIC"},
      {"the second of two", {"A.DIC", "B.DIC"}, {DOWN, DOWN, ENTER}, 1, "C:\\DIC\\B.DIC"},
      {"cancelled", {"WORDS.DIC"}, {ESC}, -2, ""},
      {"only other files", {"NOTES.TXT"}, {' '}, -1, ""},
  };
  for (const Case& c : cases) {
    DictSession session;
    for (const std::string& f : c.files) session.write_file("DIC/" + f, "\r\n");
    platform::headless_push_keys(c.keys);
    char target[64] = {};
    EXPECT_EQ(dictionary::select_dictionary(target), c.result) << c.name;
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
    // The buffer gets a full path when a file is chosen and stays empty in the other cases.
    EXPECT_EQ(std::string(target), c.chosen) << c.name;
  }
}

TEST(DictionaryMenu, ChecksBeforePrintingAndMerging) {
  struct Case {
    const char* name;
    int ordinal;
    bool text;
    std::vector<int> keys;  // F7 takes a snapshot
    const char* shown;      // a line of the box
  };
  // Where a key comes before F7, it closes the box saying that no dictionary was found, and the
  // snapshot catches the box after it. In the last row Down and Enter answer NO.
  const std::vector<Case> cases = {
      {"print with no dictionary and none to choose", 2, false, {' ', F7, ' '}, "No Working Dictionary has been"},
      {"print the text with no text", 3, false, {F7, ' '}, "A Working Text File has not been"},
      {"add with no text", 4, false, {F7, ' '}, "A Working Text File has not been"},
      {"no dictionary found, creation declined", 4, true, {' ', F7, DOWN, ENTER}, "Create a New Dictionary File?"},
  };
  for (const Case& c : cases) {
    DictSession session;
    // The text is loaded just for the last row: adding checks for a working text first and would
    // otherwise stop before it looks for a dictionary.
    if (c.text) session.load_text("words\r\n");
    platform::headless_push_keys(c.keys);
    startup::run_menu_item(4, c.ordinal);  // the Zephran pull-down
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
    bool seen = false;
    for (int r = 0; r < 25; ++r) seen = seen || snapshot_shows(r, c.shown);
    EXPECT_TRUE(seen) << c.name;
    // A refused or declined request must leave no trace: no working dictionary is set and no work
    // file stays behind.
    EXPECT_EQ(working_dictionary(), "") << c.name;
    EXPECT_FALSE(session.exists("DIC/DICTWRK.$$$")) << c.name;
  }
}

TEST(DictionaryMenu, AddWithoutADictionaryCreatesOneThenMerges) {
  struct Case {
    const char* name;
    std::vector<int> answer;  // to "Create a New Dictionary File?"
  };
  for (const Case& c : {Case{"YES", {ENTER}}, Case{"Esc counts as YES", {ESC}}}) {
    DictSession session;
    session.load_text("beta alpha\r\n");
    std::vector<int> keys = {' '};  // "No Dictionary File was Found!"
    keys.insert(keys.end(), c.answer.begin(), c.answer.end());
    // The name goes in without an extension and becomes NEW.DIC; the space at the end closes the
    // completion box.
    for (int k : std::vector<int>{'N', 'E', 'W', ENTER, ' '}) keys.push_back(k);  // name, then "Merge Completed"
    platform::headless_push_keys(keys);
    startup::run_menu_item(4, 4);  // the Zephran pull-down
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
    EXPECT_EQ(working_dictionary(), "C:\\DIC\\NEW.DIC") << c.name;
    // The words come out sorted, one to a line: "beta alpha" gives alpha, then beta. The empty
    // line of a newly built dictionary is gone after the merge.
    EXPECT_EQ(session.read_file("DIC/NEW.DIC"), dos_lines({"alpha", "beta"})) << c.name;
  }
}

// The steps share one session and build on each other: the dictionary chosen first is the one the
// text is merged into, and the build then replaces it as the working dictionary.
TEST(DictionaryMenu, SelectBuildAndAddWithAWorkingDictionary) {
  DictSession session;
  session.write_file("DIC/OLD.DIC", dos_lines({"gamma"}));
  // Select: the only dictionary.
  platform::headless_push_keys({DOWN, ENTER});
  startup::run_menu_item(4, 1);  // the Zephran pull-down
  EXPECT_EQ(working_dictionary(), "C:\\DIC\\OLD.DIC");
  // Add: straight into the working dictionary.
  session.load_text("delta\r\n");
  // One key for the completion box is enough, because with a working dictionary set there is no
  // question and no name to type.
  platform::headless_push_keys({' '});
  startup::run_menu_item(4, 4);  // the Zephran pull-down
  // The new word is sorted in ahead of the old one, not added at the end.
  EXPECT_EQ(session.read_file("DIC/OLD.DIC"), dos_lines({"delta", "gamma"}));
  // Build: a new working dictionary.
  platform::headless_push_keys({'F', 'R', 'E', 'S', 'H', ENTER});
  startup::run_menu_item(4, 5);  // the Zephran pull-down
  EXPECT_EQ(working_dictionary(), "C:\\DIC\\FRESH.DIC");
  EXPECT_EQ(session.read_file("DIC/FRESH.DIC"), "\r\n");
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  // Choices outside 1..5 do nothing.
  startup::run_menu_item(4, 6);  // the Zephran pull-down
  startup::run_menu_item(4, 0);  // the Zephran pull-down
}

TEST(DictionaryMenu, TheWorkAreaComesBack) {
  DictSession session;
  ui::put_text("under the menu", ui::screen_offset(10, 5), 14);
  // A copy, because screen_cells points at the live screen, which the menu item draws over.
  std::vector<uint16_t> before(platform::screen_cells(), platform::screen_cells() + platform::kCells);
  platform::headless_push_keys({' '});
  // With no text loaded this item shows its refusal box, and the queued space closes it. The
  // comparison then covers characters and colours of the whole screen.
  startup::run_menu_item(4, 3);  // the Zephran pull-down
  std::vector<uint16_t> after(platform::screen_cells(), platform::screen_cells() + platform::kCells);
  EXPECT_EQ(after, before);
}

}  // namespace
