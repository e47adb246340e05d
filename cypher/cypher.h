// The cypher database, the current cypher and single character assignments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/cypher/database.h"
#include "engine/cypher/letter_values.h"

namespace ui {
struct SavedRegion;
}

namespace cypher {

// The one current cypher of the run.
struct CypherState {
  int32_t number = 6;
  int16_t letter_values[26] = {};
  std::string cycle_text = "11";
  std::string iteration_text = "11";
  int32_t highest_number = 1;
  std::string database_path = "ZEPHRAN.DAT";  // up to 127 characters
  int revision_mismatch = 0;
  int cypher_changed = 0;  // set by every load_cypher; Block View clears it
  uint32_t value_set_serial = 0;  // raised whenever a value set is taken or given up
};
CypherState& cypher_state();
// Back to the state of a fresh start: the built-in cypher, no database read.
void reset_cypher_state();

// apply_letter_values into the value tables in use.
void apply_letter_values(const int16_t letter_values[26]);

// 0 on success, -1 on any failure (boxes already shown).
int load_cypher(int32_t number);
int next_cypher();
int previous_cypher();

// The Cypher pull-down's items that are not dialogs of their own: the
// hyphen toggle (also the views' H key; the caller marks the settings
// changed) and the steps to the next and the previous cypher, whose box says
// where they arrived.
void toggle_hyphen();
void next_cypher_item();
void previous_cypher_item();
void select_cypher_dialog();    // "Select a New Cypher" (F8, and "Select a Cypher" in two menus)
void show_current_cypher();     // F7
void list_assignments();        // F5
void set_char_value();          // F6
void print_char_assignments();  // Cypher: "Print Char Assignments"

// The Show Current Cypher box, for the cypher and for a value set: the frame
// with its four heading lines (rows 7-10), the rules on rows 11 and 18 and
// the letter rows 12-17 blank. The caller restores the region it returns.
ui::SavedRegion* open_show_box(const std::string (&heading)[4]);
void show_box_centred(int row, const std::string& text);  // row 7-19
void show_box_clear_letters();                            // rows 12-17
void show_box_cell(int row, int column, const char* text);

// ---------------------------------------------------------------- reading

// Makes a cypher read from the database current: its letter values in the
// character tables, its texts and number (also the setting's).
void make_cypher_current(int32_t number, const CypherRecord& record);

}  // namespace cypher
