// The menu bar's table: what the pull-downs show is what the table holds,
// the toggles' texts follow their settings, separators are never counted in
// the ordinals the main menu runs, and the items that change the settings
// mark them changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "startup/main_menu.h"
#include "support/session.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace {

using testing_support::Session;

void start_session() { std::strcpy(core::run_state().home_directory, "C:\\ZEPHRAN\\"); }

TEST(MenuTable, TheListsShowTheTable) {
  Session session;
  start_session();
  const std::vector<startup::PullDown>& table = startup::pull_downs();
  ASSERT_EQ(table.size(), static_cast<size_t>(startup::MENU_BAR_ITEMS + 1));
  const startup::MenuLists& lists = startup::menu_lists();
  for (int k = 1; k <= startup::MENU_BAR_ITEMS; ++k) {
    SCOPED_TRACE(k);
    const ui::MenuList& list = lists.list[k];
    ASSERT_EQ(list.size(), table[k].entries.size() + 1);
    EXPECT_EQ(list[0].label, table[k].description);
    for (size_t i = 0; i < table[k].entries.size(); ++i) {
      const startup::MenuEntry& e = table[k].entries[i];
      EXPECT_EQ(list[i + 1].kind, e.kind) << i;
      // Every line of a pull-down is as wide as its first.
      EXPECT_EQ(list[i + 1].label.size(), list[1].label.size()) << e.label;
      if (e.kind == ui::MenuKind::separator) {
        EXPECT_FALSE(e.action) << i;
        EXPECT_EQ(e.label, std::string(e.label.size(), static_cast<char>(196))) << i;
      } else {
        EXPECT_TRUE(e.action) << e.label;
      }
      if (e.kind == ui::MenuKind::toggle) {
        EXPECT_NE(e.is_on, nullptr) << e.label;
        EXPECT_EQ(e.off_label.size(), e.label.size()) << e.label;
      }
    }
  }
}

TEST(MenuTable, TogglesShowTheirSettings) {
  struct Case {
    int16_t sound, hyphen;
    const char* sound_text;
    const char* hyphen_text;
  } cases[] = {
      {1, 1, startup::SOUND_ON_TEXT, startup::HYPHEN_ON_TEXT},
      {0, 1, startup::SOUND_OFF_TEXT, startup::HYPHEN_ON_TEXT},
      {1, 0, startup::SOUND_ON_TEXT, startup::HYPHEN_OFF_TEXT},
      {0, 0, startup::SOUND_OFF_TEXT, startup::HYPHEN_OFF_TEXT},
  };
  Session session;
  start_session();
  for (const Case& c : cases) {
    core::settings().sound_on = c.sound;
    core::settings().hyphen_mode = c.hyphen;
    const startup::MenuLists& lists = startup::menu_lists();
    EXPECT_EQ(lists.list[6][1].label, c.sound_text);
    EXPECT_EQ(lists.list[6][1].kind, ui::MenuKind::toggle);
    EXPECT_EQ(lists.list[5][1].label, c.hyphen_text);
    EXPECT_EQ(lists.list[5][1].kind, ui::MenuKind::toggle);
  }
}

// Ordinals count the items and toggles only: the Cypher pull-down's second
// ordinal is the item after its separator, its last the ninth item.
TEST(MenuTable, OrdinalsPassTheSeparatorsOver) {
  Session session;
  start_session();
  int count = 0;
  std::vector<std::string> labels;
  for (const startup::MenuEntry& e : startup::pull_downs()[5].entries)
    if (e.kind != ui::MenuKind::separator) {
      ++count;
      labels.push_back(e.label);
    }
  ASSERT_EQ(count, 9);
  EXPECT_EQ(labels[1], "Select a Cypher        F8");
  EXPECT_EQ(labels[8], "Print Char Assignments   ");
}

TEST(MenuTable, TheSettingsFlagAndOrdinalsOutsideTheMenu) {
  Session session;
  start_session();
  // The two toggles flip their settings and mark them changed.
  core::settings().sound_on = 1;
  core::settings().hyphen_mode = 1;
  text::set_hyphen_mode(1);
  uint32_t changed = core::run_state().settings_changed;
  startup::run_menu_item(6, 1);
  EXPECT_EQ(core::settings().sound_on, 0);
  EXPECT_GT(core::run_state().settings_changed, changed);
  EXPECT_EQ(startup::menu_lists().list[6][1].label, startup::SOUND_OFF_TEXT);
  changed = core::run_state().settings_changed;
  startup::run_menu_item(5, 1);
  EXPECT_EQ(core::settings().hyphen_mode, 0);
  EXPECT_GT(core::run_state().settings_changed, changed);
  EXPECT_EQ(startup::menu_lists().list[5][1].label, startup::HYPHEN_OFF_TEXT);
  startup::run_menu_item(5, 1);
  EXPECT_EQ(core::settings().hyphen_mode, 1);
  // "Maqaf Joins Words" flips its option, which the options file keeps.
  core::options().maqaf_joins = false;
  const uint32_t options_changed = core::run_state().options_changed;
  startup::run_menu_item(6, 7);
  EXPECT_TRUE(core::options().maqaf_joins);
  EXPECT_GT(core::run_state().options_changed, options_changed);
  EXPECT_EQ(startup::menu_lists().list[6][13].label, startup::MAQAF_ON_TEXT);
  startup::run_menu_item(6, 7);
  EXPECT_FALSE(core::options().maqaf_joins);
  EXPECT_EQ(startup::menu_lists().list[6][13].label, startup::MAQAF_OFF_TEXT);

  // What the menu does not hold runs nothing and changes nothing.
  changed = core::run_state().settings_changed;
  const struct {
    int bar, ordinal;
  } outside[] = {{0, 1}, {9, 1}, {-1, 1}, {6, 0}, {6, -1}, {6, 8}, {5, 10}, {8, 2}};
  for (const auto& o : outside) {
    startup::run_menu_item(o.bar, o.ordinal);
    EXPECT_EQ(core::run_state().settings_changed, changed) << o.bar << " " << o.ordinal;
  }
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

}  // namespace
