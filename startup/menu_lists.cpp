// The menu bar's pull-downs as one table: each line's kind, text and action,
// and which actions change the settings. The menu bar shows what the table
// says; the main menu runs what it names.
#include <utility>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "devices/printer.h"
#include "dictionary/dictionary.h"
#include "help/help.h"
#include "search/search.h"
#include "startup/handoff.h"
#include "startup/main_menu.h"
#include "startup/setup_screens.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace startup {

namespace {

using Action = std::function<void()>;

// The rows an item of a pull-down draws over; given back when it is done.
struct Screen {
  // Corners are inclusive and zero-based: 24 and 79 are the last row and column of a 25 by 80 text
  // screen.
  int top, left, bottom, right;
};
constexpr Screen kWholeScreen{0, 0, 24, 79};
constexpr Screen kCypherScreen{0, 0, 22, 79};
// Rows 3 to 22 lie between the two rows that run_zepword passes to draw_frame, 2 and 23. What an
// item draws outside its rectangle is not put back by over().
constexpr Screen kSetupScreen{3, 0, 22, 79};

// Wraps a plain function so that the saved rows come back once it returns. An item that ends the
// program, as edit_text_file can after a hand-off, never reaches the restore. Items may save a
// smaller region of their own inside this one; the inner one is restored first.
Action over(Screen screen, void (*item)()) {
  return [screen, item] {
    ui::SavedRegion* saved = ui::save_region(screen.top, screen.left, screen.bottom, screen.right);
    item();
    ui::restore_region(saved);
  };
}

MenuEntry item(std::string label, Action action) {
  MenuEntry e;
  e.label = std::move(label);
  e.action = std::move(action);
  return e;
}

// An item after which the settings are marked changed.
MenuEntry setting(std::string label, Action action) {
  // Only the flag differs from item(); run_menu_item acts on it, so the action itself need not
  // mark the settings.
  MenuEntry e = item(std::move(label), std::move(action));
  e.changes_settings = true;
  return e;
}

MenuEntry toggle(const char* on, const char* off, bool (*is_on)(), Action action) {
  // Built on setting(), so each toggle marks the settings changed, and the "on" text becomes the
  // ordinary label.
  MenuEntry e = setting(on, std::move(action));
  e.kind = ui::MenuKind::toggle;
  e.off_label = off;
  e.is_on = is_on;
  return e;
}

// The action stays empty and the width is that of the neighbouring labels, 11 for "Block View "
// for example.
MenuEntry rule(int width) {
  MenuEntry e;
  e.kind = ui::MenuKind::separator;
  e.label = ui::separator(width).label;
  return e;
}

// Plain functions rather than captured values, so menu_lists() reads the state afresh each time it
// asks.
bool hyphen_on() { return core::settings().hyphen_mode != 0; }
bool sound_on() { return core::settings().sound_on != 0; }
bool maqaf_joins() { return core::options().maqaf_joins; }

// The maqaf joins the words on its sides, or no longer does; kept in the
// options file.
void toggle_maqaf() {
  core::Options& o = core::options();
  o.maqaf_joins = !o.maqaf_joins;
  // The options carry their own change mark; the settings mark that comes with toggle() does not
  // replace it.
  core::options_change();
  // The text engine holds its own copy of the mode, so it has to be told as well, just as
  // run_zepword does after loading the options.
  text::set_maqaf_mode(o.maqaf_joins ? 1 : 0);
  ui::click();
}

std::vector<PullDown> make_pull_downs() {
  std::vector<PullDown> p(MENU_BAR_ITEMS + 1);
  // The order matters: show_view_item stores the view number as the remembered Display ordinal, so
  // views 1 to 4 must stay the first to fourth selectable lines.
  p[1] = {"Display Current Text in Block, in Line or in Word View Mode - View Spreadsheet",
          {item("Block View ", [] { show_view_item(1); }), item("Line View  ", [] { show_view_item(2); }),
           rule(11), item("Word View  ", [] { show_view_item(3); }),
           item("Spreadsheet", [] { show_view_item(4); })}};
  // The first item has no over() because select_text_item restores the screen itself before it
  // shows the chosen text; an outer restore would act only after the view had closed.
  p[2] = {"Review or Edit a Text File or Select a Working Dictionary File",
          {item("Select a Text File       ", select_text_item),
           item("Edit a Text File         ", over(kWholeScreen, edit_text_file)),
           rule(25),
           item("Select Dictionary File   ",
                over(kWholeScreen, [] { dictionary::select_dictionary_file(); })),
           rule(25),
           setting("Select a Cypher        F8", over(kWholeScreen, cypher::select_cypher_dialog))}};
  p[3] = {"Locate Text Phrases by Numerical Value",
          {item("Find First Occurrence of a Value", search::find_first_value_item),
           item("Locate Phrase by Exact Number   ", search::exact_number_item),
           item("Locate Phrases by Number Range  ", search::number_range_item)}};
  p[4] = {"Select, Print, Add to or Build a Zephran Dictionary File",
          {item("Select Dictionary File", dictionary::select_dictionary_item),
           rule(22),
           item("Print Dictionary File ", dictionary::print_dictionary_item),
           item("Print Current Text    ", dictionary::print_text_item),
           rule(22),
           item("Add Text to Dictionary", dictionary::add_text_item),
           rule(22),
           item("Build a New Dictionary", dictionary::build_dictionary_item)}};
  // "Select a Value Set" is an item() and not a setting(): the start-up code reads the value set's
  // name from the options, not from the settings.
  p[5] = {"Set a Working Cypher, a Character Value, Print and/or List Char Assignments",
          {toggle(HYPHEN_ON_TEXT, HYPHEN_OFF_TEXT, hyphen_on, over(kCypherScreen, cypher::toggle_hyphen)),
           rule(25),
           setting("Select a Cypher        F8", over(kCypherScreen, cypher::select_cypher_dialog)),
           setting("Select Next Cypher       ", over(kCypherScreen, cypher::next_cypher_item)),
           setting("Select Previous Cypher   ", over(kCypherScreen, cypher::previous_cypher_item)),
           item("Select a Value Set       ", over(kCypherScreen, cypher::select_value_set_dialog)),
           item("Show Current Cypher    F7", over(kCypherScreen, cypher::show_current_cypher)),
           rule(25),
           item("Set a Char to a Value  F6", over(kCypherScreen, cypher::set_char_value)),
           rule(25),
           item("List Char Assignments  F5", over(kCypherScreen, cypher::list_assignments)),
           item("Print Char Assignments   ", over(kCypherScreen, cypher::print_char_assignments))}};
  p[6] = {"Setup Program Defaults: Working Drive, Working Directory, Printer Defaults",
          {toggle(SOUND_ON_TEXT, SOUND_OFF_TEXT, sound_on, over(kSetupScreen, toggle_sound)),
           rule(24),
           item("Set Printer Defaults    ", over(kSetupScreen, devices::printer_setup)),
           rule(24),
           item("Show System Setup    F10", over(kSetupScreen, show_system_setup)),
           rule(24),
           item("Set Default Directories ", over(kSetupScreen, directory_manager)),
           rule(24),
           item("Set Screen Update Speed ", over(kSetupScreen, screen_speed_manager)),
           rule(24),
           item("Set Text Character Set  ", over(kSetupScreen, charset_manager)),
           rule(24),
           toggle(MAQAF_ON_TEXT, MAQAF_OFF_TEXT, maqaf_joins, over(kSetupScreen, toggle_maqaf))}};
  p[7] = {"Enter General Help Menu or Obtain Information about Zephran",
          {item("General Help", [] { help::help_viewer("TABLE OF CONTENTS"); }),
           item("Information ", information_panel), item("F-Key Info  ", ui::function_key_box)}};
  p[8] = {"Exit Zephran Analysis System & Return to Main Menu", {item("Return to Main Menu", exit_item)}};
  return p;
}

}  // namespace

const std::vector<PullDown>& pull_downs() {
  // Built on the first call and constant afterwards, so references to its entries stay valid for
  // the whole run.
  static const std::vector<PullDown> table = make_pull_downs();
  return table;
}

void run_menu_item(int bar, int ordinal) {
  const std::vector<PullDown>& table = pull_downs();
  if (bar < 1 || bar >= static_cast<int>(table.size()) || ordinal < 1) return;
  // Turns the ordinal into an entry by counting selectable lines. In pull-down 6, ordinal 3 passes
  // the sound toggle (1), a separator, the printer item (2) and another separator, and lands on
  // "Show System Setup", which is entries[4].
  int counted = 0;
  for (const MenuEntry& e : table[bar].entries) {
    if (e.kind == ui::MenuKind::separator) continue;
    if (++counted != ordinal) continue;
    // Calling an empty std::function would throw, hence the test.
    if (e.action) e.action();
    // Actions return nothing, so the mark is set even when the user left the dialog without
    // choosing.
    if (e.changes_settings) core::settings_change();
    return;
  }
}

// The lists are refreshed in place in one static object. run_zepword hands their addresses to
// build_menu_bar, and main_menu calls this before each pass only for the refresh, ignoring the
// result.
MenuLists& menu_lists() {
  static MenuLists lists;
  const std::vector<PullDown>& table = pull_downs();
  for (int k = 1; k <= MENU_BAR_ITEMS; ++k) {
    ui::MenuList& list = lists.list[k];
    const std::vector<MenuEntry>& entries = table[k].entries;
    // One more than the entries, for the description: Display has 5 entries and so 6 elements.
    list.resize(entries.size() + 1);
    list[0] = ui::MenuItem(table[k].description);
    for (size_t i = 0; i < entries.size(); ++i) {
      const MenuEntry& e = entries[i];
      // A toggle without an is_on function counts as on and keeps its label.
      const bool off = e.kind == ui::MenuKind::toggle && e.is_on && !e.is_on();
      // Separators keep their place here, so a list index is not the ordinal that run_menu_item
      // takes.
      list[i + 1] = ui::MenuItem(off ? e.off_label : e.label, e.kind);
    }
  }
  return lists;
}

}  // namespace startup
