// A text as the engine sees it: its valued words in order, each with its
// place in the text's lines, and its verses (a labelled line, or a line of
// an unlabelled text). It is made once from the lines and a letter table and
// then read by the phrase finder, the statistics and the front ends; it
// holds no pointer into the lines, so it outlives them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/letters.h"

namespace engine {

struct Word {
  uint32_t line = 0;    // index of its line, from 0
  uint32_t column = 0;  // byte offset of its first character in the line
  uint32_t length = 0;  // its bytes
  uint64_t value = 0;   // never 0: words of value 0 are not kept
};

struct Verse {
  uint32_t line = 0;        // its line
  uint32_t first_word = 0;  // its valued words: [first_word, end_word)
  uint32_t end_word = 0;
  std::string ref;          // "Gen 1:1"; empty in an unlabelled text
};

struct ValuedText {
  std::vector<Word> words;
  std::vector<Verse> verses;  // one a line, in line order
  bool labelled = false;
};

// The valued words of the lines (in the character set, without line ends)
// under the table: a word is a run of the table's word characters, and is
// kept when its value is not 0. With refs (one a line, as long as lines),
// the text is labelled and each verse carries its reference.
ValuedText value_lines(const std::vector<std::string_view>& lines, const LetterTable& t,
                       const std::vector<std::string_view>* refs = nullptr);

// The sum of the values of words [first, first + count).
uint64_t words_total(const ValuedText& text, uint32_t first, uint32_t count);

}  // namespace engine
