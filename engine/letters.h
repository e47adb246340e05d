// A method's letters: the value of every code of the character set, which
// codes make up words, and the rule that turns a word's letters into its
// value. A phrase's total is the sum of its words' values under every rule,
// so everything that totals phrases works the same under every method.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// How a word's letters become its value. A word's letters are its
// characters of value other than 0 (an apostrophe or a hyphen joins a word
// but is no letter of it); a word whose letters sum to 0 has value 0 under
// every rule and is no valued word.
enum class WordRule : uint8_t {
  none,          // the sum of the letters
  add_letters,   // the sum plus the number of letters
  add_one,       // the sum plus one for the word
  building,      // each letter adds the sum of itself and all letters before it
  positional,    // each letter times its place in the word, from 1
  square_word,   // the square of the word's sum
  digit_root,    // the sum reduced by summing its digits until one digit is left
  first_letter,  // the word valued by its first letter only (roshei tevot)
  last_letter,   // the word valued by its last letter only (sofei tevot)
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
