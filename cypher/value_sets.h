// The value set in use: which one it is, taking it and giving it up,
// applying it again after a change of character set, the names and labels
// the screens and reports show for it, and the Cypher menu's screens for
// sets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cypher/value_sets.h"

namespace cypher {

// value_set_path and find_value_set in the run's home directory.
std::string value_set_path(const std::string& name);
SetRead find_value_set(const std::string& name);
// apply_value_set into the value tables in use.
Placement apply_value_set(const ValueSet& set, text::Charset charset);

// ---------------------------------------------------------------- in use

// The set in use (options().value_set names it), or null while the cypher's
// values are. Kept here so Show Current Cypher and the reports need not read
// the file again.
const ValueSet* current_value_set();
// Makes the set current: applies it for the character set in use, records
// its name in the options and raises options_change. Clears every hand
// assignment, as loading a cypher does.
Placement use_value_set(const ValueSet& set);
// Back to the cypher's values: forgets the set (options raised when one was
// in use). The tables are the caller's to refill.
void forget_value_set();
// Applies the set in use again (after a change of character set), or the
// cypher's letter values when there is none.
void reapply_values();
// The character set changed: a set in use is applied again in the new one
// (its letters have other codes there); the cypher's letters keep theirs.
void charset_changed();
// Start-up: the set of that name (what the options named before the cypher
// was loaded) is looked up and applied on top of the cypher's values; a
// missing or faulty file gets its box (unless quiet) and the cypher's values
// stay. Nothing happens for an empty name.
void restore_value_set(const std::string& name, bool quiet);
// The box for a set that could not be used.
void value_set_fault_box(const SetRead& read, const std::string& name);

// The short name of the set in use, empty while the cypher's values are.
std::string value_set_name();
// Word View's header line: "Cypher = %ld" for a cypher, or the set's name
// (the line is spaced tighter then, so the longest name still fits).
std::string word_view_header_text(const std::string& line_value, int32_t cypher_number,
                                  const std::string& value_set, const char* exit_text);

// "Value Set = hebrew-standard" while a set is in use, otherwise the
// cypher's own label built from format and the cypher number (reports name
// the cypher as "Cypher = %ld", "Cypher Number = %ld" ...).
std::string cypher_label(const char* cypher_format);

// The Cypher menu's "Select a Value Set" screen.
void select_value_set_dialog();
// Show Current Cypher while a set is in use.
void show_value_set(const ValueSet& set);

}  // namespace cypher
