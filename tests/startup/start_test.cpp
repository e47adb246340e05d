// ZEPWORD from its command line to the menu: the refusals, the menu bar and
// its pull-downs, the exit dialog, the forced exit and what reaches
// ZEPHRAN.CFG at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "startup/main_menu.h"
#include "startup/settings.h"
#include "support/session.h"
#include "ui/keys.h"

namespace {

using testing_support::cells_text;
using testing_support::reverse_map;
using testing_support::row_text;
using testing_support::Session;
// Host-side path below the root of drive C:. Session sets the program path to
// C:\ZEPHRAN\ZEPWORD.EXE, so this is the settings file in the program's own directory.
constexpr const char* CFG = "ZEPHRAN/ZEPHRAN.CFG";

// How a run ended. With both flags false, run_zepword returned by itself and code holds its
// result.
struct Outcome {
  bool exited = false;     // ended through exit_program
  bool waiting = false;    // stopped at a key wait when the script ran out
  // Stays -1 when the script runs out, because that path sets no code.
  int code = -1;           // exit code (or run_zepword's result)
};

// Runs the program once from command line to end. The whole key script is queued beforehand, since
// run_zepword does not come back between keys. A Session must be alive, as its constructor sets up
// the headless platform and drive C:.
Outcome run(const std::vector<std::string>& args, const std::vector<int>& keys) {
  std::vector<std::string> words = {"C:\\ZEPHRAN\\ZEPWORD.EXE"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not grow or change after this loop.
  for (std::string& w : words) argv.push_back(w.data());
  // A C argument vector ends in a null pointer that argc leaves out: {"ZEPINIT", "1.11"} gives
  // argc 3 and four entries in argv.
  argv.push_back(nullptr);
  platform::headless_push_keys(keys);
  Outcome o;
  try {
    o.code = startup::run_zepword(static_cast<int>(words.size()), argv.data());
  } catch (const platform::ProgramExit& e) {
    o.exited = true;
    o.code = e.code;
  } catch (const platform::ScriptExhausted&) {
    // Running out of keys is an expected end here: the program was waiting for input, and the
    // tests then look at the screen it left.
    o.waiting = true;
  }
  return o;
}

std::string screen() { return testing_support::screen_dump(); }

// Boxes restore what they cover even when the key script runs out, so the
// screen is taken while a box waits: F5 runs its action inside the key wait
// (until start-up has registered the real hot keys), and the next key
// closes the box.
std::vector<std::string>& shots() {
  // The static list outlives each test, which is why watched() empties it before a new run.
  static std::vector<std::string> s;
  return s;
}
void take_shot() { shots().push_back(screen()); }
// Prepares the shot hook and puts F5 and Enter in front of the test's own keys, so the first box
// is photographed and then closed. Called without keys, it gives a script of just those two.
std::vector<int> watched(std::vector<int> keys = {}) {
  shots().clear();
  ui::key_state().actions.list_assignments = take_shot;
  keys.insert(keys.begin(), {ui::key::F5, ui::key::ENTER});
  return keys;
}
// Looks at the first shot alone. With no shot taken it is false, so a box that never waited for a
// key fails the expectation.
bool shot_says(const std::string& text) { return !shots().empty() && shots()[0].find(text) != std::string::npos; }

// A settings file as a configured system has it, so start-up shows no box.
std::string configured_file() {
  // Default settings with all six directories filled in. The same bytes serve as input for quiet
  // starts and as the expected contents of a file the program has written.
  core::Settings s;
  for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    std::strcpy(d, "C:\\ZEPHRAN\\");
  return core::settings_bytes(s);
}

// Builds the pattern reverse_map should return for one highlighted label. The end column is
// exclusive: span(12, 18) marks columns 12 to 17, six cells.
std::string span(int first, int end) {
  std::string m(80, '.');
  for (int c = first; c < end; ++c) m[c] = '#';
  return m;
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  const char* line;  // a line of the box
};

// A token in the wrong case is refused like a missing one, even with the right revision beside it.
// The known tokens get a different box when the revision is older or absent.
TEST(Refusals, WrongTokenOrRevision) {
  const RefusalCase cases[] = {
      {"no arguments", {}, "Without the ZEPHRAN Menu Manager"},
      {"lower-case token", {"zeptalk", "1.11"}, "Without the ZEPHRAN Menu Manager"},
      {"unknown token", {"ZEPEDIT", "1.11"}, "Please use ZEPHRAN.EXE"},
      {"older revision", {"ZEPTALK", "1.10"}, "Files Which are NOT COMPATIBLE!"},
      {"revision missing", {"ZEPINIT"}, "The Same ZEPHRAN Revision!"},
  };
  for (const RefusalCase& c : cases) {
    {
      // A new Session for each case, so that no file or run state from one refusal can hide what
      // the next one does.
      Session s;
      Outcome o = run(c.args, watched());
      // The box is gone by the time run() returns, so its text is checked in the shot. The message
      // falls back to the final screen when there is no shot.
      EXPECT_TRUE(shot_says(c.line)) << c.name << "\n" << (shots().empty() ? screen() : shots()[0]);
      EXPECT_TRUE(shot_says("Returning You Back to DOS")) << c.name;
      EXPECT_FALSE(o.waiting) << c.name;
      // A refusal is reported to the caller as an ordinary end, code 0, unlike the forced exit
      // with its 1.
      EXPECT_EQ(o.code, 0) << c.name;
      EXPECT_FALSE(s.exists(CFG)) << c.name << ": nothing is written";
      EXPECT_EQ(row_text(12), std::string(80, ' ')) << c.name << ": the screen is cleared";
      uint8_t start = 0, end = 0;
      platform::get_cursor_shape(start, end);
      // A start value of 32 is the hidden state this check rules out.
      EXPECT_NE(start, 32) << c.name << ": the cursor is given back";
    }
  }
}

// Both tokens must reach the same opening menu; what differs is whether start-up makes any sound
// or shows boxes on the way.
TEST(StartUp, OpensOnSelectWithTheFirstItemHighlighted) {
  for (const char* token : {"ZEPINIT", "ZEPTALK"}) {
    Session s;
    s.write_file(CFG, configured_file());
    // Without the data files ZEPTALK shows their boxes; blanks close them
    // and are ignored by the pull-down afterwards. ZEPINIT keeps them silent.
    const bool init = std::string(token) == "ZEPINIT";
    // Cleared just before the run, so the tones counted below are its own.
    platform::headless_clear_tones();
    Outcome o = run({token, "1.11"}, init ? std::vector<int>{} : std::vector<int>(4, ' '));
    // One comparison covers both tokens: no tones at all for ZEPINIT, at least one for ZEPTALK.
    EXPECT_EQ(platform::headless_tones().empty(), init) << token;
    ASSERT_TRUE(o.waiting) << token;
    EXPECT_EQ(row_text(0).substr(0, 79), startup::MENU_BAR_TEXT) << token << "\n" << screen();
    EXPECT_EQ(reverse_map(0), span(12, 18)) << token;
    // A find result of 0 means the description begins in column 0, whatever follows it on the row.
    EXPECT_EQ(row_text(1).find("Review or Edit a Text File or Select a Working Dictionary File  "), 0u) << token;
    EXPECT_EQ(cells_text(3, 15, 25), "Select a Text File       ") << token;
    EXPECT_EQ(reverse_map(3).substr(15, 25), std::string(25, '#')) << token;
    // Character 0x10 is the right-pointing triangle of code page 437, standing in the column
    // before the highlighted item.
    EXPECT_EQ(cells_text(3, 14, 1), "\x10") << token;
    // Character 0xC4 is the horizontal line of code page 437. It fills the item width, 25 cells,
    // below the two items on rows 3 and 4.
    EXPECT_EQ(cells_text(5, 15, 25), std::string(25, '\xC4')) << token << ": separator";
    EXPECT_EQ(core::run_state().first_start, 0) << token;
    EXPECT_STREQ(core::run_state().home_directory, "C:\\ZEPHRAN\\");
  }
}

struct PullDownCase {
  // Seven presses go one past Exit and wrap round to Display at the left end of the bar.
  int rights;  // Right presses from Select
  int first, end;  // the label's columns
  const char* description;
  const char* first_item;
  // Not derived from the label's column: the Exit label starts at 75, but its 19-character item
  // starts at 57 and so ends at column 75, inside the screen.
  int item_column;
};

TEST(MenuBar, WalkingThePullDowns) {
  const PullDownCase cases[] = {
      {0, 12, 18, "Review or Edit a Text File", "Select a Text File       ", 15},
      {1, 22, 28, "Locate Text Phrases by Numerical Value", "Find First Occurrence of a Value", 25},
      {2, 33, 40, "Select, Print, Add to or Build a Zephran Dictionary File", "Select Dictionary File", 36},
      {3, 45, 51, "Set a Working Cypher, a Character Value", "Toggle Hyphen (Now ON )  ", 48},
      {4, 56, 61, "Setup Program Defaults: Working Drive", "Toggle Sound (Now ON )  ", 52},
      {5, 66, 70, "Enter General Help Menu", "General Help", 64},
      {6, 75, 79, "Exit Zephran Analysis System & Return to Main Menu", "Return to Main Menu", 57},
      {7, 0, 7, "Display Current Text in Block, in Line or in Word View Mode", "Block View ", 3},
  };
  for (const PullDownCase& c : cases) {
    Session s;
    s.write_file(CFG, configured_file());
    // The parentheses ask for that many copies of Right; 0 gives an empty script and leaves Select
    // open.
    Outcome o = run({"ZEPINIT", "1.11"}, std::vector<int>(c.rights, ui::key::RIGHT));
    ASSERT_TRUE(o.waiting) << c.rights;
    EXPECT_EQ(reverse_map(0), span(c.first, c.end)) << c.description;
    EXPECT_EQ(row_text(1).find(c.description), 0u) << c.description << "\n" << screen();
    EXPECT_EQ(cells_text(3, c.item_column, static_cast<int>(std::strlen(c.first_item))), c.first_item)
        << c.description << "\n" << screen();
  }
}

TEST(MenuBar, FunctionKeyBoxAndBackWithTheSameHighlight) {
  // F9's box takes the Enter; without it Enter would choose the item.
  Session s;
  s.write_file(CFG, configured_file());
  // Down moves to the second item, F9 opens the box and Enter closes it, which leaves the menu
  // waiting on that second item.
  Outcome o = run({"ZEPINIT", "1.11"}, {ui::key::DOWN, ui::key::F9, ui::key::ENTER});
  ASSERT_TRUE(o.waiting);
  EXPECT_EQ(cells_text(4, 15, 25), "Edit a Text File         ") << screen();
  EXPECT_EQ(reverse_map(4).substr(15, 25), std::string(25, '#')) << screen();
  EXPECT_EQ(reverse_map(3).substr(15, 25), std::string(25, '.'));
  // Every key was taken, so the highlight above is the state after the box was closed and not
  // before F9.
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// Answer 0 declines by moving down to NO and pressing Enter, answer 1 by Esc; both must end in the
// same place.
TEST(ExitDialog, NoAndEscReturnToTheExitPullDown) {
  for (int answer : {0, 1}) {
    Session s;
    s.write_file(CFG, configured_file());
    std::vector<int> keys = {ui::key::ESC, ui::key::ENTER};  // Esc on item 1 moves to Exit
    if (answer == 0) {
      keys.push_back(ui::key::DOWN);
      keys.push_back(ui::key::ENTER);
    } else {
      keys.push_back(ui::key::ESC);
    }
    Outcome o = run({"ZEPINIT", "1.11"}, keys);
    ASSERT_TRUE(o.waiting) << answer;
    EXPECT_EQ(reverse_map(0), span(75, 79)) << answer << "\n" << screen();
    EXPECT_EQ(cells_text(3, 57, 19), "Return to Main Menu") << answer;
    // The dialog must also have put back the cells it covered, so its question is nowhere on the
    // screen.
    EXPECT_EQ(screen().find("Exit Text Analysis?"), std::string::npos) << answer;
  }
}

// The script stops while the question is open, and the dialog is read straight from the screen
// after the run, without a shot.
TEST(ExitDialog, ShowsTheQuestion) {
  Session s;
  s.write_file(CFG, configured_file());
  Outcome o = run({"ZEPINIT", "1.11"}, {ui::key::ESC, ui::key::ENTER});
  ASSERT_TRUE(o.waiting);
  EXPECT_EQ(cells_text(12, 29, 19), "Exit Text Analysis?") << screen();
  EXPECT_EQ(cells_text(14, 32, 13), "YES - Proceed");
  EXPECT_EQ(cells_text(15, 32, 13), "NO  - Cancel ");
}

TEST(NormalExit, YesSavesTheSettingsAndEndsWithZero) {
  Session s;
  s.write_file(CFG, configured_file());
  // A left-over hand-off file, there to show that it is gone once the program has ended.
  s.write_file("ZEPHRAN/ZEPTALK.$$$", "C:\\STALE.TXT");
  // Esc goes to the Exit pull-down, the first Enter opens the dialog and the second takes YES,
  // which is already highlighted.
  Outcome o = run({"ZEPINIT", "1.11"}, {ui::key::ESC, ui::key::ENTER, ui::key::ENTER});
  ASSERT_TRUE(o.exited) << screen();
  EXPECT_EQ(o.code, 0);
  const std::string b = s.read_file(CFG);
  // The size is asserted first, so a short or overlong record stops the test before the contents
  // are compared.
  ASSERT_EQ(b.size(), 418u);
  EXPECT_EQ(b, configured_file()) << "start-up always rewrites the same record";
  EXPECT_FALSE(s.exists("ZEPHRAN/ZEPTALK.$$$"));
  uint8_t start = 0, end = 0;
  platform::get_cursor_shape(start, end);
  EXPECT_NE(start, 32);
}

TEST(NormalExit, ReadOnlySettingsFileIsReportedOnceAndTheProgramStillEnds) {
  Session s;
  s.write_file(CFG, configured_file());
  std::filesystem::permissions(s.host(CFG), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
  Outcome o;
  // The first three keys leave through YES; the fourth is for the box that reports the failed
  // save.
  o = run({"ZEPINIT", "1.11"}, {ui::key::ESC, ui::key::ENTER, ui::key::ENTER, ui::key::ENTER});
  EXPECT_TRUE(o.exited) << screen();
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(platform::headless_keys_left(), 0u) << "one box, closed by the last key";
  EXPECT_EQ(s.read_file(CFG), configured_file());
}

TEST(NormalExit, WordViewChoiceIsStoredAsOne) {
  Session s;
  s.write_file(CFG, configured_file());
  // Display, down twice to Word View, Enter; then Esc until the Exit
  // pull-down is open whatever Word View showed, and YES.
  std::vector<int> keys = {ui::key::LEFT, ui::key::DOWN, ui::key::DOWN, ui::key::ENTER};
  for (int i = 0; i < 8; ++i) keys.push_back(ui::key::ESC);
  // The first Enter opens the exit dialog and the second answers YES.
  keys.push_back(ui::key::ENTER);
  keys.push_back(ui::key::ENTER);
  Outcome o = run({"ZEPINIT", "1.11"}, keys);
  ASSERT_TRUE(o.exited) << screen();
  EXPECT_EQ(o.code, 0);
  const std::string b = s.read_file(CFG);
  ASSERT_EQ(b.size(), 418u);
  // Bytes 408 and 409 read 1 and 0, which as a little-endian 16-bit value is 1.
  EXPECT_EQ(b[408], 1);
  EXPECT_EQ(b[409], 0);
}

TEST(StartUp, MissingAndOlderSettingsFiles) {
  {
    Session s;
    Outcome o = run({"ZEPINIT", "1.11"}, watched());
    ASSERT_TRUE(o.waiting);
    EXPECT_TRUE(shot_says("File is missing!")) << (shots().empty() ? screen() : shots()[0]);
    EXPECT_EQ(row_text(0).substr(0, 79), startup::MENU_BAR_TEXT) << screen();
    ASSERT_TRUE(s.exists(CFG));
    // The new file equals the configured one, so the missing directories were filled with the
    // program's own directory.
    EXPECT_EQ(s.read_file(CFG), configured_file());
  }
  {
    Session s;
    core::Settings old;
    // A setting to follow through the conversion: byte 10 of the new file must still be 0.
    old.line_feed = 0;
    // The second argument stamps the record with an older revision, which is what brings up the
    // compatibility box.
    s.write_file(CFG, core::settings_bytes(old, "1.10"));
    Outcome o = run({"ZEPINIT", "1.11"}, watched());
    ASSERT_TRUE(o.waiting);
    EXPECT_TRUE(shot_says("is NOT Compatible With This")) << (shots().empty() ? screen() : shots()[0]);
    const std::string b = s.read_file(CFG);
    ASSERT_EQ(b.size(), 418u);
    EXPECT_EQ(b.substr(0, 4), "1.11");
    EXPECT_EQ(b[10], 0) << "line feed kept";
    // c_str() + 276 reads the directory stored at that offset up to its terminating zero.
    EXPECT_EQ(std::string(b.c_str() + 276), "C:\\ZEPHRAN\\");
  }
}

// Toggles once in the first run and twice in the second, so the item text and the setting are
// checked in both states.
TEST(CypherMenu, HyphenToggleChangesItsItem) {
  Session s;
  s.write_file(CFG, configured_file());
  std::vector<int> keys(3, ui::key::RIGHT);
  keys.push_back(ui::key::ENTER);
  Outcome o = run({"ZEPINIT", "1.11"}, keys);
  ASSERT_TRUE(o.waiting);
  EXPECT_EQ(core::settings().hyphen_mode, 0);
  EXPECT_NE(row_text(3).find("Toggle Hyphen (Now OFF)  "), std::string::npos) << screen();
  keys.push_back(ui::key::ENTER);
  // Each run starts the program from the beginning, so the second needs its own drive and run
  // state. The new Session maps C: to its own directory while the first one still exists.
  Session again;
  again.write_file(CFG, configured_file());
  o = run({"ZEPINIT", "1.11"}, keys);
  ASSERT_TRUE(o.waiting);
  EXPECT_EQ(core::settings().hyphen_mode, 1);
  EXPECT_NE(row_text(3).find("Toggle Hyphen (Now ON )  "), std::string::npos) << screen();
}

TEST(SetupMenu, SoundToggleChangesItsItemAndBeepsWhenOn) {
  Session s;
  s.write_file(CFG, configured_file());
  std::vector<int> keys(4, ui::key::RIGHT);
  keys.push_back(ui::key::ENTER);
  Outcome o = run({"ZEPINIT", "1.11"}, keys);
  ASSERT_TRUE(o.waiting);
  EXPECT_EQ(core::settings().sound_on, 0);
  EXPECT_EQ(cells_text(3, 52, 24), "Toggle Sound (Now OFF)  ") << screen();

  Session again;
  again.write_file(CFG, configured_file());
  // ZEPINIT starts silently, so a tone heard after this point comes from switching the sound back
  // on.
  platform::headless_clear_tones();
  keys.push_back(ui::key::ENTER);
  o = run({"ZEPINIT", "1.11"}, keys);
  ASSERT_TRUE(o.waiting);
  EXPECT_EQ(core::settings().sound_on, 1);
  EXPECT_EQ(cells_text(3, 52, 24), "Toggle Sound (Now ON )  ");
  EXPECT_FALSE(platform::headless_tones().empty());
}

TEST(HelpMenu, InformationPanel) {
  {
    Session s;
    // The panel is called directly, without the menu, so the script is just F5 for the shot and
    // Enter to close it.
    platform::headless_push_keys(watched());
    platform::headless_clear_tones();
    startup::information_panel();
    EXPECT_TRUE(shot_says("ZEPHRAN Text Analysis System")) << (shots().empty() ? screen() : shots()[0]);
    EXPECT_TRUE(shot_says("Any Key-Continue"));
    EXPECT_TRUE(platform::headless_tones().empty()) << "no signal";
  }
  {
    // From the menu: the panel takes one key and the Help pull-down is back.
    Session s;
    s.write_file(CFG, configured_file());
    // Five Rights reach Help, Down its second item; one Enter opens the panel and the next closes
    // it.
    std::vector<int> keys(5, ui::key::RIGHT);
    keys.push_back(ui::key::DOWN);
    keys.push_back(ui::key::ENTER);
    keys.push_back(ui::key::ENTER);
    Outcome o = run({"ZEPINIT", "1.11"}, keys);
    ASSERT_TRUE(o.waiting);
    EXPECT_EQ(cells_text(4, 64, 12), "Information ") << screen();
    EXPECT_EQ(reverse_map(4).substr(64, 12), std::string(12, '#'));
  }
}

TEST(ForcedExit, CtrlBreakLeavesAtOnceWithoutSaving) {
  Session s;
  core::Settings kept;
  for (char* d : {kept.spreadsheet_dir, kept.dictionary_dir, kept.phrase_dir, kept.word_view_dir, kept.text_dir,
                  kept.editor_dir})
    std::strcpy(d, "C:\\ZEPHRAN\\");
  kept.display_memory[2] = 2;  // start-up would rewrite slow_screen and the rest
  kept.slow_screen = 1;
  // These bytes are kept to compare with the file afterwards. As start-up changes some of the
  // values in memory, a save on the way out would show as a difference.
  const std::string old = core::settings_bytes(kept);
  s.write_file(CFG, old);
  s.write_file("ZEPHRAN/ZEPTALK.$$$", "C:\\STALE.TXT");
  // Right is taken by the menu first, so the break arrives while the program is fully running.
  Outcome o = run({"ZEPINIT", "1.11"}, {ui::key::RIGHT, platform::kBreakKey});
  ASSERT_TRUE(o.exited) << screen();
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(platform::headless_console(), "Forced Exit!\nLeaving Zephran...\n");
  EXPECT_EQ(s.read_file(CFG), old);
  EXPECT_FALSE(s.exists("ZEPHRAN/ZEPTALK.$$$"));
  // All 25 rows must be blank, not just a sample row.
  for (int r = 0; r < 25; ++r) EXPECT_EQ(row_text(r), std::string(80, ' ')) << r;
}

TEST(StartUp, ProgramPathWithoutBackslashUsesTheCurrentDirectory) {
  Session s;
  // Must follow the Session, whose constructor sets the full path. run() still passes a full path
  // as argv[0], so the empty home directory below shows that the platform's program path is the
  // one used.
  platform::headless_set_program_path("ZEPWORD.EXE");
  s.write_file("ZEPHRAN.CFG", core::settings_bytes(core::Settings{}));
  Outcome o = run({"ZEPINIT", "1.11"}, {});
  ASSERT_TRUE(o.waiting);
  EXPECT_STREQ(core::run_state().home_directory, "");
  EXPECT_EQ(row_text(0).substr(0, 79), startup::MENU_BAR_TEXT) << screen();
}

}  // namespace

namespace {

TEST(StartUp, HandedOffTextIsShownBeforeTheMenu) {
  Session s;
  s.write_file(CFG, configured_file());
  s.write_file("TEXTS/PSALM.TXT", "Praise ye the LORD.\nSing unto the LORD a new song.\n");
  // The hand-off file holds the DOS path of the text, with no line end.
  s.write_file("ZEPHRAN/ZEPTALK.$$$", "C:\\TEXTS\\PSALM.TXT");
  Outcome o = run({"ZEPINIT", "1.11", "EDITED"}, {});
  ASSERT_TRUE(o.waiting);
  // The file is used up by the start that reads it, so a later start does not show the text again.
  EXPECT_FALSE(s.exists("ZEPHRAN/ZEPTALK.$$$"));
  EXPECT_STREQ(core::run_state().working_text_file, "C:\\TEXTS\\PSALM.TXT");
  EXPECT_EQ(core::run_state().menu_position.item, 1);
  EXPECT_NE(screen().find("Praise ye the LORD."), std::string::npos) << screen();
  // Columns 0 to 6 are reversed and column 7 is not, the same seven cells as Display in the
  // pull-down walk.
  EXPECT_EQ(reverse_map(0).substr(0, 8), "#######.") << "the Display label stands reversed";
}

// The third argument alone changes nothing: without the file, Select opens as usual and no working
// text is set.
TEST(StartUp, ThirdArgumentWithoutHandOffFileStartsAtTheMenu) {
  Session s;
  s.write_file(CFG, configured_file());
  Outcome o = run({"ZEPINIT", "1.11", "EDITED"}, {});
  ASSERT_TRUE(o.waiting);
  EXPECT_EQ(reverse_map(0), span(12, 18)) << screen();
  EXPECT_STREQ(core::run_state().working_text_file, "");
}

}  // namespace
