// Whether the programs have a terminal to draw on. Without one (a cron job, a
// script, ssh without -t, TERM=dumb) they say so on one line and end at once,
// before curses is started: curses would draw into a file or onto a terminal
// that cannot place the cursor, and its key reads would return at once for
// ever.
#include "platform/platform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Last: term.h defines every terminfo capability as a macro (tone, lines ...).
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace platform {

std::string terminal_problem() {
  if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
  if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
  const char* term = std::getenv("TERM");
  if (!term || !*term) return "TERM is not set";
  // The terminal's description is read once here and dropped again; curses
  // reads it anew when it starts.
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) return std::string("TERM=") + term + " is not a known terminal type";
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return std::string("TERM=") + term + " cannot move the cursor";
  return std::string();
}

bool refuse_without_terminal(const char* program) {
  const std::string problem = terminal_problem();
  if (problem.empty()) return false;
  std::fprintf(stderr, "%s: Zephran needs a terminal of at least 80 x 25 characters (%s)\n", program,
               problem.c_str());
  return true;
}

}  // namespace platform
