// The merge of a sorted word list with sorted dictionary lines.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dictionary/words.h"
#include "engine/text/values.h"

namespace dictionary {

// A word of the merge: where it starts and how many characters it has.
struct Piece {
  const char* text = nullptr;
  int length = 0;
};
// The leading run of word characters (as values has them) of a stored line,
// whatever its length.
Piece leading_word(const text::ValueTables& values, const char* line);
// The order of compare_words, over pieces already cut.
int compare_pieces(const SortKeys& keys, const Piece& a, const Piece& b);
// The merge of a sorted word list with sorted dictionary lines 1 ..
// line_count-1 (their leading words), appended to merged: equal words take
// the list's spelling, and an empty word or one equal to the word before it
// is left out. The words are cut and ordered by values' word characters and
// the keys.
void merge_sorted(const SortKeys& keys, const text::ValueTables& values, const WordList& list, char* const* lines,
                  uint32_t line_count, std::vector<Piece>& merged);

}  // namespace dictionary
