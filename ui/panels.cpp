// The status panels of long operations (the phrase panel of the searches and
// the dictionary panel of the sorts and listings), their fields, the two
// message lines they share and the pause prompt.
#include "ui/panels.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace ui {

namespace {

// Paints two status panels at fixed screen positions and then updates their fields in place.
// draw_phrase_panel or status_panel comes first, because they write whole rows and would wipe any
// field already filled in. The values are kept nowhere but on the screen. Both panels share the
// frame columns and the message rows 18 and 19. A long operation polls pause_check, which holds it
// up until RETURN or ESC is pressed.
constexpr int kLeft = 13;     // border column
constexpr int kInside = 14;   // first interior column
constexpr int kWidth = 52;    // interior cells
// Must stay kLeft + 1 + kWidth (13 + 1 + 52 = 66), because panel_row takes its cell count from the
// borders and bordered takes it from kWidth.
constexpr int kRight = 66;    // border column

const char kBar = static_cast<char>(179);

std::string bordered(char left, char fill, char right) {
  return std::string(1, left) + std::string(kWidth, fill) + std::string(1, right);
}

void panel_row(int row, const std::string& cells) {
  put_text(cells.c_str(), screen_offset(row, kLeft), kRight - kLeft + 1);
}

void blank_row(int row) { panel_row(row, bordered(kBar, ' ', kBar)); }

// A bordered blank row with a text at a screen column.
void label_row(int row, int column, const char* text) {
  // The label overwrites as many cells as it is long, so the right bar survives only if it ends by
  // column 65. The 52-character title of row 7 starts at column 14 and just fits.
  std::string cells = bordered(kBar, ' ', kBar);
  std::string label(text);
  cells.replace(column - kLeft, label.size(), label);
  panel_row(row, cells);
}

void reverse_field(int row, int column, const char* text, int cells) {
  put_text_reverse(text, screen_offset(row, column), cells);
}

void message_line(int row, const char* text, int reverse) {
  // A null text becomes an empty line. Ten characters get 26 - 5 = 21 blanks before them.
  std::string centred = centre_text(std::string(text ? text : ""), kWidth);
  if (reverse == 1)
    put_text_reverse(centred.c_str(), screen_offset(row, kInside), kWidth);
  else
    put_text(centred.c_str(), screen_offset(row, kInside), kWidth);
}

// Every number field of the phrase panel is five cells wide, so that line
// numbers up to 32767 and 16-bit values show in full.
constexpr int kNumberCells = 5;

struct FieldPlace {
  int row, column;
};
// Each place is one blank after the label drawn by draw_phrase_panel: "Current Number:" covers
// columns 21 to 35, so its field starts at 37. Move the two together.
FieldPlace place_of(PanelField field) {
  switch (field) {
    case CURRENT_NUMBER: return {10, 37};
    case STARTING_LINE: return {12, 48};
    case ENDING_LINE: return {13, 48};
    case CURRENT_FOUND: return {16, 32};
  }
  return {10, 37};
}

}  // namespace

void draw_phrase_panel() {
  const char h = static_cast<char>(196);
  panel_row(5, bordered(kBar, ' ', kBar));
  reverse_field(5, kInside, "", kWidth);
  reverse_field(5, 27, "[ Press Any Key to Pause ]", 26);
  panel_row(6, bordered(kBar, static_cast<char>(223), kBar));
  label_row(7, kInside, "       Numerical Phrase Search  Status Report       ");
  panel_row(8, bordered(kBar, h, kBar));
  for (int row : {9, 11, 14, 18, 19}) blank_row(row);
  label_row(10, 21, "Current Number:");
  reverse_field(10, 37, "---", kNumberCells);
  label_row(12, 26, "Starting Line Number:");
  label_row(13, 26, "Ending Line Number  :");
  label_row(15, 16, "Current Phrase:");
  label_row(16, 16, "Current Found =");
  // label_row repaints its whole row, so the second label of row 16 has to follow it through
  // put_text. It starts at 37, right after the five cells of the Current Found field (32 to 36).
  put_text("Grand Total Found =", screen_offset(16, 37), 19);
  reverse_field(16, 57, "-------", 7);
  panel_row(17, bordered(kBar, h, kBar));
  panel_row(20, bordered(static_cast<char>(192), h, static_cast<char>(217)));
}

void panel_number(PanelField field, uint32_t n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(n));
  FieldPlace at = place_of(field);
  reverse_field(at.row, at.column, digits, kNumberCells);
}

void panel_grand_total(uint32_t n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(n));
  reverse_field(16, 57, digits, 7);
}

void panel_phrase(const char* text) {
  char shown[40];
  // The format cuts at 32 characters and pads shorter text, so a short phrase wipes out a longer
  // one before it. No more than 32 characters of text are read.
  std::snprintf(shown, sizeof shown, "%-32.32s", text ? text : "");
  reverse_field(15, 32, shown, 32);
}

void status_panel() {
  const char h = static_cast<char>(196);
  panel_row(6, bordered(kBar, static_cast<char>(223), kBar));
  label_row(7, 27, "Dictionary Status Report");
  panel_row(8, bordered(kBar, h, kBar));
  blank_row(9);
  // Callers of status_percent pass the position of the dashes themselves: row 10 column 37, row 11
  // column 44, row 12 column 38 and row 13 column 46. Rewording a label shifts its dashes.
  label_row(10, 22, "Lexical Sort  %--- Completed");
  label_row(11, 26, "Sub-Lexical Sort %--- Completed");
  label_row(12, 22, "Numerical Sort %--- Completed");
  label_row(13, 26, "Sub-Numerical Sort %--- Completed");
  blank_row(14);
  label_row(15, 22, "Current word");
  label_row(16, 22, "Total Words = ---");
  panel_row(17, bordered(kBar, h, kBar));
  blank_row(18);
  label_row(19, 33, "Please Wait");
  panel_row(20, bordered(static_cast<char>(192), h, static_cast<char>(217)));
}

void status_percent(int row, int column, int percent) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", percent);
  // Three cells cover the dashes and hold up to 100.
  reverse_field(row, column, digits, 3);
}

void status_word(const char* word) {
  char shown[40];
  std::snprintf(shown, sizeof shown, "%-30.30s", word ? word : "");
  reverse_field(15, 35, shown, 30);
}

void status_total(uint32_t n) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(n));
  // Five cells, more when a large dictionary needs them.
  put_text(digits, screen_offset(16, 36), length > 5 ? length : 5);
}

void status_message1(const char* text, int reverse) { message_line(18, text, reverse); }
// Row 19 is where status_panel writes "Please Wait", so a message here replaces it.
void status_message2(const char* text, int reverse) { message_line(19, text, reverse); }

namespace {

int pause_prompt(bool key_waiting) {
  // The prompt covers columns 20 to 58 of row 5; those cells come back after.
  static const char kPrompt[] = "Press RETURN to Continue   ESC to ABORT";
  // sizeof counts the closing zero, hence the - 1: 39 cells, columns 20 to 58.
  constexpr int kCells = sizeof kPrompt - 1;
  uint16_t saved[kCells];
  const int offset = screen_offset(5, 20);
  // The cells must be read before the prompt is written over them.
  read_cells(saved, offset, kCells);
  put_text_reverse(kPrompt, offset, kCells);
  beep();
  // Takes the key that caused the pause out of the queue. Left there, an ESC pressed to pause
  // would be taken as the answer and abort at once.
  if (key_waiting) read_key();
  int16_t key = 0;
  // Keys other than RETURN and ESC are ignored and the prompt stays up.
  for (;;) {
    read_key(key);
    if (key == key::ENTER) {
      put_text("", offset, kCells);
      write_cells(saved, offset, kCells);
      return 0;
    }
    if (key == key::ESC) {
      write_cells(saved, offset, kCells);
      return 1;
    }
  }
}

}  // namespace

int pause_check() {
  // Returns without waiting when no key is pending, so it can be called inside a working loop.
  if (!platform::char_waiting()) return 0;
  return pause_prompt(true);
}

int pause_prompt() { return pause_prompt(false); }

}  // namespace ui
