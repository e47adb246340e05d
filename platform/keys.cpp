// The keyboard as DOS functions 08h and 0Bh give it: one key per call, an
// extended key as 0 followed by its scan code, Ctrl-C and Ctrl-Break through
// the break handler. The headless back end hands out a script of keys.
#include "platform/internal.h"

namespace platform {

namespace {

// Pops the next key of the script; an empty script ends the test run.
int next_script_key() {
  PlatformState& s = state();
  // A refill may look at the screen the program now waits on and add keys.
  if (s.keys.empty() && s.script_refill && !s.script_refill()) throw ScriptExhausted{};
  if (s.keys.empty()) throw ScriptExhausted{};
  int code = s.keys.front();
  s.keys.pop_front();
  return code;
}

void run_break_handler() {
  PlatformState& s = state();
  if (s.break_handler) {
    s.break_handler();
    return;
  }
  // Without a handler of the program's own, Ctrl-Break ends it, as DOS does.
  exit_program(1);
}

}  // namespace

bool char_waiting() {
  PlatformState& s = state();
  if (s.pending_scan >= 0) return true;
  if (s.headless) return s.key_pending || (s.type_ahead && !s.keys.empty());
  return terminal_key_waiting();
}

int get_char() {
  PlatformState& s = state();
  if (s.pending_scan >= 0) {
    int scan = s.pending_scan;
    s.pending_scan = -1;
    return scan;
  }
  s.key_pending = false;
  for (;;) {
    int code = s.headless ? next_script_key() : terminal_read_key();
    if (code == kBreakKey) {
      run_break_handler();
      continue;  // a handler that returns lets the wait go on
    }
    if (code >= 500) {
      s.pending_scan = (code - 500) & 0xFF;
      return 0;
    }
    return code & 0xFF;
  }
}

void set_break_handler(void (*handler)()) { state().break_handler = handler; }

void headless_push_keys(std::initializer_list<int> codes) {
  for (int c : codes) state().keys.push_back(c);
}

void headless_push_keys(const std::vector<int>& codes) {
  for (int c : codes) state().keys.push_back(c);
}

std::string take_paste() {
  PlatformState& s = state();
  if (s.pastes.empty()) return std::string();
  std::string text = std::move(s.pastes.front());
  s.pastes.pop_front();
  return text;
}

void headless_paste(const std::string& text) {
  state().keys.push_back(500 + kPasteScan);
  state().pastes.push_back(text.substr(0, kMaxPaste));
}

void headless_type(const std::string& text) {
  for (char c : text) state().keys.push_back(static_cast<unsigned char>(c));
}

size_t headless_keys_left() { return state().keys.size(); }

void headless_set_script_refill(bool (*refill)()) { state().script_refill = refill; }

void headless_set_type_ahead(bool on) { state().type_ahead = on; }

void headless_key_pending(bool pending) { state().key_pending = pending; }

void tone(uint16_t divisor) {
  PlatformState& s = state();
  if (s.headless) {
    s.tones.push_back(divisor);
    return;
  }
  terminal_bell();
}

const std::vector<uint16_t>& headless_tones() { return state().tones; }

void headless_clear_tones() { state().tones.clear(); }

}  // namespace platform
