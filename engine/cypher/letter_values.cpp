// The pure steps of a cypher: the letter order of a step cycle, the texts
// shown for it, the 5-bit record packing, and the hand-over of letter values
// to the character tables.
#include <cstdio>
#include <cstring>

#include "engine/cypher/letter_values.h"
#include "engine/text/values.h"

namespace cypher {

// Turns a cycle of letter steps into letter values and texts, and packs such cycles into 5-bit
// records and back. One walk, visit, serves both build_letter_order, which numbers the letters by
// position, and letter_order, which spells them out. The values then go to apply_letter_values,
// which rewrites the caller's tables. No state is kept between calls; this constant table is what
// the walk gives for step 11: A 1, L 2, W 3.
const int16_t BUILTIN_VALUES[26] = {1,  20, 13, 6,  25, 18, 11, 4,  23, 16, 9,  2,  21,
                                    14, 7,  26, 19, 12, 5,  24, 17, 10, 3,  22, 15, 8};

namespace {

// The 26 letter numbers (1 = A) in visiting order.
void visit(const StepList& steps, int k, int order[26]) {
  int letter = 1;
  int j = -1;
  for (int i = 0; i < 26; ++i) {
    order[i] = letter;
    ++j;
    if (j >= k) j = 0;
    int step = j < static_cast<int>(steps.size()) ? steps[j] : 0;
    letter += step;
    // One subtraction is enough for steps up to 26: from W (23), step 11 gives 34, then 8, which
    // is H.
    if (letter > 26) letter -= 26;
  }
}

}  // namespace

void build_letter_order(const StepList& steps, int k, int16_t letter_values[26]) {
  int order[26];
  visit(steps, k, order);
  for (int i = 0; i < 26; ++i) letter_values[order[i] - 1] = static_cast<int16_t>(i + 1);
}

std::string letter_order(const StepList& steps, int k) {
  int order[26];
  visit(steps, k, order);
  std::string s;
  for (int i = 0; i < 26; ++i) s += static_cast<char>('A' + order[i] - 1);
  return s;
}

void apply_letter_values(const int16_t letter_values[26], text::Charset charset, text::ValueTables& t) {
  for (int c = 0; c < 256; ++c) {
    t.char_value[c] = 0;
    t.word_char[c] = 0;
  }
  for (int i = 0; i < 26; ++i) {
    uint16_t v = static_cast<uint16_t>(letter_values[i]);
    t.char_value['A' + i] = t.char_value['a' + i] = v;
    t.word_char['A' + i] = t.word_char['a' + i] = v;
  }
  // Set after the loop, which clears all 256 entries; a word flag of 1 beside a value of 0 lets
  // these join a word without adding to it.
  t.word_char[39] = 1;
  t.word_char[45] = t.hyphen_mode ? 1 : 0;
  text::apply_maqaf_mode(t, charset);
}

std::string cycle_text_of(const StepList& steps) {
  std::string s;
  for (size_t i = 0; i < steps.size() && i < 26 && steps[i] != 0; ++i) {
    s += std::to_string(steps[i]);
    s += ' ';
  }
  return s;
}

std::string iteration_text_of(const StepList& steps) {
  size_t n = 0;
  while (n < steps.size() && n < 32 && steps[n] != 0) ++n;
  double iteration = 0;
  // The steps are digits 1-25 in base 25, so the cycle 3 5 is 3 * 25 + 5 = 80.
  for (size_t i = 0; i < n; ++i) iteration = iteration * 25 + steps[i];
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", iteration);
  std::string plain = digits;
  std::string out;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i > 0 && (plain.size() - i) % 3 == 0) out += ',';
    out += plain[i];
  }
  return out;
}

StepList unpack_steps(const uint8_t* record, int record_size, int step_count) {
  StepList steps(32, 0);
  for (int i = 0; i < step_count && i < 32; ++i) {
    int value = 0;
    for (int b = 0; b < 5; ++b) {
      int bit = 5 * i + b;
      int byte = bit / 8;
      // Bits past the end of the record read as 0, which ends the cycle there.
      int on = byte < record_size ? (record[byte] >> (7 - bit % 8)) & 1 : 0;
      value = value << 1 | on;
    }
    steps[i] = static_cast<uint8_t>(value);
  }
  return steps;
}

std::vector<uint8_t> pack_steps(const StepList& steps, int record_size) {
  std::vector<uint8_t> record(record_size, 0);
  for (size_t i = 0; i < steps.size(); ++i) {
    for (int b = 0; b < 5; ++b) {
      size_t bit = 5 * i + b;
      if (bit / 8 >= record.size()) return record;
      // Steps 3 and 5 in two bytes are 00011 00101 and zero padding: 0x19 0x40.
      if ((steps[i] >> (4 - b)) & 1) record[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
  }
  return record;
}

}  // namespace cypher
