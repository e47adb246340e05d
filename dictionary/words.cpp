// The dictionary's word rules with what the workbench holds: the value
// tables in use and the letter order of the character set in use.
#include "core/run_state.h"
#include "dictionary/dictionary.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace dictionary {

const SortKeys& sort_keys() { return sort_keys(core::options().charset); }

WordList collect_words(char* const* lines, uint32_t line_count, const WordListWatch& watch) {
  return collect_words(text::values(), lines, line_count, watch);
}

int compare_words(const char* a, const char* b) { return compare_words(sort_keys(), text::values(), a, b); }

int compare_lines(const char* a, const char* b) { return compare_lines(sort_keys(), a, b); }

int sort_words_alphabetically(WordList& list, const WordListWatch& watch) {
  return sort_words_alphabetically(sort_keys(), list, watch);
}

int sort_words_numerically(WordList& list, const WordListWatch& watch) {
  return sort_words_numerically(sort_keys(), list, watch);
}

void sort_lines_alphabetically(char** lines, uint32_t line_count, const WordListWatch& watch) {
  sort_lines_alphabetically(sort_keys(), lines, line_count, watch);
}

Piece leading_word(const char* line) { return leading_word(text::values(), line); }

void merge_sorted(const WordList& list, char* const* lines, uint32_t line_count, std::vector<Piece>& merged) {
  merge_sorted(sort_keys(), text::values(), list, lines, line_count, merged);
}

}  // namespace dictionary
