// Character-cell output: the write primitives every screen is made of, the
// SLOW write mode, the work-area frame and the status line. Addresses are the
// byte offsets row*160 + column*2 of the PC text screen.
#pragma once

#include <cstdint>

namespace ui {

constexpr uint8_t NORMAL = 0x07;
constexpr uint8_t REVERSE = 0x70;
// Dark grey on black: text shown dimmed (a labelled text's references).
constexpr uint8_t DIM = 0x08;

constexpr int screen_offset(int row, int column) { return row * 160 + column * 2; }
inline uint16_t make_cell(uint8_t ch, uint8_t attribute) {
  return static_cast<uint16_t>(ch | (attribute << 8));
}

// Exactly n cells: the string, then blanks once it has ended.
void put_text(const char* text, int offset, int n);
void put_text_reverse(const char* text, int offset, int n);
// The whole string; cells [a, b) reversed, the rest normal.
void put_text_span(const char* text, int offset, int a, int b);
// Exactly n cells with the attribute rule of put_text_span.
void put_field_span(const char* text, int offset, int a, int b, int n);
void put_line(const char* text, int row, int column);          // 77 cells
void put_line_reverse(const char* text, int row, int column);  // 77 cells
void read_cells(uint16_t* buffer, int offset, int n);
void write_cells(const uint16_t* buffer, int offset, int n);
void scroll_window_up(int lines, int top, int left, int bottom, int right);
void scroll_window_down(int lines, int top, int left, int bottom, int right);
void clear_work_area();
void clear_screen();
int is_colour_display();
// A top row of 0 draws the standard frame, rows 2 to 23.
void draw_frame(int top, int bottom);
void set_cursor_shape(uint8_t start_line, uint8_t end_line);
void hide_cursor();  // scan lines 32, 32
void show_cursor();  // the scan lines read at start-up
// The cursor's scan lines (video BIOS function 03h).
void cursor_scan_lines(uint8_t& start_line, uint8_t& end_line);
// 1 and the cursor moved when 0 <= row <= 24 and 0 <= column <= 79, else 0.
int set_cursor_position(int row, int column);

// The eight-character notice at the right of the status line.
extern const char* const status_notice;

}  // namespace ui
