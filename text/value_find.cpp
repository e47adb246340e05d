// The value find of Block View: the next run of consecutive valued words, from
// the cursor word on, whose values add up to a number.
#include <cstdio>
#include <cstring>

#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "text/block_internal.h"
#include "text/bidi.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/panels.h"
#include "ui/windows.h"
#include "platform/platform.h"

namespace text {

namespace {

// A word of the window: its row and columns.
struct Extent {
  int16_t row = 0;
  int16_t start = 0;
  int16_t end = 1;
};

bool operator==(const Extent& a, const Extent& b) {
  return a.row == b.row && a.start == b.start && a.end == b.end;
}

// a lies after b in the text (by start).
bool after(const Extent& a, const Extent& b) {
  return a.row > b.row || (a.row == b.row && a.start > b.start);
}

// The value a window position adds: a valued word's value, 0 for the
// "no word" place of a row without one.
uint32_t extent_value(const Extent& x) {
  const TextBuffer& t = text_buffer();
  if (x.row < 1 || x.row >= t.row_limit) return 0;
  const Row& r = text_row(x.row);
  if (x.start >= r.length || x.end > r.length || x.end <= x.start) return 0;
  if (!is_word_char(static_cast<uint8_t>(r.text[x.start]))) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(word_value(r.text + x.start, x.end - x.start)));
}

Extent advance(const Extent& x) {
  Extent n = x;
  n.row = next_valued_word(x.row, n.start, n.end, true);
  return n;
}

// S stands on the "no word" place of a row: nothing of value from there on.
bool empty_place(const Extent& x) { return !row_has_value_from(x.row, x.start); }

int line_of(int16_t row) {
  const TextBuffer& t = text_buffer();
  if (row < 1 || row >= t.row_limit) return t.line_count;
  return text_row(row).line;
}

void show_window(const Extent& s, const Extent& e) {
  ui::panel_number(ui::STARTING_LINE, static_cast<uint32_t>(line_of(s.row)));
  ui::panel_number(ui::ENDING_LINE, static_cast<uint32_t>(line_of(e.row)));
  const TextBuffer& t = text_buffer();
  if (s.row >= 1 && s.row < t.row_limit) {
    const Row& r = text_row(s.row);
    int start = s.start <= r.length ? s.start : r.length;
    ui::panel_phrase(shown_text(r.text + start, 32).c_str());
  } else {
    ui::panel_phrase("");
  }
}

Extent found_first, found_last;

}  // namespace

const FoundPhrase& found_phrase() {
  static FoundPhrase phrase;
  phrase = FoundPhrase{found_first.row, found_first.start, found_first.end,
                       found_last.row,  found_last.start,  found_last.end};
  return phrase;
}

FindOutcome find_phrase_by_value() {
  BlockViewState& b = block_state();
  const uint32_t n = static_cast<uint32_t>(b.search_number);
  Extent s{b.cursor_word.row, b.cursor_word.column, b.cursor_end};
  Extent e = s;

  ui::SavedRegion* saved = ui::save_region(5, 13, 21, 65);
  ui::draw_phrase_panel();
  ui::panel_number(ui::CURRENT_NUMBER, n);
  char cypher_line[40];
  std::snprintf(cypher_line, sizeof cypher_line, "%s", cypher::cypher_label("Cypher = %ld").c_str());
  ui::status_message1(cypher_line, 0);
  ui::status_message2("Scanning Text...", 0);

  // The window's total is kept as it moves: each step adds the word that
  // comes in at the end or takes off the one that leaves at the start,
  // which gives the same sum as adding up the window afresh.
  uint32_t total = extent_value(s);
  int16_t s_row_seen = -1;
  int16_t shown_s = -1, shown_e = -1;
  // The panel follows the window at a rate a reader can take in; redrawing
  // it for every row would cost more than the search itself.
  uint32_t shown_at = platform::milliseconds();
  bool first_show = true;
  uint32_t row_changes = 0;
  const int limit = text_buffer().row_limit;
  FindOutcome outcome = FindOutcome::not_found;
  for (;;) {
    if ((s.row != shown_s || e.row != shown_e) &&
        (first_show || ((++row_changes & 63) == 0 && platform::milliseconds() - shown_at >= 40) ||
         platform::char_waiting())) {
      show_window(s, e);
      shown_s = s.row;
      shown_e = e.row;
      shown_at = platform::milliseconds();
      first_show = false;
    }
    values().segment_total = static_cast<int32_t>(total);
    bool exhausted = false;
    bool found = false;
    bool skip_s = false;
    if (s.row != s_row_seen) {
      s_row_seen = s.row;
      skip_s = empty_place(s);
    }
    if (skip_s || total > n) {
      // Move the start on; the word it leaves goes out of the window.
      auto step_start = [&]() {
        if (!after(s, e)) total -= extent_value(s);
        s = advance(s);
        if (after(s, e)) total = 0;
      };
      step_start();
      for (int extra = 0; extra < 10 && empty_place(s) && after(e, s); ++extra) step_start();
      if (s.row >= limit - 1 && s.row > e.row) exhausted = true;
    } else if (total < n) {
      // Move the end on; the word it reaches comes into the window (S and E
      // walk the same chain of word steps, so E meets S exactly).
      Extent next = advance(e);
      if (next == e) {
        exhausted = true;
      } else {
        e = next;
        if (!after(s, e)) total += extent_value(e);
      }
      if (s.row >= limit - 1 && s.row > e.row) exhausted = true;
    } else {
      if (e.row - s.row >= 19) {
        found_first = s;
        found_last = s;
        outcome = FindOutcome::too_large;
        break;
      }
      found_first = s;
      found_last = e;
      found = true;
    }
    if (ui::pause_check() == 1 && !found) {
      outcome = FindOutcome::stopped;
      break;
    }
    if (found) {
      outcome = FindOutcome::found;
      break;
    }
    if (exhausted) {
      outcome = FindOutcome::not_found;
      break;
    }
  }
  ui::restore_region(saved);
  return outcome;
}

void find_value(bool next) {
  BlockViewState& b = block_state();
  if (!next) {
    if (b.scan_mode && b.scan_pending > 0) {
      b.search_number = b.scan_pending;
      b.scan_pending = 0;
    } else {
      ui::SavedRegion* row = ui::save_region(1, 0, 0, 76);
      ui::put_text_reverse("Enter Search Number > ", ui::screen_offset(1, 0), 79);
      int32_t current = values().segment_total;
      bool offer = current > 0 && current <= 9999;
      if (offer) {
        char text[12];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(current));
        ui::put_text_reverse(text, ui::screen_offset(1, 22), 4);
      } else {
        ui::put_text("", ui::screen_offset(1, 22), 4);
      }
      ui::set_cursor_position(1, 22);
      int32_t number = ui::enter_number(4);
      if (offer && number == 0) number = current;
      ui::restore_region(row);
      if (number < 1) {
        ui::click();
        return;
      }
      b.search_number = static_cast<int16_t>(number);
    }
  } else if (b.search_number < 1) {
    ui::click();
    ui::message_box({"P R O B L E M", "A Number Value has Not Yet been", "selected at this time.", " ",
                     "You must First Select a", "Numerical Value", "Before Performing a Search", " ",
                     "A Search is Performed by Pressing", " ", "'F'", " ",
                     "Any Entering a Search Number at the", "Prompt"},
                    0, 1);
    return;
  }

  if (b.mark_on) {
    block::mark_off();
    block::draw_text_area();
  }
  if (next) {
    int16_t s = b.cursor_word.column, e = b.cursor_end;
    int16_t r = next_valued_word(b.cursor_row, s, e, true);
    block::set_cursor(r, s, e);
    block::follow_cursor();
  }
  b.mark_on = true;
  b.anchor = b.cursor_word;

  FindOutcome outcome = find_phrase_by_value();
  if (outcome == FindOutcome::found || outcome == FindOutcome::too_large) {
    if (outcome == FindOutcome::too_large) {
      ui::message_box({"MATCH IS TOO LARGE TO VIEW", "A Text Segment has been Found",
                       "Which is TOO Large to Display", "in Full on the Viewing Screen.", " ",
                       "You may Fully View this Text by", "Printing it to a File", "Or", "a Printer",
                       " ", "The Cursor will be Placed on the", "First Word which Begins the",
                       "Phrase Adding Up to this Value."},
                      1, 1);
    }
    b.anchor = WordPos{found_first.row, found_first.start};
    block::set_cursor(found_last.row, found_last.start, found_last.end);
    b.top_row = found_first.row;
    b.cursor_line = static_cast<int16_t>(found_last.row - found_first.row + 1);
    b.return_point = ReturnPoint{found_first.row, 1, found_first.start, found_first.end};
    b.mark_on = true;
    block::recompute_total();
    block::draw_text_area();
    return;
  }
  if (next) {
    int16_t s = b.cursor_word.column, e = b.cursor_end;
    int16_t r = previous_valued_word(b.cursor_row, s, e, true);
    block::set_cursor(r, s, e);
    block::follow_cursor();
  }
  b.mark_on = false;
  b.search_number = 0;
  block::recompute_total();
  block::draw_text_area();
  if (outcome == FindOutcome::stopped) return;
  ui::click();
  if (next) {
    ui::message_box({"LAST TEXT SEGMENT", "There are No More Text Segments",
                     "Which Add to the Requested Value"},
                    0, 1);
  } else {
    ui::message_box({"NO MATCHING TEXT VALUE FOUND", "A Text Segment has not been Found",
                     "Which Adds to the Requested Value"},
                    0, 1);
  }
}

}  // namespace text
