// The menu bar's pull-down lists with their two toggle items.
#include "startup/main_menu.h"

namespace startup {

namespace {

void fill_menu_lists(MenuLists& m) {
  using ui::separator;
  m.list[0] = {};
  m.list[1] = {"Display Current Text in Block, in Line or in Word View Mode - View Spreadsheet",
               "Block View ", "Line View  ", separator(11), "Word View  ", "Spreadsheet"};
  m.list[2] = {"Review or Edit a Text File or Select a Working Dictionary File",
               "Select a Text File       ",
               "Edit a Text File         ",
               separator(25),
               "Select Dictionary File   ",
               separator(25),
               "Select a Cypher        F8"};
  m.list[3] = {"Locate Text Phrases by Numerical Value", "Find First Occurrence of a Value",
               "Locate Phrase by Exact Number   ", "Locate Phrases by Number Range  "};
  m.list[4] = {"Select, Print, Add to or Build a Zephran Dictionary File",
               "Select Dictionary File",
               separator(22),
               "Print Dictionary File ",
               "Print Current Text    ",
               separator(22),
               "Add Text to Dictionary",
               separator(22),
               "Build a New Dictionary"};
  m.list[5] = {"Set a Working Cypher, a Character Value, Print and/or List Char Assignments",
               HYPHEN_ON_TEXT,
               separator(25),
               "Select a Cypher        F8",
               "Select Next Cypher       ",
               "Select Previous Cypher   ",
               "Select a Value Set       ",
               "Show Current Cypher    F7",
               separator(25),
               "Set a Char to a Value  F6",
               separator(25),
               "List Char Assignments  F5",
               "Print Char Assignments   "};
  m.list[6] = {"Setup Program Defaults: Working Drive, Working Directory, Printer Defaults",
               SOUND_ON_TEXT,
               separator(24),
               "Set Printer Defaults    ",
               separator(24),
               "Show System Setup    F10",
               separator(24),
               "Set Default Directories ",
               separator(24),
               "Set Screen Update Speed ",
               separator(24),
               "Set Text Character Set  ",
               separator(24),
               MAQAF_OFF_TEXT};
  m.list[7] = {"Enter General Help Menu or Obtain Information about Zephran", "General Help",
               "Information ", "F-Key Info  "};
  m.list[8] = {"Exit Zephran Analysis System & Return to Main Menu", "Return to Main Menu"};
}

}  // namespace

MenuLists& menu_lists() {
  static MenuLists lists = [] {
    MenuLists m;
    fill_menu_lists(m);
    return m;
  }();
  return lists;
}

void reset_menu_lists() { fill_menu_lists(menu_lists()); }

// Element 1 of the Cypher and Setup pull-downs is the toggle; the element is
// replaced, the width stays, so an open bar shows the new text next time.
void set_hyphen_item_text(int on) { menu_lists().list[5][1] = on ? HYPHEN_ON_TEXT : HYPHEN_OFF_TEXT; }

void set_sound_item_text(int on) { menu_lists().list[6][1] = on ? SOUND_ON_TEXT : SOUND_OFF_TEXT; }

// The Setup pull-down's last item toggles the maqaf's joining.
void set_maqaf_item_text(int on) {
  ui::MenuList& setup = menu_lists().list[6];
  setup[setup.size() - 1] = on ? MAQAF_ON_TEXT : MAQAF_OFF_TEXT;
}

}  // namespace startup
