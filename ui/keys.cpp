// Keyboard input in the system's key codes, the universal hot keys with their
// busy flags, the sounds, the memory report and the function-key box.
#include "ui/keys.h"

#include <cstdio>
#include <string>

#include "core/run_state.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace ui {

// Turns raw console input into key codes and runs the universal hot keys on the way. A key passes
// from next_key to the inner read_key, which returns plain characters at once and hands extended
// codes to run_hot_key, looping until one belongs to the caller. Busy flags, registered actions
// and the dictionary flag share the one KeyState. An action may itself wait for keys through
// read_key, so its busy flag decides what the same hot key does while it is still running.
KeyState& key_state() {
  static KeyState state;
  return state;
}

namespace {

// Holds a busy flag at 1 while a hot key's action runs, also when the action
// is left by a forced exit.
struct Busy {
  // The destructor clears the flag instead of restoring an earlier value, so a Busy may be built
  // only while its flag is 0. Each case of run_hot_key tests the flag first.
  int& flag;
  explicit Busy(int& f) : flag(f) { flag = 1; }
  ~Busy() { flag = 0; }
};

void refuse_during_dictionary(const char* first, const char* second, const char* third,
                              const char* last) {
  message_box({"P R O B L E M", " ", first, second, "Dictionary was being Produced",
               "This would Create a Conflict in", "the Resulting Dictionary", " ", third, last,
               " "},
              1, 1);
}

// What a hot key's row leaves behind.
enum class After { READ_AGAIN, RETURN };

// READ_AGAIN makes read_key wait for another key; RETURN hands key, possibly rewritten here, to
// the caller.
After run_hot_key(int16_t& key) {
  KeyState& ks = key_state();
  HotKeyActions& act = ks.actions;
  switch (key) {
    case key::F2:
      if (!ks.help_busy) {
        Busy busy(ks.help_busy);
        open_help("TABLE OF CONTENTS");
        // Seen only by a caller that entered with HOTKEY_PASS: it gets 0 instead of the F2 code.
        key = 0;
      }
      return After::READ_AGAIN;
    case key::F5:
      // F5 pressed inside the running listing reaches the listing's own key wait as ENTER. F7, F9
      // and F10 turn into ESC in the same way.
      if (ks.f5_busy) {
        key = key::ENTER;
        return After::RETURN;
      }
      if (act.list_assignments) {
        Busy busy(ks.f5_busy);
        act.list_assignments();
      }
      return After::READ_AGAIN;
    case key::F6:
      // Unlike F5, F6 is returned to the caller: its code stays in key after the action or while
      // busy, and becomes 0 when the change is refused. F8 follows the same pattern.
      if (ks.f6_busy) return After::RETURN;
      {
        Busy busy(ks.f6_busy);
        // A new character value would change the dictionary being listed.
        if (ks.dictionary_in_progress == 1) {
          refuse_during_dictionary("A Request was made to Change a", "Character Value while a ZEPHRAN",
                                   "You Can Not Change a", "Character Value at this Time");
          key = 0;
        } else if (act.set_char_value) {
          act.set_char_value();
        }
      }
      return After::RETURN;
    case key::F7:
      if (ks.f7_busy) {
        key = key::ESC;
        return After::RETURN;
      }
      if (act.show_cypher) {
        Busy busy(ks.f7_busy);
        act.show_cypher();
      }
      return After::READ_AGAIN;
    case key::F8:
      if (ks.f8_busy) return After::RETURN;
      {
        Busy busy(ks.f8_busy);
        if (ks.dictionary_in_progress == 1) {
          refuse_during_dictionary("A Request was made to Change the", "Current Cypher while a ZEPHRAN",
                                   "You Can Not Change the Current", "Cypher Number at this Time");
          key = 0;
        } else if (act.select_cypher) {
          act.select_cypher();
        }
      }
      return After::RETURN;
    case key::F9:
      // The box waits in message_box, which closes on any key returned to it, so a second F9
      // arrives as ESC and closes the box.
      if (ks.f9_busy) {
        key = key::ESC;
        return After::RETURN;
      }
      {
        Busy busy(ks.f9_busy);
        function_key_box();
      }
      return After::READ_AGAIN;
    case key::F10:
      if (ks.f10_busy) {
        key = key::ESC;
        return After::RETURN;
      }
      if (act.system_setup) {
        Busy busy(ks.f10_busy);
        act.system_setup();
      }
      return After::READ_AGAIN;
    case key::SHIFT_F10:
      // While the report is up the key is swallowed and the wait goes on, so it does not close the
      // box.
      if (!ks.shift_f10_busy) {
        Busy busy(ks.shift_f10_busy);
        memory_report();
        key = 0;
      }
      return After::READ_AGAIN;
    default:
      return After::RETURN;
  }
}

// One key from the console: a-z upper-cased, an extended key as 500 + scan.
// Keys typed ahead are thrown away.
int16_t next_key(bool& extended) {
  // A first value of 0 announces an extended key whose scan code follows: 0 then 59 gives 559,
  // key::F1.
  int c = platform::get_char();
  int16_t code;
  extended = c == 0;
  if (extended)
    code = static_cast<int16_t>(500 + platform::get_char());
  else
    code = static_cast<int16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  // The && reads a second value only after a 0, so an extended key is removed as a pair and a
  // plain character alone.
  while (platform::char_waiting()) {
    // A paste typed ahead goes with its text.
    if (platform::get_char() == 0 && platform::get_char() == platform::kPasteScan) platform::take_paste();
  }
  return code;
}

int16_t read_key(int16_t& key, bool paste_wanted) {
  // Kept now because the first key read overwrites key, and HOTKEY_PASS is tested only after a hot
  // key has run.
  const int16_t entry = key;
  for (;;) {
    bool extended = false;
    key = next_key(extended);
    if (!extended) return key;
    if (key == key::PASTE) {
      if (paste_wanted) return key;
      platform::take_paste();
      continue;
    }
    // Actions draw windows and may move the cursor; the caller's position is put back before the
    // next wait or the return.
    int row = 0, column = 0;
    get_cursor_position(row, column);
    After after = run_hot_key(key);
    set_cursor_position(row, column);
    if (after == After::RETURN || entry == HOTKEY_PASS) return key;
  }
}

}  // namespace

int16_t read_key(int16_t& key) { return read_key(key, false); }

int16_t read_key() {
  // Starting from 0 means this form never enters with HOTKEY_PASS.
  int16_t key = 0;
  return read_key(key, false);
}

int16_t read_key_or_paste() {
  int16_t key = 0;
  return read_key(key, true);
}

void get_cursor_position(int& row, int& column) { platform::get_cursor_position(row, column); }

void tone(uint16_t divisor) { platform::tone(divisor); }

void beep() {
  if (core::settings().sound_on != 1) return;
  tone(700);
  tone(850);
}

void click() {
  if (core::settings().sound_on != 1) return;
  tone(4600);
}

void memory_report() {
  char line[40];
  // The figure is taken before message_box reserves pool space for the cells it covers, so the box
  // does not count itself.
  std::snprintf(line, sizeof line, "Memory = %ld", static_cast<long>(platform::pool_available()));
  message_box({"Memory Pool Report", "Current Available Memory", " ", line}, 1, 1);
}

// Each row from edge, inside and the notes is 47 characters wide (23 + 1 + 23). The columns line
// up only because of that, since message_box is called without centring. The 20 lines make a box
// from row 0 to row 24.
void function_key_box() {
  const char h = static_cast<char>(196), v = static_cast<char>(179);
  auto edge = [&](int left, int right) {
    std::string one = std::string(1, static_cast<char>(left)) + std::string(21, h) +
                      std::string(1, static_cast<char>(right));
    return one + " " + one;
  };
  auto inside = [&](const std::string& a, const std::string& b) {
    // Pads or cuts to the 21 cells between two bars: "[F1]" gets 17 blanks.
    auto fit = [](std::string s) {
      s.resize(21, ' ');
      return s;
    };
    return std::string(1, v) + fit(a) + v + " " + v + fit(b) + v;
  };
  struct Pair {
    const char *left_key, *left_name, *right_key, *right_name;
  };
  static const Pair pairs[] = {
      {"[F1]", "  Context Help       ", "[F2]", "  General Help       "},
      {"[F3]", "  More Help          ", "[F4]", "  Show KeyPad Setup  "},
      {"[F5]", "List Char Assignments", "[F6]", "Change a Char Assign "},
      {"[F7]", " List Current Cypher ", "[F8]", "Change Current Cypher"},
      {"[F9]", "  Show F-Key Setup   ", "[F10]", "  Show System Setup  "},
  };
  LineArray lines = {"F U N C T I O N   K E Y S", edge(218, 191)};
  bool first = true;
  for (const Pair& p : pairs) {
    if (!first) lines.push_back(edge(195, 180));
    first = false;
    lines.push_back(inside(p.left_key, p.right_key));
    lines.push_back(inside(p.left_name, p.right_name));
  }
  lines.push_back(edge(192, 217));
  lines.push_back("Note: The F3 and F4 apply only to specific     ");
  lines.push_back("      sections of ZEPHRAN.  The other f-keys   ");
  lines.push_back("      are universal throughout Text Analysis.  ");
  message_box(lines, 0, 1);
}

void open_help(const char* topic) {
  if (key_state().actions.help) key_state().actions.help(topic);
}

}  // namespace ui
