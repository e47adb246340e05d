// Block View's cursor and screen operations shared by the value find.
#pragma once

#include <cstdint>

namespace text::block {

void set_cursor(int16_t row, int16_t start, int16_t end);
// Moves top_row so that the cursor row is on the screen; sets cursor_line.
void follow_cursor();
void mark_off();
// segment_total from scratch: from the anchor with the mark on, else the
// cursor word.
void recompute_total();
void draw_text_area();
void show_status();

}  // namespace text::block
