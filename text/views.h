// Block View, the value find and Line View. Each view returns the next
// Display choice (1 Block View, 2 Line View) or 0 for the menu.
#pragma once

#include <cstdint>

#include "engine/text/text_buffer.h"
#include "text/working_text.h"

namespace text {

// find_value 0: no value to find; otherwise Block View opens in Scan Mode on it.
int block_view(int32_t find_value);
int line_view();

// Block View's positions; they live for the whole run.
struct ReturnPoint {
  int16_t top_row = 1;
  int16_t cursor_line = 1;
  int16_t start = 0;
  int16_t end = 1;
};
struct BlockViewState {
  int16_t top_row = 1;
  int16_t cursor_line = 1;
  int16_t cursor_row = 0;  // 0: not placed yet
  WordPos cursor_word;     // first character of the cursor word
  int16_t cursor_end = 0;  // column just after it
  bool mark_on = false;
  WordPos anchor;
  ReturnPoint return_point;
  WordPos summed_to;
  int16_t search_number = 0;
  bool place_cursor = true;
  int16_t shown_rows = 0;
  int16_t scan_pending = 0;  // Scan Mode's number, used by the first find
  bool scan_mode = false;
};
BlockViewState& block_state();

// Line View's positions.
struct LineViewState {
  int16_t top_line = 1;
  int16_t screen_line = 1;
  int16_t current_line = 0;  // 0: not placed yet
  int16_t column_offset = 0;
};
LineViewState& line_state();

// The "Text Process Selection Menu" of Block View and Line View after Enter:
// Spreadsheet (1), Word View (2) or Abort Selection, the highlight starting
// on and remembered in the view's setting. hand_over runs for 1 and 2 with
// the screen saved and the work area cleared, and the screen comes back
// after it.
void text_process_menu(int16_t& setting, void (*hand_over)(int choice));
// Builds the spreadsheet of the passage and opens its viewer (1), or shows
// it in Word View (2).
void hand_over_passage(int choice, const char* passage);

// Carry the position across a view switch.
void block_to_line_position();
void line_to_block_position();

// segment_total = the value of every word of a stored line.
void line_total(int line);

// The F (next false) and N (next true) keys of Block View.
void find_value(bool next);
enum class FindOutcome { found, too_large, not_found, stopped };
// The search from the cursor word for search_number.
FindOutcome find_phrase_by_value();
// The phrase the last search stopped on: its first and last word.
struct FoundPhrase {
  int16_t first_row = 0, first_start = 0, first_end = 1;
  int16_t last_row = 0, last_start = 0, last_end = 1;
};
const FoundPhrase& found_phrase();

// Largest sideways offset of Line View: the longest stored line can still be
// scrolled to its end.
constexpr int16_t kMaxColumnOffset = 16380;

}  // namespace text
