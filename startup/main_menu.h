// The workbench after platform start-up: command line, start-up steps, the
// menu bar with its eight pull-downs, the menu loop and the program's exits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/windows.h"

namespace startup {

constexpr const char* MENU_BAR_TEXT =
    "Display     Select    Search     Zephran     Cypher     Setup     Help     Exit";
constexpr int MENU_BAR_ITEMS = 8;

// The texts of the toggle items.
constexpr const char* HYPHEN_ON_TEXT = "Toggle Hyphen (Now ON )  ";
constexpr const char* HYPHEN_OFF_TEXT = "Toggle Hyphen (Now OFF)  ";
constexpr const char* SOUND_ON_TEXT = "Toggle Sound (Now ON )  ";
constexpr const char* SOUND_OFF_TEXT = "Toggle Sound (Now OFF)  ";

// One line of a pull-down: its kind, its text (a toggle's while its setting
// is on), what choosing it does, and whether that changes the settings (they
// are marked changed after the action). A toggle shows off_label while
// is_on() is false.
struct MenuEntry {
  ui::MenuKind kind = ui::MenuKind::item;
  std::string label;
  std::function<void()> action;
  bool changes_settings = false;
  std::string off_label;
  bool (*is_on)() = nullptr;
};
struct PullDown {
  std::string description;  // row 1 while the pull-down is open
  std::vector<MenuEntry> entries;
};
// The menu bar's pull-downs; element 0 is unused so that element k belongs
// to bar item k.
const std::vector<PullDown>& pull_downs();
// Runs the entry of pull-down `bar` that the menu's ordinal names (items and
// toggles counted from 1, separators not); nothing for an ordinal or a bar
// item the menu does not have.
void run_menu_item(int bar, int ordinal);

// The pull-downs as the menu bar shows them: list[k] belongs to bar item k,
// its element 0 the description, the toggles' texts as their settings are
// now (brought up to date by every call).
struct MenuLists {
  ui::MenuList list[MENU_BAR_ITEMS + 1];
};
MenuLists& menu_lists();

// The items the workbench's own screens answer (the rest belong to the
// subsystems).
void show_view_item(int view);  // Display: 1 Block, 2 Line, 3 Word View, 4 Spreadsheet
void select_text_item();        // Select: choose a text, then show it
void toggle_sound();            // Setup: "Toggle Sound"
void exit_item();               // Exit: "Return to Main Menu" after a yes

// The whole program once the platform is up. Returns the exit code of the
// refusals; the other exits end the program from inside.
int run_zepword(int argc, char** argv);
// Shows a view (1 Block View, 2 Line View, 3 Word View, 4 Spreadsheet) and the
// views it hands on to; the last text view shown (1 or 2) or 0.
int display_dispatch(int choice);
// The Ctrl-Break handler: gives the screen back and ends with code 1.
void forced_exit();
// The Help menu's Information panel.
void information_panel();

}  // namespace startup
