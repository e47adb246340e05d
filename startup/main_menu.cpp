// ZEPWORD after the platform is up: the command-line protocol with the menu
// manager, the start-up steps in their order, the menu bar loop and its
// handlers, and the three ways the program ends (refusal, normal exit from
// the Exit menu, forced exit on Ctrl-Break).
#include "startup/main_menu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "devices/printer.h"
#include "dictionary/dictionary.h"
#include "help/help.h"
#include "platform/platform.h"
#include "search/search.h"
#include "spreadsheet/spreadsheet.h"
#include "startup/handoff.h"
#include "startup/options.h"
#include "startup/settings.h"
#include "startup/setup_screens.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace startup {

namespace {

constexpr const char* HANDOFF_NAME = "ZEPTALK.$$$";

struct MenuState {
  ui::MenuBar* bar = nullptr;
};
MenuState& menu_state() {
  static MenuState state;
  return state;
}

std::string handoff_path() { return std::string(core::run_state().home_directory) + HANDOFF_NAME; }

// A stale editor request must never survive a run; a missing file is the
// usual case and is not reported.
void delete_handoff() {
  const std::string path = handoff_path();
  if (platform::file_attributes(path) >= 0) platform::remove_file(path);
}

void restore_cursor() {
  const core::RunState& rs = core::run_state();
  ui::set_cursor_shape(rs.cursor_start_line, rs.cursor_end_line);
}

// The two start-up refusals end the program here with the terminal given
// back: cursor shape restored and the screen cleared.
int refuse(const ui::LineArray& lines, bool clear_first) {
  if (clear_first) ui::clear_screen();
  ui::message_box(lines, 1, 1);
  restore_cursor();
  ui::clear_screen();
  return 0;
}

int refuse_start() {
  return refuse({"P R O B L E M", "This Module Can Not Function", "Without the ZEPHRAN Menu Manager",
                 "\"ZEPHRAN.EXE\"", " ", "Please use ZEPHRAN.EXE", " ", "Returning You Back to DOS"},
                false);
}

int refuse_revision() {
  return refuse({"P R O B L E M", "You are Using ZEPHRAN \".EXE\"", "Files Which are NOT COMPATIBLE!", " ",
                 "Your ZEPHRAN System is Currently", "A Mixture Of More than One", "REVISION of ZEPHRAN", " ",
                 "Please Be Sure that All", "ZEPHRAN System Files are From", "The Same ZEPHRAN Revision!", " ",
                 "Returning You Back to DOS"},
                true);
}

// The program's folder is kept as a DOS path of at most 63 characters with
// its backslash; a longer one would be cut and every file of the home looked
// for, and written, under a wrong name.
int refuse_long_home() {
  refuse({"P R O B L E M", "The Path of the ZEPHRAN Folder", "is Longer than 63 Characters!", " ",
          "Please Install ZEPHRAN in a", "Folder with a Shorter Path", " ", "Returning You Back to DOS"},
         true);
  return 1;
}

[[noreturn]] void normal_exit() {
  core::RunState& rs = core::run_state();
  restore_cursor();
  ui::clear_screen();
  if (rs.display_memory.sub != 1 && rs.display_memory.sub != 2) rs.display_memory.sub = 1;
  save_settings();
  delete_handoff();
  platform::exit_program(0);
}

void register_hot_keys() {
  text::set_charset_changed_hook(cypher::charset_changed);
  ui::HotKeyActions& a = ui::key_state().actions;
  a.help = help::help_viewer;
  a.list_assignments = cypher::list_assignments;
  a.set_char_value = cypher::set_char_value;
  a.show_cypher = cypher::show_current_cypher;
  a.select_cypher = cypher::select_cypher_dialog;
  a.system_setup = show_system_setup;
}

// The bar with the Display label reversed and the Display description on
// row 1, as the menu bar itself shows them while Display is current.
void show_display_label() {
  const MenuLists& m = menu_lists();
  ui::put_text_span(MENU_BAR_TEXT, ui::screen_offset(0, 0), 0, 7);
  ui::put_field_span(m.list[1][0].label.c_str(), ui::screen_offset(1, 0), 0, 0, 80);
}

[[noreturn]] void main_menu() {
  core::RunState& rs = core::run_state();
  for (;;) {
    // The toggles' texts follow their settings, however they were changed.
    menu_lists();
    ui::menu_bar(MENU_BAR_TEXT, *menu_state().bar, rs.menu_position, rs.display_memory, MENU_BAR_ITEMS);
    run_menu_item(rs.menu_position.item, rs.menu_position.sub);
  }
}

// False when the program's folder does not fit the home directory.
bool set_home_directory(const std::string& program) {
  core::RunState& rs = core::run_state();
  std::memset(rs.home_directory, 0, sizeof rs.home_directory);
  const size_t last = program.rfind('\\');
  if (last == std::string::npos) return true;
  if (last + 1 > sizeof rs.home_directory - 1) return false;
  std::memcpy(rs.home_directory, program.data(), last + 1);
  return true;
}

}  // namespace

// The views hand each other on by these numbers (Display's items, in order).
enum View : int { kNoView = 0, kBlockView = 1, kLineView = 2, kWordView = 3, kSpreadsheet = 4 };

int display_dispatch(int choice) {
  int last = kNoView;
  for (;;) {
    switch (static_cast<View>(choice)) {
      case kBlockView:
        last = kBlockView;
        choice = text::block_view(0);
        break;
      case kLineView:
        last = kLineView;
        choice = text::line_view();
        break;
      case kWordView:
        spreadsheet::word_view_display();
        return kNoView;
      case kSpreadsheet:
        spreadsheet::spreadsheet_viewer();
        return kNoView;
      default:
        return last;
    }
  }
}

void show_view_item(int view) {
  core::RunState& rs = core::run_state();
  if (rs.display_memory.sub != view) {
    core::settings_change();
    rs.display_memory.sub = static_cast<int16_t>(view);
  }
  const int last = display_dispatch(view);
  if (last == kBlockView || last == kLineView) rs.display_memory.sub = static_cast<int16_t>(last);
}

void select_text_item() {
  ui::SavedRegion* saved = ui::save_region(0, 0, 24, 79);
  const int loaded = text::select_text_file();
  ui::restore_region(saved);
  if (loaded <= 0) return;
  // A text just chosen is shown at once in the text view last used.
  core::RunState& rs = core::run_state();
  rs.menu_position.item = rs.display_memory.item;
  rs.menu_position.sub = (rs.display_memory.sub == kBlockView || rs.display_memory.sub == kLineView)
                             ? rs.display_memory.sub
                             : static_cast<int16_t>(kBlockView);
  show_display_label();
  text::reset_view_positions();
  show_view_item(rs.menu_position.sub);
}

void toggle_sound() {
  core::Settings& s = core::settings();
  if (s.sound_on == 1) {
    s.sound_on = 0;
  } else {
    s.sound_on = 1;
    ui::beep();
  }
}

void exit_item() {
  if (ui::yes_no_dialog("Exit Text Analysis?") == 1) normal_exit();
}

void forced_exit() {
  restore_cursor();
  delete_handoff();
  ui::clear_screen();
  platform::close_all_streams();
  platform::restore_terminal();
  platform::console_print("Forced Exit!");
  platform::console_print("Leaving Zephran...");
  platform::exit_program(1);
}

void information_panel() {
  ui::message_box({"I N F O R M A T I O N", "ZEPHRAN Text Analysis System", "Revision 1.11", " ",
                   "A cypher gives every letter a number.", "ZEPHRAN adds up the words and phrases",
                   "of a text and lets you study the totals", "in Block View, Line View, Word View",
                   "and the Spreadsheet, find phrases of a", "given value, and build dictionaries",
                   "of words with their values.", " ", "Press F1 at any time for help on the",
                   "screen in front of you; F2 opens the", "table of contents."},
                  0, 1);
}

int run_zepword(int argc, char** argv) {
  core::RunState& rs = core::run_state();

  // 1-3: a clean screen in FAST mode, the cursor remembered and hidden.
  ui::clear_screen();
  rs.settings.slow_screen = 0;
  core::settings_change();
  ui::cursor_scan_lines(rs.cursor_start_line, rs.cursor_end_line);
  ui::hide_cursor();
  char handoff[64] = {};
  std::memset(rs.working_text_file, 0, sizeof rs.working_text_file);

  // 4-6: only the menu manager starts this program, and only of its revision.
  const char* token = argc > 1 ? argv[1] : nullptr;
  if (!token || (std::strcmp(token, "ZEPTALK") != 0 && std::strcmp(token, "ZEPINIT") != 0)) return refuse_start();
  rs.first_start = std::strcmp(token, "ZEPINIT") == 0 ? 1 : 0;
  if (argc < 3 || std::strcmp(argv[2], core::REVISION) != 0) return refuse_revision();

  // 7-12.
  if (!set_home_directory(platform::program_path())) return refuse_long_home();
  platform::set_break_handler(forced_exit);
  text::set_hyphen_mode(1);
  std::memset(rs.working_text_file, 0, sizeof rs.working_text_file);
  std::memset(rs.working_dictionary_file, 0, sizeof rs.working_dictionary_file);
  for (char* dir : {rs.settings.spreadsheet_dir, rs.settings.dictionary_dir, rs.settings.phrase_dir,
                    rs.settings.word_view_dir, rs.settings.text_dir, rs.settings.editor_dir})
    std::memset(dir, 0, 64);
  std::memset(rs.word_view_report_name, 0, sizeof rs.word_view_report_name);
  rs.memory_baseline = static_cast<uint32_t>(std::min<size_t>(platform::pool_available(), UINT32_MAX));
  rs.menu_position = {2, 1};
  rs.display_memory = {1, 1};

  // 13-17.
  load_settings();
  load_options();
  text::set_maqaf_mode(core::options().maqaf_joins ? 1 : 0);
  text::apply_charset_to_screen();
  help::check_help_header();
  ui::draw_frame(2, 23);
  ui::clear_work_area();
  // The built-in cypher is current until the stored one loads, so a stored
  // number the database does not hold still leaves every letter valued, and
  // the number kept in the settings is the one actually in force.
  cypher::apply_letter_values(cypher::cypher_state().letter_values);
  // A value set chosen in an earlier run goes on top of the cypher's values
  // (loading the cypher forgets it, so its name is taken first).
  const std::string value_set = core::options().value_set;
  cypher::load_cypher(rs.settings.cypher_number);
  rs.settings.cypher_number = cypher::cypher_state().number;
  cypher::restore_value_set(value_set, rs.first_start != 0);
  ui::clear_work_area();
  // The hot keys act on the cypher, the help file and the settings, so they
  // go live once all three are in place.
  register_hot_keys();
  ui::MenuList* table[MENU_BAR_ITEMS + 1] = {nullptr};
  for (int k = 1; k <= MENU_BAR_ITEMS; ++k) table[k] = &menu_lists().list[k];
  // A start within the same process (tests) replaces the bar of the last one.
  delete menu_state().bar;
  menu_state().bar = ui::build_menu_bar(MENU_BAR_TEXT, table, MENU_BAR_ITEMS);
  if (!menu_state().bar) {
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"}, 1, 1);
    normal_exit();
  }

  // 18-20: a text coming back from the editor is shown before the menu.
  bool direct_display = false;
  if (argc == 4 && read_handoff(handoff) > 0) {
    handoff[sizeof handoff - 1] = '\0';
    set_text_file_pattern_from(handoff);
    std::memcpy(rs.working_text_file, handoff, strnlen(handoff, sizeof rs.working_text_file - 1));
    if (text::load_text(handoff) > 0) {
      rs.menu_position.item = 1;
      rs.display_memory.item = 1;
      show_display_label();
      direct_display = true;
    }
  }
  rs.first_start = 0;
  if (direct_display) show_view_item(rs.menu_position.sub);
  main_menu();
}

}  // namespace startup
