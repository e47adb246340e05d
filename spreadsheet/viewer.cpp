// The spreadsheet viewer: a window of 20 rows and 77 columns over the display
// lines, the highlighted cursor and its eight moves and four jumps, the
// number find with its hit list, Word View of a cell and the print menu.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cypher/value_sets.h"
#include "platform/platform.h"
#include "spreadsheet/spreadsheet.h"
#include "text/bidi.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace spreadsheet {

namespace {

constexpr const char* kHeader =
    "                [Spreadsheet]    F4-KeyPad Help   ENTER-Word View   ESC to Exit";
constexpr int kWindowRows = 20;
constexpr int kWindowWidth = 77;
constexpr size_t kHitStep = 8;

enum Move { GO_SW, GO_S, GO_SE, GO_W, GO_E, GO_NW, GO_N, GO_NE };

void memory_box() {
  ui::message_box({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"}, 1, 1);
}

int32_t indent_of(int32_t line) { return sheet().lines[static_cast<size_t>(line)].indent; }
int32_t length_of(int32_t line) { return sheet().lines[static_cast<size_t>(line)].length; }

// The limit is exclusive: the last line that can be shown or reached is limit() - 1.
int32_t limit() { return sheet().line_limit; }

// The line window row i (1 to 20) shows, or 0 when the row is empty.
int32_t line_of_row(int i) {
  const int32_t line = viewer_state().top_line + i - 1;
  return line < limit() ? line : 0;
}

// Counts the rows that have a line, down to the first empty one. Downward scrolling and the jump
// to the bottom place the cursor by this count, so they call it right after changing top_line,
// before draw_all() does.
void rebuild() {
  ViewerState& v = viewer_state();
  v.filled = kWindowRows;
  for (int i = 1; i <= kWindowRows; ++i) {
    if (line_of_row(i) == 0) {
      v.filled = i - 1;
      break;
    }
  }
}

void draw_row(int i) {
  const ViewerState& v = viewer_state();
  const int32_t line = line_of_row(i);
  std::string text;
  if (line != 0) text = line_text(line, static_cast<size_t>(v.window_left), kWindowWidth);
  const int offset = ui::screen_offset(i + 2, 1);
  // The word line's words read in their own direction, each above its
  // column of sums.
  const bool word_line = line == 1 && text::right_to_left_rows();
  if (i == v.cursor.row) {
    // The highlight is turned into window columns and clamped to 0..77, so a number partly outside
    // the window gets a shortened span. With window_left 24, a number from column 96 up to 102
    // gives a = 72 and b = 77 instead of 78.
    int a = v.cursor.col - v.window_left, b = v.cursor.col_end - v.window_left;
    a = std::max(0, std::min(a, kWindowWidth));
    b = std::max(0, std::min(b, kWindowWidth));
    if (word_line) {
      text::put_visual_span(text.c_str(), offset, a, b, kWindowWidth, true);
    } else {
      ui::put_field_span(text.c_str(), offset, a, b, kWindowWidth);
    }
  } else if (word_line) {
    text::put_visual_span(text.c_str(), offset, 0, 0, kWindowWidth, true);
  } else {
    ui::put_text(text.c_str(), offset, kWindowWidth);
  }
}

void draw_all() {
  rebuild();
  for (int i = 1; i <= kWindowRows; ++i) draw_row(i);
}

void draw_header() { ui::put_text_reverse(kHeader, ui::screen_offset(1, 0), 79); }

void draw_status() {
  const ViewCursor& c = viewer_state().cursor;
  char text[40];
  const int n = std::snprintf(text, sizeof text, "[%-4.4d] [%-4.4d]", static_cast<int>(c.line - 1),
                              static_cast<int>(c.col));
  ui::put_text_reverse(text, ui::screen_offset(1, 0), n + 2);
}

// The window's left edge for a cursor column: the cell a few cells in from
// the left, or 0 for a sheet that fits the window.
int32_t left_for(int32_t col, int32_t back) {
  // In a sheet 240 wide, column 120 with back 36 puts the left edge at 84. A column smaller than
  // back would give a negative edge and is set to 0.
  const int32_t h = col - back;
  if (h < 0 || sheet().total_width <= kWindowWidth) return 0;
  return h;
}

// The left edge that puts the sheet's last column in the window's last one: 240 - 77 = 163. Moves
// to the right clamp to it.
int32_t right_limit() {
  const int32_t most = sheet().total_width - kWindowWidth;
  return most < 0 ? 0 : most;
}

// Leaves cursor.row alone. The caller has to set it to match top_line, or the highlight is drawn
// on another line.
void set_cursor(int32_t line, int32_t col) {
  ViewCursor& c = viewer_state().cursor;
  c.line = line;
  c.col = col;
  c.col_end = col + sheet().number_width;
}

// An upward move that found no cell: near the top, bring the word line back.
void top_fallback() {
  ViewerState& v = viewer_state();
  if ((v.cursor.line == 2 || v.cursor.line == 3) && v.top_line != 1) {
    v.top_line = 1;
    v.cursor.row = v.cursor.line;
    draw_all();
  }
}

void move(Move m) {
  ViewerState& v = viewer_state();
  const Spreadsheet& s = sheet();
  const int32_t W = s.cell_width, half = W / 2;
  const int32_t L = v.cursor.line, C = v.cursor.col;
  int32_t target = L, column = C;
  bool ok = false;
  switch (m) {
    case GO_SW:
      target = L + 1;
      column = C - half;
      ok = target < limit() && indent_of(target) <= column;
      break;
    case GO_S:
      target = L + 2;
      // Two lines down in the same column is the run with one more word at each end, so both the
      // left and the right edge of the target line must be tested.
      ok = target <= limit() - 1 && C >= indent_of(target) && C + W <= length_of(target);
      break;
    case GO_SE:
      target = L + 1;
      column = C + half;
      ok = target <= limit() - 1 && length_of(target) >= column && column + W <= length_of(target);
      break;
    case GO_W:
      column = C - W;
      ok = indent_of(L) <= column;
      break;
    case GO_E:
      column = C + W;
      ok = column <= length_of(L) - W;
      break;
    case GO_NW:
      target = L - 1;
      column = C - half;
      ok = target >= 2 && indent_of(target) <= column;
      break;
    case GO_N:
      target = L - 2;
      // No column test is needed: a run of three or more words still has a cell after losing one
      // word at each end.
      ok = target >= 2;
      break;
    case GO_NE:
      target = L - 1;
      column = C + half;
      ok = target >= 2 && column <= length_of(target) - W;
      break;
  }
  if (!ok) {
    if (m == GO_N || m == GO_NW || m == GO_NE) top_fallback();
    return;
  }
  set_cursor(target, column);
  ViewCursor& c = v.cursor;
  switch (m) {
    case GO_W:
      if (column < v.window_left) v.window_left = std::max(0, v.window_left - W);
      break;
    case GO_E:
      if (column + W - 1 > v.window_left + kWindowWidth)
        v.window_left = std::min(v.window_left + W, right_limit());
      break;
    case GO_N:
      c.row -= 2;
      if (target < v.top_line) {
        v.top_line -= 2;
        c.row += 2;
      }
      break;
    case GO_S:
      c.row += 2;
      if (c.row > v.filled) {
        v.top_line += 2;
        rebuild();
        // After the scroll the target is on the last filled row or the one above it. The count
        // must be renewed first, because near the end of the sheet the new window can have fewer
        // filled rows.
        c.row = line_of_row(v.filled) == target ? v.filled : v.filled - 1;
      }
      break;
    case GO_NW:
    case GO_NE:
      c.row -= 1;
      if (m == GO_NW && column < v.window_left) v.window_left = std::max(0, v.window_left - half);
      if (m == GO_NE && column + half > v.window_left + kWindowWidth)
        v.window_left = std::min(v.window_left + half, right_limit());
      if (target < v.top_line) {
        v.top_line -= 1;
        c.row += 1;
      }
      break;
    case GO_SW:
    case GO_SE:
      c.row += 1;
      if (m == GO_SW && column < v.window_left) v.window_left = std::max(0, v.window_left - half);
      if (m == GO_SE && column + half > v.window_left + kWindowWidth)
        v.window_left = std::min(v.window_left + half, right_limit());
      if (c.row > v.filled) {
        v.top_line += 1;
        rebuild();
        c.row = v.filled;
      }
      break;
  }
  draw_all();
}

enum Jump { BEGINNING, END, CENTER, BOTTOM };

void jump(Jump j) {
  ViewerState& v = viewer_state();
  const Spreadsheet& s = sheet();
  const int32_t W = s.cell_width;
  // Half a window in whole cells: W = 6 gives 12 cells, half of them 6, so 36 columns between the
  // window's left edge and the cursor.
  const int32_t back = ((kWindowWidth / W) / 2) * W;
  switch (j) {
    case BEGINNING:
      v.top_line = 1;
      v.cursor.row = 2;
      set_cursor(2, 0);
      v.window_left = 0;
      break;
    case END:
      v.top_line = 1;
      v.cursor.row = 2;
      // The last single word starts one cell before the right edge. This relies on total_width
      // being a whole number of cells, or the cursor would stand between two numbers.
      set_cursor(2, s.total_width - W);
      v.window_left = left_for(s.total_width, kWindowWidth);
      break;
    case CENTER: {
      v.top_line = 1;
      v.cursor.row = 2;
      const int32_t col = ((s.total_width / W) / 2) * W;
      set_cursor(2, col);
      v.window_left = left_for(col, back);
      break;
    }
    case BOTTOM: {
      v.top_line = std::max(1, limit() - 19);
      const int32_t line = s.word_count + 1;
      set_cursor(line, indent_of(line));
      rebuild();
      int32_t row = v.filled;
      const int32_t shown = line_of_row(row);
      // The run of all n words is on line n + 1. Its row is sought from the last filled row and
      // corrected by one row at most, so limit() - 1 must be within one line of n + 1.
      if (shown != line) row += shown < line ? 1 : -1;
      v.cursor.row = row;
      v.window_left = left_for(v.cursor.col, back);
      break;
    }
  }
  draw_all();
}

// The D characters of the number under the cursor, as shown.
std::string cursor_number() {
  const ViewCursor& c = viewer_state().cursor;
  const size_t d = static_cast<size_t>(sheet().number_width);
  std::string number = line_text(c.line, static_cast<size_t>(c.col), d);
  // line_text() stops where the line's text ends, so the result is padded back to D characters.
  number.resize(d, ' ');
  return number;
}

void search_report(const ui::LineArray& lines) { ui::message_box(lines, 1, 1); }

void next_hit() {
  ViewerState& v = viewer_state();
  if (!v.search_active) {
    search_report({"Spreadsheet Search Report", " ", "You must First Select a", "Number to Search For.",
                   " ", "A Number Search is First", "performed by Pressing the", " ", "'F' Key", " "});
    return;
  }
  if (v.hits.empty()) {
    search_report({"Spreadsheet Search Report", " ", "Last Matching Number Found", "in this Spreadsheet",
                   " "});
    v.search_active = false;
    return;
  }
  // Hits are taken from the back of the sorted list: the smallest starting word first and, among
  // equal ones, the shortest run. A hit shown is removed, so an empty list ends the search and the
  // next N asks for a number first.
  const SearchHit hit = v.hits.back();
  v.hits.pop_back();
  const int32_t top = static_cast<int32_t>(hit.line) - 12;
  if (top < 1) {
    v.top_line = 1;
    v.cursor.row = hit.line;
  } else {
    v.top_line = top;
    v.cursor.row = hit.line - top + 1;
  }
  set_cursor(hit.line, hit.column);
  v.window_left = left_for(hit.column, 3 * sheet().cell_width);
  draw_all();
}

void find_number() {
  ViewerState& v = viewer_state();
  const std::string fallback = cursor_number();
  const std::string prompt = "Enter Search Number > " + fallback;
  ui::put_text_reverse(prompt.c_str(), ui::screen_offset(1, 0), 79);
  // Column 22 is the length of the prompt before the number, so typing starts on the default shown
  // there.
  ui::set_cursor_position(1, 22);
  // The long field: a five-digit entry such as 65535 is a number to find,
  // never mistaken for Esc.
  const int32_t entry = ui::enter_long(sheet().number_width);
  draw_header();
  ui::set_cursor_position(0, 0);
  if (entry == -1) return;
  // An entry of 0 takes the number under the cursor; strtoul() skips blanks before the digits and
  // stops at those after them. Another entry keeps its low 16 bits, the width of a stored sum.
  const uint16_t number = entry == 0 ? static_cast<uint16_t>(std::strtoul(fallback.c_str(), nullptr, 10))
                                     : static_cast<uint16_t>(static_cast<uint32_t>(entry));
  if (!collect_hits(number) || v.hits.empty()) {
    search_report({"Spreadsheet Search Report", " ", "No Matching Number has been Found",
                   "in this Spreadsheet", " "});
    v.search_active = false;
    return;
  }
  v.search_active = true;
  next_hit();
}

void cell_word_view() {
  const ViewerState& v = viewer_state();
  const Spreadsheet& s = sheet();
  const int32_t W = s.cell_width, r = v.cursor.line - 2;
  const int32_t start = v.cursor.col - r * (W / 2);
  const int32_t length = r * W + W;
  if (start < 0) return;
  const std::string value = cursor_number();
  const std::string header =
      cypher::word_view_header_text(value, s.build_cypher, s.build_value_set, "      ENTER to Exit");
  const int count = build_word_view(line_text(1, static_cast<size_t>(start), static_cast<size_t>(length)),
                                    line_text(2, static_cast<size_t>(start), static_cast<size_t>(length)),
                                    length, W);
  if (count != 0) {
    // These fields can be set only after the build, which begins by resetting the whole buffer.
    word_view_buffer().report_cypher = s.build_cypher;
    word_view_buffer().report_cycle = s.build_cycle;
    word_view_buffer().report_value_set = s.build_value_set;
    word_view(count, header, value);
  }
  free_word_view();
}

void keys_box() {
  ui::message_box(
      {"Spreadsheet Keys", "*** Spreadsheet Navigation ***",
       "INS -  Beginning  (Top Left)                   ",
       "DEL -  End        (Top Right)                  ",
       " +  -  Center     (Top Center)                 ",
       " -  -  Bottom     (Bottom Center)              ", " ",
       " HOME, END, PGUP and PGDN move in the          ",
       "    respective diagonal direction.             ", " ", "*** Additional Key Commands ***",
       " ENTER - \"Word View\" Text of Associated Number ",
       " ESC   - Exit Spreadsheet                      ",
       "  F    -  Find Multiple Number Occurrence      ",
       "       N -  Find Next Occurrence  (after 'F')  ",
       "  P    -  Print/File Spreadsheet               ",
       "    >>>>        F3 - More Help          <<<<   ",
       "    >>>>  F4 - Key Pad Control Diagram  <<<<   "},
      0, 1);
}

void keypad_box() {
  ui::message_box({"SPREADSHEET Key Pad Control",
                   "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
                   "\xBA home \xBA  up  \xBA pgup \xBA",
                   "\xBA  NW  \xBA  N   \xBA  NE  \xBA",
                   "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD\xCD\xCD\xB9",
                   "\xBA left \xBA      \xBA right\xBA",
                   "\xBA  W   \xBA      \xBA  E   \xBA",
                   "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD\xCD\xCD\xB9",
                   "\xBA end  \xBA down \xBA pgdn \xBA",
                   "\xBA  SW  \xBA  S   \xBA  SE  \xBA",
                   "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
                   " ", " INS   - Top Left     ", " DEL   - Top Right    ", "  +    - Top Center   ",
                   "  -    - Bottom Center", "F1-Other Keys Help"},
                  0, 1);
}

// Leaves out the status figures, since the key loop draws them over the header before it reads the
// next key.
void redraw_after_print() {
  ui::clear_work_area();
  ui::draw_frame(0, 0);
  draw_all();
  draw_header();
}

}  // namespace

ViewerState& viewer_state() {
  static ViewerState state;
  return state;
}

void clear_hits() {
  ViewerState& v = viewer_state();
  v.hits.clear();
  v.hits.shrink_to_fit();
  // Returns the bytes reserved, which can be more than the list used. With the count then at 0, a
  // second call releases nothing.
  if (v.hits_counted > 0) platform::pool_release(v.hits_counted);
  v.hits_counted = 0;
}

bool collect_hits(uint16_t number) {
  ViewerState& v = viewer_state();
  clear_hits();
  const Spreadsheet& s = sheet();
  const int32_t n = s.word_count, W = s.cell_width, half = W / 2;
  // The triangle is stored a row (a number of words) at a time: it is read
  // in that order, and the hits are put in the order N steps through them
  // afterwards (by starting word from the right, each from the bottom up).
  for (int32_t r = 1; r <= n; ++r) {
    const uint16_t* row = s.sums + s.row_start[r];
    const int32_t cells = n - r + 1;
    for (int32_t c = 0; c < cells; ++c) {
      if (row[c] != number) continue;
      // The pool is asked before the list grows: at the first hit, the ninth, and so on. On a
      // refusal clear_hits() gives back the earlier steps too, so no partial list is left.
      if (v.hits.size() * sizeof(SearchHit) >= v.hits_counted) {
        // The list grows by eight records at a time.
        if (!platform::pool_reserve(kHitStep * sizeof(SearchHit))) {
          memory_box();
          clear_hits();
          return false;
        }
        v.hits_counted += kHitStep * sizeof(SearchHit);
      }
      v.hits.push_back(SearchHit{static_cast<uint16_t>(r + 1), static_cast<uint16_t>(c),
                                 (r - 1) * half + c * W});
    }
  }
  // Both keys run downward because next_hit() takes its hits from the end.
  std::sort(v.hits.begin(), v.hits.end(), [](const SearchHit& a, const SearchHit& b) {
    return a.start_word != b.start_word ? a.start_word > b.start_word : a.line > b.line;
  });
  return true;
}

int view_spreadsheet(int line_limit, int total_width) {
  if (!text::text_loaded() || !spreadsheet_exists()) return 0;
  Spreadsheet& s = sheet();
  // Must come before any drawing or moving, which read both limits from the sheet.
  s.line_limit = line_limit;
  s.total_width = total_width;
  ui::SavedRegion* screen = ui::save_region(0, 0, 24, 79);
  if (screen == nullptr) {
    memory_box();
    return -1;
  }
  // The state is static and still holds the previous view's position and hits, so it is set anew
  // on each entry.
  ViewerState& v = viewer_state();
  clear_hits();
  v.search_active = false;
  v.top_line = 1;
  v.window_left = 0;
  v.cursor.row = 2;
  set_cursor(2, 0);
  ui::draw_frame(0, 0);
  draw_header();
  draw_all();
  for (;;) {
    // Drawn before each key, as the cursor may have moved or the header may have been drawn over
    // the figures.
    draw_status();
    int16_t key = ui::read_key();
    if (key >= 'a' && key <= 'z') key = static_cast<int16_t>(key - 'a' + 'A');
    switch (key) {
      case ui::key::LEFT: case '4': move(GO_W); break;
      case ui::key::RIGHT: case '6': move(GO_E); break;
      case ui::key::UP: case '8': move(GO_N); break;
      case ui::key::DOWN: case '2': move(GO_S); break;
      case ui::key::HOME: case '7': move(GO_NW); break;
      case ui::key::PGUP: case '9': move(GO_NE); break;
      case ui::key::END: case '1': move(GO_SW); break;
      case ui::key::PGDN: case '3': move(GO_SE); break;
      case ui::key::INS: case '0': case '*': jump(BEGINNING); break;
      case ui::key::DEL: case '.': case '/': jump(END); break;
      case '+': jump(CENTER); break;
      case '-': jump(BOTTOM); break;
      case ui::key::ENTER: cell_word_view(); break;
      case 'F': find_number(); break;
      case 'N': next_hit(); break;
      case 'P':
        ui::clear_work_area();
        spreadsheet_print_menu();
        redraw_after_print();
        break;
      case ui::key::F1: keys_box(); break;
      case ui::key::F3: ui::open_help("Spreadsheet"); break;
      case ui::key::F4: keypad_box(); break;
      case ui::key::F5: case ui::key::F6: case ui::key::F8: case ui::key::F10: break;
      // The one way out of the loop: it puts the saved screen back and returns the hit list's
      // bytes to the pool.
      case ui::key::ESC:
        ui::restore_region(screen);
        clear_hits();
        v.search_active = false;
        return 0;
      default: ui::beep(); break;
    }
  }
}

}  // namespace spreadsheet
