// Value sets: tables that give every character of an alphabet its value in
// one step (Hebrew Standard, Greek Isopsephy, English Ordinal ...), built in
// or read from a user's file of "character value" lines. A set names Unicode
// characters, so it is independent of the character set the text is held in;
// applying it fills value tables for the character set it is given.
//
// Nothing here draws on the screen: the reader's faults come back as a code
// and a line number, and value_set_fault_lines words them for a box or for
// the command line alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/letters.h"
#include "engine/methods.h"
#include "engine/text/charset.h"
#include "engine/text/values.h"

namespace cypher {

struct ValueEntry {
  char32_t character = 0;
  uint32_t value = 0;
};

struct ValueSet {
  std::string name;   // short name: "hebrew-standard", or a user file's "MINE"
  std::string title;  // "Hebrew Standard", or the user file's name "MINE.VAL"
  std::vector<ValueEntry> entries;  // in the order the set gives them
  engine::WordRule rule = engine::WordRule::none;
  std::string base;   // a user's file: the built-in method it starts from
};

// The built-in methods of the engine's table as value sets, in its order
// (grouped by script: the Hebrew, the Greek, the English).
const std::vector<ValueSet>& builtin_value_sets();
// The built-in set of that short name (letter case does not matter), or null.
const ValueSet* find_builtin_value_set(std::string_view name);

// The highest value a set may give.
constexpr uint32_t kMaxSetValue = engine::kMaxLetterValue;
// A user's set file is read whole; anything longer is refused.
constexpr size_t kMaxSetFileSize = 65536;
// Users' sets sit in the home directory under this extension.
constexpr const char* kSetFileExtension = ".VAL";

enum class SetFault : uint8_t {
  none,
  bad_name,           // not a built-in name nor a plain file name
  not_found,          // no such file in the home directory
  unreadable,         // the file could not be read
  too_large,          // longer than kMaxSetFileSize
  empty,              // no value lines at all
  not_utf8,           // line holds bytes that are not UTF-8
  bad_line,           // not "character value", "base NAME" nor "rule NAME"
  bad_base,           // "base" names no built-in method
  bad_rule,           // "rule" names no word rule
  repeated,           // a second "base" or "rule" line
  unknown_character,  // a character no character set holds
  reserved_character, // the apostrophe, the hyphen, a control character
  value_too_large,    // over kMaxSetValue (100,000,000)
  duplicate,          // a character given on an earlier line
};

struct SetRead {
  SetFault fault = SetFault::none;
  int line = 0;        // 1-based line of the fault, 0 when it is not one line's
  int first_line = 0;  // a duplicate: the line that gave the character first
  ValueSet set;
};

// Reads the bytes of a set file: one "character value" line each, blanks
// around and between the two; empty lines and comments (a line whose first
// character is '#', unless it is "# VALUE", which values the '#'; and
// anything after a blank and a '#' behind a value) are passed over and a
// leading byte order mark is allowed. "base NAME" starts the set from the
// built-in method NAME, the file's lines changing or adding letters;
// "rule NAME" gives it a word rule. The first fault ends the reading.
SetRead parse_value_set(std::string_view bytes, const std::string& name);

// The DOS path of a user's set file (the home directory, which ends with a
// backslash or is empty, the name, ".VAL"), or empty when name is no plain
// 8.3 file name.
std::string value_set_path(const std::string& name, const char* home_directory);
// A built-in set by its short name, else the user's file of that name in the
// home directory, read and checked.
SetRead find_value_set(const std::string& name, const char* home_directory);

// The lines that tell what was wrong ("Line 3 of MINE.VAL:", "Value Over
// 100,000,000", ...), without the box's signal line.
std::vector<std::string> value_set_fault_lines(const SetRead& read, const std::string& name);

// What applying a set did: how many of its entries found a code in the
// character set, and how many did not.
struct Placement {
  int placed = 0;
  int not_placed = 0;
};
// Whether the workbench's 16-bit tables hold the set as it is: no word rule
// and no value over 65535. Otherwise they hold its letter values' low 16
// bits, the word sums wrap as a cypher's do, and the phrase search refuses
// it (the batch mode counts it in 64 bits).
bool set_fits_16_bits(const ValueSet& set);
// The set as an engine method (its script from its first letter).
engine::Method method_of(const ValueSet& set);
// The engine's table of a set for the character set, as the batch mode
// counts: 64-bit totals and the set's rule.
engine::LetterTable letters_of_set(const ValueSet& set, text::Charset charset, bool hyphen_joins);

// Fills the tables' char_value and word_char for the character set: every
// code the set
// reaches gets its value, every other code becomes 0 and no word character,
// except the apostrophe and (in the tables' hyphen mode) the hyphen, as a
// cypher leaves them. A code takes the value of its own character, else of
// the character's other letter case, else of its base letter without
// accents, so "A 1" also values "a", and Greek "α 1" also values "ά".
Placement apply_value_set(const ValueSet& set, text::Charset charset, text::ValueTables& t);
// The same count without touching the tables.
Placement value_set_placement(const ValueSet& set, text::Charset charset);

}  // namespace cypher
