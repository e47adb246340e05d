// Line View: the stored lines of the working text, 20 at a time and 77
// columns wide, scrolled sideways, with the current line's total.
#include <cstdio>
#include <cstring>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "text/bidi.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace text {

// Shows the stored lines and totals the one under the highlight. Key functions change just
// top_line, screen_line or column_offset; settle() then forces these into range and derives
// current_line from them, and drawing and the status line follow. That order matters, since
// line_total works on current_line and leaves its result in the segment_total that Block View also
// uses. A line number out of range, or no loaded text, gives a total of 0. On leaving,
// line_to_block_position passes the place to Block View.
void line_total(int line) {
  const TextBuffer& t = text_buffer();
  if (!text_loaded() || line < 1 || line > t.line_count) {
    values().segment_total = 0;
    return;
  }
  const char* text = text_line(line);
  values().segment_total = range_value(text, static_cast<int>(std::strlen(text)));
}

namespace {

constexpr int kTextTop = 3;
constexpr int kLines = 20;

const char* const kStatusText =
    "                           [Line View Mode]    ENTER-Process Text   ESC to Exit";

// Lines 1 .. line_count-1 are shown; the ending empty line never is.
int last_line() { return text_buffer().line_count - 1; }

void draw_line(int k) {
  const LineViewState& l = line_state();
  int line = l.top_line + k - 1;
  int offset = ui::screen_offset(kTextTop + k - 1, 1);
  if (line < 1 || line > last_line()) {
    ui::put_text("", offset, 77);
    return;
  }
  const char* text = text_line(line);
  int n = static_cast<int>(std::strlen(text));
  // A line shorter than the scroll offset shows as blank: with offset 10 and 6 characters, text +
  // 10 would point past the end of the string.
  const char* from = l.column_offset < n ? text + l.column_offset : "";
  // A labelled line's whole reference stays in its cells while the text
  // beside it scrolls (the lines are not cut into rows, and the status line
  // shows no reference); the current line's text alone is reversed.
  const TextBuffer& b = text_buffer();
  std::string_view ref;
  if (b.labelled && static_cast<size_t>(line) < b.line_refs.size()) ref = b.line_refs[static_cast<size_t>(line)];
  if (const int indent = label_indent(ref.size()); indent > 0) {
    const int width = 77 - indent;
    offset = put_label(from, ref, true, offset, indent, 77);
    // An end of 0 makes the reversed span empty, so one call serves both the current line and the
    // others.
    put_visual_span(from, offset, 0, k == l.screen_line ? width : 0, width);
  } else if (right_to_left_rows()) {
    // The 77 characters shown, in the order they read.
    put_visual_span(from, offset, 0, k == l.screen_line ? 77 : 0, 77);
  } else if (k == l.screen_line) {
    ui::put_text_reverse(from, offset, 77);
  } else {
    ui::put_text(from, offset, 77);
  }
}

void draw_text_area() {
  for (int k = 1; k <= kLines; ++k) draw_line(k);
}

// With 25 as the last line and top_line 10 this gives 16. A top_line past the end gives 0 instead
// of a negative count.
int shown_lines() {
  const LineViewState& l = line_state();
  int n = last_line() - l.top_line + 1;
  if (n > kLines) n = kLines;
  return n < 0 ? 0 : n;
}

void show_status() {
  LineViewState& l = line_state();
  // Must run before the status is formatted, because it fills in segment_total.
  line_total(l.current_line);
  char status[40];
  std::snprintf(status, sizeof status, "[%-5.5d][%-8.8lu]", static_cast<int>(l.current_line),
                static_cast<unsigned long>(static_cast<uint32_t>(values().segment_total)));
  ui::put_text_reverse(status, ui::screen_offset(1, 0), static_cast<int>(std::strlen(status)));
}

void no_text_box() {
  ui::message_box({"P R O B L E M", "A Working Text File has not been", "selected at this time.", " ",
                   "You must first select a working", "Text File"},
                  1, 1);
}

void controls_box() {
  ui::message_box({"Line View Controls", "*** Line View  Navigation ***",
                   "HOME - Top of Screen  (TOS)                                ",
                   "       (if already at TOS moves to Top of Text)            ",
                   "END  - Bottom of Screen  (BOS)                             ",
                   "       (if already at BOS moves to Bottom of Text)         ", " ",
                   "PGUP, PGDN and the Cursor Keys Perform in                  ",
                   "    the Normally expected manner.                          ",
                   "    (Cursor Left & Right Scroll the Text in the            ",
                   "     Respective Direction)                                 ", " ",
                   "*** Additional Key Commands ***",
                   "ENTER - Transfer Marked Text to the Spreadsheet/Word View  ",
                   "ESC   - Exit Line View  (Return to Normal Menu)            ",
                   " B    - Go to Block View                                   ",
                   " H    - Toggles Hyphen Mode ON & OFF                       ",
                   "F3    - More Help                                          "},
                  0, 1);
}

void process_menu() {
  // The stored line itself is handed over; the receivers only read it.
  text_process_menu(core::settings().line_view_choice,
                    [](int choice) { hand_over_passage(choice, text_line(line_state().current_line)); });
}

// The highlight moves first, and the text scrolls once the highlight is on the top line.
// current_line is left for settle() to work out.
void up() {
  LineViewState& l = line_state();
  if (l.screen_line > 1) {
    --l.screen_line;
  } else if (l.top_line > 1) {
    --l.top_line;
  }
}

void down() {
  LineViewState& l = line_state();
  if (l.screen_line < shown_lines()) {
    ++l.screen_line;
  } else if (l.current_line < last_line()) {
    ++l.top_line;
  }
}

void page_up() {
  LineViewState& l = line_state();
  l.screen_line = 1;
  // top_line 35 goes to 15, and 15 goes to 1 rather than -5.
  if (l.top_line > 1) l.top_line = static_cast<int16_t>(l.top_line - kLines < 1 ? 1 : l.top_line - kLines);
}

void page_down() {
  LineViewState& l = line_state();
  int count = text_buffer().line_count;
  // The highlight goes to the top line even when the last page is already shown and the text stays
  // put.
  l.screen_line = 1;
  if (count - l.top_line > kLines) {
    l.top_line = static_cast<int16_t>(l.top_line + 42 < count ? l.top_line + kLines : count - kLines);
  }
}

void home() {
  LineViewState& l = line_state();
  // Tested before screen_line is set to 1, so the first press stays on this page and a second goes
  // to the start of the text. Both undo the sideways scroll.
  if (l.screen_line == 1) l.top_line = 1;
  l.column_offset = 0;
  l.screen_line = 1;
}

void end() {
  LineViewState& l = line_state();
  int count = text_buffer().line_count;
  int bottom = shown_lines();
  // The first press goes to the last line shown; the code below runs when the highlight is already
  // there.
  if (l.screen_line != bottom) {
    l.screen_line = static_cast<int16_t>(bottom < 1 ? 1 : bottom);
    return;
  }
  if (count - l.top_line <= kLines) return;
  l.top_line = static_cast<int16_t>(l.top_line + 42 > count ? l.top_line + kLines : count - kLines);
  l.screen_line = 1;
}

// Keeps the positions inside the text (a shorter text may have been loaded,
// or the screen line may lie past the last line).
void settle() {
  LineViewState& l = line_state();
  int last = last_line();
  if (l.top_line < 1) l.top_line = 1;
  if (last >= 1 && l.top_line > last) l.top_line = static_cast<int16_t>(last);
  if (l.screen_line < 1) l.screen_line = 1;
  if (l.screen_line > kLines) l.screen_line = kLines;
  // Counted after top_line is fixed, since it depends on it. With 10 lines, top_line 1 and
  // screen_line 15, the highlight comes back to 10.
  int shown = shown_lines();
  if (shown >= 1 && l.screen_line > shown) l.screen_line = static_cast<int16_t>(shown);
  l.current_line = static_cast<int16_t>(l.top_line + l.screen_line - 1);
  if (last < 1) l.current_line = 1;
}

}  // namespace

// Returns 1 to go on to Block View and 0 to leave, also when no text is loaded.
int line_view() {
  LineViewState& l = line_state();
  if (!text_loaded()) {
    no_text_box();
    return 0;
  }
  if (l.current_line == 0) {
    l.current_line = 1;
    l.top_line = 1;
  }
  l.column_offset = 0;
  settle();
  ui::put_text_reverse(kStatusText, ui::screen_offset(1, 0), 79);
  show_status();
  draw_text_area();

  for (;;) {
    int16_t key = ui::read_key();
    if (key >= 'a' && key <= 'z') key = static_cast<int16_t>(key - 'a' + 'A');
    switch (key) {
      case ui::key::UP:
      case '8':
        up();
        break;
      case ui::key::DOWN:
      case '2':
        down();
        break;
      case ui::key::LEFT:
      case '4':
        // The offset starts at 0 and changes in steps of 5, so a value above 0 is at least 5 and
        // cannot go negative here.
        if (l.column_offset > 0) l.column_offset = static_cast<int16_t>(l.column_offset - 5);
        break;
      case ui::key::RIGHT:
      case '6':
        // Bounded so the 16-bit offset never wraps; past the longest line
        // every line is blank anyway.
        if (l.column_offset + 5 <= kMaxColumnOffset) {
          l.column_offset = static_cast<int16_t>(l.column_offset + 5);
        } else {
          ui::beep();
        }
        break;
      case ui::key::PGUP:
      case '9':
        page_up();
        break;
      case ui::key::PGDN:
      case '3':
        page_down();
        break;
      case ui::key::HOME:
      case '7':
        home();
        break;
      case ui::key::END:
      case '1':
        end();
        break;
      case ui::key::ENTER:
        settle();
        process_menu();
        break;
      case 'H':
        // No total is updated here: show_status at the end of the loop sums the line again under
        // the new mode.
        cypher::toggle_hyphen();
        core::settings_change();
        show_hyphen_status();
        break;
      case 'B':
        settle();
        line_to_block_position();
        return 1;
      case ui::key::ESC:
        // The place is passed on when leaving as well, so a later Block View starts at this line.
        settle();
        line_to_block_position();
        return 0;
      case 'L':
        ui::message_box({"P R O B L E M", "You are Already in Line View Mode!"}, 1, 1);
        break;
      case 'F':
      case 'N':
        ui::message_box({"P R O B L E M", " ", "You are in Line View Mode!",
                         "The \"Find\" & \"Next\" Functions", "Are Only Available in either",
                         "Block View or the Spreadsheet", " ", "You Can Not Perform a \"Find\" in",
                         "Line View", " "},
                        1, 1);
        break;
      case ui::key::F1:
        controls_box();
        break;
      case ui::key::F3:
        ui::open_help("Line View");
        break;
      case ui::key::F5:
      case ui::key::F6:
      case ui::key::F8:
      case ui::key::F10:
        // These keys are accepted without a beep; the redraw below sums the current line again.
        break;
      default:
        ui::beep();
        break;
    }
    settle();
    draw_text_area();
    show_status();
  }
}

}  // namespace text
