// read_key: key codes, type-ahead, the hot-key table with its busy flags and
// HOTKEY_PASS; the sounds, the memory report and the function-key box.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"

using testing_support::cells_text;
using testing_support::row_text;
using namespace uitest;
namespace key = ui::key;

namespace {

class KeysTest : public UiTest {
 protected:
  // One counter for each action, picked in the tables through a pointer to member, so a single
  // loop can check any hot key.
  struct Calls {
    int help = 0, f6 = 0, f7 = 0, f8 = 0, f10 = 0;
    std::string topic;
  };
  // Static because the actions are lambdas without captures. The counts therefore carry over
  // between tests and between cases until they are assigned afresh.
  static Calls& calls() {
    static Calls c;
    return c;
  }
  void SetUp() override {
    UiTest::SetUp();
    calls() = Calls{};
    auto& a = ui::key_state().actions;
    a.help = [](const char* topic) {
      ++calls().help;
      calls().topic = topic;
    };
    a.set_char_value = [] { ++calls().f6; };
    a.show_cypher = [] { ++calls().f7; };
    a.select_cypher = [] { ++calls().f8; };
    a.system_setup = [] { ++calls().f10; };
  }
};

// Letters come back in upper case and other keys unchanged. F1, F3 and F4 are not acted on in
// read_key but handed to the caller. The code arrives both as the result and in the reference
// argument.
TEST_F(KeysTest, KeyCodes) {
  struct Case {
    int pressed;
    int16_t code;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {'+', '+'}, {13, 13}, {27, 27},
               {8, 8},     {key::DOWN, 580}, {key::F1, 559}, {key::F3, 561}, {key::F4, 562},
               {597, 597},  // Ctrl-F4 is no hot key
               {key::DEL, 583}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressed);
    platform::headless_push_keys({c.pressed});
    int16_t k = 0;
    EXPECT_EQ(ui::read_key(k), c.code);
    EXPECT_EQ(k, c.code);
  }
}

TEST_F(KeysTest, KeysTypedAheadAreDiscarded) {
  // With type-ahead on, the first key is returned and the three waiting behind it are thrown away.
  platform::headless_set_type_ahead(true);
  platform::headless_push_keys({'a', 'b', key::DOWN, 'c'});
  EXPECT_EQ(ui::read_key(), 'A');
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  // Has to be off again for scripts of several keys: the tests push a whole sequence at once and
  // expect each read_key to take the next one.
  platform::headless_set_type_ahead(false);
  platform::headless_push_keys({'a', 'b'});
  EXPECT_EQ(ui::read_key(), 'A');
  EXPECT_EQ(ui::read_key(), 'B');
}

// Each row of the hot-key table: what the caller sees with and without
// HOTKEY_PASS, and whether the action ran.
TEST_F(KeysTest, HotKeyTable) {
  struct Case {
    const char* name;
    int hot;
    bool pass;
    int16_t result;  // with the key 'x' following in the script
    int Calls::*counter;
  } cases[] = {
      {"F2 reads again", key::F2, false, 'X', &Calls::help},
      {"F2 with pass gives 0", key::F2, true, 0, &Calls::help},
      {"F6 returns its code", key::F6, false, key::F6, &Calls::f6},
      {"F6 with pass", key::F6, true, key::F6, &Calls::f6},
      {"F7 reads again", key::F7, false, 'X', &Calls::f7},
      {"F7 with pass returns 565", key::F7, true, key::F7, &Calls::f7},
      {"F8 returns its code", key::F8, false, key::F8, &Calls::f8},
      {"F10 reads again", key::F10, false, 'X', &Calls::f10},
      {"F10 with pass", key::F10, true, key::F10, &Calls::f10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls() = Calls{};
    platform::headless_push_keys({c.hot, 'x'});
    // The argument works both ways: HOTKEY_PASS goes in as a request to be told about hot keys,
    // and the key code comes out.
    int16_t k = c.pass ? ui::HOTKEY_PASS : 0;
    EXPECT_EQ(ui::read_key(k), c.result);
    EXPECT_EQ(calls().*c.counter, 1);
    // If the hot key itself was returned, 'x' is still in the script and must be taken out, or the
    // next case would begin with it.
    if (c.result != 'X') {
      EXPECT_EQ(platform::headless_keys_left(), 1u);
      ui::read_key();
    }
    // A busy flag left set would make the next press count as one inside its own action, so all of
    // them must be back to 0 after each key.
    const auto& ks = ui::key_state();
    EXPECT_EQ(ks.help_busy + ks.f5_busy + ks.f6_busy + ks.f7_busy + ks.f8_busy + ks.f9_busy +
                  ks.f10_busy + ks.shift_f10_busy,
              0);
  }
  // The last case was F10 with fresh counters, so an empty topic shows that it did not go through
  // help.
  EXPECT_EQ(calls().topic, "");
  calls() = Calls{};
  platform::headless_push_keys({key::F2, 'x'});
  ui::read_key();
  EXPECT_EQ(calls().topic, "TABLE OF CONTENTS");
}

// A hot key pressed again while its own action waits for keys.
TEST_F(KeysTest, HotKeyInsideItsOwnAction) {
  struct Case {
    const char* name;
    int hot;
    int16_t inner;  // what the action's own read_key receives
  } cases[] = {
      {"F5 acts as Enter", key::F5, key::ENTER}, {"F6 returns 564", key::F6, key::F6},
      {"F7 acts as Esc", key::F7, key::ESC},     {"F8 returns 566", key::F8, key::F8},
      {"F10 acts as Esc", key::F10, key::ESC},
  };
  // Static so that the action below can use them without captures.
  static int16_t inner_result;
  static int runs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    inner_result = -1;
    runs = 0;
    // Stands in for an action that waits for keys: its nested read_key receives the second press
    // of the same hot key while the outer call is still running.
    auto action = [] {
      ++runs;
      inner_result = ui::read_key();
    };
    auto& a = ui::key_state().actions;
    a.list_assignments = a.set_char_value = a.show_cypher = a.select_cypher = a.system_setup = action;
    // The first press starts the action, the second reaches the nested read_key, and 'q' is left
    // for the outer level.
    platform::headless_push_keys({c.hot, c.hot, 'q'});
    int16_t outer = ui::read_key();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(inner_result, c.inner);
    // F6 and F8 return their code from the outer call, so 'Q' is still to be read; the other keys
    // make the outer call read on and it has already taken 'Q'.
    if (outer != 'Q') {
      EXPECT_EQ(ui::read_key(), 'Q');
    }
  }
}

TEST_F(KeysTest, F2InsideHelpAndShiftF10InsideTheReportDoNothing) {
  static int16_t inner;
  ui::key_state().actions.help = [](const char*) {
    ++calls().help;
    inner = ui::read_key();
  };
  // The second F2 is skipped without a second help call, so the nested read_key gets 'A' and the
  // outer one goes on to 'B'.
  platform::headless_push_keys({key::F2, key::F2, 'a', 'b'});
  EXPECT_EQ(ui::read_key(), 'B');
  EXPECT_EQ(inner, 'A');
  EXPECT_EQ(calls().help, 1);

  // Shift-F10 inside the memory report: no second box; the report closes on 'a'.
  platform::headless_push_keys({key::SHIFT_F10, key::SHIFT_F10, 'a', 'b'});
  // Had the second Shift-F10 opened another box, 'a' would have closed that one and 'b' the first,
  // leaving no key for this call.
  EXPECT_EQ(ui::read_key(), 'B');
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST_F(KeysTest, F9InsideTheFunctionKeyBoxClosesIt) {
  fill_pattern();
  auto before = snapshot();
  // The second F9 closes the box and is not returned to the caller, who sees only 'Q' and the
  // screen as it was before.
  platform::headless_push_keys({key::F9, key::F9, 'q'});
  EXPECT_EQ(ui::read_key(), 'Q');
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(ui::key_state().f9_busy, 0);
  platform::headless_push_keys({key::F9, key::ESC});
  // With HOTKEY_PASS the caller does learn about F9, once the box has been closed.
  int16_t k = ui::HOTKEY_PASS;
  EXPECT_EQ(ui::read_key(k), key::F9);
}

// An action that is not registered is skipped, but the key keeps its way of returning: F2, F5, F7
// and F10 read on, while F6 and F8 still give their codes.
TEST_F(KeysTest, EmptyActionsShowNothing) {
  ui::key_state().actions = ui::HotKeyActions{};
  fill_pattern();
  auto before = snapshot();
  platform::headless_push_keys({key::F2, key::F5, key::F7, key::F10, 'x'});
  EXPECT_EQ(ui::read_key(), 'X');
  EXPECT_EQ(snapshot(), before);
  platform::headless_push_keys({key::F6, key::F8});
  EXPECT_EQ(ui::read_key(), key::F6);
  EXPECT_EQ(ui::read_key(), key::F8);
  EXPECT_EQ(snapshot(), before);
}

// While the flag is set, F6 and F8 put up a box instead of running their action, and read_key
// returns 0 so that the caller sees no key at all.
TEST_F(KeysTest, CypherChangesAreRefusedWhileADictionaryIsProduced) {
  struct Case {
    int hot;
    const char* line2;
    const char* line8;
    int Calls::*counter;
  } cases[] = {
      {key::F8, "A Request was made to Change the", "You Can Not Change the Current", &Calls::f8},
      {key::F6, "A Request was made to Change a", "You Can Not Change a", &Calls::f6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line2);
    calls() = Calls{};
    platform::headless_clear_tones();
    ui::key_state().dictionary_in_progress = 1;
    std::vector<std::string> shown;
    // The spy runs when SPY_KEY is read, that is, while the box is on the screen. It refers to
    // this case's vector, so it must be set again for each case.
    spy() = [&] {
      for (int r = 0; r < 25; ++r) shown.push_back(row_text(r));
    };
    fill_pattern();
    auto before = snapshot();
    platform::headless_push_keys({c.hot, SPY_KEY, ' '});
    EXPECT_EQ(ui::read_key(), 0);
    EXPECT_EQ(calls().*c.counter, 0);
    EXPECT_EQ(snapshot(), before);
    // Exactly 25 rows mean that the spy ran once; a second run would have added 25 more.
    ASSERT_EQ(shown.size(), 25u);
    // 11 lines: the box covers rows 5..20, body line i on row 7 + i.
    EXPECT_NE(shown[6].find("P R O B L E M"), std::string::npos);
    EXPECT_NE(shown[9].find(c.line2), std::string::npos);
    EXPECT_NE(shown[11].find("Dictionary was being Produced"), std::string::npos);
    EXPECT_NE(shown[15].find(c.line8), std::string::npos);
    EXPECT_NE(shown[19].find("Any Key-Continue"), std::string::npos);
    EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{700, 850}));
    // Cleared for the next case and for later tests, which would otherwise have F6 and F8 refused.
    ui::key_state().dictionary_in_progress = 0;
  }
}

TEST_F(KeysTest, CursorComesBackAfterAHotKey) {
  // The action moves the cursor away on purpose, and read_key has to put it back. F7 is used
  // because it reads on, so one call covers both the action and the return.
  ui::key_state().actions.show_cypher = [] { ui::set_cursor_position(0, 0); };
  ui::set_cursor_position(12, 34);
  platform::headless_push_keys({key::F7, 'x'});
  EXPECT_EQ(ui::read_key(), 'X');
  int row = 0, column = 0;
  ui::get_cursor_position(row, column);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(column, 34);
}

// beep and click obey the sound setting; tone sounds even when it is off, as the last case shows.
TEST_F(KeysTest, SoundsFollowTheSoundSetting) {
  struct Case {
    int sound_on;
    void (*make)();
    std::vector<uint16_t> tones;
  } cases[] = {
      {1, ui::beep, {700, 850}}, {0, ui::beep, {}}, {1, ui::click, {4600}}, {0, ui::click, {}},
      {0, [] { ui::tone(1234); }, {1234}},
  };
  for (const auto& c : cases) {
    platform::headless_clear_tones();
    core::settings().sound_on = static_cast<int16_t>(c.sound_on);
    c.make();
    EXPECT_EQ(platform::headless_tones(), c.tones);
  }
}

TEST_F(KeysTest, MemoryReportShowsThePool) {
  // A fixed budget gives the report a figure that can be checked against bounds.
  platform::set_pool_budget(500000);
  std::vector<std::string> shown;
  spy() = [&] {
    for (int r = 0; r < 25; ++r) shown.push_back(row_text(r));
  };
  platform::headless_push_keys({key::SHIFT_F10, SPY_KEY, ' ', 'x'});
  EXPECT_EQ(ui::read_key(), 'X');
  ASSERT_EQ(shown.size(), 25u);
  std::string all;
  for (auto& r : shown) all += r + "\n";
  EXPECT_NE(all.find("Memory Pool Report"), std::string::npos) << all;
  EXPECT_NE(all.find("Current Available Memory"), std::string::npos);
  // The box itself holds pool memory for the cells it saved.
  size_t pos = all.find("Memory = ");
  ASSERT_NE(pos, std::string::npos);
  // "Memory = " has 9 characters, so the number is read from just behind it.
  long shown_bytes = std::stol(all.substr(pos + 9));
  // Bounds instead of an exact figure, so the test does not depend on how much the box itself
  // takes; it may use less than 10000 bytes.
  EXPECT_GT(shown_bytes, 490000);
  EXPECT_LE(shown_bytes, 500000);
  // After the box is closed the whole budget is available again, so the report has given back what
  // it held.
  EXPECT_EQ(platform::pool_available(), 500000u);
}

TEST_F(KeysTest, FunctionKeyBoxCells) {
  std::vector<std::string> rows;
  spy() = [&] {
    for (int r = 0; r < 25; ++r) rows.push_back(row_text(r));
  };
  platform::headless_clear_tones();
  platform::headless_push_keys({key::F9, SPY_KEY, ' ', 'x'});
  EXPECT_EQ(ui::read_key(), 'X');
  // Unlike the refusal boxes, this one opens without a beep.
  EXPECT_TRUE(platform::headless_tones().empty());
  ASSERT_EQ(rows.size(), 25u);
  // 20 lines, the longest 47: box rows 0-24, columns 11-68, lines from column 12,
  // the 47-character lines centred in 55 cells.
  const std::string v = cp({179}), h = rep(196, 21);
  // Two key fields of 23 characters and a blank between them make the 47 of a full line.
  auto two = [](const std::string& a) { return a + " " + a; };
  EXPECT_EQ(rows[0].substr(11, 58), cp({179}) + rep(223, 56) + cp({179}));
  EXPECT_EQ(rows[1].substr(12, 55), std::string(15, ' ') + "F U N C T I O N   K E Y S" + std::string(15, ' '));
  EXPECT_EQ(rows[2].substr(11, 58), cp({179}) + rep(196, 56) + cp({179}));
  // Centring 47 characters in 55 cells leaves 4 on the left, so the lines start at column 12 + 4 =
  // 16.
  const std::string expected[] = {
      two(cp({218}) + h + cp({191})),
      v + "[F1]                 " + v + " " + v + "[F2]                 " + v,
      v + "  Context Help       " + v + " " + v + "  General Help       " + v,
      two(cp({195}) + h + cp({180})),
      v + "[F3]                 " + v + " " + v + "[F4]                 " + v,
      v + "  More Help          " + v + " " + v + "  Show KeyPad Setup  " + v,
      two(cp({195}) + h + cp({180})),
      v + "[F5]                 " + v + " " + v + "[F6]                 " + v,
      v + "List Char Assignments" + v + " " + v + "Change a Char Assign " + v,
      two(cp({195}) + h + cp({180})),
      v + "[F7]                 " + v + " " + v + "[F8]                 " + v,
      v + " List Current Cypher " + v + " " + v + "Change Current Cypher" + v,
      two(cp({195}) + h + cp({180})),
      v + "[F9]                 " + v + " " + v + "[F10]                " + v,
      v + "  Show F-Key Setup   " + v + " " + v + "  Show System Setup  " + v,
      two(cp({192}) + h + cp({217})),
      "Note: The F3 and F4 apply only to specific     ",
      "      sections of ZEPHRAN.  The other f-keys   ",
      "      are universal throughout Text Analysis.  ",
  };
  // The 19 lines take rows 3 to 21, between the rule below the title and the one above the prompt.
  for (int i = 0; i < 19; ++i) EXPECT_EQ(rows[3 + i].substr(16, 47), expected[i]) << "row " << 3 + i;
  EXPECT_EQ(rows[22].substr(11, 58), cp({179}) + rep(196, 56) + cp({179}));
  EXPECT_EQ(rows[23].substr(12, 47), "Any Key-Continue" + std::string(31, ' '));
  EXPECT_EQ(rows[24].substr(11, 58), cp({192}) + rep(196, 56) + cp({217}));
}

TEST_F(KeysTest, ContextHelpGoesThroughTheRegisteredAction) {
  // The topic reaches the action unchanged, and no key press is involved.
  ui::open_help("Block View");
  EXPECT_EQ(calls().help, 1);
  EXPECT_EQ(calls().topic, "Block View");
  // Without a registered action open_help returns quietly; the count staying at 1 shows that the
  // earlier action is not called again.
  ui::key_state().actions.help = nullptr;
  ui::open_help("Block View");  // nothing happens
  EXPECT_EQ(calls().help, 1);
}

}  // namespace
