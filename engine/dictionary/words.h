// The dictionary's words: the word list of stored lines under given value
// tables, the letter order of a character set, the word order it gives and
// the sorts in that order.
#pragma once

#include <cstdint>

#include "engine/text/charset.h"
#include "engine/text/values.h"

namespace dictionary {

// The longest word the dictionary keeps; longer runs of word characters are
// cut to their first kWordLimit characters.
constexpr int kWordLimit = 30;

// One word of a text: where it starts in its stored line, its length (at most
// kWordLimit) and its value under the tables it was collected with.
struct WordEntry {
  const char* word = nullptr;
  int16_t value = 0;
  uint8_t length = 0;
};

// Entries of the words found; the room grows in steps of 128 entries, each
// step counted against the memory pool.
struct WordList {
  WordEntry* entries = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;  // entries counted against the pool
  uint32_t room = 0;      // entries the storage holds
};
void release_word_list(WordList& list);

// How the collection of words and the sorts show themselves and when they
// stop: the percentages on the dictionary panel, the pause prompt between
// chains (1 abandons), the message when memory runs out, and the test of
// memory running short asked whenever the list grows (true ends the
// collection as a refused step does). Null entries show nothing; a null
// pause never stops a sort, a null memory test never ends a collection.
struct WordListWatch {
  void (*percent)(int row, int column, int percent) = nullptr;
  int (*pause)() = nullptr;
  void (*memory_exceeded)() = nullptr;
  bool (*memory_low)() = nullptr;
};

// Every valued word (value above 0 under values) of lines 1 ..
// line_count-1. An empty list (after the watch's memory message) when memory
// runs short.
WordList collect_words(const text::ValueTables& values, char* const* lines, uint32_t line_count,
                       const WordListWatch& watch);

// The letter order of a character set. Words are compared by
// primary keys first: the Latin set's upper-case codes; in Hebrew a final
// letter shares its letter's key (alef to tav); in Greek a letter's small,
// final and accented forms share its capital's key (alpha to omega). Only
// words equal that way are then told apart by the secondary keys (a final
// letter before its plain form, an accented one after the plain), so
// distinct spellings stay distinct words. In the Latin set both keys are the
// same.
struct SortKeys {
  uint8_t primary[256];
  uint8_t secondary[256];
  bool plain;  // the secondary keys add nothing
};
// The keys of a set, made once and never changed.
const SortKeys& sort_keys(text::Charset set);
// Orders two runs of characters by the keys: <0, 0, >0.
int compare_keyed(const SortKeys& keys, const char* a, int na, const char* b, int nb);

// Case-insensitive order of the leading runs of word characters (at most
// kWordLimit of each, word characters as values has them): <0, 0, >0.
int compare_words(const SortKeys& keys, const text::ValueTables& values, const char* a, const char* b);
// The same over whole strings, without a length limit.
int compare_lines(const SortKeys& keys, const char* a, const char* b);

// The Shell sorts of the word lists and dictionary lines in the keys'
// order, showing their percentages through the watch. 1 done, 0 abandoned
// at the pause prompt.
int sort_words_alphabetically(const SortKeys& keys, WordList& list, const WordListWatch& watch);
int sort_words_numerically(const SortKeys& keys, WordList& list, const WordListWatch& watch);
// Lines 1 .. line_count-1 in place; cannot be abandoned.
void sort_lines_alphabetically(const SortKeys& keys, char** lines, uint32_t line_count, const WordListWatch& watch);

}  // namespace dictionary
