// A cypher's letter values: the built-in cypher, the letter order of a
// cycle of steps, the texts shown for it, the 5-bit packing of its record,
// and the hand-over of letter values to the character tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/values.h"

namespace cypher {

// The cypher in force when the database cannot be used: number 6, cycle "11".
constexpr int32_t BUILTIN_NUMBER = 6;
extern const int16_t BUILTIN_VALUES[26];

// Steps: up to 32 values 1..25, a 0 ends the cycle.
using StepList = std::vector<uint8_t>;

// Visits the letters with the cycle of k steps and gives each letter its
// position (1-26); a letter visited twice keeps the later position, one
// never visited keeps the value it had in letter_values.
void build_letter_order(const StepList& steps, int k, int16_t letter_values[26]);
// The 26 letters in visiting order ("ALWHSDOZKV..." for the step 11).
std::string letter_order(const StepList& steps, int k);
// Puts letter values into the tables; every other character becomes 0 and a
// non-word character, except the apostrophe and (in the tables' hyphen mode)
// the hyphen, which stay word characters of value 0, and the maqaf, which is
// one under the Hebrew set in the tables' maqaf mode.
void apply_letter_values(const int16_t letter_values[26], text::Charset charset, text::ValueTables& t);
std::string cycle_text_of(const StepList& steps);      // "3 5 "
std::string iteration_text_of(const StepList& steps);  // "1,234,567"
// 5-bit values, most significant bit first.
StepList unpack_steps(const uint8_t* record, int record_size, int step_count);
std::vector<uint8_t> pack_steps(const StepList& steps, int record_size);

}  // namespace cypher
