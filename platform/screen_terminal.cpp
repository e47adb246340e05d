// The real screen: the cell array drawn with ncursesw at the top left of the
// terminal. Curses keeps its own copy and sends only what changed, so a
// refresh at every key wait is cheap.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/internal.h"

namespace platform {

namespace {

SCREEN* screen = nullptr;
bool colours = false;
uint32_t last_present = 0;
bool too_small_shown = false;

// PC colour numbers (blue = 1, green = 2, ...) in curses' order.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The curses attributes of a PC attribute byte. The three the system uses
// are plain normal, reverse video and dark grey on black, shown as the
// terminal's own dim text, so they look right on any terminal and in any
// colour scheme; the others get the adapter's colours where the terminal
// has them.
attr_t attributes_of(uint8_t a, short& pair) {
  pair = 0;
  if (a == 0x08) return A_DIM;
  attr_t extra = 0;
  if (a & 0x08) extra |= A_BOLD;
  if (a & 0x80) extra |= A_BLINK;
  const uint8_t fg = a & 0x07, bg = (a >> 4) & 0x07;
  if (fg == 7 && bg == 0) return A_NORMAL | extra;
  if (fg == 0 && bg == 7) return A_REVERSE | extra;
  if (fg == 0 && bg == 0) return A_INVIS;  // hidden text stays hidden
  if (state().mode == 7) {
    // Monochrome adapter: foreground 1 is underlined text, the rest normal.
    if (fg == 1 && bg == 0) return A_UNDERLINE | extra;
    return (bg != 0 ? A_REVERSE : A_NORMAL) | extra;
  }
  if (!colours) return (bg > fg ? A_REVERSE : A_NORMAL) | extra;
  pair = static_cast<short>(1 + fg + bg * 8);
  return extra;
}

bool big_enough() {
  if (!screen) return true;
  int rows, columns;
  getmaxyx(stdscr, rows, columns);
  return rows >= kRows && columns >= kColumns;
}

void show_too_small() {
  erase();
  int rows, columns;
  getmaxyx(stdscr, rows, columns);
  // Word by word over as many lines as it takes, so a narrow window still
  // shows the whole request.
  const std::string text = "Zephran needs a window of 80 x 25 characters: please make it larger.";
  int row = 0;
  size_t at = 0;
  while (at < text.size() && row < rows && columns > 0) {
    size_t take = text.size() - at;
    if (take > static_cast<size_t>(columns)) {
      take = static_cast<size_t>(columns);
      const size_t blank = text.rfind(' ', at + take);
      if (blank != std::string::npos && blank > at) take = blank - at;
    }
    mvaddnstr(row++, 0, text.c_str() + at, static_cast<int>(take));
    at += take;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  curs_set(0);
  refresh();
  too_small_shown = true;
}

}  // namespace

// Modes of the terminal the program sets while it runs, and their undoing
// at every end: bracketed paste, so that a pasted text arrives as one paste
// rather than as keys typed ahead (which are dropped); and the explicit
// bidi mode (ECMA-48 BDSM reset), since the rows are already put in visual
// order and a terminal that reorders by itself would turn them back.
constexpr const char* kModesOn = "\033[?2004h\033[8l";
constexpr const char* kModesOff = "\033[?2004l\033[8h";

void terminal_start() {
  std::setlocale(LC_ALL, "");
  // With no locale set at all (plain ASCII), the box-drawing characters
  // would come out as escapes; the terminals in use today speak UTF-8.
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  // After an Esc, curses waits this long for the rest of an escape
  // sequence before it hands the Esc over. Terminals, tmux, ssh and the
  // Linux console write a key's whole sequence at once, so it is already
  // there when the Esc is read: through tmux and through ssh every sequence
  // was decoded even with 1 ms, on a busy machine too. 5 ms keeps a margin
  // for lines that deliver a sequence piece by piece, and leaves Esc about
  // as quick as any other key. An ESCDELAY in the environment still wins
  // (curses reads it as it starts).
  set_escdelay(5);
  screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    std::fprintf(stderr, "Zephran needs a terminal (TERM=%s is not usable).\n",
                 std::getenv("TERM") ? std::getenv("TERM") : "");
    std::exit(1);
  }
  set_term(screen);
  raw();  // Ctrl-C arrives as a key and becomes the break handler's call
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  std::fputs(kModesOn, stdout);
  std::fflush(stdout);
  if (has_colors() && start_color() == OK) {
    colours = COLOR_PAIRS >= 65;
    if (colours) {
      for (short bg = 0; bg < 8; ++bg)
        for (short fg = 0; fg < 8; ++fg)
          init_pair(static_cast<short>(1 + fg + bg * 8), kCursesColour[fg], kCursesColour[bg]);
    }
  }
  if (!big_enough()) {
    // Ask the terminal to grow to 25 x 80 (most X terminals do), then give it
    // a moment to answer with a resize.
    std::fputs("\033[8;25;80t", stdout);
    std::fflush(stdout);
    wtimeout(stdscr, 300);
    wint_t ch;
    int r = wget_wch(stdscr, &ch);
    if (r != ERR && !(r == KEY_CODE_YES && ch == KEY_RESIZE)) {
      if (r == KEY_CODE_YES) ungetch(static_cast<int>(ch));
      else unget_wch(static_cast<wchar_t>(ch));
    }
  }
  clearok(stdscr, TRUE);
}

bool has_capability(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

void terminal_stop() {
  if (!screen) return;
  curs_set(1);
  endwin();
  std::fputs(kModesOff, stdout);
  // A terminal with a screen of its own for full-screen programs drops the
  // picture with it. One without (TERM=linux, vt100) would keep the frame,
  // cut by any resize, above whatever is printed on the way out, so it is
  // cleared, leaving the cursor at the top.
  if (!has_capability("rmcup") && has_capability("clear")) putp(tigetstr("clear"));
  std::fflush(stdout);
}

void terminal_resized() {
  if (!screen) return;
  too_small_shown = false;
  clearok(stdscr, TRUE);
  erase();
  terminal_present(true);
}

void terminal_present(bool force) {
  if (!screen) return;
  uint32_t now = milliseconds();
  if (!force && now - last_present < 33) return;
  last_present = now;
  if (!big_enough()) {
    if (!too_small_shown) show_too_small();
    return;
  }
  if (too_small_shown) {
    too_small_shown = false;
    erase();
  }
  const PlatformState& s = state();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      uint16_t cell = s.cells[row * kColumns + column];
      short pair;
      attr_t attr = attributes_of(static_cast<uint8_t>(cell >> 8), pair);
      wchar_t text[2] = {static_cast<wchar_t>(screen_glyph(static_cast<uint8_t>(cell & 0xFF))), 0};
      cchar_t cc;
      setcchar(&cc, text, attr, pair, nullptr);
      mvadd_wch(row, column, &cc);
    }
  }
  const bool hidden = (s.cursor_start & 0x20) != 0 || s.cursor_start > s.cursor_end + 16;
  if (hidden) {
    curs_set(0);
  } else {
    curs_set(s.cursor_end - s.cursor_start >= 4 ? 2 : 1);
  }
  move(s.cursor_row, s.cursor_column);
  refresh();
}

bool terminal_big_enough() { return big_enough(); }

void terminal_bell() {
  if (screen) beep();
}

}  // namespace platform
