// Real keys: curses with keypad translation (terminfo knows the terminal's
// sequences) turned into the BIOS form, and the key waits that show the
// screen, follow resizes and turn Ctrl-C into the break handler's call.
#define NCURSES_WIDECHAR 1
#include <chrono>
#include <csignal>
#include <curses.h>

#include "platform/internal.h"

namespace platform {

void terminal_resized();

namespace {

// Curses codes of our own for the marks of a bracketed paste.
constexpr int kPasteBegins = KEY_MAX + 1, kPasteEnds = KEY_MAX + 2;

}  // namespace

namespace {

bool extended(uint8_t scan, RawKey& out) {
  out.ch = 0;
  out.scan = scan;
  return true;
}

bool function_key(int n, RawKey& out) {
  // F1-F10 59-68, Shift 84-93, Ctrl 94-103, Alt 104-113; F11/F12 133/134,
  // Shift 135/136, Ctrl 137/138, Alt 139/140. terminfo numbers the shifted
  // keys on from F13, the controlled from F25, Ctrl-Shift from F37, Alt from
  // F49.
  if (n < 1 || n > 60) return false;
  const int group = (n - 1) / 12, key = (n - 1) % 12;
  static const uint8_t first[5] = {59, 84, 94, 0, 104};
  static const uint8_t eleventh[5] = {133, 135, 137, 0, 139};
  if (group == 3) return false;  // Ctrl-Shift: the PC has no codes for them
  return extended(static_cast<uint8_t>(key < 10 ? first[group] + key : eleventh[group] + key - 10), out);
}

}  // namespace

bool decode_curses_key(int code, bool is_key_code, RawKey& out) {
  out = RawKey{0, 0};
  if (is_key_code) {
    if (code >= KEY_F(1) && code <= KEY_F(60)) return function_key(code - KEY_F(0), out);
    switch (code) {
      case KEY_UP: return extended(72, out);
      case KEY_DOWN: return extended(80, out);
      case KEY_LEFT: return extended(75, out);
      case KEY_RIGHT: return extended(77, out);
      case KEY_HOME:
      case KEY_FIND:
      case KEY_A1: return extended(71, out);
      case KEY_END:
      case KEY_SELECT:
      case KEY_C1: return extended(79, out);
      case KEY_PPAGE:
      case KEY_A3: return extended(73, out);
      case KEY_NPAGE:
      case KEY_C3: return extended(81, out);
      case KEY_B2: return extended(76, out);
      case KEY_IC: return extended(82, out);
      case KEY_DC: return extended(83, out);
      case KEY_BTAB: return extended(15, out);
      case KEY_BACKSPACE: out.ch = 8; return true;
      case KEY_ENTER: out.ch = 13; return true;
      default: return false;
    }
  }
  if (code < 0) return false;
  switch (code) {
    case 10:
    case 13: out.ch = 13; return true;
    case 8:
    case 127: out.ch = 8; return true;
    case 0: return false;  // Ctrl-Space and friends carry no character
    default: break;
  }
  if (code < 128) {
    out.ch = static_cast<uint8_t>(code);
    return true;
  }
  int byte = unicode_to_cp437(static_cast<char32_t>(code));
  if (byte < 0) return false;
  out.ch = static_cast<uint8_t>(byte);
  return true;
}

namespace {

// The system's key code of a decoded key: Ctrl-C is the break key.
int key_code_of(const RawKey& k) {
  if (k.ch == 3) return kBreakKey;
  return k.ch == 0 ? 500 + k.scan : k.ch;
}

}  // namespace

// Sequences that terminals and multiplexers send for the editing and cursor
// keys whatever their terminfo entry says (a tmux or screen session started
// with TERM=xterm sends ESC [1~ for Home, for instance). Unknown to curses,
// they would arrive as Esc followed by letters, and Home or End would leave
// the screen like Esc. Sequences the terminfo entry binds already are kept.
void define_common_terminal_keys() {
  static const struct {
    const char* sequence;
    int code;
  } keys[] = {
      {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
      {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},   {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
      {"\033[H", KEY_HOME},  {"\033OH", KEY_HOME},   {"\033[1~", KEY_HOME},  {"\033[7~", KEY_HOME},
      {"\033[F", KEY_END},   {"\033OF", KEY_END},    {"\033[4~", KEY_END},   {"\033[8~", KEY_END},
      {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE}, {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},
      {"\033OP", KEY_F(1)},  {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
  };
  for (const auto& k : keys)
    if (key_defined(k.sequence) == 0) define_key(k.sequence, k.code);
  // The marks around a bracketed paste.
  define_key("\033[200~", kPasteBegins);
  define_key("\033[201~", kPasteEnds);
}


namespace {

constexpr int kKeyWaitMs = 100;

// A read that times out takes the whole wait; one that comes back empty at
// once means the input has ended (a terminal that went away without a
// hang-up signal, or no terminal at all). Waiting on would spin for ever, so
// after a run of such reads the program ends as on a hang-up, through the
// path that gives the terminal back.
void end_when_input_is_gone(std::chrono::steady_clock::duration took, int& quick_empty_reads) {
  if (took >= std::chrono::milliseconds(kKeyWaitMs / 2)) {
    quick_empty_reads = 0;
    return;
  }
  if (++quick_empty_reads >= 20) raise(SIGHUP);
}

// The sequences are bound once per curses screen, before its first key.
void bind_common_keys_once() {
  static WINDOW* bound_for = nullptr;
  if (bound_for == stdscr) return;
  bound_for = stdscr;
  define_common_terminal_keys();
}
}  // namespace

namespace {

// The characters of a paste up to its end mark, as the character set's
// codes (control characters, line ends among them, dropped; the rest past
// kMaxPaste too). A paste whose end never comes ends when nothing more
// arrives for a while.
std::string read_paste() {
  std::string text;
  for (;;) {
    wtimeout(stdscr, 200);
    wint_t ch;
    const int r = wget_wch(stdscr, &ch);
    if (r == ERR) break;
    if (r == KEY_CODE_YES && ch == kPasteEnds) break;
    if (r == KEY_CODE_YES && ch == KEY_RESIZE) {
      terminal_resized();
      continue;
    }
    RawKey k;
    if (r == KEY_CODE_YES || !decode_curses_key(static_cast<int>(ch), false, k)) continue;
    if (k.ch < 32 || k.ch == 127) continue;
    if (text.size() < kMaxPaste) text.push_back(static_cast<char>(k.ch));
  }
  return text;
}

}  // namespace

int terminal_read_key() {
  terminal_present(true);
  bind_common_keys_once();
  g_in_key_wait = 1;
  int quick_empty_reads = 0;
  for (;;) {
    if (g_break_requested) {
      g_break_requested = 0;
      g_in_key_wait = 0;
      return kBreakKey;
    }
    wtimeout(stdscr, kKeyWaitMs);
    wint_t ch;
    const auto asked = std::chrono::steady_clock::now();
    int r = wget_wch(stdscr, &ch);
    if (r == ERR) {
      end_when_input_is_gone(std::chrono::steady_clock::now() - asked, quick_empty_reads);
      continue;
    }
    if (r == KEY_CODE_YES && ch == KEY_RESIZE) {
      terminal_resized();
      continue;
    }
    if (r == KEY_CODE_YES && ch == kPasteBegins) {
      std::string text = read_paste();
      if (!terminal_big_enough()) continue;  // held back, as any key below
      state().pastes.push_back(std::move(text));
      g_in_key_wait = 0;
      return 500 + kPasteScan;
    }
    if (r == KEY_CODE_YES && ch == kPasteEnds) continue;
    RawKey k;
    if (!decode_curses_key(static_cast<int>(ch), r == KEY_CODE_YES, k)) continue;
    // While the window is too small the user cannot see what a key would
    // answer: every key but Ctrl-C is held back and dropped, as keys typed
    // ahead of a screen are; the picture comes back with the window.
    if (!terminal_big_enough() && key_code_of(k) != kBreakKey) continue;
    g_in_key_wait = 0;
    return key_code_of(k);
  }
}

bool terminal_key_waiting() {
  if (g_break_requested) return true;
  // Long operations ask after every step; a terminal read costs a system
  // call, so after an empty answer the terminal is asked again only once a
  // millisecond has passed. A key still shows within that millisecond.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last_empty;
  const Clock::time_point now = Clock::now();
  if (now - last_empty < std::chrono::milliseconds(1)) return false;
  terminal_present(false);
  bind_common_keys_once();
  for (;;) {
    wtimeout(stdscr, 0);
    wint_t ch;
    int r = wget_wch(stdscr, &ch);
    if (r == ERR) {
      last_empty = now;
      return false;
    }
    if (r == KEY_CODE_YES && ch == KEY_RESIZE) {
      terminal_resized();
      continue;
    }
    if (r == KEY_CODE_YES && (ch == kPasteBegins || ch == kPasteEnds)) {
      if (ch == kPasteEnds) continue;
      ungetch(static_cast<int>(ch));
      return true;
    }
    RawKey k;
    if (!decode_curses_key(static_cast<int>(ch), r == KEY_CODE_YES, k)) continue;
    if (!terminal_big_enough() && key_code_of(k) != kBreakKey) continue;  // held back, as above
    // Put it back for the read that follows.
    if (r == KEY_CODE_YES) ungetch(static_cast<int>(ch));
    else unget_wch(static_cast<wchar_t>(ch));
    return true;
  }
}

}  // namespace platform
