// Character-cell output: every write goes through put_cells, which keeps to
// the 2000 cells of the screen and honours the SLOW (retrace-waiting) mode.
#include "ui/console.h"

#include <cstdio>

#include "core/run_state.h"
#include "platform/platform.h"

namespace ui {

// Text and cell writes build a CellWriter, which drops cells off the screen and applies the SLOW
// wait, while the two scroll routines clip their window first and then move cells in screen memory
// directly, without that wait. put_text, put_text_reverse and put_field_span differ just in the
// reversed range they hand to write_field. The frame, status line and work-area clearing are built
// on these primitives, and cursor calls pass to the platform layer.
const char* const status_notice = " Linux  ";

namespace {

constexpr uint16_t BLANK = 0x0720;

// One write call: in SLOW mode each cell waits for the retrace bit, at most
// 8190 reads; once a wait has failed the rest of the call goes at full speed.
struct CellWriter {
  uint16_t* screen = platform::screen_cells();
  bool slow = core::settings().slow_screen == 1;

  // The bounds test comes before the wait, so cells off the screen cost no retrace polling.
  void store(int index, uint16_t cell) {
    if (index < 0 || index >= platform::kCells) return;
    if (slow) {
      bool rose = false;
      for (int polls = 0; polls < 8190; ++polls) {
        if (platform::retrace_bit()) {
          rose = true;
          break;
        }
      }
      // This clears the writer's own copy of the setting, so the next write call tries the wait
      // again.
      if (!rose) slow = false;
    }
    screen[index] = cell;
  }
};

// Offsets are byte offsets; an odd one addresses the cell it lies in.
int cell_index(int offset) { return offset >= 0 ? offset / 2 : (offset - 1) / 2; }

// The range is half-open, so a == b, as put_text passes with 0, 0, reverses nothing.
uint8_t span_attribute(int i, int a, int b) { return (i >= a && i < b) ? REVERSE : NORMAL; }

void write_field(const char* text, int offset, int n, int a, int b) {
  if (n <= 0) return;
  CellWriter out;
  // A negative offset must stay negative: -1 gives (-1 - 1) / 2 = -1, which store drops, where
  // plain division would give 0 and hit the first cell.
  int index = cell_index(offset);
  // Null text counts as already ended, so the field is still blanked for n cells.
  bool ended = text == nullptr;
  for (int i = 0; i < n; ++i) {
    uint8_t ch = ' ';
    if (!ended) {
      if (text[i] == '\0')
        ended = true;
      else
        ch = static_cast<uint8_t>(text[i]);
    }
    out.store(index + i, make_cell(ch, span_attribute(i, a, b)));
  }
}

struct Window {
  int top, left, bottom, right;
  bool valid;
};

// Only the outer edges are pulled in, so a window wholly off the screen ends up with top > bottom
// or left > right and is marked invalid.
Window clip_window(int top, int left, int bottom, int right) {
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (bottom > platform::kRows - 1) bottom = platform::kRows - 1;
  if (right > platform::kColumns - 1) right = platform::kColumns - 1;
  return {top, left, bottom, right, top <= bottom && left <= right};
}

}  // namespace

void put_text(const char* text, int offset, int n) { write_field(text, offset, n, 0, 0); }

void put_text_reverse(const char* text, int offset, int n) {
  write_field(text, offset, n, 0, n > 0 ? n : 0);
}

// There is no padding here: old cells after the end of the string stay, and null text draws
// nothing.
void put_text_span(const char* text, int offset, int a, int b) {
  if (text == nullptr) return;
  CellWriter out;
  int index = cell_index(offset);
  for (int i = 0; text[i] != '\0'; ++i)
    out.store(index + i, make_cell(static_cast<uint8_t>(text[i]), span_attribute(i, a, b)));
}

void put_field_span(const char* text, int offset, int a, int b, int n) {
  write_field(text, offset, n, a, b);
}

void put_line(const char* text, int row, int column) {
  put_text(text, screen_offset(row, column), 77);
}

void put_line_reverse(const char* text, int row, int column) {
  put_text_reverse(text, screen_offset(row, column), 77);
}

void read_cells(uint16_t* buffer, int offset, int n) {
  const uint16_t* screen = platform::screen_cells();
  int index = cell_index(offset);
  for (int i = 0; i < n; ++i) {
    int at = index + i;
    // Off-screen positions read as blanks, so the caller's n cells are always filled.
    buffer[i] = (at >= 0 && at < platform::kCells) ? screen[at] : BLANK;
  }
}

void write_cells(const uint16_t* buffer, int offset, int n) {
  CellWriter out;
  int index = cell_index(offset);
  for (int i = 0; i < n; ++i) out.store(index + i, buffer[i]);
}

void scroll_window_up(int lines, int top, int left, int bottom, int right) {
  Window w = clip_window(top, left, bottom, right);
  if (!w.valid) return;
  uint16_t* screen = platform::screen_cells();
  int height = w.bottom - w.top + 1;
  // Zero, negative or oversized counts blank the whole window, which clear_work_area relies on.
  if (lines <= 0 || lines > height) lines = height;
  // Rows go top to bottom because each source lies below its target: with lines = 1, row 3 takes
  // row 4 before row 4 is overwritten.
  for (int row = w.top; row <= w.bottom; ++row) {
    int from = row + lines;
    for (int col = w.left; col <= w.right; ++col)
      screen[row * platform::kColumns + col] =
          from <= w.bottom ? screen[from * platform::kColumns + col] : BLANK;
  }
}

void scroll_window_down(int lines, int top, int left, int bottom, int right) {
  Window w = clip_window(top, left, bottom, right);
  if (!w.valid) return;
  uint16_t* screen = platform::screen_cells();
  int height = w.bottom - w.top + 1;
  if (lines <= 0 || lines > height) lines = height;
  // The order is reversed here, since each source row lies above its target and must be read
  // before it is replaced.
  for (int row = w.bottom; row >= w.top; --row) {
    int from = row - lines;
    for (int col = w.left; col <= w.right; ++col)
      screen[row * platform::kColumns + col] =
          from >= w.top ? screen[from * platform::kColumns + col] : BLANK;
  }
}

// These bounds are the inside of the standard frame, so its border survives.
void clear_work_area() { scroll_window_up(0, 3, 1, 22, 77); }

void clear_screen() { platform::set_video_mode(platform::video_mode()); }

// Mode 7 is the monochrome text mode; any other mode counts as colour.
int is_colour_display() { return platform::video_mode() != 7 ? 1 : 0; }

void draw_frame(int top, int bottom) {
  // A zero top also replaces the caller's bottom.
  if (top == 0) {
    top = 2;
    bottom = 23;
  }
  char line[80];
  line[0] = static_cast<char>(218);
  for (int i = 1; i <= 77; ++i) line[i] = static_cast<char>(196);
  line[78] = static_cast<char>(191);
  line[79] = '\0';
  put_text(line, screen_offset(top, 0), 79);

  line[0] = static_cast<char>(179);
  for (int i = 1; i <= 77; ++i) line[i] = ' ';
  line[78] = static_cast<char>(179);
  // The side rows carry 77 blanks between the bars, so drawing a frame also erases what was inside
  // it.
  for (int row = top + 1; row <= bottom - 1; ++row) put_text(line, screen_offset(row, 0), 79);

  line[0] = static_cast<char>(192);
  for (int i = 1; i <= 77; ++i) line[i] = static_cast<char>(196);
  line[78] = static_cast<char>(217);
  put_text(line, screen_offset(bottom, 0), 79);

  char status[96];
  // Width and precision together fix both fields at 4 and 8 characters, so a longer or shorter
  // value cannot shift the line.
  std::snprintf(status, sizeof status,
                "F1/Help   F2/Help Manual   F9/F-Key Help                  Zephran %4.4s %8.8s",
                core::REVISION, status_notice);
  put_text(status, screen_offset(bottom + 1, 0), 79);
}

void set_cursor_shape(uint8_t start_line, uint8_t end_line) {
  platform::set_cursor_shape(start_line, end_line);
}

// A start line of 32 sets bit 5, which turns the cursor off in the video BIOS.
void hide_cursor() { set_cursor_shape(32, 32); }

void show_cursor() {
  const auto& run = core::run_state();
  set_cursor_shape(run.cursor_start_line, run.cursor_end_line);
}

void cursor_scan_lines(uint8_t& start_line, uint8_t& end_line) {
  platform::get_cursor_shape(start_line, end_line);
}

int set_cursor_position(int row, int column) {
  // A rejected position leaves the cursor where it was.
  if (row < 0 || row > 24 || column < 0 || column > 79) return 0;
  platform::set_cursor_position(row, column);
  return 1;
}

}  // namespace ui
