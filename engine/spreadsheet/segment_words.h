// The words of a marked text segment under given value tables, as the
// spreadsheet build and Word View both read them: the valued runs of word
// characters (runs whose 16-bit sum of character values is not 0) and the
// widest cell they need.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text/values.h"

namespace spreadsheet {

struct SegmentCount {
  uint32_t words = 0;    // valued words
  size_t longest = 0;    // the longest run of word characters, valued or not
  uint32_t total = 0;    // the sum of the valued words' values
};

// The counting pass over segment[0, length). on_word(count) comes after
// each valued word; false from it stops the pass, and the function returns
// false.
template <class OnWord>
bool count_valued_words(const text::ValueTables& values, const char* segment, size_t length, SegmentCount& count,
                        OnWord on_word) {
  size_t run = 0;
  uint16_t value = 0;
  bool in_word = false;
  // The position at length ends the last word.
  for (size_t i = 0; i <= length; ++i) {
    const uint8_t c = static_cast<uint8_t>(segment[i]);
    if (i < length && text::is_word_char(values, c)) {
      value = static_cast<uint16_t>(value + values.char_value[c]);
      in_word = true;
      ++run;
      continue;
    }
    if (in_word) {
      in_word = false;
      if (value != 0) {
        ++count.words;
        count.total += value;
        if (!on_word(count.words)) return false;
      }
    }
    value = 0;
    if (run > count.longest) count.longest = run;
    run = 0;
  }
  return true;
}

// Every valued word of segment[0, length) in text order: visit(start, n, value).
template <class Visit>
void for_each_valued_word(const text::ValueTables& values, const char* segment, size_t length, Visit visit) {
  size_t piece = 0;
  for (size_t i = 0; i <= length; ++i) {
    const uint8_t c = static_cast<uint8_t>(segment[i]);
    if (i < length && text::is_word_char(values, c)) continue;
    uint16_t v = 0;
    for (size_t k = piece; k < i; ++k)
      v = static_cast<uint16_t>(v + values.char_value[static_cast<uint8_t>(segment[k])]);
    if (v != 0) visit(piece, i - piece, v);
    piece = i + 1;
  }
}

// The cell width W of a word line: at least 3 and the longest word, widened
// past the digits of the total when they would not fit, then made even with
// at least one blank, so that a cell always has room for its number.
inline uint64_t cell_width(size_t longest, int digits) {
  uint64_t w0 = longest > 3 ? longest : 3;
  if (static_cast<uint64_t>(digits) >= w0) w0 += static_cast<uint64_t>(digits) + 2;
  return (w0 % 2 == 0) ? w0 + 2 : w0 + 1;
}

}  // namespace spreadsheet
