// Key decoding through a real curses on a pseudo-terminal: the bytes a
// terminal sends for each key go into the master side, curses reads them with
// its keypad translation from terminfo, and decode_curses_key must give the
// BIOS form the system expects.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

struct KeyCase {
  const char* name;
  std::string bytes;
  uint8_t ch;
  uint8_t scan;
};

// A curses screen on a fresh pseudo-terminal.
class PtyCurses {
 public:
  explicit PtyCurses(const char* term) {
    std::setlocale(LC_ALL, "C.UTF-8");
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
    set_escdelay(25);
    screen_ = newterm(term, out_, in_);
    if (!screen_) return;
    set_term(screen_);
    raw();
    noecho();
    keypad(stdscr, TRUE);
    refresh();
    drain();
  }
  ~PtyCurses() {
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  bool ok() const { return screen_ != nullptr; }

  // Types bytes at the terminal and reads one key from curses.
  bool read(const std::string& bytes, int& code, bool& is_key_code) {
    drain();
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
    wtimeout(stdscr, 1000);
    wint_t ch;
    int r = wget_wch(stdscr, &ch);
    if (r == ERR) return false;
    code = static_cast<int>(ch);
    is_key_code = r == KEY_CODE_YES;
    return true;
  }
  // Nothing left over after one key (a sequence split into several keys).
  bool nothing_left() {
    wtimeout(stdscr, 60);
    wint_t ch;
    return wget_wch(stdscr, &ch) == ERR;
  }

 private:
  void drain() {
    char buffer[4096];
    while (::read(master_, buffer, sizeof buffer) > 0) {
    }
  }
  int master_ = -1, slave_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  SCREEN* screen_ = nullptr;
};

void check_keys(const char* term, const std::vector<KeyCase>& cases) {
  PtyCurses pty(term);
  ASSERT_TRUE(pty.ok()) << "no terminfo entry for " << term << " (package ncurses-term)";
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(term) + " " + c.name);
    int code = 0;
    bool is_key_code = false;
    ASSERT_TRUE(pty.read(c.bytes, code, is_key_code));
    platform::RawKey k{0xEE, 0xEE};
    ASSERT_TRUE(platform::decode_curses_key(code, is_key_code, k)) << "code " << code;
    EXPECT_EQ(k.ch, c.ch);
    EXPECT_EQ(k.scan, c.scan);
    EXPECT_TRUE(pty.nothing_left());
  }
}

// Keys that send the same bytes under both entries: characters and the keys
// whose sequences the two terminfo entries share.
const std::vector<KeyCase> kCommon = {
    {"F1", "\033OP", 0, 59},          {"F2", "\033OQ", 0, 60},
    {"F3", "\033OR", 0, 61},          {"F4", "\033OS", 0, 62},
    {"F5", "\033[15~", 0, 63},        {"F6", "\033[17~", 0, 64},
    {"F7", "\033[18~", 0, 65},        {"F8", "\033[19~", 0, 66},
    {"F9", "\033[20~", 0, 67},        {"F10", "\033[21~", 0, 68},
    {"F11", "\033[23~", 0, 133},      {"F12", "\033[24~", 0, 134},
    {"Shift-F1", "\033[1;2P", 0, 84}, {"Shift-F10", "\033[21;2~", 0, 93},
    {"Ctrl-F4", "\033[1;5S", 0, 97},  {"Up", "\033OA", 0, 72},
    {"Down", "\033OB", 0, 80},        {"Right", "\033OC", 0, 77},
    {"Left", "\033OD", 0, 75},        {"PgUp", "\033[5~", 0, 73},
    {"PgDn", "\033[6~", 0, 81},       {"Ins", "\033[2~", 0, 82},
    {"Del", "\033[3~", 0, 83},        {"Enter", "\r", 13, 0},
    {"Tab", "\t", 9, 0},              {"Backspace", "\x7f", 8, 0},
    {"Ctrl-H", "\x08", 8, 0},         {"Ctrl-C", "\x03", 3, 0},
    {"letter", "a", 'a', 0},          {"digit", "7", '7', 0},
    {"e acute", "\xc3\xa9", 130, 0},  {"box corner", "\xe2\x94\x8c", 218, 0},
    {"pound", "\xc2\xa3", 156, 0},
};

TEST(TerminalKeys, TmuxSequences) {
  std::vector<KeyCase> cases = kCommon;
  cases.push_back({"Home", "\033[1~", 0, 71});
  cases.push_back({"End", "\033[4~", 0, 79});
  check_keys("tmux-256color", cases);
}

TEST(TerminalKeys, XtermSequences) {
  std::vector<KeyCase> cases = kCommon;
  cases.push_back({"Home", "\033OH", 0, 71});
  cases.push_back({"End", "\033OF", 0, 79});
  check_keys("xterm-256color", cases);
}

// A multiplexer started under another TERM sends sequences its entry does
// not list; once the common ones are bound they still arrive as keys, not as
// Esc followed by letters (which would leave the screen like Esc).
TEST(TerminalKeys, CommonSequencesOutsideTheTerminfoEntry) {
  PtyCurses pty("xterm-256color");
  ASSERT_TRUE(pty.ok());
  platform::define_common_terminal_keys();
  const std::vector<KeyCase> cases = {
      {"Home", "\033[1~", 0, 71}, {"End", "\033[4~", 0, 79}, {"Home", "\033[7~", 0, 71},
      {"End", "\033[8~", 0, 79},  {"Up", "\033[A", 0, 72},   {"F1", "\033[11~", 0, 59},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.bytes.substr(1));
    int code = 0;
    bool is_key_code = false;
    ASSERT_TRUE(pty.read(c.bytes, code, is_key_code));
    platform::RawKey k{0xEE, 0xEE};
    ASSERT_TRUE(platform::decode_curses_key(code, is_key_code, k));
    EXPECT_EQ(k.scan, c.scan);
    EXPECT_TRUE(pty.nothing_left());
  }
}

TEST(TerminalKeys, EscAloneIsEscWithoutWaitingForMore) {
  PtyCurses pty("xterm-256color");
  ASSERT_TRUE(pty.ok());
  int code = 0;
  bool is_key_code = true;
  ASSERT_TRUE(pty.read("\033", code, is_key_code));
  platform::RawKey k;
  ASSERT_TRUE(platform::decode_curses_key(code, is_key_code, k));
  EXPECT_EQ(k.ch, 27);
}

TEST(DecodeKeys, CodesWithoutAKeyAreRefused) {
  struct Case {
    const char* name;
    int code;
    bool is_key_code;
  };
  const Case cases[] = {
      {"resize", KEY_RESIZE, true},
      {"mouse", KEY_MOUSE, true},
      {"euro sign, not in the code page", 0x20AC, false},
      {"Ctrl-Space", 0, false},
      {"Ctrl-Shift-F1", KEY_F(37), true},
  };
  for (const Case& c : cases) {
    platform::RawKey k;
    EXPECT_FALSE(platform::decode_curses_key(c.code, c.is_key_code, k)) << c.name;
  }
}

TEST(DecodeKeys, KeypadAndAlternativeNames) {
  struct Case {
    const char* name;
    int code;
    uint8_t ch, scan;
  };
  const Case cases[] = {
      {"KEY_FIND", KEY_FIND, 0, 71},     {"KEY_A1", KEY_A1, 0, 71},
      {"KEY_SELECT", KEY_SELECT, 0, 79}, {"KEY_C1", KEY_C1, 0, 79},
      {"KEY_A3", KEY_A3, 0, 73},         {"KEY_C3", KEY_C3, 0, 81},
      {"KEY_ENTER", KEY_ENTER, 13, 0},   {"KEY_BACKSPACE", KEY_BACKSPACE, 8, 0},
      {"Shift-F12", KEY_F(24), 0, 136},  {"Ctrl-F10", KEY_F(34), 0, 103},
      {"Alt-F1", KEY_F(49), 0, 104},
  };
  for (const Case& c : cases) {
    platform::RawKey k;
    ASSERT_TRUE(platform::decode_curses_key(c.code, true, k)) << c.name;
    EXPECT_EQ(k.ch, c.ch) << c.name;
    EXPECT_EQ(k.scan, c.scan) << c.name;
  }
}

}  // namespace

namespace {

// A typed letter is the byte of the screen's code page: é in Latin, alef in
// Hebrew, alpha in Greek; a letter the page lacks is no key.
TEST(DecodeKeys, TypedLettersInTheScreensCodePage) {
  struct Case {
    int code_page;
    int typed;
    int byte;  // -1: refused
  };
  const Case cases[] = {
      {437, 0xE9, 130}, {862, 0x05D0, 128}, {862, 0xE9, -1}, {737, 0x03B1, 152}, {737, 0x05D0, -1},
      {862, 0x2500, 196},  // the frames are the same in every page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code_page << " U+" << std::hex << c.typed);
    platform::set_screen_code_page(c.code_page);
    platform::RawKey k;
    const bool decoded = platform::decode_curses_key(c.typed, false, k);
    EXPECT_EQ(decoded, c.byte >= 0);
    if (decoded) {
      EXPECT_EQ(k.ch, c.byte);
    }
  }
  platform::set_screen_code_page(437);
}

}  // namespace
