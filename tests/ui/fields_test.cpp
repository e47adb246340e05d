// The entry fields: keys in, the value or buffer out, and the cells of the
// field on the screen; F1 help and the cursor seen from inside the help
// action.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/session.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace {

using testing_support::attribute_at;
using testing_support::cells_text;
namespace key = ui::key;

// Runs the entry fields on scripted keys and pastes, then checks the value or buffer, the cells,
// the tones and the cursor. A field call returns only at Enter or Esc, so the script is queued
// before the call and has to end with one of them. To look into a field while it is open, a script
// includes F1: the help action is record_help, which notes the cursor and the row in help_calls
// for checking after the return. The fixture empties that list, hooks the action and paints x's
// under the field before a test starts.
constexpr int kRow = 10, kColumn = 20;
constexpr uint16_t kClick = 4600;
// One refusal in a name or path field sounds two tones, so it adds two entries to the tone list,
// while an extra digit in a number field adds the single kClick.
const std::vector<uint16_t> kBeep = {700, 850};

// What the help action saw each time it was opened.
struct HelpCall {
  std::string topic;
  int row, column;
  bool cursor_hidden;
  std::string line;  // the field's row
};
// The list lives outside the fixture because the help action receives only a topic. It lasts
// across tests, which is why SetUp clears it.
std::vector<HelpCall>& help_calls() {
  static std::vector<HelpCall> calls;
  return calls;
}
void record_help(const char* topic) {
  HelpCall call;
  call.topic = topic;
  // Read at the moment of the key press, while the field is still waiting. After the return the
  // cursor is hidden and this position could no longer be checked.
  platform::get_cursor_position(call.row, call.column);
  uint8_t start = 0, end = 0;
  platform::get_cursor_shape(start, end);
  // Bit 5 of the start line means the cursor is off, whatever the other bits of the shape hold.
  call.cursor_hidden = (start & 32) != 0;
  call.line = testing_support::row_text(kRow);
  help_calls().push_back(call);
}

bool cursor_hidden() {
  uint8_t start = 0, end = 0;
  platform::get_cursor_shape(start, end);
  return (start & 32) != 0;
}

class Fields : public ::testing::Test {
 protected:
  void SetUp() override {
    help_calls().clear();
    // Starting from empty actions drops hooks set by an earlier test, so a hot key in a script
    // runs only what this test has set.
    ui::key_state().actions = ui::HotKeyActions{};
    ui::key_state().actions.help = record_help;
    // Something under the field, so blanking it shows.
    ui::put_text(std::string(60, 'x').c_str(), ui::screen_offset(kRow, kColumn - 5), 60);
    // The fields take no position: they open where the cursor stands, so a test that wants another
    // place must move it after this.
    ui::set_cursor_position(kRow, kColumn);
    platform::headless_clear_tones();
  }
  // key_state outlives the fixture, so the hooks are removed here and do not reach later tests.
  void TearDown() override { ui::key_state().actions = ui::HotKeyActions{}; }
  testing_support::Session session;
};

struct NumberCase {
  const char* name;
  int width;
  std::vector<int> keys;
  // Esc gives -1 even after digits, and Enter on an empty field gives 0. Other values keep only
  // their low 16 bits, read as signed: 40000 becomes 40000 - 65536 = -25536.
  int32_t result;
  const char* cells;  // the field's cells after return, plus one beyond
  int clicks;
};

class NumberFields : public Fields, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberFields, KeysGiveValueAndCells) {
  const NumberCase& c = GetParam();
  platform::headless_push_keys(c.keys);
  int32_t result = ui::enter_number(c.width);
  EXPECT_EQ(result, c.result);
  // One cell more than the width is read: the x painted there by SetUp must survive, which shows
  // that padding and extra digits stay inside the field.
  EXPECT_EQ(cells_text(kRow, kColumn, c.width + 1), c.cells);
  for (int i = 0; i < c.width; ++i) EXPECT_EQ(attribute_at(kRow, kColumn + i), ui::NORMAL);
  EXPECT_EQ(platform::headless_tones(), std::vector<uint16_t>(c.clicks, kClick));
  EXPECT_TRUE(cursor_hidden());
  // An early return would leave keys behind, so an empty queue shows that the last key of the
  // script is the one that closed the field.
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// A digit typed into a full field replaces the last one and clicks: with width 2, the keys 1 2 3 4
// 5 pass through 12, 13, 14 and 15 with three clicks. Esc leaves typed digits on the screen. The
// function at the end turns the case name into part of the test name, so names must be unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFields,
    ::testing::Values(
        NumberCase{"EnterAtOnceGivesZero", 3, {key::ENTER}, 0, "   x", 0},
        NumberCase{"EscAtOnceBlanksTheField", 3, {key::ESC}, -1, "   x", 0},
        NumberCase{"EscAfterDigits", 3, {'4', '2', key::ESC}, -1, "42 x", 0},
        NumberCase{"FullFieldReplacesLastDigit", 3, {'1', '2', '3', '4', key::ENTER}, 124, "124x", 1},
        NumberCase{"EveryExtraDigitClicks", 2, {'1', '2', '3', '4', '5', key::ENTER}, 15, "15x", 3},
        NumberCase{"KeypadKeysAreDigits",
                   10,
                   {key::INS, key::END, key::DOWN, key::PGDN, key::LEFT, key::RIGHT, key::HOME, key::UP,
                    key::PGUP, key::ENTER},
                   // 12346789 does not fit 16 bits; only the low bits remain.
                   static_cast<int16_t>(12346789u & 0xFFFF),
                   "012346789 x",
                   0},
        NumberCase{"BackspaceRemovesLastDigit", 3, {'1', '2', key::BACKSPACE, '7', key::ENTER}, 17, "17 x", 0},
        NumberCase{"BackspaceOnFullField", 3, {'1', '2', '3', key::BACKSPACE, '9', key::ENTER}, 129, "129x", 0},
        NumberCase{"BackspaceOnEmptyField", 3, {key::BACKSPACE, '5', key::ENTER}, 5, "5  x", 0},
        NumberCase{"OtherKeysIgnored", 4, {'A', '.', '-', key::DEL, '5', key::F3, '6', key::ENTER}, 56, "56  x", 0},
        NumberCase{"DigitsBeyondSixteenBitsWrap", 5, {'4', '0', '0', '0', '0', key::ENTER}, -25536, "40000x", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fields, LongFieldHoldsThirtyTwoBits) {
  struct Case {
    int width;
    std::vector<int> keys;
    int32_t result;
  };
  // enter_long follows the rule of the number field, so a seventh digit in six cells turns 123456
  // into 123457, but it keeps values up to 2147483647, the largest signed 32-bit number, without
  // wrapping.
  const Case cases[] = {
      {6, {'1', '2', '3', '4', '5', '6', key::ENTER}, 123456},
      {6, {'1', '2', '3', '4', '5', '6', '7', key::ENTER}, 123457},
      {10, {'2', '1', '4', '7', '4', '8', '3', '6', '4', '7', key::ENTER}, 2147483647},
      {6, {key::ESC}, -1},
      {6, {key::ENTER}, 0},
  };
  for (const Case& c : cases) {
    ui::set_cursor_position(kRow, kColumn);
    platform::headless_push_keys(c.keys);
    EXPECT_EQ(ui::enter_long(c.width), c.result);
  }
}

// A paste goes into the field it lands in, as if its characters were typed,
// up to the field's length (the rest dropped without a sound); characters
// the field does not take are passed over. Outside a field a paste does
// nothing: a box that waits for any key waits on.
TEST_F(Fields, PasteFillsTheFieldUpToItsLength) {
  struct Case {
    const char* name;
    int field;  // 0 number (6), 1 long (6), 2 file name (8), 3 path
    std::vector<int> before;
    std::string paste;
    std::vector<int> after;
    // For a file name or path this is the length of the finished text, including the backslash a
    // path gains at its end.
    int32_t result;
    const char* text;  // the file name or path; nullptr for numbers
  };
  // Characters the field does not take use up no room: "road_1.spd" loses its point, then fills
  // eight cells with ROAD_1SP, and the last d is dropped. A paste stops at a full field, whereas a
  // digit typed afterwards still replaces the last one, so 123456 and then 9 give 123459.
  const Case cases[] = {
      {"a number", 1, {}, "2701", {key::ENTER}, 2701, nullptr},
      {"after typed digits", 1, {'1'}, "23", {'4', key::ENTER}, 1234, nullptr},
      {"longer than the field", 1, {}, "12345678", {key::ENTER}, 123456, nullptr},
      {"typed digits after a full paste replace the last", 1, {}, "123456", {'9', key::ENTER}, 123459, nullptr},
      {"letters and blanks passed over", 0, {}, " 2 7x0-1 ", {key::ENTER}, 2701, nullptr},
      {"escape after a paste", 1, {}, "2701", {key::ESC}, -1, nullptr},
      {"a file name in capitals", 2, {}, "road_1.spd", {key::ENTER}, 8, "ROAD_1SP"},
      {"a file name cut at the field", 2, {}, "ABCDEFGHIJ", {key::ENTER}, 8, "ABCDEFGH"},
      {"a path", 3, {}, "c:\\zephran\\text", {key::ENTER}, 16, "C:\\ZEPHRAN\\TEXT\\"},
      {"an empty paste", 1, {'5'}, "", {key::ENTER}, 5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::headless_clear_tones();
    ui::set_cursor_position(kRow, kColumn);
    // The order of these three calls is the order in which the field meets the input: 1, then the
    // paste "23", then 4 make 1234.
    platform::headless_push_keys(c.before);
    platform::headless_paste(c.paste);
    platform::headless_push_keys(c.after);
    // The file name field shows what the buffer holds as its default, so the buffer must start as
    // an empty string.
    char buffer[80] = {};
    int32_t got = 0;
    switch (c.field) {
      case 0: got = ui::enter_number(6); break;
      case 1: got = ui::enter_long(6); break;
      // The 9 counts the terminator, which leaves eight characters to type.
      case 2: got = ui::enter_file_name(buffer, 9); break;
      default: got = ui::enter_path(buffer); break;
    }
    EXPECT_EQ(got, c.result);
    if (c.text) {
      EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    // The case's name decides the expected sound: "replace" in it means one click from the typed
    // digit. Renaming a case can therefore change what is checked.
    const bool replaced = std::string(c.name).find("replace") != std::string::npos;
    EXPECT_EQ(platform::headless_tones().size(), replaced ? 1u : 0u) << "no sound for what a paste drops";
  }

  // A box that waits for any key: the paste is passed over, the key closes it.
  platform::headless_paste("2701");
  // The space has to be the key that closes the box. If the pasted digits counted as keys, the
  // first would close it and the space would stay in the queue.
  platform::headless_push_keys({' '});
  ui::message_box({"TITLE", "Any line"}, 0, 1);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  // Were the text still pending, the next field to open would receive it.
  EXPECT_EQ(platform::take_paste(), "") << "the passed-over paste's text went with it";
}

TEST_F(Fields, NumberCursorFollowsDigitsAndStaysOnLastCell) {
  // F1 after each digit shows where the cursor is.
  platform::headless_push_keys({'1', key::F1, '2', key::F1, '3', key::F1, '4', key::F1, key::BACKSPACE,
                                key::F1, key::ENTER});
  EXPECT_EQ(ui::enter_number(3), 12);  // "12" after the backspace
  ASSERT_EQ(help_calls().size(), 5u);
  // Columns from the field's start. The cursor moves to 1 and 2 with the first digits, and stays
  // at 2, the last cell, when 3 fills the field and 4 replaces it. Backspace empties that cell, so
  // the cursor is at 2 once more.
  const int expected[] = {1, 2, 2, 2, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(help_calls()[i].topic, "Entering a Number");
    EXPECT_EQ(help_calls()[i].row, kRow);
    EXPECT_EQ(help_calls()[i].column, kColumn + expected[i]) << "call " << i;
    EXPECT_FALSE(help_calls()[i].cursor_hidden);
  }
  EXPECT_EQ(help_calls()[4].line.substr(kColumn, 4), "12 x");
}

TEST_F(Fields, FieldStartsWhereTheCursorIsAtTheFirstKey) {
  ui::set_cursor_position(3, 7);
  platform::headless_push_keys({'9', key::ENTER});
  EXPECT_EQ(ui::enter_number(2), 9);
  EXPECT_EQ(cells_text(3, 7, 2), "9 ");
  // The x's at the fixture's position are intact, so the field used the cursor as it stood at the
  // call.
  EXPECT_EQ(cells_text(kRow, kColumn, 2), "xx");
}

struct NameCase {
  const char* name;
  const char* initial;
  // Counts the terminator: a size of 9 gives eight cells, and the ninth cell read back must still
  // be the x beyond the field.
  int size;
  std::vector<int> keys;
  // The length of the name. Esc and Enter on an empty field both give 0 and both leave an empty
  // buffer, so the result does not tell them apart.
  int result;
  const char* buffer;
  const char* cells;  // size - 1 reversed cells, then one normal
  int beeps;
};

class FileNameFields : public Fields, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNameFields, KeysGiveBufferAndCells) {
  const NameCase& c = GetParam();
  char buffer[40];
  // The filler marks the memory after the name: the byte at index size must still be '#' at the
  // end, or the field wrote beyond the size it was given.
  std::memset(buffer, '#', sizeof buffer);
  std::strcpy(buffer, c.initial);
  platform::headless_push_keys(c.keys);
  EXPECT_EQ(ui::enter_file_name(buffer, c.size), c.result);
  EXPECT_STREQ(buffer, c.buffer);
  EXPECT_EQ(cells_text(kRow, kColumn, c.size), c.cells);
  for (int i = 0; i < c.size - 1; ++i) EXPECT_EQ(attribute_at(kRow, kColumn + i), ui::REVERSE) << i;
  EXPECT_EQ(attribute_at(kRow, kColumn + c.size - 1), ui::NORMAL);
  std::vector<uint16_t> tones;
  for (int i = 0; i < c.beeps; ++i) tones.insert(tones.end(), kBeep.begin(), kBeep.end());
  EXPECT_EQ(platform::headless_tones(), tones);
  EXPECT_TRUE(cursor_hidden());
  EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
}

// The first key decides what happens to a default. Enter and Backspace keep it, while a character
// clears it even if the field then ignores that character, as with the point. Esc empties the
// buffer but leaves the old name on the screen. In a full field a further character is refused,
// not swapped in, so A B C D E with size 4 leaves ABC and two beeps.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameFields,
    ::testing::Values(
        NameCase{"EnterKeepsDefault", "REPORT", 9, {key::ENTER}, 6, "REPORT", "REPORT  x", 0},
        NameCase{"TypingReplacesDefault", "REPORT", 9, {'X', key::ENTER}, 1, "X", "X       x", 0},
        NameCase{"IgnoredKeyStillClearsDefault", "REPORT", 9, {'.', key::ENTER}, 0, "", "        x", 0},
        NameCase{"BackspaceLeavesDefault", "REPORT", 9, {key::BACKSPACE, key::ENTER}, 6, "REPORT", "REPORT  x", 0},
        NameCase{"EscClearsBuffer", "REPORT", 9, {key::ESC}, 0, "", "REPORT  x", 0},
        NameCase{"LowerCaseStoredUpper", "", 9, {'a', 'b', '_', '7', key::ENTER}, 4, "AB_7", "AB_7    x", 0},
        NameCase{"PointAndMinusIgnored", "", 9, {'A', '.', '-', 'B', '*', key::ENTER}, 2, "AB", "AB      x", 0},
        NameCase{"KeypadKeysAreDigits", "", 9, {key::LEFT, key::HOME, key::PGDN, key::ENTER}, 3, "473", "473     x", 0},
        NameCase{"BackspaceErasesTyped", "", 9, {'A', 'B', key::BACKSPACE, 'C', key::ENTER}, 2, "AC", "AC      x", 0},
        NameCase{"FullFieldBeeps", "", 4, {'A', 'B', 'C', 'D', 'E', key::ENTER}, 3, "ABC", "ABCx", 2},
        NameCase{"EmptyEnterGivesZero", "", 9, {key::ENTER}, 0, "", "        x", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fields, FileNameCursorHiddenOnlyWhileFull) {
  char buffer[5] = "";
  platform::headless_push_keys({key::F1, 'A', 'B', key::F1, 'C', 'D', key::F1, key::BACKSPACE, key::F1,
                                key::ENTER});
  EXPECT_EQ(ui::enter_file_name(buffer, 5), 3);
  ASSERT_EQ(help_calls().size(), 4u);
  const bool hidden[] = {false, false, true, false};
  // -1 marks the call made with the field full: the cursor is hidden then, so its column is not
  // checked. After the backspace it is visible again at 3.
  const int column[] = {0, 2, -1, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(help_calls()[i].topic, "Entering File Names");
    EXPECT_EQ(help_calls()[i].cursor_hidden, hidden[i]) << i;
    if (column[i] >= 0) {
      EXPECT_EQ(help_calls()[i].column, kColumn + column[i]) << i;
    }
  }
  EXPECT_STREQ(buffer, "ABC");
}

TEST_F(Fields, FullDefaultHidesCursorUntilReplaced) {
  // Eight characters fill the field at once, so the cursor starts hidden. Z replaces the whole
  // default, which leaves one character and a visible cursor at column 1.
  char buffer[9] = "ABCDEFGH";
  platform::headless_push_keys({key::F1, 'Z', key::F1, key::ENTER});
  EXPECT_EQ(ui::enter_file_name(buffer, 9), 1);
  ASSERT_EQ(help_calls().size(), 2u);
  EXPECT_TRUE(help_calls()[0].cursor_hidden);
  EXPECT_FALSE(help_calls()[1].cursor_hidden);
  EXPECT_EQ(help_calls()[1].column, kColumn + 1);
}

struct PathCase {
  const char* name;
  std::vector<int> keys;
  int result;
  const char* buffer;
};

class PathFields : public Fields, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathFields, KeysGiveDirectory) {
  const PathCase& c = GetParam();
  char buffer[64];
  // Filled with letters, not emptied, to show that the path field does not offer the buffer's
  // content as a default and writes its own terminator. The final 0 only keeps the string
  // comparison inside the array.
  std::memset(buffer, 'q', sizeof buffer);
  buffer[63] = 0;
  // The field is 63 cells wide: from column 2 it ends within the row, while from kColumn it would
  // run to 83 and continue on the next one.
  ui::set_cursor_position(kRow, 2);
  platform::headless_push_keys(c.keys);
  EXPECT_EQ(ui::enter_path(buffer), c.result);
  EXPECT_STREQ(buffer, c.buffer);
  EXPECT_TRUE(cursor_hidden());
}

// Adds the closing Enter, so a script that needs Esc or a special key has to be written out as a
// list.
std::vector<int> typed(const std::string& text) {
  std::vector<int> keys(text.begin(), text.end());
  keys.push_back(key::ENTER);
  return keys;
}

// The result is completed to drive, backslash, directory, backslash. TEXTS becomes C:\TEXTS\,
// which is 2 + 1 + 5 + 1 = 9 characters, and a separator already typed is not doubled. A digit
// cannot come first, so 1A1 leaves A1. Unlike the other fields, this one does not read keypad keys
// as digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathFields,
    ::testing::Values(PathCase{"DriveAndDirectory", typed("C:\\TEXTS"), 9, "C:\\TEXTS\\"},
                      PathCase{"TrailingBackslashKept", typed("C:\\TEXTS\\"), 9, "C:\\TEXTS\\"},
                      PathCase{"BareNameFromRoot", typed("TEXTS"), 9, "C:\\TEXTS\\"},
                      PathCase{"DriveWithoutBackslash", typed("C:TEXTS"), 9, "C:\\TEXTS\\"},
                      PathCase{"LowerCaseAndOtherDrive", typed("d:\\work\\dic"), 12, "D:\\WORK\\DIC\\"},
                      PathCase{"DriveAlone", typed("A:"), 3, "A:\\"},
                      PathCase{"RootAlone", typed("\\"), 3, "C:\\"},
                      PathCase{"DoubledSeparatorsReduced", typed("C:\\\\TEXTS"), 9, "C:\\TEXTS\\"},
                      PathCase{"NoDigitFirst", typed("1A1"), 6, "C:\\A1\\"},
                      PathCase{"DigitsAfterFirst", typed("T2_X9"), 9, "C:\\T2_X9\\"},
                      PathCase{"OtherCharactersIgnored", typed("A.B-C*D/E"), 9, "C:\\ABCDE\\"},
                      PathCase{"KeypadKeysNotDigits", {'A', key::UP, key::INS, key::ENTER}, 5, "C:\\A\\"},
                      PathCase{"BackspaceErases", {'A', 'B', key::BACKSPACE, 'C', key::ENTER}, 6, "C:\\AC\\"},
                      PathCase{"EnterEmpty", {key::ENTER}, 0, ""},
                      PathCase{"EscClears", {'A', 'B', key::ESC}, 0, ""},
                      PathCase{"BackspaceToEmpty", {'A', key::BACKSPACE, key::ENTER}, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fields, PathFieldShowsReversedCells) {
  ui::set_cursor_position(kRow, 2);
  char buffer[64];
  platform::headless_push_keys({'A', 'B', key::F1, key::BACKSPACE, key::F1, key::ESC});
  EXPECT_EQ(ui::enter_path(buffer), 0);
  ASSERT_EQ(help_calls().size(), 2u);
  EXPECT_EQ(help_calls()[0].topic, "Entering Directory Paths");
  EXPECT_EQ(help_calls()[0].line.substr(2, 12), "AB          ");
  EXPECT_EQ(help_calls()[0].column, 4);
  EXPECT_EQ(help_calls()[1].column, 3);
  EXPECT_EQ(help_calls()[1].line.substr(2, 3), "A  ");
  // Checked after Esc: closing the field does not restore the cells, and all 63 stay reversed up
  // to column 64.
  for (int i = 0; i < 63; ++i) EXPECT_EQ(attribute_at(kRow, 2 + i), ui::REVERSE) << i;
  EXPECT_EQ(attribute_at(kRow, 65), ui::NORMAL);
}

TEST_F(Fields, PathFieldTakesSixtyThreeCharacters) {
  ui::set_cursor_position(kRow, 0);
  char buffer[64];
  std::string name(63, 'A');
  std::vector<int> keys(name.begin(), name.end());
  keys.push_back(key::F1);
  // The path is full, so this key must beep and change nothing. The last cell stays A, where a
  // number field would have replaced it.
  keys.push_back('B');
  keys.push_back(key::ESC);
  platform::headless_push_keys(keys);
  EXPECT_EQ(ui::enter_path(buffer), 0);
  ASSERT_EQ(help_calls().size(), 1u);
  EXPECT_TRUE(help_calls()[0].cursor_hidden);
  EXPECT_EQ(platform::headless_tones(), kBeep);
  EXPECT_EQ(cells_text(kRow, 0, 64), name + "x");
}

TEST_F(Fields, PathFieldUsesTheCurrentDrive) {
  session.add_drive('D');
  // Drives are numbered from 0 for A, so 3 selects D. A name typed without a drive takes the
  // current one, not a fixed C.
  ASSERT_EQ(platform::set_current_drive(3), 0);
  char buffer[64];
  platform::headless_push_keys(typed("WORK"));
  EXPECT_EQ(ui::enter_path(buffer), 8);
  EXPECT_STREQ(buffer, "D:\\WORK\\");
}

TEST_F(Fields, OverlongDirectoryRefusedNotCut) {
  // 61 characters fit the field, but with the drive and the trailing
  // backslash the directory needs 65: a box, and the field stays open.
  char buffer[64];
  std::string name = std::string(30, 'A') + "\\" + std::string(30, 'B');
  std::vector<int> keys(name.begin(), name.end());
  keys.push_back(key::ENTER);
  keys.push_back(key::F2);  // the box is up: look at it
  keys.push_back(' ');      // closes the box
  keys.push_back(key::F1);  // back in the field
  keys.push_back(key::ESC);
  platform::headless_push_keys(keys);
  ui::set_cursor_position(kRow, 0);
  EXPECT_EQ(ui::enter_path(buffer), 0);
  EXPECT_STREQ(buffer, "");
  // The first entry comes from F2 while the box waits, the second from F1 after the space has
  // closed it. Column 61 shows that the typed text, 30 + 1 + 30 characters, was kept for editing
  // and not cut to fit.
  ASSERT_EQ(help_calls().size(), 2u);
  EXPECT_EQ(help_calls()[0].topic, "TABLE OF CONTENTS");
  EXPECT_EQ(help_calls()[1].topic, "Entering Directory Paths");
  EXPECT_EQ(help_calls()[1].column, 61);
  EXPECT_EQ(platform::headless_tones(), kBeep);
}

TEST_F(Fields, LongestDirectoryThatFitsIsAccepted) {
  // 58 typed + "C:\" + "\" = 62 characters.
  char buffer[64];
  std::string name = std::string(29, 'A') + "\\" + std::string(28, 'B');
  platform::headless_push_keys(typed(name));
  ui::set_cursor_position(kRow, 0);
  EXPECT_EQ(ui::enter_path(buffer), 62);
  EXPECT_EQ(std::string(buffer), "C:\\" + name + "\\");
}

}  // namespace

namespace {

TEST_F(Fields, CursorShownAgainAfterAHotKeyHidIt) {
  // F6 comes back to the field after its screen, which leaves the cursor
  // hidden; the field must show it again for the next key.
  ui::key_state().actions.set_char_value = [] { ui::hide_cursor(); };
  struct Case {
    const char* name;
    // A plain function pointer accepts only lambdas without captures, which is why the name and
    // path buffers are static inside theirs.
    int (*run)();
  };
  const Case cases[] = {
      {"number", [] { return static_cast<int>(ui::enter_number(3)); }},
      {"long", [] { return static_cast<int>(ui::enter_long(6)); }},
      {"file name",
       [] {
         static char name[9];
         name[0] = 0;
         return ui::enter_file_name(name, 9);
       }},
      {"path",
       [] {
         static char path[64];
         return ui::enter_path(path);
       }},
  };
  for (const Case& c : cases) {
    help_calls().clear();
    ui::set_cursor_position(kRow, kColumn);
    // F6 hides the cursor in the open field, and F1 then records whether the field has shown it
    // again before waiting for the next key. Esc ends all four kinds of field, so one script
    // serves them all.
    platform::headless_push_keys({'1', key::F6, key::F1, key::ESC});
    c.run();
    // Has to stop the test on failure, since the next line reads the first entry of the list.
    ASSERT_EQ(help_calls().size(), 1u) << c.name;
    EXPECT_FALSE(help_calls()[0].cursor_hidden) << c.name;
    EXPECT_TRUE(cursor_hidden()) << c.name;
  }
}

}  // namespace
