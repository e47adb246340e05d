// The Cypher pull-down's handler, the "Select a New Cypher" screen and the
// "Show Current Cypher" box.
#include <cstdio>
#include <string>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace cypher {

namespace {

// The Show Current Cypher box's inside: its left column and width.
constexpr int kShowLeft = 11, kShowWidth = 55;

// The count is the text's own length, so a shorter line does not blank what already stands to its
// right.
void write_at(int row, int column, const std::string& text) {
  ui::put_text(text.c_str(), ui::screen_offset(row, column), static_cast<int>(text.size()));
}

}  // namespace

// The new state goes to three places that must agree: the text mode, the hyphen's own entry
// (character 45) in the value table, and the setting. The entry holds 1 while hyphens are on and 0
// while they are off.
void toggle_hyphen() {
  int on = text::values().hyphen_mode ? 0 : 1;
  text::set_hyphen_mode(on);
  text::values().word_char[45] = static_cast<uint16_t>(on);
  core::settings().hyphen_mode = static_cast<int16_t>(on);
  ui::click();
}

void next_cypher_item() {
  // Stepping past the highest number returns -1 and leaves the current cypher alone, so there is
  // no arrival to show.
  if (next_cypher() == 0) show_current_cypher();
}

void previous_cypher_item() {
  // At cypher 1 the step still returns 0 without loading anything, so the box shows cypher 1
  // again, by then with its own letters if a value set was in use.
  if (previous_cypher() == 0) show_current_cypher();
}

void select_cypher_dialog() {
  const CypherState& st = cypher_state();
  ui::SavedRegion* saved = ui::save_region(2, 0, 22, 79);
  ui::draw_frame(0, 0);
  char line[160];
  write_at(4, 26, "<<  Select a New Cypher  >>");
  std::snprintf(line, sizeof line, "Maximum Cyphers Availiable = %ld",
                static_cast<long>(st.highest_number));
  write_at(6, 1, line);
  write_at(7, 1, "Current Cypher's Cycle: " + st.cycle_text);
  std::snprintf(line, sizeof line, "Current Cypher: %ld", static_cast<long>(st.number));
  write_at(8, 1, line);
  write_at(10, 1, "Press ESC to ABORT");
  write_at(11, 1, "Enter New Cypher Value: ");
  ui::set_cursor_position(11, 25);
  int32_t number = ui::enter_long(6);
  // An entry below 1 leaves the cypher and any value set as they were.
  if (number >= 1) {
    ui::clear_work_area();
    // The result can be ignored because the next box shows whatever is now in force: the earlier
    // choice after a number beyond the highest, the built-in cypher after a database that could
    // not be read.
    load_cypher(number);
    show_current_cypher();
  }
  ui::restore_region(saved);
}

ui::SavedRegion* open_show_box(const std::string (&heading)[4]) {
  // The screen must be saved before the frame is drawn over it.
  ui::SavedRegion* saved = ui::save_region(6, 10, 21, 67);
  ui::draw_box_style(6, 10, 21, 67, 0);
  for (int i = 0; i < 4; ++i) show_box_centred(7 + i, heading[i]);
  const std::string rule = ui::separator(kShowWidth).label;
  ui::put_text_reverse(rule.c_str(), ui::screen_offset(11, kShowLeft), kShowWidth);
  ui::put_text_reverse(rule.c_str(), ui::screen_offset(18, kShowLeft), kShowWidth);
  show_box_clear_letters();
  return saved;
}

void show_box_centred(int row, const std::string& text) {
  std::string line = ui::centre_text(text, kShowWidth);
  ui::put_text_reverse(line.c_str(), ui::screen_offset(row, kShowLeft), kShowWidth);
}

// Empty text at full width blanks a row. The value set box calls this before each page, so a short
// last page keeps no cells of the one before.
void show_box_clear_letters() {
  for (int row = 12; row <= 17; ++row) ui::put_text_reverse("", ui::screen_offset(row, kShowLeft), kShowWidth);
}

// Only the cell's own length is written, which leaves the other cells of the row standing.
void show_box_cell(int row, int column, const char* text) {
  ui::put_text_reverse(text, ui::screen_offset(row, column), static_cast<int>(std::string(text).size()));
}

void show_current_cypher() {
  // A value set in use takes precedence over the cypher.
  if (const ValueSet* set = current_value_set()) {
    show_value_set(*set);
    return;
  }
  const CypherState& st = cypher_state();
  char number[40], highest[60];
  std::snprintf(highest, sizeof highest, "Maximum Cyphers Availiable = %ld",
                static_cast<long>(st.highest_number));
  std::snprintf(number, sizeof number, "Cypher Number = %ld", static_cast<long>(st.number));
  ui::SavedRegion* saved =
      open_show_box({highest, "Cypher Discovered on the " + st.iteration_text + " Iteration", number,
                     "Cycle = " + st.cycle_text});
  char line[160];
  // A to Y run down five columns of five. H is i = 7, so it lands on row 12 + 2 = 14, column 14 +
  // 10 = 24.
  for (int i = 0; i < 25; ++i) {
    std::snprintf(line, sizeof line, "[%c = %2.2d]  ", 'A' + i, st.letter_values[i]);
    show_box_cell(12 + i % 5, 14 + 10 * (i / 5), line);
  }
  // The 26th letter has no place in the five by five grid and stands alone on row 17.
  std::snprintf(line, sizeof line, "[%c = %2.2d]", 'Z', st.letter_values[25]);
  show_box_centred(17, line);
  show_box_centred(19, "Press Any Key to Return");
  while (ui::read_key() == ui::key::F1) ui::open_help("Show Current Cypher    F7");
  ui::restore_region(saved);
}

}  // namespace cypher
