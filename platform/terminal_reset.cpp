// The sequences that give a terminal back after a program that had it in
// full-screen mode died without ending that mode. Kept apart: term.h defines
// macros that would clash with the names of the rest of the layer.
#include <curses.h>
#include <term.h>

#include <string>

namespace platform {

std::string terminal_reset_sequence();

namespace {

// A string capability of the terminal, or the common one when it has none.
std::string capability(const char* name, const char* common) {
  static bool looked = false, have = false;
  if (!looked) {
    looked = true;
    int error = 0;
    have = setupterm(nullptr, 1, &error) == OK;
  }
  if (!have) return common;
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<const char*>(-1) ? common : s;
}

}  // namespace

std::string terminal_reset_sequence() {
  // The program's own modes go too: bracketed paste off, the terminal's
  // implicit bidi mode back.
  return capability("sgr0", "\033[m") + capability("rmkx", "\033[?1l\033>") +
         capability("rmcup", "\033[?1049l") + capability("cnorm", "\033[?25h") + "\033[?2004l\033[8h";
}

}  // namespace platform
