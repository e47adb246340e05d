// The Setup screens: the system setup display, directory editing with the
// creation of missing directories, the directory manager, screen speed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "help/help.h"
#include "platform/platform.h"
#include "startup/handoff.h"
#include "startup/setup_screens.h"
#include "support/session.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

using testing_support::cells_text;
using testing_support::row_text;
using testing_support::screen_dump;
using testing_support::Session;

namespace {

// Lets centred rows be compared by their text alone. A row of nothing but spaces gives an empty
// string.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first);
}

// A wait for a key with an empty queue throws ScriptExhausted. That unwinds f at the point where
// it waits and leaves its windows on the screen for the test to read. Other exceptions still fail
// the test.
template <class F>
void until_keys_run_out(F f) {
  try {
    f();
  } catch (const platform::ScriptExhausted&) {
  }
}

TEST(ShowSetup, RowsShowEverySetting) {
  Session s;
  core::Settings& st = core::settings();
  st.sound_on = 0;
  st.slow_screen = 1;
  st.cypher_number = 12;
  st.page_length = 60;
  st.right_margin = 75;
  st.printer_port = 1;
  st.hyphen_mode = 0;
  st.line_feed = 1;
  std::strcpy(st.text_dir, "C:\\TEXTS\\");
  std::strcpy(st.dictionary_dir, "C:\\DIC\\");
  std::strcpy(st.phrase_dir, "C:\\PHR\\");
  std::strcpy(st.word_view_dir, "C:\\WV\\");
  std::strcpy(st.spreadsheet_dir, "C:\\SPD\\");
  std::strcpy(st.editor_dir, "C:\\EDIT\\");
  until_keys_run_out([] { startup::show_system_setup(); });
  const std::vector<std::string> expected = {
      "[ Current System Setup ]",
      "Sound is OFF      Screen Update is SLOW      Current Cypher is 12",
      "Page Length is: 60    Right Margin is: 75    Printer Port is LPT2:",
      "Hyphen Mode is OFF      Printer Line Feed is ON",
      "Character Set is Latin (Code Page 437)      Value Set is None",
      "Current Default Directory Settings",
      "",
      "Text File \".TXT\" Directory is: C:\\TEXTS\\",
      "",
      "Dictionary File \".DIC\" Directory is: C:\\DIC\\",
      "",
      "Phrase Report File \".PHR\" Directory is: C:\\PHR\\",
      "",
      "Word View Report File \".WV\" Directory is: C:\\WV\\",
      "",
      "Spreadsheet Report File \".SPD\" Directory is: C:\\SPD\\",
      "",
      "Location of the ZEPEDIT Text Editor is: C:\\EDIT\\",
      std::string(77, '\xC4'),
      "Press Any Key to Continue",
  };
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(trimmed(cells_text(row, 1, 77)), expected[row - 3]) << "row " << row << "\n" << screen_dump();
    EXPECT_EQ(testing_support::attribute_at(row, 1), ui::REVERSE) << row;
  }
  // Centred rows start where centre_text puts them.
  EXPECT_EQ(cells_text(3, 1 + 38 - 12, 24), "[ Current System Setup ]");
  EXPECT_EQ(cells_text(10, 1, 10), "Text File ");
  EXPECT_EQ(cells_text(2, 0, 1), "\xDA");
}

// The first call gets a key and must put every screen cell back. The second gets none, so the
// display stays up and its rows can be read.
TEST(ShowSetup, OtherValuesAndTheKeyThatClosesIt) {
  Session s;
  core::Settings& st = core::settings();
  st.sound_on = 1;
  st.slow_screen = 0;
  st.hyphen_mode = 1;
  st.line_feed = 0;
  const uint16_t* c = platform::screen_cells();
  // A copy is needed, because c points at the live screen and is read again after the call.
  std::vector<uint16_t> before(c, c + platform::kCells);
  platform::headless_push_keys({'X'});
  startup::show_system_setup();
  EXPECT_EQ(std::vector<uint16_t>(c, c + platform::kCells), before);
  until_keys_run_out([] { startup::show_system_setup(); });
  EXPECT_NE(row_text(4).find("Sound is ON      Screen Update is FAST"), std::string::npos);
  EXPECT_NE(row_text(6).find("Hyphen Mode is ON      Printer Line Feed is OFF"), std::string::npos);
}

struct DirectorySession : Session {
  // edit_directory writes the accepted path back into this buffer, and the old value shows whether
  // it was left alone.
  char field[64] = "C:\\OLD\\";
  // Types a path and confirms it; more answers follow from the caller.
  void type_path(const std::string& path) {
    platform::headless_type(path);
    platform::headless_push_keys({ui::key::ENTER, ui::key::ENTER});  // the path, "Is this Correct?" YES
  }
};

// Both missing levels must be created from one answer, and the stored path gains a trailing
// backslash. The scratch file used to try out the directory must be gone afterwards.
TEST(EditDirectory, NewTwoLevelDirectoryIsBuilt) {
  DirectorySession s;
  s.type_path("C:\\NEW\\SUB");
  // "Directory Not Found!  Build it?" YES, then the success box.
  platform::headless_push_keys({ui::key::ENTER, ui::key::ESC});
  EXPECT_EQ(startup::edit_directory("Title", s.field), 1);
  EXPECT_STREQ(s.field, "C:\\NEW\\SUB\\");
  EXPECT_TRUE(s.exists("NEW/SUB"));
  EXPECT_FALSE(s.exists("NEW/SUB/ZEPHRAN.$$$"));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// An existing directory raises no further question: the two ENTERs of type_path are enough, and
// any extra box would run out of keys.
TEST(EditDirectory, ExistingDirectoryIsTakenAndLeavesNoScratchFile) {
  DirectorySession s;
  s.write_file("TEXTS/A.TXT", "x");
  s.type_path("C:\\TEXTS");
  EXPECT_EQ(startup::edit_directory("Title", s.field), 1);
  EXPECT_STREQ(s.field, "C:\\TEXTS\\");
  EXPECT_FALSE(s.exists("TEXTS/ZEPHRAN.$$$"));
}

TEST(EditDirectory, AnswersThatLeaveTheFieldAlone) {
  struct Case {
    const char* what;
    std::vector<int> after_path;  // keys after the path is typed and Enter
  };
  // DOWN moves from YES to NO. Answering NO to either question goes back to the path field, so a
  // last Esc is needed to leave; Esc at a question ends the dialog at once.
  const Case cases[] = {
      {"Esc at the confirmation", {ui::key::ESC}},
      {"NO at the confirmation, then Esc in the field", {ui::key::DOWN, ui::key::ENTER, ui::key::ESC}},
      {"NO to building it, then Esc", {ui::key::ENTER, ui::key::DOWN, ui::key::ENTER, ui::key::ESC}},
      {"Esc at building it", {ui::key::ENTER, ui::key::ESC}},
  };
  for (const Case& c : cases) {
    DirectorySession s;
    platform::headless_type("C:\\MISSING");
    platform::headless_push_keys({ui::key::ENTER});
    platform::headless_push_keys(c.after_path);
    EXPECT_EQ(startup::edit_directory("Title", s.field), 0) << c.what;
    EXPECT_STREQ(s.field, "C:\\OLD\\") << c.what;
    EXPECT_FALSE(s.exists("MISSING")) << c.what;
    // An empty queue shows that the dialog took precisely these steps and did not return early.
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.what;
  }
}

// Compares all cells, so a window left behind or a changed attribute is noticed, not only changed
// text.
TEST(EditDirectory, EscInTheFieldRestoresTheScreen) {
  DirectorySession s;
  const uint16_t* c = platform::screen_cells();
  std::vector<uint16_t> before(c, c + platform::kCells);
  platform::headless_push_keys({ui::key::ESC});
  EXPECT_EQ(startup::edit_directory("Title", s.field), 0);
  EXPECT_EQ(std::vector<uint16_t>(c, c + platform::kCells), before);
}

// BLOCK is a file, so nothing can be created below it. The failure does not end the dialog; it
// returns 0 only after the Esc in the field.
TEST(EditDirectory, ParentThatCannotHoldDirectoriesIsReportedAndAskedAgain) {
  DirectorySession s;
  s.write_file("BLOCK", "a file where a directory should be");
  s.type_path("C:\\BLOCK\\SUB");
  // Build it? YES; the DOS error box, the creation failure box; then the
  // field again, left with Esc.
  platform::headless_push_keys({ui::key::ENTER, ui::key::ESC, ui::key::ESC, ui::key::ESC});
  EXPECT_EQ(startup::edit_directory("Title", s.field), 0) << screen_dump();
  EXPECT_STREQ(s.field, "C:\\OLD\\");
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// No keys are queued, so the dialog stops at the empty path field with everything drawn.
TEST(EditDirectory, ScreenShowsTitleAndCurrentDefault) {
  DirectorySession s;
  until_keys_run_out([&] { startup::edit_directory("Set Default Text File \".TXT\" Directory", s.field); });
  EXPECT_EQ(trimmed(cells_text(4, 1, 77)), "Set Default Text File \".TXT\" Directory") << screen_dump();
  EXPECT_EQ(cells_text(8, 2, 19), "Current Default is:");
  EXPECT_EQ(cells_text(9, 5, 7), "C:\\OLD\\");
  EXPECT_EQ(testing_support::attribute_at(9, 5), ui::REVERSE);
  EXPECT_EQ(cells_text(10, 2, 40), "New Drive and File Path: (ESC to Cancel)");
}

// Opening the text directory entry drops the pattern even if the edit is cancelled. Opening
// another entry, or leaving the menu, keeps it.
TEST(DirectoryManager, TextDirectoryEntryDiscardsThePickerPattern) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool pattern_kept;
  };
  const Case cases[] = {
      {"text directory, cancelled", {ui::key::ENTER, ui::key::ESC, ui::key::ESC}, false},
      {"dictionary directory, cancelled", {ui::key::DOWN, ui::key::ENTER, ui::key::ESC, ui::key::ESC}, true},
      {"leaving at once", {ui::key::ESC}, true},
  };
  for (const Case& c : cases) {
    Session s;
    startup::set_text_file_pattern_from("C:\\TEXTS\\A.TXT");
    uint32_t changes = core::run_state().settings_changed;
    platform::headless_push_keys(c.keys);
    startup::directory_manager();
    EXPECT_EQ(startup::text_file_pattern() != nullptr, c.pattern_kept) << c.what;
    // The change count rises as soon as an entry is opened, cancelled or not. Only the last case,
    // a single Esc, opens none and must leave the count alone.
    EXPECT_EQ(core::run_state().settings_changed > changes, c.keys.size() > 1) << c.what;
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.what;
    // The pattern is kept outside the Session, so it is dropped here before another case or test
    // can see it.
    startup::discard_text_file_pattern();
  }
}

// Entries are reached by pressing DOWN from the first one: 0 is the text directory, 5 the editor
// directory. A changed menu order would store a path in the wrong setting.
TEST(DirectoryManager, EachEntryEditsItsOwnField) {
  struct Case {
    int downs;
    char* (*field)();
  };
  const Case cases[] = {
      {0, [] { return core::settings().text_dir; }},
      {1, [] { return core::settings().dictionary_dir; }},
      {2, [] { return core::settings().phrase_dir; }},
      {3, [] { return core::settings().word_view_dir; }},
      {4, [] { return core::settings().spreadsheet_dir; }},
      {5, [] { return core::settings().editor_dir; }},
  };
  for (const Case& c : cases) {
    Session s;
    // Writing a file creates WORK, so the dialog does not ask whether to build it.
    s.write_file("WORK/A", "x");
    std::vector<int> keys(c.downs, ui::key::DOWN);
    keys.push_back(ui::key::ENTER);
    platform::headless_push_keys(keys);
    platform::headless_type("C:\\WORK");
    // The first ENTER takes the path, the second confirms it, and Esc leaves the manager.
    platform::headless_push_keys({ui::key::ENTER, ui::key::ENTER, ui::key::ESC});
    startup::directory_manager();
    EXPECT_STREQ(c.field(), "C:\\WORK\\") << c.downs;
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.downs;
  }
}

TEST(ScreenSpeed, MonochromeIsAlwaysFast) {
  Session s;
  // Mode 7 is the monochrome text mode. A stored slow setting is put back to 0 there, and this
  // counts as a change.
  platform::set_video_mode(7);
  core::settings().slow_screen = 1;
  uint32_t changes = core::run_state().settings_changed;
  platform::headless_push_keys({ui::key::ESC});  // the box; no choice follows
  startup::screen_speed_manager();
  EXPECT_EQ(core::settings().slow_screen, 0);
  EXPECT_GT(core::run_state().settings_changed, changes);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// The highlight starts on the current speed, so UP from SLOW reaches FAST. A choice shows a box
// that takes the first Esc; the second leaves the dialog.
TEST(ScreenSpeed, ColourChoicesAreRegistered) {
  struct Case {
    uint8_t start;
    std::vector<int> keys;
    uint8_t result;
  };
  const Case cases[] = {
      {0, {ui::key::DOWN, ui::key::ENTER, ui::key::ESC, ui::key::ESC}, 1},  // SLOW, box, leave
      {1, {ui::key::UP, ui::key::ENTER, ui::key::ESC, ui::key::ESC}, 0},    // starts on SLOW
      {0, {ui::key::ESC}, 0},
      {5, {ui::key::ESC}, 0},  // a value outside 0-1 becomes FAST
  };
  for (const Case& c : cases) {
    Session s;
    platform::set_video_mode(3);
    core::settings().slow_screen = c.start;
    platform::headless_push_keys(c.keys);
    startup::screen_speed_manager();
    EXPECT_EQ(core::settings().slow_screen, c.result) << int(c.start);
    EXPECT_EQ(platform::headless_keys_left(), 0u) << int(c.start);
  }
}

TEST(ScreenSpeed, DialogShowsTheCurrentSpeed) {
  Session s;
  platform::set_video_mode(3);
  core::settings().slow_screen = 1;
  until_keys_run_out([] { startup::screen_speed_manager(); });
  EXPECT_NE(screen_dump().find("SLOW!"), std::string::npos) << screen_dump();
  EXPECT_NE(screen_dump().find("SCREEN SPEED MANAGEMENT"), std::string::npos);
}

// The hot keys reach the setup display from inside the speed dialog, and
// the display's F1 reaches the help viewer.
struct HotKeySession : Session {
  // The base Session is set up first, then the key state is replaced by a blank one with just
  // these two actions. The state is global, so the destructor blanks it again; otherwise the
  // actions would stay active in later tests.
  HotKeySession() {
    ui::key_state() = ui::KeyState{};
    ui::key_state().actions.system_setup = startup::show_system_setup;
    ui::key_state().actions.help = help::help_viewer;
  }
  ~HotKeySession() { ui::key_state() = ui::KeyState{}; }
};

// The first run ends while the setup display waits, so its rows can be read. In the second, X
// closes that display, and the speed dialog must be back with no trace of it.
TEST(ScreenSpeed, F10ShowsTheSetupWithTheCurrentSpeedAndComesBack) {
  HotKeySession s;
  platform::set_video_mode(3);
  core::settings().slow_screen = 1;
  platform::headless_push_keys({ui::key::F10});
  until_keys_run_out([] { startup::screen_speed_manager(); });
  EXPECT_NE(row_text(4).find("Screen Update is SLOW"), std::string::npos) << screen_dump();
  ui::clear_screen();  // the interrupted run left its windows
  platform::headless_push_keys({ui::key::F10, 'X'});
  until_keys_run_out([] { startup::screen_speed_manager(); });
  EXPECT_NE(screen_dump().find("SCREEN SPEED MANAGEMENT"), std::string::npos) << screen_dump();
  EXPECT_EQ(screen_dump().find("Current System Setup"), std::string::npos) << screen_dump();
}

TEST(ShowSetup, F1OpensItsHelpTopicAndWaitsAgain) {
  HotKeySession s;
  std::strcpy(core::run_state().home_directory, "C:\\ZEPHRAN\\");
  std::string file, error;
  // The topic titled like the setup display is the one F1 must open; its single line of text is
  // what the checks look for.
  ASSERT_TRUE(help::build_help_file(
      {{"TABLE OF CONTENTS", {"++Setup", "Show Current System Setup"}},
       {"Show Current System Setup", {"What the setup display shows."}}},
      file, error))
      << error;
  // The file has to be in the home directory before check_help_header runs.
  s.write_file("ZEPHRAN/ZEPHRAN.HLP", file);
  help::check_help_header();
  platform::headless_push_keys({ui::key::F1});
  until_keys_run_out([] { startup::show_system_setup(); });
  EXPECT_NE(screen_dump().find("What the setup display shows."), std::string::npos) << screen_dump();
  // Closing the topic leaves the display up; the next key closes it.
  ui::clear_screen();
  platform::headless_push_keys({ui::key::F1, ui::key::ESC});
  until_keys_run_out([] { startup::show_system_setup(); });
  EXPECT_EQ(screen_dump().find("What the setup display shows."), std::string::npos);
  EXPECT_NE(screen_dump().find("Press Any Key to Continue"), std::string::npos) << screen_dump();
  // F1 opens the topic, Esc closes only the topic, and X closes the display. The call returns by
  // itself this time, with no key left over.
  platform::headless_push_keys({ui::key::F1, ui::key::ESC, 'X'});
  startup::show_system_setup();
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  help::release_help_index();
}

}  // namespace
