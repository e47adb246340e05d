// The cypher screens as a user meets them: the Cypher menu's choices, the
// "Select a New Cypher" screen and the "Show Current Cypher" box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher_fixture.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "startup/main_menu.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

using cyphertest::CypherTest;
using cyphertest::help_topics;
using cyphertest::SHOT;
using cyphertest::shots;
using K = std::vector<int>;

// Four cyphers, numbered through the groups: 1, 2 and 3 are the single steps 1, 3 and 11, and 4 is
// the cycle 3 5. The tests below rely on these numbers and on 4 being the highest.
std::string small_database() { return cypher::build_database_from({{{1}, {3}, {11}}, {{3, 5}}}); }

// A text centred in the box's 55 columns, blank-filled.
std::string centred55(const std::string& s) {
  // Half the length is rounded down, so a text of 17 characters starts after 27 - 8 = 19 blanks. A
  // text too long for the box gets no lead and is cut to 55 by the resize.
  int lead = 27 - static_cast<int>(s.size()) / 2;
  std::string out = std::string(lead > 0 ? lead : 0, ' ') + s;
  out.resize(55, ' ');
  return out;
}

TEST_F(CypherTest, ShowCurrentCypherBox) {
  fill_pattern();
  std::vector<uint16_t> before = screen();
  // Keys are queued before the call because the box reads them while it is open. F1 must open help
  // on the box's topic without closing it, which leaves ENTER to end it.
  platform::headless_push_keys({SHOT, ui::key::F1, ui::key::ENTER});
  cypher::show_current_cypher();
  ASSERT_EQ(shots().size(), 1u);
  const cyphertest::Shot& s = shots()[0];
  EXPECT_EQ(s.text(7, 11, 55), centred55("Maximum Cyphers Availiable = 1"));
  EXPECT_EQ(s.text(8, 11, 55), centred55("Cypher Discovered on the 11 Iteration"));
  // Step 11 is sixth among the single steps that make a full cycle (1, 3, 5, 7, 9, 11), hence
  // number 6 even where the maximum shown is 1.
  EXPECT_EQ(s.text(9, 11, 55), centred55("Cypher Number = 6"));
  EXPECT_EQ(s.text(10, 11, 55), centred55("Cycle = 11"));
  EXPECT_EQ(s.text(11, 11, 55), std::string(55, '\xC4'));
  EXPECT_EQ(s.text(18, 11, 55), std::string(55, '\xC4'));
  // The letters run down the columns, five to a column, so a row steps from A to F to K. Z is left
  // over and gets a row of its own.
  EXPECT_EQ(s.text(12, 11, 55), "   [A = 01]  [F = 18]  [K = 09]  [P = 26]  [U = 17]    ");
  EXPECT_EQ(s.text(16, 11, 55), "   [E = 25]  [J = 16]  [O = 07]  [T = 24]  [Y = 15]    ");
  EXPECT_EQ(s.text(17, 11, 55), centred55("[Z = 08]"));
  EXPECT_EQ(s.text(19, 11, 55), centred55("Press Any Key to Return"));
  for (int row = 7; row <= 19; ++row)
    for (int col = 11; col < 66; ++col) ASSERT_EQ(s.attribute(row, col), 0x70) << row << "," << col;
  // The frame lies just outside the text: columns 11 to 65 and rows 7 to 19 are inside, with
  // corners at 10 and 66 and at 6 and 20.
  EXPECT_EQ(s.text(6, 10, 1), "\xDA");
  EXPECT_EQ(s.text(20, 66, 1), "\xD9");
  EXPECT_EQ(help_topics(), std::vector<std::string>{"Show Current Cypher    F7"});
  EXPECT_EQ(screen(), before) << "restored";
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST_F(CypherTest, ShowCurrentCypherShowsCypherValuesNotOverrides) {
  install_database(small_database());
  ASSERT_EQ(cypher::load_cypher(4), 0);
  // Changes the working table only, after the load. The box must still show A = 01, which proves
  // that it reads the cypher's own letter values.
  text::values().char_value['A'] = 99;
  platform::headless_push_keys({SHOT, ui::key::ESC});
  cypher::show_current_cypher();
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_EQ(shots()[0].text(7, 11, 55), centred55("Maximum Cyphers Availiable = 4"));
  EXPECT_EQ(shots()[0].text(8, 11, 55), centred55("Cypher Discovered on the 80 Iteration"));
  // The blank after the 5 belongs to the cycle text and counts in the centring, so leaving it out
  // would shift the expected line.
  EXPECT_EQ(shots()[0].text(10, 11, 55), centred55("Cycle = 3 5 "));
  EXPECT_EQ(shots()[0].text(12, 14, 8), "[A = 01]");
  EXPECT_EQ(shots()[0].text(13, 14, 8), "[B = 08]");
}

// One visit to the screen. The keys hold a SHOT for each window expected after the entry screen,
// so boxes must equal the number of SHOTs in keys.
struct SelectCase {
  const char* name;
  K keys;
  int32_t number;  // the current cypher afterwards
  size_t boxes;    // windows the spy saw after the entry screen
  const char* box_text;
};

TEST_F(CypherTest, SelectANewCypherScreen) {
  const SelectCase cases[] = {
      {"a number", {'4', ui::key::ENTER, SHOT, ui::key::ENTER}, 4, 1, "Cypher Number = 4"},
      {"Esc", {ui::key::ESC}, 1, 0, nullptr},
      {"zero", {'0', ui::key::ENTER}, 1, 0, nullptr},
      {"nothing typed", {ui::key::ENTER}, 1, 0, nullptr},
      {"above the highest", {'9', '9', ui::key::ENTER, SHOT, ui::key::ENTER, SHOT, ui::key::ENTER}, 1, 2,
       "Request Exceeds Maximum Number"},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a session of its own and runs SetUp() again. The database must be written
    // before load_cypher reads it, and the exact shot counts below allow no shots left from the
    // case before.
    testing_support::Session s;
    SetUp();
    s.write_file("ZEPHRAN/ZEPHRAN.DAT", small_database());
    ASSERT_EQ(cypher::load_cypher(1), 0);
    fill_pattern();
    std::vector<uint16_t> before = screen();
    // The SHOT put in front catches the entry screen before the case's first key is read, so
    // shots()[0] is that screen in every case.
    K keys = {SHOT};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    platform::headless_push_keys(keys);
    cypher::select_cypher_dialog();
    ASSERT_EQ(shots().size(), 1 + c.boxes);
    const cyphertest::Shot& entry = shots()[0];
    EXPECT_EQ(entry.text(4, 26, 27), "<<  Select a New Cypher  >>");
    EXPECT_EQ(entry.text(6, 1, 31), "Maximum Cyphers Availiable = 4 ");
    EXPECT_EQ(entry.text(7, 1, 27), "Current Cypher's Cycle: 1  ");
    EXPECT_EQ(entry.text(8, 1, 18), "Current Cypher: 1 ");
    EXPECT_EQ(entry.text(10, 1, 18), "Press ESC to ABORT");
    EXPECT_EQ(entry.text(11, 1, 24), "Enter New Cypher Value: ");
    EXPECT_EQ(entry.text(2, 0, 1), "\xDA") << "work-area frame";
    if (c.box_text) {
      EXPECT_TRUE(shots()[1].has(c.box_text)) << shots()[1].dump();
    }
    if (c.boxes == 2) {
      EXPECT_TRUE(shots()[2].has("Cypher Number = 1")) << "the current cypher follows";
    }
    // Zero, an empty entry, Esc and a number above 4 must all leave cypher 1 in use. Only the last
    // of them opens boxes: the refusal, then the current cypher.
    EXPECT_EQ(cypher::cypher_state().number, c.number);
    EXPECT_EQ(screen(), before) << "restored";
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
}

TEST_F(CypherTest, HyphenToggleSwitchesModeTableAndSetting) {
  text::set_hyphen_mode(1);
  core::settings().hyphen_mode = 1;
  // Starting from mode 1, the first choice must give 0 and the second 1, so both directions of the
  // toggle are covered.
  for (int expected : {0, 1}) {
    SCOPED_TRACE(expected);
    uint32_t changed = core::run_state().settings_changed;
    // The tones are cleared on each pass so that the list compared below holds this choice's click
    // alone.
    platform::headless_clear_tones();
    startup::run_menu_item(5, 1);  // the Cypher pull-down
    EXPECT_EQ(text::values().hyphen_mode, expected);
    EXPECT_EQ(text::values().word_char['-'], expected);
    // The mode is held in the value tables, in the hyphen's word entry and in the settings, and
    // the three have to change together.
    EXPECT_EQ(core::settings().hyphen_mode, expected);
    EXPECT_EQ(platform::headless_tones(), std::vector<uint16_t>{4600}) << "a click";
    EXPECT_GT(core::run_state().settings_changed, changed);
  }
}

// One choice from the pull-down. start is the cypher loaded beforehand, number the one expected
// afterwards, and a null box_text means that no window may open.
struct MenuCase {
  const char* name;
  int32_t start;
  int choice;
  K keys;
  int32_t number;
  const char* box_text;
};

TEST_F(CypherTest, CypherMenuChoices) {
  const MenuCase cases[] = {
      {"next", 1, 3, {SHOT, ui::key::ENTER}, 2, "Cypher Number = 2"},
      {"next at the highest", 4, 3, {SHOT, ui::key::ENTER}, 4, "Request Exceeds Maximum Number"},
      {"previous", 3, 4, {SHOT, ui::key::ENTER}, 2, "Cypher Number = 2"},
      {"previous at cypher 1", 1, 4, {SHOT, ui::key::ENTER}, 1, "Cypher Number = 1"},
      {"show", 2, 6, {SHOT, ui::key::ENTER}, 2, "Cycle = 3 "},
      {"select", 2, 2, {'3', ui::key::ENTER, SHOT, ui::key::ENTER}, 3, "Cypher Number = 3"},
      {"below the range", 2, 0, {}, 2, nullptr},
      {"above the range", 2, 10, {}, 2, nullptr},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::Session s;
    SetUp();
    s.write_file("ZEPHRAN/ZEPHRAN.DAT", small_database());
    ASSERT_EQ(cypher::load_cypher(c.start), 0);
    fill_pattern();
    std::vector<uint16_t> before = screen();
    // Read after load_cypher, so that a change counted by the load itself cannot pass for one made
    // by the menu choice.
    uint32_t changed = core::run_state().settings_changed;
    platform::headless_push_keys(c.keys);
    startup::run_menu_item(5, c.choice);  // the Cypher pull-down
    EXPECT_EQ(cypher::cypher_state().number, c.number);
    if (c.box_text) {
      ASSERT_EQ(shots().size(), 1u);
      EXPECT_TRUE(shots()[0].has(c.box_text)) << shots()[0].dump();
    } else {
      EXPECT_TRUE(shots().empty());
      // A choice outside the menu must do nothing at all: no window, and no change to be saved.
      EXPECT_EQ(core::run_state().settings_changed, changed);
    }
    // This holds even where the number stays the same, as for next at cypher 4 or previous at
    // cypher 1.
    if (c.choice >= 1 && c.choice <= 4) {
      EXPECT_GT(core::run_state().settings_changed, changed);
    }
    EXPECT_EQ(screen(), before) << "rows 0-23 restored";
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
}

}  // namespace
