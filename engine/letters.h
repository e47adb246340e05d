// A method's letters: the value of every code of the character set, which
// codes make up words, and the rule that turns a word's letters into its
// value. A phrase's total is the sum of its words' values under every rule,
// so everything that totals phrases works the same under every method.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// How a word's letters become its value.
enum class WordRule : uint8_t {
  none,          // the sum of the letters
  add_letters,   // the sum plus the number of valued letters
  add_one,       // the sum plus one
  building,      // each letter adds itself and every letter before it
  positional,    // each letter times its place among the valued letters, from 1
  square_word,   // the square of the sum
  digit_root,    // the sum's digits summed until one digit is left
  first_letter,  // the first valued letter alone
  last_letter,   // the last valued letter alone
};

// The highest value a letter may have.
constexpr uint32_t kMaxLetterValue = 100000000;

struct LetterTable {
  uint32_t value[256] = {};
  bool word[256] = {};  // the codes that make up words (valued or not)
  WordRule rule = WordRule::none;
  // A cypher's word sum wraps at 16 bits, as the workbench keeps it.
  bool wrap16 = false;
};

// The table of a cypher or value set as the workbench holds it: 16-bit
// values, word characters, a word's sum wrapping at 16 bits.
LetterTable letters_from_cypher(const uint16_t char_value[256], const uint16_t word_char[256]);

// The value of the n characters of one word under the table.
uint64_t word_value(const LetterTable& t, const char* text, size_t n);

}  // namespace engine
