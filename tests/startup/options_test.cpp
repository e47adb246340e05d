// ZEPHRAN.OPT: reading it by key with every bad or missing piece at its
// default, saving it only when changed and never half, and the Setup
// screen that chooses the character set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/value_sets.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "startup/main_menu.h"
#include "startup/options.h"
#include "startup/setup_screens.h"
#include "core/run_state.h"
#include "support/session.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace {

using core::Charset;
using testing_support::Session;
constexpr const char* OPT = "ZEPHRAN/ZEPHRAN.OPT";

void start_session() {
  std::strcpy(core::run_state().home_directory, "C:\\ZEPHRAN\\");
}

TEST(OptionsText, ReadByKeyWithBadPiecesAtTheirDefaults) {
  struct Case {
    const char* name;
    std::string text;
    Charset charset;
    std::string value_set;
  };
  const Case cases[] = {
      {"both keys", "charset=hebrew\nvalues=hebrew-standard\n", Charset::hebrew, "hebrew-standard"},
      {"carriage returns, no last line feed", "values=greek\r\ncharset=greek", Charset::greek, "greek"},
      {"unknown keys and lines are passed over", "# note\nlater=1\ncharset=greek\n", Charset::greek, ""},
      {"unknown set", "charset=cyrillic\nvalues=atbash\n", Charset::latin, "atbash"},
      {"set name in capitals is not a set", "charset=HEBREW\n", Charset::latin, ""},
      {"value set name with a control code", "charset=hebrew\nvalues=a\x01" "b\n", Charset::hebrew, ""},
      {"value set name too long", "values=" + std::string(65, 'n') + "\n", Charset::latin, ""},
      {"a byte order mark in front", "\xEF\xBB\xBF" "charset=hebrew\nvalues=hebrew-standard\n", Charset::hebrew,
       "hebrew-standard"},
      {"a byte order mark alone", "\xEF\xBB\xBF", Charset::latin, ""},
      {"a byte order mark not in front", "charset=greek\n\xEF\xBB\xBF" "values=greek\n", Charset::greek, ""},
      {"empty file", "", Charset::latin, ""},
      {"binary noise", std::string("\x00\xff\x13" "charset=greek", 16), Charset::latin, ""},
      {"oversized", "charset=greek\n" + std::string(5000, '#'), Charset::latin, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Options o = startup::options_from_text(c.text);
    EXPECT_EQ(o.charset, c.charset);
    EXPECT_EQ(o.value_set, c.value_set);
  }
  core::Options o;
  EXPECT_EQ(startup::options_text(o), "charset=latin\n");
  o.charset = Charset::greek;
  o.value_set = "greek";
  EXPECT_EQ(startup::options_text(o), "charset=greek\nvalues=greek\n");
  EXPECT_EQ(startup::options_from_text(startup::options_text(o)).value_set, "greek");
}

TEST(OptionsFile, MissingOrDamagedFileGivesTheDefaults) {
  for (const char* bytes : {static_cast<const char*>(nullptr), "charset=greek\n", "\xff\xfe garbage"}) {
    Session session;
    start_session();
    core::options().charset = Charset::hebrew;  // left over from before: must not stay
    if (bytes != nullptr) session.write_file(OPT, bytes);
    startup::load_options();
    EXPECT_EQ(core::options().charset,
              bytes != nullptr && bytes[0] == 'c' ? Charset::greek : Charset::latin);
    // Reading is no change: nothing is written back.
    startup::save_options();
    EXPECT_EQ(session.exists(OPT), bytes != nullptr);
  }
}

TEST(OptionsFile, SavedWhenChangedAndNeverHalf) {
  Session session;
  start_session();
  session.write_file(OPT, "charset=greek\n");
  startup::load_options();
  text::choose_charset(Charset::hebrew);
  // A full disk: the box, and the old file as it was.
  platform::headless_fail_writes_after('C', 4);
  platform::headless_push_keys({ui::key::ENTER});
  startup::save_options();
  EXPECT_EQ(session.read_file(OPT), "charset=greek\n");
  EXPECT_FALSE(session.exists("ZEPHRAN/ZEPHRAN.ONW"));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  // Room again: the change is still to be saved, and goes in whole.
  platform::headless_fail_writes_after('C', -1);
  startup::save_options();
  EXPECT_EQ(session.read_file(OPT), "charset=hebrew\n");
  // Saving again with no new change leaves the file alone.
  session.write_file(OPT, "charset=latin\n");
  startup::save_options();
  EXPECT_EQ(session.read_file(OPT), "charset=latin\n");
}

TEST(OptionsFile, SaveCutOffBeforeItsRenameLeavesTheOldOptions) {
  Session session;
  start_session();
  session.write_file(OPT, "charset=greek\n");
  startup::load_options();
  text::choose_charset(Charset::hebrew);
  platform::headless_kill_at("replace-synced");
  EXPECT_THROW(startup::save_options(), platform::Killed);
  platform::headless_kill_at("");
  EXPECT_EQ(session.read_file(OPT), "charset=greek\n");
  // The next start reads the old options and clears the scratch file away.
  startup::load_options();
  EXPECT_EQ(core::options().charset, Charset::greek);
  EXPECT_FALSE(session.exists("ZEPHRAN/ZEPHRAN.ONW"));
}

// The screen when the script runs out (the registered box or the dialog),
// then Esc.
std::vector<std::string>& shots() {
  static std::vector<std::string> s;
  return s;
}
bool shoot_then_escape() {
  if (shots().size() > 4) return false;
  shots().push_back(testing_support::screen_dump());
  platform::headless_push_keys({ui::key::ESC});
  return true;
}

TEST(CharsetManager, ChoosingHebrewShowsItsLettersAndIsKept) {
  Session session;
  start_session();
  startup::load_options();
  shots().clear();
  platform::headless_set_script_refill(shoot_then_escape);
  // Down to Hebrew, Enter; the box; its key ends the dialog too.
  platform::headless_push_keys({ui::key::DOWN, ui::key::ENTER});
  startup::charset_manager();
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_NE(shots()[0].find("Character Set Change has Been Registered"), std::string::npos) << shots()[0];
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  // Opened again, the dialog names the set; Esc leaves it.
  startup::charset_manager();
  platform::headless_set_script_refill(nullptr);
  ASSERT_EQ(shots().size(), 2u);
  EXPECT_NE(shots()[1].find("Hebrew (Code Page 862)"), std::string::npos) << shots()[1];
  EXPECT_EQ(core::options().charset, Charset::hebrew);
  EXPECT_EQ(platform::screen_code_page(), 862);
  EXPECT_EQ(static_cast<uint32_t>(platform::screen_glyph(128)), 0x05D0u);  // alef
  EXPECT_EQ(static_cast<uint32_t>(platform::screen_glyph(196)), 0x2500u);  // frames stay
  EXPECT_EQ(static_cast<uint32_t>(platform::screen_glyph(254)), 0x25A0u);
  startup::save_options();
  EXPECT_EQ(session.read_file(OPT), "charset=hebrew\n");
}

TEST(CharsetManager, ATextReadFromUtf8IsReadAgainInTheNewSet) {
  Session session;
  start_session();
  core::options().charset = Charset::greek;
  session.write_file("ALPHA.TXT", "\xCE\xB1\xCE\xB2\n");
  ASSERT_EQ(text::load_text("C:\\ALPHA.TXT"), 1);
  ASSERT_STREQ(text::text_line(1), "\x98\x99 ");
  // Latin: page 437 has alpha (224) and beta's look-alike sharp s (225) is
  // no beta, so one square, counted in the box after the new read.
  shots().clear();
  platform::headless_set_script_refill(shoot_then_escape);
  platform::headless_push_keys({ui::key::UP, ui::key::UP, ui::key::ENTER});
  startup::charset_manager();
  platform::headless_set_script_refill(nullptr);
  EXPECT_EQ(core::options().charset, Charset::latin);
  EXPECT_STREQ(text::text_line(1), "\xE0\xFE ");
  ASSERT_FALSE(shots().empty());
  EXPECT_NE(shots()[0].find("1 Character of the Text is Not"), std::string::npos) << shots()[0];
  text::release_text();
}

// What the screen held before the change, and what the windows it runs
// under saved, is shown in the new set: a letter the new set lacks as the
// placeholder, never as the new set's letter of the same code.
TEST(CharsetManager, TheScreenBehindIsShownInTheNewSet) {
  Session session;
  start_session();
  core::options().charset = Charset::hebrew;
  text::apply_charset_to_screen();
  // Alef (128 in code page 862), a Latin letter, a frame line; and the same
  // under a window that is open while the set changes.
  const uint16_t before[3] = {ui::make_cell(128, 7), ui::make_cell('A', 0x70), ui::make_cell(196, 7)};
  ui::write_cells(before, ui::screen_offset(12, 10), 3);
  ui::SavedRegion* under = ui::save_region(12, 10, 12, 12);
  ui::write_cells(before, ui::screen_offset(10, 10), 3);
  shots().clear();
  platform::headless_set_script_refill(shoot_then_escape);
  platform::headless_push_keys({ui::key::DOWN, ui::key::ENTER});  // Greek
  startup::charset_manager();
  platform::headless_set_script_refill(nullptr);
  EXPECT_EQ(core::options().charset, Charset::greek);
  const uint16_t after[3] = {ui::make_cell(text::kPlaceholder, 7), ui::make_cell('A', 0x70), ui::make_cell(196, 7)};
  uint16_t cells[3];
  ui::read_cells(cells, ui::screen_offset(10, 10), 3);
  EXPECT_EQ(std::vector<uint16_t>(cells, cells + 3), std::vector<uint16_t>(after, after + 3));
  ui::write_cells(before, ui::screen_offset(12, 10), 3);
  ui::restore_region(under);
  ui::read_cells(cells, ui::screen_offset(12, 10), 3);
  EXPECT_EQ(std::vector<uint16_t>(cells, cells + 3), std::vector<uint16_t>(after, after + 3));
  // Greek alpha (152 in code page 737) back in Latin is 437's alpha (224).
  const uint16_t alpha = ui::make_cell(152, 7);
  ui::write_cells(&alpha, ui::screen_offset(11, 10), 1);
  platform::headless_set_script_refill(shoot_then_escape);
  platform::headless_push_keys({ui::key::UP, ui::key::UP, ui::key::ENTER});  // Latin
  startup::charset_manager();
  platform::headless_set_script_refill(nullptr);
  ui::read_cells(cells, ui::screen_offset(11, 10), 1);
  EXPECT_EQ(cells[0], ui::make_cell(224, 7));
}

TEST(CharsetManager, SetupDisplayNamesTheCharacterSetAndTheValueSet) {
  struct Case {
    Charset set;
    const char* value_set;  // "" for the cypher's values
    const char* row;
  } cases[] = {
      {Charset::latin, "", "Character Set is Latin (Code Page 437)      Value Set is None"},
      {Charset::greek, "", "Character Set is Greek (Code Page 737)      Value Set is None"},
      {Charset::hebrew, "hebrew-standard",
       "Character Set is Hebrew (Code Page 862)      Value Set is Hebrew Standard"},
  };
  for (const Case& c : cases) {
    Session session;
    start_session();
    core::options().charset = c.set;
    text::apply_charset_to_screen();
    if (*c.value_set) {
      const cypher::ValueSet* set = cypher::find_builtin_value_set(c.value_set);
      ASSERT_NE(set, nullptr);
      cypher::use_value_set(*set);
    }
    platform::headless_set_script_refill([] {
      shots().clear();
      shots().push_back(testing_support::row_text(7));
      platform::headless_push_keys({ui::key::ESC});
      return true;
    });
    startup::show_system_setup();
    platform::headless_set_script_refill(nullptr);
    ASSERT_EQ(shots().size(), 1u);
    const std::string expected = ui::centre_text(c.row, 77);
    EXPECT_EQ(shots()[0].substr(1, 77), expected + std::string(77 - expected.size(), ' '));
    cypher::forget_value_set();
  }
}

}  // namespace
