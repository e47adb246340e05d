// The workbench after platform start-up: command line, start-up steps, the
// menu bar with its eight pull-downs, the menu loop and the program's exits.
#pragma once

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
constexpr const char* MAQAF_ON_TEXT = "Maqaf Joins Words: ON   ";
constexpr const char* MAQAF_OFF_TEXT = "Maqaf Joins Words: OFF  ";

// The eight pull-downs of the menu bar; list[0] is unused so that list[k]
// belongs to bar item k.
struct MenuLists {
  ui::MenuList list[MENU_BAR_ITEMS + 1];
};
MenuLists& menu_lists();
// Puts every pull-down back to its start texts (toggles showing ON).
void reset_menu_lists();
// The toggle texts of the menu bar's Cypher and Setup pull-downs.
void set_hyphen_item_text(int on);
void set_sound_item_text(int on);
void set_maqaf_item_text(int on);

// The whole program once the platform is up. Returns the exit code of the
// refusals; the other exits end the program from inside.
int run_zepword(int argc, char** argv);
// Runs a Display choice (1-4) and the view changes the views ask for; the
// last text view shown (1 Block View, 2 Line View) or 0.
int display_dispatch(int choice);
// The Ctrl-Break handler: gives the screen back and ends with code 1.
void forced_exit();
// The Help menu's Information panel.
void information_panel();

}  // namespace startup
