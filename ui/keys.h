// Keyboard input in the system's key codes, the universal hot keys and the
// three sounds. Every key the program waits for comes through read_key.
#pragma once

#include <cstdint>

namespace ui {

namespace key {
constexpr int16_t BACKSPACE = 8, TAB = 9, ENTER = 13, ESC = 27;
constexpr int16_t F1 = 559, F2 = 560, F3 = 561, F4 = 562, F5 = 563, F6 = 564, F7 = 565,
                  F8 = 566, F9 = 567, F10 = 568, SHIFT_F10 = 593;
constexpr int16_t HOME = 571, UP = 572, PGUP = 573, LEFT = 575, RIGHT = 577, END = 579,
                  DOWN = 580, PGDN = 581, INS = 582, DEL = 583;
// A text the user pasted (platform::kPasteScan); platform::take_paste gives it.
constexpr int16_t PASTE = 500 + 0xF0;
}  // namespace key

constexpr int16_t HOTKEY_PASS = -999;

// Waits for one key and returns its code; the same value is left in key. A
// key variable holding HOTKEY_PASS on entry makes a hot key return at once.
// A paste is passed over (its text dropped): outside an entry field a paste
// does nothing.
int16_t read_key(int16_t& key);
int16_t read_key();
// The same for an entry field, which takes a paste: key::PASTE comes back,
// its text waiting for platform::take_paste.
int16_t read_key_or_paste();

void get_cursor_position(int& row, int& column);
void beep();   // when sound is on: divisors 700 then 850
void click();  // when sound is on: divisor 4600
void tone(uint16_t divisor);
void memory_report();
void function_key_box();

// The actions behind the hot keys and context help. The subsystems that own
// them register them at start-up; an action left empty does nothing.
struct HotKeyActions {
  void (*help)(const char* topic) = nullptr;     // F1 context help, F2 with "TABLE OF CONTENTS"
  void (*list_assignments)() = nullptr;          // F5
  void (*set_char_value)() = nullptr;            // F6
  void (*show_cypher)() = nullptr;               // F7
  void (*select_cypher)() = nullptr;             // F8
  void (*system_setup)() = nullptr;              // F10
};

// Module state of the keyboard: the busy flag of each hot key, the actions,
// and the dictionary listing flag that refuses cypher changes.
struct KeyState {
  HotKeyActions actions;
  int help_busy = 0, f5_busy = 0, f6_busy = 0, f7_busy = 0, f8_busy = 0, f9_busy = 0,
      f10_busy = 0, shift_f10_busy = 0;
  int dictionary_in_progress = 0;
};
KeyState& key_state();

// Opens the help viewer at a topic through the registered action.
void open_help(const char* topic);

}  // namespace ui
