// Block View: the text page by page with a cursor that steps from valued word
// to valued word, the running total of the cursor word or of a marked block,
// and the hand-over of the block to the spreadsheet and Word View. The word
// steps and the segment total here are also the phrase search's.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "platform/platform.h"
#include "spreadsheet/spreadsheet.h"
#include "text/block_internal.h"
#include "text/bidi.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace text {

// Runs Block View's key loop and keeps its running total. block_view() reads a key, a key function
// moves the cursor, and then the total, the text and the status line are brought up to date from
// one shared state. That state holds the cursor, the mark's anchor and summed_to, the point up to
// which segment_total has been added. With the mark on, a move adds or takes off just the words
// between summed_to and the new end. Two position functions carry the place to Line View and back.
BlockViewState& block_state() {
  static BlockViewState state;
  return state;
}

LineViewState& line_state() {
  static LineViewState state;
  return state;
}

// A reference into the block state, so assigning to it moves the point from which the next
// incremental update counts.
WordPos& summed_to() { return block_state().summed_to; }

void reset_view_positions() {
  BlockViewState& b = block_state();
  b.cursor_row = 0;
  b.place_cursor = true;
  b.mark_on = false;
  LineViewState& l = line_state();
  l.current_line = 0;
  l.top_line = 1;
  l.screen_line = 1;
  l.column_offset = 0;
}

namespace {

// One past the last row. Rows count from 1, so 2 means a single row of text.
int row_count() { return text_buffer().row_limit; }

bool word_at(const Row& r, int i) { return is_word_char(static_cast<uint8_t>(r.text[i])); }

}  // namespace

// `start` is the cursor word's start and, in incremental mode, tells a forward step from a
// backward one. With the anchor at column 10 and words at 10-14 and 15-20, the first call adds
// 10-14 and a step right adds 14-20. A step back then finds the old end, 20, after the start, 10,
// and takes off 14-20.
void update_segment_total(WordPos start, WordPos end, bool incremental) {
  int32_t& total = values().segment_total;
  WordPos& done = summed_to();
  auto after = [](WordPos a, WordPos b) {
    return a.row > b.row || (a.row == b.row && a.column > b.column);
  };
  WordPos from = done, to = end;
  bool subtract = false;
  if (!incremental) {
    total = 0;
    done = start;
    from = start;
  } else if (after(done, start)) {
    // The cursor went back: take off what lies between it and the old end.
    from = end;
    to = done;
    subtract = true;
  }
  ui::SavedRegion* saved = nullptr;
  if (to.row - from.row > 20) {
    saved = ui::save_region(1, 0, 0, 27);
    ui::put_text_reverse("Calculating...          ", ui::screen_offset(1, 0), 25);
  }
  int32_t part = words_total(from, to);
  total = subtract ? total - part : total + part;
  if (saved != nullptr) ui::restore_region(saved);
  // Set after a subtraction too: the sum now ends at the earlier point, and the next call must
  // count from there.
  done = end;
}

// Copies the text from start up to, but not including, end.column. The caller returns the string
// through free_marked_text; null means that it could not be allocated.
char* marked_text(WordPos start, WordPos end) {
  int limit = row_count();
  // This pass counts whole rows, even rows and columns that the second pass skips, so the buffer
  // cannot come out too small. The spare 32 bytes leave room for the terminator.
  size_t size = 32;
  for (int r = start.row; r <= end.row; ++r) {
    // A row's characters and a blank that may go before them.
    if (r >= 1 && r < limit && text_row(r).length > 0) size += static_cast<size_t>(text_row(r).length) + 1;
  }
  char* text = static_cast<char*>(platform::pool_calloc(size, 1));
  if (text == nullptr) return nullptr;
  // No terminator is ever stored: the string's end relies on pool_calloc handing out zeroed
  // memory.
  size_t at = 0;
  for (int r = start.row; r <= end.row; ++r) {
    if (r < 1 || r >= limit) continue;
    const Row& w = text_row(r);
    if (w.length <= 0 || !row_has_value_from(static_cast<int16_t>(r), 0)) continue;
    int s = r == start.row ? start.column : 0;
    int e = r == end.row ? end.column : w.length;
    if (e > w.length) e = w.length;
    if (s < 0) s = 0;
    // Block View's word steps never run a word on from one row into the
    // next: where the rows left out between them (or a long line's two
    // stored pieces) would put two words side by side, a blank keeps them
    // apart, so the receiver finds the words Block View steps over.
    if (at > 0 && s < e && is_word_char(static_cast<uint8_t>(text[at - 1])) &&
        is_word_char(static_cast<uint8_t>(w.text[s])))
      text[at++] = ' ';
    for (int i = s; i < e; ++i) text[at++] = w.text[i];
  }
  return text;
}

void free_marked_text(char* text) { platform::pool_free(text); }

void show_hyphen_status() {
  if (values().hyphen_mode != 0) {
    ui::message_box({"Hyphen Status", "Hyphen Mode is Now ON", " ", "A Hyphenated Word is",
                     "Treated as One Word"},
                    0, 1);
  } else {
    ui::message_box({"Hyphen Status", "Hyphen Mode is Now OFF", " ", "A Hyphenated Word is",
                     "Treated as several Words"},
                    0, 1);
  }
}


// ---------------------------------------------------------------- the view

namespace {

constexpr int kTextTop = 3;  // screen row of text line 1
constexpr int kLines = 20;

const char* const kStatusText =
    "                           [Block View Mode]   ENTER-Process Text   ESC to Exit";

void no_text_box() {
  ui::message_box({"P R O B L E M", "A Working Text File has not been", "selected at this time.", " ",
                   "You must first select a working", "Text File"},
                  1, 1);
}

// With the mark off the block is the cursor word, so drawing and hand-over need no separate case.
WordPos block_start() {
  const BlockViewState& b = block_state();
  return b.mark_on ? b.anchor : b.cursor_word;
}

// cursor_end is exclusive: a word in columns 10 to 13 has the end 14.
WordPos block_end() {
  const BlockViewState& b = block_state();
  return WordPos{b.cursor_row, b.cursor_end};
}

// Draws screen line k, counted from 1. A line with no row is blanked over all 77 cells, which
// clears what an earlier page left there.
void draw_line(int k) {
  BlockViewState& b = block_state();
  int r = b.top_row + k - 1;
  int offset = ui::screen_offset(kTextTop + k - 1, 1);
  if (r < 1 || r >= row_count()) {
    ui::put_text("", offset, 77);
    return;
  }
  const Row& w = text_row(r);
  // The cells the row's text is shown in: all 77 but for a labelled line's
  // indent.
  const std::string_view label = line_label(text_buffer(), w.line);
  const int indent = label_indent(label.size());
  const int width = 77 - indent;
  char cells[78];
  int n = w.length < width ? w.length : width;
  if (n < 0) n = 0;
  std::memcpy(cells, w.text, static_cast<size_t>(n));
  cells[n] = '\0';
  WordPos s = block_start(), e = block_end();
  int a = 0, z = 0;
  // Columns a to z - 1 are reversed. For a block from row 5 column 10 to row 7 column 4, row 5
  // gets 10 to width, row 6 gets 0 to width and row 7 gets 0 to 4. A row outside the block keeps
  // the empty span 0 to 0.
  if (r >= s.row && r <= e.row) {
    if (s.row == e.row) {
      a = s.column;
      z = e.column;
    } else if (r == s.row) {
      a = s.column;
      z = width;
    } else if (r == e.row) {
      a = 0;
      z = e.column;
    } else {
      a = 0;
      z = width;
    }
  }
  // z is cut to the width first and a then brought down to z, so a span wholly past the edge
  // becomes empty instead of running backwards.
  if (z > width) z = width;
  if (a > z) a = z;
  if (indent > 0) {
    // Rows cut from one stored line share its line number, so the first of them is the one whose
    // row above has a different number.
    const bool first_row = r == 1 || text_row(r - 1).line != w.line;
    offset = put_label(cells, label, first_row, offset, indent, 77);
  }
  put_visual_span(cells, offset, a, z, width);
}

void draw_text_area() {
  BlockViewState& b = block_state();
  // Counted anew at each draw, because key_end compares cursor_line with it. With top_row 90 and
  // 95 as the last row it comes to 6.
  b.shown_rows = 0;
  for (int k = 1; k <= kLines; ++k) {
    draw_line(k);
    if (b.top_row + k - 1 < row_count()) ++b.shown_rows;
  }
}

// A reference as it fits in `cells`: whole when it does, else its book (what
// stands before its last blank) cut short so that the chapter and verse stay
// whole ("2Chr 24:11" in nine cells is "2Ch 24:11"); a reference without a
// blank, or whose chapter and verse alone do not fit, keeps its end.
std::string fitted_reference(const std::string& ref, size_t cells) {
  if (ref.size() <= cells) return ref;
  const size_t blank = ref.rfind(' ');
  std::string fitted;
  // In the example the blank is at 4, so the tail " 24:11" takes 6 cells and the book gets the
  // other 3. The strict comparison leaves the book at least one character.
  if (blank != std::string::npos && blank > 0 && ref.size() - blank < cells) {
    fitted.assign(ref, 0, cells - (ref.size() - blank));
    fitted.append(ref, blank, std::string::npos);
  } else {
    fitted.assign(ref, ref.size() - cells, cells);
  }
  return fitted;
}

void show_status() {
  BlockViewState& b = block_state();
  // Row 12 and total 345 give "[00012][00000345]", 17 characters, so the reference below starts at
  // column 17.
  char status[40];
  std::snprintf(status, sizeof status, "[%-5.5d][%-8.8lu]", static_cast<int>(b.cursor_row),
                static_cast<unsigned long>(static_cast<uint32_t>(values().segment_total)));
  ui::put_text_reverse(status, ui::screen_offset(1, 0), static_cast<int>(std::strlen(status)));
  // A labelled text: the reference of the cursor's verse in the blanks
  // before the mode's name.
  const TextBuffer& t = text_buffer();
  if (t.labelled && b.cursor_row >= 1 && b.cursor_row < t.row_limit) {
    const size_t line = static_cast<size_t>(t.rows[b.cursor_row].line);
    std::string shown(1, ' ');
    if (line < t.line_refs.size()) shown.append(fitted_reference(t.line_refs[line], 9));
    // Padding to all ten cells wipes out a longer reference shown before.
    shown.resize(10, ' ');
    ui::put_text_reverse(shown.c_str(), ui::screen_offset(1, 17), 10);
  }
}

// Passes the cursor word's start rather than the anchor, because update_segment_total compares it
// with summed_to to find the direction of the move.
void update_total() {
  BlockViewState& b = block_state();
  update_segment_total(b.cursor_word, block_end(), b.mark_on);
}

// A full recompute from the block's start (cypher load, F6, a find).
void recompute_total() {
  // With the mark on, a zero total and summed_to back at the anchor make the incremental update
  // add the whole block. With it off, update_segment_total resets both itself.
  BlockViewState& b = block_state();
  summed_to() = b.anchor;
  values().segment_total = 0;
  update_total();
}

// Keeps cursor_row and cursor_word.row equal. It leaves top_row and cursor_line alone, so a caller
// that changes the row must see to those as well.
void set_cursor(int16_t row, int16_t start, int16_t end) {
  BlockViewState& b = block_state();
  b.cursor_row = row;
  b.cursor_word = WordPos{row, start};
  b.cursor_end = end;
}

// The cursor row moved by one; the page follows when it leaves the screen.
void follow_cursor() {
  // Works for longer moves too: from top_row 1, a cursor on row 50 gives top_row 31 and
  // cursor_line 20. cursor_line comes last because it depends on the final top_row.
  BlockViewState& b = block_state();
  if (b.cursor_row < b.top_row) b.top_row = b.cursor_row;
  if (b.cursor_row > b.top_row + kLines - 1) b.top_row = static_cast<int16_t>(b.cursor_row - kLines + 1);
  if (b.top_row < 1) b.top_row = 1;
  b.cursor_line = static_cast<int16_t>(b.cursor_row - b.top_row + 1);
}

void cursor_to_first_word(int16_t row) {
  // 0 and 1 are the one-cell place for a row without a valued word; snap_cursor_word tests for
  // this pair.
  int16_t s = 0, e = 1;
  first_valued_word_of_row(row, s, e);
  set_cursor(row, s, e);
}

// The cursor row from top_row and cursor_line.
void cursor_on_line(int16_t line) {
  BlockViewState& b = block_state();
  b.cursor_line = line;
  cursor_to_first_word(static_cast<int16_t>(b.top_row + line - 1));
}

// rows_only also counts the anchor's own row, since Home and Page Up go to a row's first word,
// which may stand before the anchor.
bool before_anchor(bool rows_only) {
  const BlockViewState& b = block_state();
  if (rows_only) return b.cursor_row <= b.anchor.row;
  return b.cursor_row < b.anchor.row ||
         (b.cursor_row == b.anchor.row && b.cursor_word.column < b.anchor.column);
}

void block_mark_on() {
  BlockViewState& b = block_state();
  // A second '+' must not move the anchor or the return point.
  if (b.mark_on) return;
  b.mark_on = true;
  b.anchor = b.cursor_word;
  b.return_point = ReturnPoint{b.top_row, b.cursor_line, b.cursor_word.column, b.cursor_end};
  summed_to() = b.anchor;
  values().segment_total = 0;
}

// Puts cursor and page back where the mark was set. Movement keys that pass the anchor clear
// mark_on directly instead, which leaves the cursor where it went.
void block_mark_off() {
  BlockViewState& b = block_state();
  if (!b.mark_on) return;
  b.cursor_row = b.anchor.row;
  b.top_row = b.return_point.top_row;
  b.cursor_line = b.return_point.cursor_line;
  b.cursor_word = WordPos{b.anchor.row, b.return_point.start};
  b.cursor_end = b.return_point.end;
  b.mark_on = false;
  // A return point that no longer matches the rows (they were cut again)
  // keeps the cursor on the screen all the same.
  if (b.top_row < 1 || b.cursor_row != b.top_row + b.cursor_line - 1) follow_cursor();
}

void controls_box() {
  ui::message_box(
      {"Block View Controls", "*** Block View  Navigation ***",
       "HOME - Top of Screen  (TOS)                                 ",
       "       (if already at TOS moves to Top of Text)             ",
       "END  - Bottom of Screen  (BOS)                              ",
       "       (if already at BOS moves to Bottom of Text)          ",
       "PGUP, PGDN and the Cursor Keys Perform in                   ",
       "    the Normally expected manner.                           ", " ",
       "*** Additional Key Commands ***",
       "ENTER - Transfer Marked Text to the Spreadsheet/Word View   ",
       "ESC   - Exit Block View  (Return to Normal Menu)            ",
       " +    -  Block Mark ON   (Text Total Shown at Top Left)     ",
       " -    -  Block Mark OFF  (Places You Back Where You Started)",
       " F    -  Find a Phrase by Numerical Occurrence              ",
       "      N -  Find Next Phrase Occurrence  (after 'F')         ",
       " H    -  Toggles Hyphen Mode ON & OFF                       ",
       " L    -  Go to Line View                                    ",
       "F3    -  More Help                                          "},
      0, 1);
}

// With no mark the passage is the cursor word alone. The copy is freed once hand_over_passage
// returns, so a receiver must not keep the pointer.
void process_menu() {
  text_process_menu(core::settings().block_view_choice, [](int choice) {
    // A new spreadsheet's old one goes first, to make room for the passage.
    if (choice == 1) spreadsheet::release_spreadsheet();
    char* passage = marked_text(block_start(), block_end());
    if (passage == nullptr) {
      ui::message_box({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"}, 1, 1);
      return;
    }
    hand_over_passage(choice, passage);
    free_marked_text(passage);
  });
}

// After the word table changed: rows that now end inside a word are cut
// again, and the cursor goes to the first row of the line it was on.
void snap_cursor_word() {
  BlockViewState& b = block_state();
  if (b.cursor_row < 1 || b.cursor_row >= row_count()) return;
  const Row& w = text_row(b.cursor_row);
  int s = b.cursor_word.column;
  if (s < 0 || s >= w.length || !word_at(w, s)) {
    // A cursor at the one-cell place stays there if its row still has no valued word; otherwise
    // the search goes on from the old column.
    if (s == 0 && b.cursor_end == 1 && !first_valued_word_of_row(b.cursor_row, b.cursor_word.column, b.cursor_end)) return;
    int16_t ns = 0, ne = static_cast<int16_t>(s < 0 ? 0 : s);
    int16_t r = next_valued_word(b.cursor_row, ns, ne, false);
    set_cursor(r, ns, ne);
    return;
  }
  while (s > 0 && word_at(w, s - 1)) --s;
  // The word is widened both ways from the old start. If the hyphen now counts as a word
  // character, a cursor on "known" in "well-known" grows from 5-10 to 0-10.
  int e = s;
  while (e < w.length && word_at(w, e)) ++e;
  // A word that has lost its value cannot hold the cursor, so the search goes on from its end.
  if (word_value(w.text + s, e - s) == 0) {
    int16_t ns = 0, ne = static_cast<int16_t>(e);
    int16_t r = next_valued_word(b.cursor_row, ns, ne, false);
    set_cursor(r, ns, ne);
    return;
  }
  set_cursor(b.cursor_row, static_cast<int16_t>(s), static_cast<int16_t>(e));
}

void check_rows() {
  BlockViewState& b = block_state();
  if (!word_table_changed()) return;
  // Read before rows_rebuilt(), because a row number may stand for other text once the rows are
  // cut again, while the line number still fits.
  int line = b.cursor_row >= 1 && b.cursor_row < row_count() ? text_row(b.cursor_row).line : 1;
  if (!rows_rebuilt()) {
    // The rows still hold whole words; the cursor word may have grown or
    // shrunk with the word table.
    if (b.cursor_row >= 1 && !b.place_cursor) snap_cursor_word();
    return;
  }
  int16_t r = 1;
  while (r + 1 < row_count() && text_row(r).line < line) ++r;
  // The anchor's row and column refer to the old rows, so the block cannot be kept.
  b.mark_on = false;
  b.cursor_row = r;
  follow_cursor();
  cursor_to_first_word(r);
  values().segment_total = 0;
  summed_to() = b.cursor_word;
}

void key_right() {
  BlockViewState& b = block_state();
  int16_t s = b.cursor_word.column, e = b.cursor_end;
  int16_t r = next_valued_word(b.cursor_row, s, e, true);
  set_cursor(r, s, e);
  follow_cursor();
}

void key_left() {
  BlockViewState& b = block_state();
  // A block runs forward from its anchor. Stepping left off the anchor word ends the mark but,
  // unlike '-', still makes the move.
  if (b.mark_on && b.cursor_word.row == b.anchor.row && b.cursor_word.column == b.anchor.column) {
    b.mark_on = false;
  }
  int16_t s = b.cursor_word.column, e = b.cursor_end;
  int16_t r = previous_valued_word(b.cursor_row, s, e, true);
  set_cursor(r, s, e);
  follow_cursor();
  if (b.mark_on && before_anchor(false)) b.mark_on = false;
}

void key_down() {
  BlockViewState& b = block_state();
  if (b.cursor_row >= row_count() - 1) return;
  b.cursor_row = static_cast<int16_t>(b.cursor_row + 1);
  follow_cursor();
  cursor_to_first_word(b.cursor_row);
}

void key_up() {
  BlockViewState& b = block_state();
  // Going up from the anchor's row would leave the block, so the mark ends first and the cursor
  // moves on as an unmarked one.
  if (b.mark_on && b.cursor_row == b.anchor.row) {
    b.mark_on = false;
    cursor_to_first_word(b.cursor_row);
  }
  if (b.cursor_row > 1) {
    b.cursor_row = static_cast<int16_t>(b.cursor_row - 1);
    follow_cursor();
    int16_t s = 0, e = 1;
    // While marked, the cursor takes the last word of the row above, which keeps that row in the
    // block and, on the anchor's row, does not put the cursor before the anchor.
    if (b.mark_on) {
      last_valued_word_of_row(b.cursor_row, s, e);
    } else {
      first_valued_word_of_row(b.cursor_row, s, e);
    }
    set_cursor(b.cursor_row, s, e);
  }
  if (b.mark_on && before_anchor(false)) b.mark_on = false;
}

void key_page_down() {
  BlockViewState& b = block_state();
  int limit = row_count();
  // With 20 rows or fewer from top_row on, the last row is already on the screen.
  if (limit - b.top_row <= kLines) return;
  // With rows 1 to 95 the limit is 96: top_row 41 goes to 61, and 61 goes to 76, the page that
  // ends with row 95.
  b.top_row = static_cast<int16_t>(b.top_row + 42 < limit ? b.top_row + kLines : limit - kLines);
  cursor_on_line(1);
}

void key_page_up() {
  BlockViewState& b = block_state();
  if (b.cursor_row == 1) return;
  if (b.top_row > 1) b.top_row = static_cast<int16_t>(b.top_row - kLines < 1 ? 1 : b.top_row - kLines);
  cursor_on_line(1);
  if (b.mark_on && before_anchor(true)) b.mark_on = false;
}

void key_home() {
  BlockViewState& b = block_state();
  // Tested before cursor_on_line sets cursor_line to 1; otherwise the first press would already
  // jump to the top of the text.
  if (b.cursor_line == 1) b.top_row = 1;
  cursor_on_line(1);
  if (b.mark_on && before_anchor(true)) b.mark_on = false;
}

void key_end() {
  BlockViewState& b = block_state();
  int limit = row_count();
  if (b.cursor_line != b.shown_rows) {
    cursor_on_line(b.shown_rows);
    return;
  }
  if (limit - b.top_row <= kLines) {
    cursor_on_line(b.cursor_line);
    return;
  }
  // With limit 96 and top_row 1, 45 is not past 96, so the page jumps to row 76. The cursor takes
  // its first line, and the next END moves it to row 95.
  b.top_row = static_cast<int16_t>(b.top_row + 44 > limit ? b.top_row + kLines : limit - kLines);
  cursor_on_line(1);
}

}  // namespace

namespace block {
// The text:: is needed in these forwarders: an unqualified call would find block's own function
// and recurse without end.
void set_cursor(int16_t row, int16_t start, int16_t end) { text::set_cursor(row, start, end); }
void follow_cursor() { text::follow_cursor(); }
void mark_off() { block_mark_off(); }
void recompute_total() { text::recompute_total(); }
void draw_text_area() { text::draw_text_area(); }
void show_status() { text::show_status(); }
}  // namespace block

void block_to_line_position() {
  const BlockViewState& b = block_state();
  LineViewState& l = line_state();
  const TextBuffer& t = text_buffer();
  int line = b.cursor_row >= 1 && b.cursor_row < t.row_limit ? text_row(b.cursor_row).line : 1;
  // The lower bound is applied last, so a text with no line to show still gives 1.
  if (line > t.line_count - 1) line = t.line_count - 1;
  if (line < 1) line = 1;
  l.current_line = static_cast<int16_t>(line);
  if (line - b.cursor_line >= 1) {
    l.top_line = static_cast<int16_t>(line - b.cursor_line + 1);
    l.screen_line = b.cursor_line;
  } else {
    l.top_line = 1;
    l.screen_line = static_cast<int16_t>(line);
  }
}

void line_to_block_position() {
  BlockViewState& b = block_state();
  const LineViewState& l = line_state();
  int limit = row_count();
  int16_t r = 1;
  while (r < limit - 1 && text_row(r).line != l.current_line) ++r;
  if (r >= limit) r = static_cast<int16_t>(limit > 1 ? limit - 1 : 1);
  // Row 40 with screen_line 5 gives top_row 36. Row 3 would give -1, so that row itself becomes
  // the top one.
  if (limit - l.screen_line >= 1 && r - l.screen_line + 1 >= 1) {
    b.cursor_line = l.screen_line;
    b.top_row = static_cast<int16_t>(r - l.screen_line + 1);
  } else {
    b.cursor_line = 1;
    b.top_row = r;
  }
  b.cursor_row = r;
  // No word is chosen here; place_cursor makes block_view look for it on entry.
  b.cursor_word = WordPos{r, 0};
  b.cursor_end = 0;
  b.mark_on = false;
  b.place_cursor = true;
}

// Returns 2 to go on to Line View and 0 to leave, also when there is no text to show.
int block_view(int32_t find_value_number) {
  BlockViewState& b = block_state();
  if (!text_loaded() || row_count() < 2) {
    no_text_box();
    return 0;
  }
  b.scan_mode = find_value_number > 0;
  // The search number is four digits at most; a larger one cannot be meant.
  b.scan_pending = b.scan_mode ? static_cast<int16_t>(find_value_number > 9999 ? 9999 : find_value_number) : 0;
  if (b.cursor_row == 0 || b.cursor_row >= row_count()) {
    b.cursor_word = WordPos{0, 0};
    b.cursor_end = 0;
    b.cursor_row = 1;
    b.cursor_line = 1;
    b.top_row = 1;
    b.place_cursor = true;
    b.mark_on = false;
  }
  check_rows();
  // Positions carried in from elsewhere (a view switch, the phrase search)
  // always leave the cursor on the screen.
  if (b.top_row < 1 || b.top_row >= row_count() || b.cursor_row < b.top_row ||
      b.cursor_row > b.top_row + kLines - 1 || b.cursor_line != b.cursor_row - b.top_row + 1) {
    follow_cursor();
  }
  b.mark_on = false;
  ui::put_text_reverse(kStatusText, ui::screen_offset(1, 0), 79);
  if (b.place_cursor) {
    int16_t s = 0, e = 1;
    int16_t found = first_word_from(b.cursor_row, s, e);
    // The word found may be on a later row. The cursor still stays on the row it was sent to, at
    // the one-cell place.
    if (found != b.cursor_row) {
      s = 0;
      e = 1;
    }
    set_cursor(b.cursor_row, s, e);
    b.place_cursor = false;
  }
  draw_text_area();
  update_total();
  show_status();

  cypher::CypherState& cypher_state = cypher::cypher_state();
  for (;;) {
    int16_t key;
    // While a search is pending the loop supplies the 'F' itself. Nothing in the loop clears
    // scan_pending, so find_value has to, or no key would be read.
    if (b.scan_mode && b.scan_pending > 0) {
      key = 'F';
    } else {
      key = ui::read_key();
    }
    if (key >= 'a' && key <= 'z') key = static_cast<int16_t>(key - 'a' + 'A');
    // Done before the key acts, so that a step goes by the new word values. check_rows comes first
    // because it may change the rows and the cursor word that are summed.
    if (cypher_state.cypher_changed) {
      check_rows();
      recompute_total();
      cypher_state.cypher_changed = 0;
    }
    bool recompute = false;
    switch (key) {
      case ui::key::RIGHT:
      case '6':
        key_right();
        break;
      case ui::key::LEFT:
      case '4':
        key_left();
        break;
      case ui::key::DOWN:
      case '2':
        key_down();
        break;
      case ui::key::UP:
      case '8':
        key_up();
        break;
      case ui::key::PGDN:
      case '3':
        key_page_down();
        break;
      case ui::key::PGUP:
      case '9':
        key_page_up();
        break;
      case ui::key::HOME:
      case '7':
        key_home();
        break;
      case ui::key::END:
      case '1':
        key_end();
        break;
      case '+':
        block_mark_on();
        break;
      case '-':
        block_mark_off();
        break;
      case 'F':
        find_value(false);
        break;
      case 'N':
        find_value(true);
        break;
      case ui::key::ENTER:
        process_menu();
        break;
      case 'H':
        cypher::toggle_hyphen();
        core::settings_change();
        show_hyphen_status();
        check_rows();
        break;
      case 'B':
        ui::message_box({"P R O B L E M", "You are Already in Block View Mode!"}, 1, 1);
        break;
      case 'L':
        if (b.scan_mode) {
          ui::message_box({"P R O B L E M", " ", "You are Currently in \"Scan Mode\"",
                           "To Transfer to Line View from Block View",
                           "You must Enter Block View Directly", "From the Main Menu.", " "},
                          1, 1);
          break;
        }
        // Taking the mark off first returns the cursor to the anchor, so Line View opens at the
        // line where the block began.
        block_mark_off();
        block_to_line_position();
        return 2;
      case ui::key::ESC:
        block_mark_off();
        block_to_line_position();
        return 0;
      case ui::key::F1:
        controls_box();
        break;
      case ui::key::F3:
        ui::open_help("Block View");
        break;
      case ui::key::F6:
        check_rows();
        recompute = true;
        break;
      case ui::key::F5:
      case ui::key::F8:
      case ui::key::F10:
        check_rows();
        break;
      default:
        ui::beep();
        break;
    }
    // A find does its own recompute, so 'F' and 'N' skip the update here.
    if (recompute) {
      recompute_total();
    } else if (key != 'F' && key != 'N') {
      update_total();
    }
    draw_text_area();
    show_status();
  }
}

}  // namespace text
