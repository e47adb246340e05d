// Cell-exact tests of the write primitives, the SLOW mode, the frame and the
// cursor calls.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"

using testing_support::attribute_at;
using testing_support::cells_text;
using testing_support::reverse_map;
using testing_support::row_text;
using namespace uitest;

namespace {

// Drives the screen calls of ui and compares the 80 by 25 cells they leave, character and
// attribute, with exact expectations. Most checks of a boundary first fill the screen with a
// pattern or take a snapshot, then make the call and read the cells back through the platform
// side, so that a write one cell too far shows. Slow mode is judged by the number of retrace reads
// as well as by the cells. The slow_screen setting is shared state, so the tests that raise it put
// it back to 0 at their end.
class ConsoleTest : public UiTest {};

struct FieldCase {
  const char* name;
  const char* text;
  int column, n, a, b;  // a, b < 0: put_text / put_text_reverse by the sign of b
  // This string and the next must be n characters long, padding blanks included, because they are
  // compared with exactly n cells read back.
  const char* cells;    // expected characters from the column
  const char* reversed; // '#' reverse, '.' normal, over the same cells
};

TEST_F(ConsoleTest, FieldWritersFillExactlyTheirCells) {
  const FieldCase cases[] = {
      {"text padded", "AB", 10, 5, -1, -1, "AB   ", "....."},
      {"empty text gives blanks", "", 10, 3, -1, -1, "   ", "..."},
      {"text cut at n", "ABCDEF", 10, 3, -1, -1, "ABC", "..."},
      {"reverse padded", "AB", 10, 4, -1, -2, "AB  ", "####"},
      {"field span", "Display     Select", 0, 20, 0, 7, "Display     Select  ", "#######............."},
      {"field span nothing reversed", "Display", 0, 9, 0, 0, "Display  ", "........."},
      {"field span inner", "abcdef", 5, 8, 2, 4, "abcdef  ", "..##...."},
      {"field span reverse reaches blanks", "ab", 5, 6, 1, 5, "ab    ", ".####."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::set_video_mode(3);
    // Repainted per case because they share row 3 and the last check works the neighbour's cell
    // out from its index. With column 10 and n 5 that is cell 255: character '!' + 75 and
    // attribute 1 + 3. Blanks left by a longer field of an earlier case would fail it.
    fill_pattern();
    int n = c.n;
    int offset = ui::screen_offset(3, c.column);
    // A span case keeps a at 0 or more, so a and b serve as columns only in the last branch. The
    // end is exclusive: 2 and 4 over "abcdef" reverse the cells of c and d, giving "..##....".
    if (c.a < 0 && c.b == -1)
      ui::put_text(c.text, offset, n);
    else if (c.a < 0)
      ui::put_text_reverse(c.text, offset, n);
    else
      ui::put_field_span(c.text, offset, c.a, c.b, n);
    EXPECT_EQ(cells_text(3, c.column, n), c.cells);
    std::string attrs;
    for (int i = 0; i < n; ++i) {
      uint8_t at = attribute_at(3, c.column + i);
      // The map built below turns anything but reverse into '.', so a wrong third attribute would
      // pass as normal without this check.
      EXPECT_TRUE(at == ui::NORMAL || at == ui::REVERSE) << i;
      attrs += at == ui::REVERSE ? '#' : '.';
    }
    EXPECT_EQ(attrs, c.reversed);
    // The cell after the field is untouched.
    EXPECT_EQ(platform::screen_cells()[3 * 80 + c.column + n],
              ui::make_cell(static_cast<uint8_t>('!' + (3 * 80 + c.column + n) % 90),
                            static_cast<uint8_t>(1 + (3 * 80 + c.column + n) % 7)));
  }
}

TEST_F(ConsoleTest, TextSpanWritesTheStringAndNothingAfter) {
  struct Case {
    int a, b;
    const char* map;
  } cases[] = {{0, 7, "#######..........."}, {0, 0, ".................."}, {12, 18, "............######"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    platform::set_video_mode(3);
    // The z's lie under the span because put_text_span takes no width: its 18 characters must
    // leave the last six of these 24 as they were, and normal.
    ui::put_text("zzzzzzzzzzzzzzzzzzzzzzzz", ui::screen_offset(0, 0), 24);
    ui::put_text_span("Display     Select", ui::screen_offset(0, 0), c.a, c.b);
    EXPECT_EQ(cells_text(0, 0, 24), "Display     Selectzzzzzz");
    EXPECT_EQ(reverse_map(0).substr(0, 24), std::string(c.map) + "......");
  }
}

TEST_F(ConsoleTest, FieldSpanOverAWholeRow) {
  // The text is one character long while the reversed cells are 12 to 17: a and b count columns of
  // the field, not characters, so padding can be reversed.
  ui::put_field_span("x", ui::screen_offset(7, 0), 12, 18, 80);
  EXPECT_EQ(reverse_map(7), std::string(12, '.') + "######" + std::string(62, '.'));
  EXPECT_EQ(row_text(7), "x" + std::string(79, ' '));
  EXPECT_EQ(row_text(8), std::string(80, ' '));
}

TEST_F(ConsoleTest, StringRunningPastARowContinuesOnTheNext) {
  ui::put_text("ABCD", ui::screen_offset(0, 78), 4);
  EXPECT_EQ(cells_text(0, 78, 2), "AB");
  EXPECT_EQ(cells_text(1, 0, 2), "CD");
}

TEST_F(ConsoleTest, NothingIsWrittenOutsideTheScreen) {
  fill_pattern();
  auto before = snapshot();
  ui::put_text("ABCDE", ui::screen_offset(24, 78), 5);
  ui::put_text_reverse("ABCDE", ui::screen_offset(25, 0), 5);
  ui::put_text_span("ABCDE", ui::screen_offset(24, 79), 0, 5);
  uint16_t cells[6] = {0x0741, 0x0742, 0x0743, 0x0744, 0x0745, 0x0746};
  // The write starts at cell 1997, so three of the six cells fit. 0x41 to 0x43 land in columns 77
  // to 79 and the others are dropped instead of wrapping to the top.
  ui::write_cells(cells, ui::screen_offset(24, 77), 6);
  ui::put_text("XYZ", -4, 3);  // two cells before the screen, one on it
  auto after = snapshot();
  for (int i = 0; i < platform::kCells; ++i) {
    // Left out are cell 0, which takes the Z, and the cells from 24 * 80 + 77 = 1997 on, which the
    // writes to the last row may change.
    if (i == 0 || i >= 1997) continue;
    EXPECT_EQ(after[i], before[i]) << i;
  }
  EXPECT_EQ(after[0] & 0xFF, 'Z');
  EXPECT_EQ(cells_text(24, 77, 3), "ABC");  // write_cells came last
}

TEST_F(ConsoleTest, ReadCellsCopiesCharacterAndAttributeAndBlanksOutside) {
  ui::put_text_reverse("Hi", ui::screen_offset(24, 78), 2);
  // Starts as zeros so that a cell read_cells skipped could not pass for a blank: outside the
  // screen it has to store a normal blank, not leave the buffer alone.
  uint16_t buffer[4] = {};
  ui::read_cells(buffer, ui::screen_offset(24, 78), 4);
  EXPECT_EQ(buffer[0], ui::make_cell('H', ui::REVERSE));
  EXPECT_EQ(buffer[1], ui::make_cell('i', ui::REVERSE));
  EXPECT_EQ(buffer[2], ui::make_cell(' ', ui::NORMAL));
  EXPECT_EQ(buffer[3], ui::make_cell(' ', ui::NORMAL));
}

TEST_F(ConsoleTest, LinesAre77Cells) {
  fill_pattern();
  auto before = snapshot();
  // The line calls take no width. From column 1 they fill columns 1 to 77, the space between the
  // frame's sides, and row 4 is checked just after that range, row 5 just before it.
  ui::put_line("abc", 4, 1);
  ui::put_line_reverse("abc", 5, 1);
  EXPECT_EQ(cells_text(4, 1, 77), "abc" + std::string(74, ' '));
  EXPECT_EQ(reverse_map(5).substr(1, 77), std::string(77, '#'));
  EXPECT_EQ(platform::screen_cells()[4 * 80 + 78], before[4 * 80 + 78]);  // column 78 untouched
  EXPECT_EQ(platform::screen_cells()[5 * 80], before[5 * 80]);
}

TEST_F(ConsoleTest, ScrollWindows) {
  // The window is one column wide and holds A to E. Up two moves C, D and E to the top and leaves
  // two blank rows. A count of 0 blanks the whole window, as does one larger than its five rows.
  struct Case {
    const char* name;
    bool up;
    int lines;
    const char* rows;  // characters of column 5, rows 2..6, after the scroll
  } cases[] = {
      {"up one", true, 1, "BCDE "}, {"up two", true, 2, "CDE  "}, {"up zero blanks", true, 0, "     "},
      {"up too many blanks", true, 9, "     "}, {"down one", false, 1, " ABCD"},
      {"down zero blanks", false, 0, "     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill_pattern();
    // Written in reverse so that the attribute check below means something: a row blanked with its
    // old attribute would still be reversed.
    for (int r = 0; r < 5; ++r) ui::put_text_reverse(std::string(1, 'A' + r).c_str(), ui::screen_offset(2 + r, 5), 1);
    auto before = snapshot();
    if (c.up)
      ui::scroll_window_up(c.lines, 2, 5, 6, 5);
    else
      ui::scroll_window_down(c.lines, 2, 5, 6, 5);
    std::string got;
    for (int r = 2; r <= 6; ++r) got += cells_text(r, 5, 1);
    EXPECT_EQ(got, c.rows);
    for (int r = 2; r <= 6; ++r)
      if (cells_text(r, 5, 1) == " ") {
        EXPECT_EQ(attribute_at(r, 5), ui::NORMAL);
      }
    EXPECT_EQ(platform::screen_cells()[2 * 80 + 4], before[2 * 80 + 4]);
    EXPECT_EQ(platform::screen_cells()[7 * 80 + 5], before[7 * 80 + 5]);
  }
}

TEST_F(ConsoleTest, ClearWorkAreaKeepsFrameAndBars) {
  fill_pattern();
  auto before = snapshot();
  ui::clear_work_area();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      uint16_t cell = platform::screen_cells()[r * 80 + c];
      // Both ends are inclusive: this is the inside of the standard frame, whose borders are rows
      // 2 and 23 and columns 0 and 78.
      if (r >= 3 && r <= 22 && c >= 1 && c <= 77)
        EXPECT_EQ(cell, 0x0720) << r << "," << c;
      else
        EXPECT_EQ(cell, before[r * 80 + c]) << r << "," << c;
    }
}

TEST_F(ConsoleTest, FrameAndStatusLine) {
  // Zeros ask for the standard rows. The same frame drawn with 2 and 23 further down must give an
  // identical screen.
  ui::draw_frame(0, 0);
  EXPECT_EQ(row_text(2), cp({218}) + rep(196, 77) + cp({191}) + " ");
  for (int r = 3; r <= 22; ++r) EXPECT_EQ(row_text(r), cp({179}) + std::string(77, ' ') + cp({179}) + " ");
  EXPECT_EQ(row_text(23), cp({192}) + rep(196, 77) + cp({217}) + " ");
  std::string status = row_text(24).substr(0, 79);
  EXPECT_EQ(status.substr(0, 58), "F1/Help   F2/Help Manual   F9/F-Key Help                  ");
  EXPECT_EQ(status.substr(58, 8), "Zephran ");
  EXPECT_EQ(status.substr(66, 4), "1.11");
  EXPECT_EQ(status.substr(71, 8), std::string(ui::status_notice).substr(0, 8));
  // The notice starts at column 71 and column 79 stays blank, so it has to be exactly eight
  // characters.
  EXPECT_EQ(std::string(ui::status_notice).size(), 8u);
  EXPECT_EQ(reverse_map(24), std::string(80, '.'));

  auto standard = snapshot();
  platform::set_video_mode(3);
  ui::draw_frame(2, 23);
  EXPECT_EQ(snapshot(), standard);
}

TEST_F(ConsoleTest, FrameLeavesColumn79Alone) {
  fill_pattern();
  auto before = snapshot();
  ui::draw_frame(5, 9);
  for (int r = 5; r <= 10; ++r) EXPECT_EQ(platform::screen_cells()[r * 80 + 79], before[r * 80 + 79]);
  EXPECT_EQ(platform::screen_cells()[4 * 80], before[4 * 80]);
  // The status line goes on the row below the frame: a bottom of 9 puts it on row 10, as 23 puts
  // it on row 24.
  EXPECT_EQ(cells_text(10, 0, 7), "F1/Help");
}

TEST_F(ConsoleTest, SlowModeWaitsForRetraceWithAPollLimit) {
  // The poll limit belongs to the call, not to the cell. If retrace rises, 77 cells cost 77 reads;
  // if it does not, the first 8190 reads use up the wait and the remaining cells go out without
  // polling. A second call gets a new limit, hence 16380.
  struct Case {
    const char* name;
    int slow;
    bool rises;
    int calls;
    uint32_t reads;
  } cases[] = {
      {"fast never polls", 0, false, 1, 0},
      {"slow polls once per cell", 1, true, 1, 77},
      {"slow gives up after 8190 polls for the call", 1, false, 1, 8190},
      {"the next call waits again", 1, false, 2, 2 * 8190},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::init_headless();
    core::settings().slow_screen = static_cast<uint8_t>(c.slow);
    platform::headless_set_retrace(c.rises);
    uint32_t start = platform::retrace_reads();
    for (int i = 0; i < c.calls; ++i) ui::put_text("slow", ui::screen_offset(3 + i, 1), 77);
    EXPECT_EQ(platform::retrace_reads() - start, c.reads);
    // Giving up ends the waiting, not the writing: the text still arrives, and the setting stays
    // on for the next call.
    EXPECT_EQ(cells_text(3, 1, 5), "slow ");
    EXPECT_EQ(core::settings().slow_screen, c.slow);
  }
  core::settings().slow_screen = 0;
}

TEST_F(ConsoleTest, ReadCellsNeverWaits) {
  core::settings().slow_screen = 1;
  platform::headless_set_retrace(false);
  uint32_t start = platform::retrace_reads();
  uint16_t buffer[80];
  ui::read_cells(buffer, 0, 80);
  EXPECT_EQ(platform::retrace_reads(), start);
  // The write under the same settings shows that polls would have been counted, so the unchanged
  // count after the read is no accident of the setup.
  ui::write_cells(buffer, 0, 80);
  EXPECT_EQ(platform::retrace_reads() - start, 8190u);
  core::settings().slow_screen = 0;
}

TEST_F(ConsoleTest, ClearScreenKeepsTheVideoMode) {
  for (int mode : {3, 7}) {
    SCOPED_TRACE(mode);
    platform::set_video_mode(static_cast<uint8_t>(mode));
    EXPECT_EQ(ui::is_colour_display(), mode == 7 ? 0 : 1);
    fill_pattern();
    // Moved away from the corner so that the check for 0, 0 proves clear_screen homes the cursor.
    platform::set_cursor_position(10, 10);
    ui::clear_screen();
    EXPECT_EQ(platform::video_mode(), mode);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row_text(r), std::string(80, ' '));
    EXPECT_EQ(attribute_at(12, 40), ui::NORMAL);
    int row = -1, column = -1;
    ui::get_cursor_position(row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
  }
}

TEST_F(ConsoleTest, CursorPositionOnlyInsideTheScreen) {
  struct Case {
    int row, column, result;
  } cases[] = {{0, 0, 1}, {24, 79, 1}, {25, 0, 0}, {-1, 5, 0}, {3, 80, 0}, {3, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    // A known place before the call: a refused position must return 0 and leave the cursor at 7,
    // 7, not clamp it to the nearest edge.
    platform::set_cursor_position(7, 7);
    EXPECT_EQ(ui::set_cursor_position(c.row, c.column), c.result);
    int row = 0, column = 0;
    ui::get_cursor_position(row, column);
    EXPECT_EQ(row, c.result ? c.row : 7);
    EXPECT_EQ(column, c.result ? c.column : 7);
  }
}

TEST_F(ConsoleTest, CursorShape) {
  core::run_state().cursor_start_line = 11;
  core::run_state().cursor_end_line = 12;
  ui::hide_cursor();
  uint8_t start = 0, end = 0;
  ui::cursor_scan_lines(start, end);
  // 32 is bit 5 of the start line, which switches the cursor off. show_cursor then takes the shape
  // from run_state, so hiding must not overwrite the lines kept there.
  EXPECT_EQ(start, 32);
  EXPECT_EQ(end, 32);
  ui::show_cursor();
  ui::cursor_scan_lines(start, end);
  EXPECT_EQ(start, 11);
  EXPECT_EQ(end, 12);
}

}  // namespace
