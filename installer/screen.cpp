// The installer's screen and keys: console text at the cursor, centred and
// left-aligned message lines, the key reader, the yes/no and Enter waits and
// the choice dialog of the configuration and snow menus.
#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "installer/installer.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace installer {

namespace {

constexpr uint16_t BELL_DIVISOR = 1193;   // about 1000 Hz
// By the same reckoning as the bell, the PC timer's 1,193,182 Hz divided by 2400 gives about 497
// Hz, roughly an octave lower.
constexpr uint16_t SHORT_TONE_DIVISOR = 2400;
constexpr uint8_t MARKER = 16;           // the arrow before the selected entry

void put_char_at(char c, int row, int column) {
  char cell[2] = {c, '\0'};
  ui::put_text(cell, ui::screen_offset(row, column), 1);
}

// Only letters count as word characters in the installer's menus; any other
// first character makes an entry a separator.
bool selectable(const std::string& entry) {
  // Text may hold bytes above 127, negative where char is signed; without the cast isalpha would
  // get a value outside its range.
  return !entry.empty() && std::isalpha(static_cast<unsigned char>(entry[0]));
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int text_width(const std::string& s) { return static_cast<int>(s.size()); }

// Handles code points up to U+FFFF, in at most three bytes. The double line, CP437 205, is U+2550
// and comes out as E2 95 90.
void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The screen under a menu, given back when the menu closes. When the program
// ends inside the menu (Ctrl-Break), the region is freed and the screen left
// as it stands.
struct MenuRegion {
  ui::SavedRegion* region;
  explicit MenuRegion(ui::SavedRegion* r) : region(r) {}
  MenuRegion(const MenuRegion&) = delete;
  MenuRegion& operator=(const MenuRegion&) = delete;
  ~MenuRegion() {
    if (std::uncaught_exceptions() == 0) {
      ui::restore_region(region);
      return;
    }
    // Restoring the region also repaints the old cells, so the present screen is copied first and
    // written back after, which keeps the menu in sight.
    std::vector<uint16_t> now(platform::kCells);
    ui::read_cells(now.data(), 0, platform::kCells);
    ui::restore_region(region);
    ui::write_cells(now.data(), 0, platform::kCells);
  }
};

}  // namespace

int read_installer_key() {
  platform::present();
  int c = platform::get_char();
  // An extended key arrives as 0 followed by its scan code: the up arrow, scan code 72, becomes
  // 572, clear of the letter range tested next.
  int key = c == 0 ? 500 + platform::get_char() : c;
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  while (platform::char_waiting()) {
    // The second byte of an extended key goes with its 0; left behind, it would be read later as a
    // key of its own.
    if (platform::get_char() == 0) platform::get_char();
  }
  return key;
}

void console_text(const std::string& text) {
  int row = 0, column = 0;
  platform::get_cursor_position(row, column);
  for (char c : text) {
    switch (c) {
      case '\n':  // text-mode output: a line end is carriage return and line feed
        column = 0;
        ++row;
        break;
      case '\r':
        column = 0;
        break;
      case '\a':
        platform::tone(BELL_DIVISOR);
        break;
      case '\b':
        if (column > 0) --column;
        break;
      default:
        put_char_at(c, row, column);
        // Wrapping happens as soon as the last column is filled, so a line end right after a full
        // row leaves an empty row.
        if (++column == platform::kColumns) {
          column = 0;
          ++row;
        }
    }
    // One character moves down by at most one row, so a single scroll brings the position back
    // onto the screen.
    if (row == platform::kRows) {
      ui::scroll_window_up(1, 0, 0, platform::kRows - 1, platform::kColumns - 1);
      row = platform::kRows - 1;
    }
  }
  platform::set_cursor_position(row, column);
}

void show_centred(const std::string& text, int row, int column) {
  ui::put_text(ui::centre_text(text, 79).c_str(), ui::screen_offset(row, column), 79);
}

void show_left(const std::string& text, int row) {
  ui::put_text(text.c_str(), ui::screen_offset(row, 0), 79);
}

void wait_for_enter() {
  while (read_installer_key() != ui::key::ENTER) {
  }
}

void wait_for_enter_ringing() {
  while (read_installer_key() != ui::key::ENTER) console_text("\a");
}

void short_tone() { platform::tone(SHORT_TONE_DIVISOR); }

int ask_yes_no(bool tone_others) {
  for (;;) {
    int key = read_installer_key();
    if (key == 'Y' || key == 'N') return key;
    if (tone_others) short_tone();
  }
}

// Draws the box, then loops over keys until Enter or Esc. Callers get the ordinal among the
// selectable entries, 27 for Esc, or -1 when the sizes are refused or no entry can be selected.
// For the configuration menu, 2 headers and 5 entries with a widest text of 40 give top 8, left 16
// and entries on rows 13 to 17 from column 18.
int installer_menu(const std::vector<std::string>& headers, const std::vector<std::string>& entries,
                   int start) {
  const int t = static_cast<int>(headers.size());
  const int n = static_cast<int>(entries.size());
  if (t < 1 || n < 1 || t + n > 22) return -1;
  int title_width = 0, entry_width = 0;
  for (const auto& h : headers) title_width = std::max(title_width, text_width(h));
  for (const auto& e : entries) entry_width = std::max(entry_width, text_width(e));
  const int w = std::max(title_width, entry_width);
  const int s = t + n;
  const int top = 11 - s / 2;
  const int left = 38 - (w + 4) / 2;
  const int bottom = top + s + 3;
  const int right = left + w + 1;

  // Saved before drawing; from here each return puts the old screen back through the destructor.
  MenuRegion saved(ui::save_region(top, left, bottom + 2, right + 3));
  ui::draw_box(top, left, bottom + 1, right + 3, ui::DIALOG);
  ui::put_text(ui::centre_text(upper(headers[0]), w).c_str(), ui::screen_offset(top + 1, left + 2), w);
  ui::put_text(std::string(w + 2, static_cast<char>(205)).c_str(), ui::screen_offset(top + 2, left + 1), w + 2);
  for (int i = 1; i < t; ++i)
    ui::put_text(ui::centre_text(headers[i], w).c_str(), ui::screen_offset(top + 2 + i, left + 2), w);

  const int row = top + t + 3;
  const int column = 38 - entry_width / 2;
  for (int i = 0; i < n; ++i) ui::put_text(entries[i].c_str(), ui::screen_offset(row + i, column), entry_width);

  // Line of each selectable entry, in order; the ordinal counts these only.
  std::vector<int> lines;
  // Separators are drawn but get no number, so with a separator between two entries the second
  // still has ordinal 2 and the bar jumps over the separator.
  for (int i = 0; i < n; ++i)
    if (selectable(entries[i])) lines.push_back(i);
  if (lines.empty()) return -1;
  const int count = static_cast<int>(lines.size());
  int ordinal = start >= 1 && start <= count ? start : 1;
  int shown = -1;
  // 0 can stand for an open menu because ordinals begin at 1, and the limit of 22 lines keeps them
  // below the 27 of Esc.
  int result = 0;
  while (result == 0) {
    if (shown >= 0) {
      put_char_at(' ', row + shown, column - 1);
      ui::put_text(entries[shown].c_str(), ui::screen_offset(row + shown, column), entry_width);
    }
    shown = lines[ordinal - 1];
    put_char_at(static_cast<char>(MARKER), row + shown, column - 1);
    ui::put_text_reverse(entries[shown].c_str(), ui::screen_offset(row + shown, column), entry_width);
    switch (read_installer_key()) {
      case ui::key::UP:
      case ui::key::LEFT:
      case '8':
        ordinal = ordinal == 1 ? count : ordinal - 1;
        break;
      case ui::key::DOWN:
      case ui::key::RIGHT:
      case '2':
      case '6':
        ordinal = ordinal == count ? 1 : ordinal + 1;
        break;
      case ui::key::ENTER:
        result = ordinal;
        break;
      case ui::key::ESC:
        result = ui::key::ESC;
        break;
      default:
        break;
    }
  }
  return result;
}

void step_failed(const std::string& text) { state().failures.push_back(text); }

void show_failures() {
  constexpr int FIRST_ROW = 5, LAST_ROW = 19;
  const auto& failures = state().failures;
  ui::clear_screen();
  show_centred("Installation NOT Complete!", 1);
  show_centred("These Steps Failed:", 3);
  int row = FIRST_ROW;
  for (size_t i = 0; i < failures.size(); ++i, ++row) {
    // Rows 5 to 19 hold 15 failures. With 16, the last row is reached at i = 14 and reads "... and
    // 2 More", counting the failure it displaces.
    if (row == LAST_ROW && i + 1 < failures.size()) {
      show_left("... and " + std::to_string(failures.size() - i) + " More", row);
      break;
    }
    show_left(failures[i].substr(0, 79), row);
  }
  show_centred("Press ENTER to Continue", 21);
  short_tone();
  wait_for_enter();
}

[[noreturn]] void leave(int code) {
  // DOS leaves the last screen standing when a program ends; here the
  // terminal gets its own screen back, so the lines are printed on it.
  std::vector<std::string> rows;
  for (int r = 0; r < platform::kRows; ++r) {
    std::string line;
    const uint16_t* cells = platform::screen_cells() + r * platform::kColumns;
    for (int c = 0; c < platform::kColumns; ++c) {
      unsigned char ch = static_cast<unsigned char>(cells[c] & 0xFF);
      if (ch < 32)
        line += ' ';
      else if (ch < 128)
        line += static_cast<char>(ch);
      else
        append_utf8(line, platform::cp437_to_unicode(ch));
    }
    // On a blank row find_last_not_of gives npos, which plus 1 wraps to 0, so the whole row is
    // erased and can be dropped if it is at the end.
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  // The cells are read before this call and the printing comes after it, so that the lines land on
  // the terminal's own screen.
  platform::restore_terminal();
  for (const auto& line : rows) platform::console_print(line.c_str());
  platform::exit_program(code);
}

}  // namespace installer
