// Word values under a letter table and its word rule.
#include "engine/letters.h"

namespace engine {

// Leaves the rule at none, so word_value takes its plain-sum branch for such a table and the wrap
// set here takes effect.
LetterTable letters_from_cypher(const uint16_t char_value[256], const uint16_t word_char[256]) {
  LetterTable t;
  for (int c = 0; c < 256; ++c) {
    t.value[c] = char_value[c];
    t.word[c] = word_char[c] != 0;
  }
  t.wrap16 = true;
  return t;
}

uint64_t word_value(const LetterTable& t, const char* text, size_t n) {
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  if (t.rule == WordRule::none) {
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += t.value[at[i]];
    // A cypher's sum keeps its low 16 bits: letters summing to 65537 give 1. The branches below do
    // not look at wrap16.
    return t.wrap16 ? static_cast<uint16_t>(sum) : sum;
  }
  uint64_t sum = 0, built = 0, placed = 0, first = 0, last = 0;
  uint64_t letters = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t v = t.value[at[i]];
    // Codes of value 0, such as an apostrophe, are skipped before the count rises, or they would
    // shift the places of later letters: values 5, 0, 3 give placed 5*1 + 3*2 = 11.
    if (v == 0) continue;
    ++letters;
    sum += v;
    built += sum;
    placed += v * letters;
    if (first == 0) first = v;
    last = v;
  }
  switch (t.rule) {
    case WordRule::none: return sum;
    case WordRule::add_letters: return sum == 0 ? 0 : sum + letters;
    case WordRule::add_one: return sum == 0 ? 0 : sum + 1;
    case WordRule::building: return built;
    case WordRule::positional: return placed;
    case WordRule::square_word: return sum * sum;
    case WordRule::digit_root: {
      while (sum > 9) {
        uint64_t digits = 0;
        for (uint64_t s = sum; s != 0; s /= 10) digits += s % 10;
        sum = digits;
      }
      return sum;
    }
    case WordRule::first_letter: return first;
    case WordRule::last_letter: return last;
  }
  return sum;
}

}  // namespace engine
