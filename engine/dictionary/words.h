// The dictionary's words: the word list of stored lines, the letter order
// of a character set and the word order it gives.
#pragma once

#include <cstdint>

namespace dictionary {

// The longest word the dictionary keeps; longer runs of word characters are
// cut to their first kWordLimit characters.
constexpr int kWordLimit = 30;

// One word of a text: where it starts in its stored line, its length (at most
// kWordLimit) and its value under the current cypher.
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

// How the collection of words and the sorts show themselves: the
// percentages on the dictionary panel, the pause prompt between chains (1
// abandons), and the message when memory runs out. Null entries show
// nothing; a null pause never stops a sort.
struct WordListWatch {
  void (*percent)(int row, int column, int percent) = nullptr;
  int (*pause)() = nullptr;
  void (*memory_exceeded)() = nullptr;
};

// The letter order of the character set in use. Words are compared by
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
const SortKeys& sort_keys();
// Orders two runs of characters by sort_keys: <0, 0, >0.
int compare_keyed(const SortKeys& keys, const char* a, int na, const char* b, int nb);

// Case-insensitive order of the leading runs of word characters (at most
// kWordLimit of each): <0, 0, >0.
int compare_words(const char* a, const char* b);
// The same over whole strings, without a length limit.
int compare_lines(const char* a, const char* b);

}  // namespace dictionary
