// Single character values: the set dialog in both modes with its refusals,
// the four-page assignment list, and its printout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher_fixture.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

using cyphertest::CypherTest;
using cyphertest::help_topics;
using cyphertest::SHOT;
using cyphertest::shots;
using K = std::vector<int>;
using namespace ui::key;

constexpr int DOWN_ = DOWN;

// One scripted visit to the dialog. The keys are queued before it opens, and the dialog must read
// exactly that many. A SHOT among them goes with a non-null box, because that text is looked for
// in the single recorded screen.
struct SetCase {
  const char* name;
  K keys;
  // For a key that has no character code of its own, such as INS, this is just a character that
  // must have stayed untouched.
  int code;           // the character looked at afterwards
  // The apostrophe and the hyphen are the exceptions: their word_char is expected to be 1 although
  // their value is 0.
  int value;          // its char_value and word_char afterwards
  const char* box;    // a text one of the windows showed, or null
  size_t topics;      // help topics opened
};

// The case "by code" reads: Down and Enter choose entry by code, 3 5 Enter names '#', 1 2 Enter
// gives the value 12, Enter accepts the confirmation, and Esc leaves the menu that comes back. A
// refused character shows its box instead and keeps the value it had, so 'A' stays at the 1 the
// start-up cypher gives it.
TEST_F(CypherTest, SetACharacterToAValue) {
  const char* refused = "This Character May not be Assigned Another Value!";
  const char* range = "Character Value is Out Side";
  // Menu: Enter = by key, Down Enter = by code; Esc at the menu leaves.
  const SetCase cases[] = {
      {"by key", {ENTER, '#', '7', ENTER, ENTER, ESC}, '#', 7, nullptr, 0},
      {"by code", {DOWN_, ENTER, '3', '5', ENTER, '1', '2', ENTER, ENTER, ESC}, '#', 12, nullptr, 0},
      {"upper half by code", {DOWN_, ENTER, '2', '0', '0', ENTER, '9', '9', '9', ENTER, ENTER, ESC}, 200, 999,
       nullptr, 0},
      {"answered NO", {ENTER, '#', '7', ENTER, DOWN_, ENTER, ESC}, '#', 0, nullptr, 0},
      {"answered Esc", {ENTER, '#', '7', ENTER, ESC, ESC}, '#', 0, nullptr, 0},
      {"Esc at the value asks for a character again", {ENTER, '#', ESC, '$', '5', ENTER, ENTER, ESC}, '$', 5,
       nullptr, 0},
      {"Esc at the key prompt goes back to the menu", {ENTER, ESC, DOWN_, ENTER, '3', '5', ENTER, '4', ENTER, ENTER, ESC},
       '#', 4, nullptr, 0},
      {"letter key", {ENTER, 'a', SHOT, ENTER, ESC, ESC}, 'A', 1, refused, 0},
      {"lower-case code", {DOWN_, ENTER, '9', '7', ENTER, SHOT, ENTER, ESC, ESC}, 'a', 1, refused, 0},
      {"upper-case code", {DOWN_, ENTER, '6', '5', ENTER, SHOT, ENTER, ESC, ESC}, 'A', 1, refused, 0},
      {"space key", {ENTER, ' ', SHOT, ENTER, ESC, ESC}, ' ', 0, refused, 0},
      {"apostrophe key", {ENTER, '\'', SHOT, ENTER, ESC, ESC}, '\'', 0, refused, 0},
      {"hyphen key", {ENTER, '-', SHOT, ENTER, ESC, ESC}, '-', 0, refused, 0},
      {"extended key", {ENTER, INS, SHOT, ENTER, ESC, ESC}, '#', 0, refused, 0},
      {"code 32 is reserved, not out of range", {DOWN_, ENTER, '3', '2', ENTER, SHOT, ENTER, ESC, ESC}, ' ', 0,
       refused, 0},
      {"code 39", {DOWN_, ENTER, '3', '9', ENTER, SHOT, ENTER, ESC, ESC}, '\'', 0, refused, 0},
      {"code 45", {DOWN_, ENTER, '4', '5', ENTER, SHOT, ENTER, ESC, ESC}, '-', 0, refused, 0},
      {"code 256", {DOWN_, ENTER, '2', '5', '6', ENTER, SHOT, ENTER, ESC, ESC}, '#', 0, range, 0},
      {"code 31", {DOWN_, ENTER, '3', '1', ENTER, SHOT, ENTER, ESC, ESC}, 31, 0, range, 0},
      {"no code typed", {DOWN_, ENTER, ENTER, SHOT, ENTER, ESC, ESC}, 0, 0, range, 0},
      {"refused code asks again", {DOWN_, ENTER, '2', '9', '9', ENTER, ENTER, '3', '6', ENTER, '8', ENTER, ENTER, ESC},
       '$', 8, nullptr, 0},
      {"help from the menu returns to it", {DOWN_, DOWN_, ENTER, ESC}, '#', 0, nullptr, 1},
      {"help at the key prompt leaves", {ENTER, F1}, '#', 0, nullptr, 1},
      {"exit entry", {UP, ENTER}, '#', 0, nullptr, 0},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls SetUp once per test, so each case makes a session of its own and calls it
    // again. That also empties the lists of shots and help topics, which are shared statics whose
    // sizes are checked below.
    testing_support::Session s;
    SetUp();
    fill_pattern();
    // Taken after the pattern is drawn and before the dialog opens, so that any cell a window
    // fails to give back differs from it.
    std::vector<uint16_t> before = screen();
    platform::headless_push_keys(c.keys);
    cypher::set_char_value();
    // A key left over means the dialog closed earlier than the script expects.
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_EQ(text::values().char_value[c.code], c.value);
    // Setting a value writes both tables, but the apostrophe and hyphen count as word characters
    // without having a value, so word_char cannot be compared with the value for those two.
    EXPECT_EQ(text::values().word_char[c.code], c.code == '\'' ? 1 : c.code == '-' ? 1 : c.value);
    if (c.box) {
      ASSERT_EQ(shots().size(), 1u);
      EXPECT_TRUE(shots()[0].has(c.box)) << shots()[0].dump();
    }
    EXPECT_EQ(help_topics().size(), c.topics);
    for (const std::string& t : help_topics()) EXPECT_EQ(t, "Set a Char to a Value  F6");
    EXPECT_EQ(screen(), before) << "restored";
  }
}

// The four shots are the menu, the code prompt, the value prompt and the confirmation, in the
// order the key script reaches them.
TEST_F(CypherTest, SetDialogScreens) {
  // The value prompt quotes the current value, so a nonzero one is set first to tell it from an
  // untouched entry.
  text::values().char_value['#'] = text::values().word_char['#'] = 3;
  platform::headless_push_keys({SHOT, DOWN_, ENTER, SHOT, '3', '5', ENTER, SHOT, '7', ENTER, SHOT, ENTER, ESC});
  cypher::set_char_value();
  ASSERT_EQ(shots().size(), 4u);
  const cyphertest::Shot& menu = shots()[0];
  EXPECT_TRUE(menu.has("SET A SPECIFIC CHARACTER TO A VALUE")) << menu.dump();
  EXPECT_TRUE(menu.has("Assign Key Information by:"));
  EXPECT_TRUE(menu.has("Entering the Character's Ascii Code"));
  const cyphertest::Shot& code = shots()[1];
  EXPECT_EQ(code.text(9, 1, 45), "Enter the Character's ASCII Code (max is 255)");
  EXPECT_EQ(code.text(10, 1, 36), "That you want to Assign a Value to: ");
  const cyphertest::Shot& value = shots()[2];
  // The prompt on this row starts at column 1 and is 36 characters long, so the echoed code starts
  // at column 37.
  EXPECT_EQ(value.text(10, 37, 6), "35 = #");
  EXPECT_EQ(value.text(12, 1, 31), "Current Value Assignment is: 3 ");
  EXPECT_EQ(value.text(13, 1, 41), "Enter the Character's New Numeric Value: ");
  EXPECT_TRUE(shots()[3].has("# = 7  is this correct?")) << shots()[3].dump();
  EXPECT_EQ(text::values().char_value['#'], 7);
}

TEST_F(CypherTest, SetDialogKeyPromptShowsTheGlyph) {
  // Three Escs are needed: from the value prompt back to the key prompt, from there to the menu,
  // and out of the menu.
  platform::headless_push_keys({ENTER, SHOT, '%', SHOT, ESC, ESC, ESC});
  cypher::set_char_value();
  ASSERT_EQ(shots().size(), 2u);
  EXPECT_EQ(shots()[0].text(9, 1, 23), "Press the Character Key");
  EXPECT_EQ(shots()[0].text(10, 1, 33), "That you want to Assign a Value: ");
  EXPECT_EQ(shots()[1].text(10, 34, 1), "%");
}

TEST_F(CypherTest, SettingZeroMakesANonWordCharacter) {
  // Starting from 5 makes the zero a real change, which must also take away the character's
  // standing as a word character.
  text::values().char_value['#'] = text::values().word_char['#'] = 5;
  platform::headless_push_keys({ENTER, '#', '0', ENTER, ENTER, ESC});
  cypher::set_char_value();
  EXPECT_EQ(text::values().char_value['#'], 0);
  EXPECT_FALSE(text::is_word_char('#'));
  EXPECT_EQ(text::word_value("#", 1), 0);
}

// An entry is 15 characters wide for values up to 999, the width the list and printout tests count
// on: bracket, character, " - ", three digits, " = ", three digits, bracket.
std::string entry(int code, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "[%c - %03d = %03d]", static_cast<char>(code), code, value);
  return buffer;
}

// Codes 32 to 255 are 224 entries, which fill four pages of four columns by fourteen rows exactly.
TEST_F(CypherTest, AssignmentListHasFourPagesOfFiftySixCodes) {
  text::values().char_value['#'] = 7;
  text::values().char_value[200] = 123;
  fill_pattern();
  std::vector<uint16_t> before = screen();
  // The 'X' on the first page must be ignored, since only Enter turns the page there; if it turned
  // one, the later shots would show the wrong pages. F1 on the last page opens help, and Esc then
  // closes the list.
  platform::headless_push_keys({SHOT, 'X', ENTER, SHOT, ENTER, SHOT, ENTER, SHOT, F1, ESC});
  cypher::list_assignments();
  ASSERT_EQ(shots().size(), 4u);
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    const cyphertest::Shot& s = shots()[page];
    EXPECT_EQ(s.text(3, 1, 77), std::string(25, ' ') + "Character Value Assignments" + std::string(25, ' '));
    for (int c = 0; c < 4; ++c) {
      int column = 3 + 19 * c;
      EXPECT_EQ(s.text(5, column, 15), "chr  ASCII  val");
      EXPECT_EQ(s.attribute(5, column), 0x70);
      for (int r = 0; r < 14; ++r) {
        // Codes run down a column before moving to the next. 'A' is 65, which is 33 past 32, so it
        // is on page 0 in column 2 at row 5, drawn at screen row 11, column 41.
        int code = 32 + page * 56 + c * 14 + r;
        EXPECT_EQ(s.text(6 + r, column, 15), entry(code, text::values().char_value[code])) << code;
        EXPECT_EQ(s.attribute(6 + r, column + 14), 0x70);
      }
    }
    if (page < 3) {
      EXPECT_EQ(s.text(21, 1, 26), "Press ENTER to Continue...");
      EXPECT_EQ(s.text(22, 1, 15), "(ESC to Cancel)");
      EXPECT_EQ(s.attribute(21, 1), 0x07);
    } else {
      // The last page has a one-line prompt a row higher, so the row where the earlier pages asked
      // for Enter must be blank again.
      EXPECT_EQ(s.text(20, 1, 24), "Press Any Key to Exit...");
      EXPECT_EQ(s.text(21, 1, 26), std::string(26, ' '));
    }
  }
  EXPECT_EQ(shots()[0].text(11, 41, 15), "[A - 065 = 001]");
  EXPECT_EQ(shots()[0].text(9, 3, 15), "[# - 035 = 007]");
  EXPECT_EQ(shots()[0].text(13, 3, 15), "[' - 039 = 000]");
  EXPECT_EQ(shots()[3].text(6, 3, 15), "[\xC8 - 200 = 123]");
  EXPECT_EQ(shots()[3].text(19, 60, 15), "[\xFF - 255 = 000]");
  EXPECT_EQ(help_topics(), std::vector<std::string>{"List Char Assignments  F5"});
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// Enter moves to the second page first, so this checks that Esc also leaves from a page in the
// middle and gives the screen back.
TEST_F(CypherTest, AssignmentListLeavesOnEsc) {
  fill_pattern();
  std::vector<uint16_t> before = screen();
  platform::headless_push_keys({ENTER, ESC});
  cypher::list_assignments();
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST_F(CypherTest, AssignmentListAfterALoadShowsZeroForEveryNonLetter) {
  session.write_file("ZEPHRAN/ZEPHRAN.DAT", cypher::build_database(1));
  // Set before the load on purpose: loading a cypher must wipe it, and the list must show 000 for
  // it.
  text::values().char_value['#'] = 7;
  ASSERT_EQ(cypher::load_cypher(1), 0);
  platform::headless_push_keys({SHOT, ESC});
  cypher::list_assignments();
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_EQ(shots()[0].text(9, 3, 15), "[# - 035 = 000]");
  EXPECT_EQ(shots()[0].text(12, 41, 15), "[B - 066 = 002]");
}

// Builds the whole expected printout from the current value tables, so values have to be set
// before it is called.
std::string printed_listing(bool line_feed) {
  std::string out;
  for (int code = 32; code <= 255; ++code) {
    out += entry(code, text::values().char_value[code]) + "    ";
    // Code 35 is the fourth entry and ends the first line, since 35 - 31 is 4; code 255 ends the
    // last, since 224 divides by 4. The line feed goes before the carriage return.
    if ((code - 31) % 4 == 0) out += line_feed ? "\x0A\x0D" : "\x0D";
  }
  return out;
}

TEST_F(CypherTest, PrintedAssignmentsAreFiftySixLinesOfFourEntries) {
  text::values().char_value['#'] = 7;
  core::settings().line_feed = 1;
  fill_pattern();
  std::vector<uint16_t> before = screen();
  platform::headless_push_keys({SHOT, ENTER, SHOT, ENTER, SHOT, ENTER});
  cypher::print_char_assignments();
  const std::string& got = platform::headless_printer(0).received;
  EXPECT_EQ(got, printed_listing(true));
  // Spelled out by hand so that the check does not rest on entry() alone: four entries of 15
  // characters, each with four blanks, make 76, and the two line-end bytes make 78.
  EXPECT_EQ(got.substr(0, 78),
            "[  - 032 = 000]    [! - 033 = 000]    [\" - 034 = 000]    [# - 035 = 007]    \x0A\x0D");
  ASSERT_EQ(shots().size(), 3u);
  EXPECT_TRUE(shots()[0].has("When Printing the Listing to a Printer")) << shots()[0].dump();
  EXPECT_TRUE(shots()[1].has("CHARACTER ASSIGNMEMT PRINT OPTIONS")) << shots()[1].dump();
  EXPECT_TRUE(shots()[1].has(" Character Assignment List?"));
  EXPECT_EQ(shots()[2].text(5, 1, 23), "Printing Character List");
  EXPECT_EQ(shots()[2].text(11, 1, 23), "       Finished!       ");
  EXPECT_EQ(shots()[2].attribute(11, 8), 0x70);
  EXPECT_EQ(shots()[2].text(12, 1, 24), "Press Any Key to Exit...");
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// The first Enter passes the advice window. In the options box that follows, Up from the first
// entry wraps round to Abort Request, and after help the highlight is still on the help entry, so
// one Up reaches NO.
TEST_F(CypherTest, PrintAssignmentsDeclinedOrAborted) {
  struct Case {
    const char* name;
    uint8_t status;
    // Number of bytes the printer takes before it times out; -1 stands for a printer that does
    // not.
    long time_out_after;
    K keys;
    // Bytes the printer must have received in the end. The limit of 100 falls inside the second
    // line, so a partial listing is expected there.
    size_t printed;
    size_t topics;
  };
  const uint8_t ready = platform::kPrinterSelected | platform::kPrinterNotBusy;
  const Case cases[] = {
      {"NO", ready, -1, {ENTER, DOWN_, ENTER}, 0, 0},
      {"Abort Request", ready, -1, {ENTER, UP, ENTER}, 0, 0},
      {"Esc", ready, -1, {ENTER, ESC}, 0, 0},
      {"help, then NO", ready, -1, {ENTER, DOWN_, DOWN_, ENTER, UP, ENTER}, 0, 1},
      // Switched off: the status box, then Abort in the retry dialog.
      {"printer off", 0, -1, {ENTER, ENTER, ENTER, DOWN_, ENTER}, 0, 0},
      // Stops taking bytes part-way: what was sent stays sent.
      {"time-out part-way", ready, 100, {ENTER, ENTER, DOWN_, ENTER}, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::Session s;
    SetUp();
    // The printer is set up after SetUp and before the keys, so that the dialog meets this state
    // from its first look at it.
    platform::headless_printer(0).status = c.status;
    platform::headless_printer(0).time_out_after = c.time_out_after;
    fill_pattern();
    std::vector<uint16_t> before = screen();
    platform::headless_push_keys(c.keys);
    cypher::print_char_assignments();
    EXPECT_EQ(platform::headless_printer(0).received.size(), c.printed);
    EXPECT_EQ(help_topics().size(), c.topics);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
}

}  // namespace
