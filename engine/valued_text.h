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

// A labelled text holds a verse a line, "REFERENCE<TAB>TEXT": the reference
// names the verse and is never a word. A line is labelled when its first
// TAB follows a reference that holds a digit (a verse has a number: "Gen
// 1:1", "John 3:16"), so that a line of words with a TAB among them ("a<TAB>b")
// is not; a text is labelled when its first line with anything but blanks
// (a space, or a code below 32) is. In a labelled text every line is split
// at its first TAB (a TAB after it is a blank of the text), and the
// reference is kept whole, without the blanks around it; a line without a
// TAB has no reference and is text throughout.
struct LabelledLine {
  std::string_view ref;   // empty when the line has none
  std::string_view text;  // the whole line when it has no reference
};
bool is_blank(unsigned char c);
bool is_labelled_line(std::string_view line);
LabelledLine split_label(std::string_view line);
// Whether the text of these lines (given one at a time, from the first)
// is labelled: 1 yes, 0 no, -1 not settled yet (only blank lines so far).
int labelled_from(std::string_view line);

// The sum of the values of words [first, first + count).
uint64_t words_total(const ValuedText& text, uint32_t first, uint32_t count);

}  // namespace engine
