// The video adapter: the 25 x 80 cell array, the video mode, the cursor and
// the retrace bit. Both back ends keep the same array; the real one shows it
// on the terminal when the program waits for a key.
#include "platform/internal.h"

namespace platform {

uint16_t* screen_cells() { return state().cells; }

uint8_t video_mode() { return state().mode; }

void set_video_mode(uint8_t mode) {
  PlatformState& s = state();
  s.mode = mode;
  for (int i = 0; i < kCells; ++i) s.cells[i] = 0x0720;
  s.cursor_row = 0;
  s.cursor_column = 0;
}

void get_cursor_position(int& row, int& column) {
  row = state().cursor_row;
  column = state().cursor_column;
}

void set_cursor_position(int row, int column) {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return;
  state().cursor_row = row;
  state().cursor_column = column;
}

void get_cursor_shape(uint8_t& start_line, uint8_t& end_line) {
  start_line = state().cursor_start;
  end_line = state().cursor_end;
}

void set_cursor_shape(uint8_t start_line, uint8_t end_line) {
  state().cursor_start = start_line;
  state().cursor_end = end_line;
}

bool retrace_bit() {
  PlatformState& s = state();
  ++s.retrace_reads;
  return s.headless ? s.retrace_rises : true;
}

#ifdef ZEPHRAN_TEST_HOOKS
void headless_set_retrace(bool rises) { state().retrace_rises = rises; }

uint32_t retrace_reads() { return state().retrace_reads; }
#endif

void present() {
  if (!state().headless) terminal_present(true);
}

}  // namespace platform
