// The cypher database, the current cypher and single character assignments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// The cypher in force when the database cannot be used: number 6, cycle "11".
constexpr int32_t BUILTIN_NUMBER = 6;
extern const int16_t BUILTIN_VALUES[26];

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

// ---------------------------------------------------------------- layout

// The revision the database must carry: 1.11 in single precision.
constexpr uint8_t DATABASE_REVISION[4] = {0x7B, 0x14, 0x8E, 0x3F};
constexpr int HEADER_SIZE = 12;
constexpr int GROUP_COUNT = 26;
constexpr int GROUP_SIZE = 20;
constexpr int MAX_RECORD_SIZE = 32;

struct CypherGroup {
  int32_t first = 0;
  int32_t last = 0;
  int16_t step_count = 0;   // only the low byte counts
  int16_t record_size = 0;  // 1..32
  int32_t offset = 0;
};

// Steps: up to 32 values 1..25, a 0 ends the cycle.
using StepList = std::vector<uint8_t>;

// Visits the letters with the cycle of k steps and gives each letter its
// position (1-26); a letter visited twice keeps the later position, one
// never visited keeps the value it had in letter_values.
void build_letter_order(const StepList& steps, int k, int16_t letter_values[26]);
// The 26 letters in visiting order ("ALWHSDOZKV..." for the step 11).
std::string letter_order(const StepList& steps, int k);
// Puts letter values into the character tables; every other character
// becomes 0 and a non-word character, except the apostrophe and (in hyphen
// mode) the hyphen, which stay word characters of value 0.
void apply_letter_values(const int16_t letter_values[26]);
std::string cycle_text_of(const StepList& steps);      // "3 5 "
std::string iteration_text_of(const StepList& steps);  // "1,234,567"
// 5-bit values, most significant bit first.
StepList unpack_steps(const uint8_t* record, int record_size, int step_count);
std::vector<uint8_t> pack_steps(const StepList& steps, int record_size);

// ---------------------------------------------------------------- reading

// Where the bytes of a database come from: its size and a read of n bytes at
// an offset (false when they are not all there).
struct DatabaseSource {
  long size = 0;
  bool (*read)(void* context, long at, void* buffer, size_t n) = nullptr;
  void* context = nullptr;
};
// A database held in memory (the bytes must outlive the source).
DatabaseSource database_in_memory(const std::string& bytes);

enum class DatabaseRead { good, wrong_revision, corrupt, beyond_highest };
struct CypherRecord {
  DatabaseRead result = DatabaseRead::corrupt;
  bool header_good = false;  // the header was sound (highest is its figure)
  int32_t highest = 1;
  StepList steps;
  int group = 0;  // the cycle's length
};
// The header and the record of cypher number (number 1 .. highest).
CypherRecord read_cypher_record(const DatabaseSource& src, int32_t number);
// Makes a cypher read from the database current: its letter values in the
// character tables, its texts and number (also the setting's).
void make_cypher_current(int32_t number, const CypherRecord& record);

// ---------------------------------------------------------------- builder

// Every cycle of steps 1-25 of the given length whose 26 visits reach every
// letter once, in the order of its iteration number. A cycle that repeats a
// shorter one is left out: it gives the same order as the shorter cycle.
std::vector<StepList> full_cycles(int length);
// A whole ZEPHRAN.DAT holding the cycles of 1..max_length steps, grouped by
// length, numbered from 1 in that order (max_length at most 11).
std::string build_database(int max_length);
// The same file from given groups of cycles (group k = cycles of k steps),
// for tools and tests that want a small database.
std::string build_database_from(const std::vector<std::vector<StepList>>& groups);

}  // namespace cypher
