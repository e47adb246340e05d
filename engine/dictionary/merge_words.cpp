// The merge's rule: a sorted word list and sorted dictionary lines become one
// sorted list of distinct words, whatever is done with it afterwards.
#include "engine/dictionary/merge_words.h"

#include "engine/text/values.h"

namespace dictionary {

Piece leading_word(const text::ValueTables& values, const char* line) {
  int n = 0;
  while (line[n] != '\0' && text::is_word_char(values, static_cast<uint8_t>(line[n]))) ++n;
  return Piece{line, n};
}

int compare_pieces(const SortKeys& keys, const Piece& a, const Piece& b) {
  // A list word is already cut to kWordLimit, so a dictionary run of 35 characters has to compare
  // by its first 30 to equal the same word there; the piece itself keeps its 35.
  const int na = a.length < kWordLimit ? a.length : kWordLimit;
  const int nb = b.length < kWordLimit ? b.length : kWordLimit;
  return compare_keyed(keys, a.text, na, b.text, nb);
}

// The pieces appended point into the list's text and the dictionary lines, so both must outlive
// merged.
void merge_sorted(const SortKeys& keys, const text::ValueTables& values, const WordList& list, char* const* lines,
                  uint32_t line_count, std::vector<Piece>& merged) {
  uint32_t ti = 0, di = 1;
  const uint32_t tn = list.count, dn = lines != nullptr ? line_count : 1;  // dictionary lines 1 .. dn-1
  Piece last;
  auto emit = [&](const Piece& p) {
    if (p.length == 0) return;
    // Looking back one word is enough because both inputs are sorted by these same keys, which
    // puts equal words next to each other.
    if (last.text != nullptr && compare_pieces(keys, p, last) == 0) return;
    merged.push_back(p);
    last = p;
  };
  while (ti < tn || di < dn) {
    const bool have_text = ti < tn;
    const bool have_dict = di < dn;
    Piece tp, dp;
    if (have_text) tp = Piece{list.entries[ti].word, list.entries[ti].length};
    if (have_dict) dp = leading_word(values, lines[di]);
    int order;
    if (have_text && have_dict)
      order = compare_pieces(keys, tp, dp);
    else
      order = have_text ? -1 : 1;
    if (order < 0) {
      emit(tp);
      ++ti;
    } else if (order == 0) {
      emit(tp);
      ++ti;
      // Both sides step past the pair; further copies on either side compare equal to last and are
      // dropped by emit.
      ++di;
    } else {
      emit(dp);
      ++di;
    }
  }
}

}  // namespace dictionary
