// Dictionary files: choosing and creating them, collecting the words of
// stored lines, the alphabetical and numerical sorts, merging the words of
// the working text into a dictionary, and the printed word lists.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/text/text_buffer.h"

namespace dictionary {

// ---------------------------------------------------------------- menu

// The Zephran pull-down's items; each draws over the work area and gives it
// back.
void select_dictionary_item();    // "Select Dictionary File"
void print_dictionary_item();     // "Print Dictionary File": chooses one first if none is working
void print_text_item();           // "Print Current Text": its words with their values
void add_text_item();             // "Add Text to Dictionary": offers a new one if none is found
void build_dictionary_item();     // "Build a New Dictionary"
// Select: "Select Dictionary File": select_dictionary into working_dictionary_file.
int select_dictionary_file();

// target holds 64 bytes. 1 chosen (target set), -1 no dictionary file exists,
// -2 cancelled.
int select_dictionary(char* target);
// target holds 64 bytes. 0 created (target set), -1 not created.
int build_new_dictionary(char* target);

// ---------------------------------------------------------------- words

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
// The dictionary panel's watch: its percentages, pause_check, and "Process
// Exceeds Availiable Memory!" on its message lines followed by a key.
const WordListWatch& panel_watch();

// Every valued word (value above 0) of lines 1 .. line_count-1. An empty list
// (after the watch's memory message) when memory runs short.
WordList collect_words(char* const* lines, uint32_t line_count, const WordListWatch& watch = panel_watch());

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

// The Shell sorts of the word lists and dictionary lines, with their
// percentages on the dictionary panel. 1 done, 0 abandoned at the pause
// prompt.
int sort_words_alphabetically(WordList& list, const WordListWatch& watch = panel_watch());
int sort_words_numerically(WordList& list, const WordListWatch& watch = panel_watch());
// Lines 1 .. line_count-1 in place; cannot be abandoned.
void sort_lines_alphabetically(char** lines, uint32_t line_count, const WordListWatch& watch = panel_watch());

// ---------------------------------------------------------------- files

// The one loaded dictionary: its lines and how many of them carry a value.
struct DictionaryState {
  text::LineTable table;
  uint32_t valued_lines = 0;
};
DictionaryState& dictionary_state();
// Releases the previous dictionary and the spreadsheet, then reads the file
// through the text loader. 1 loaded whole; 0 nothing loaded (short name, the
// file could not be opened); -1 the file was too large and only a part was
// loaded (its box has been shown).
int load_dictionary(const char* name);
void release_dictionary();

// A word of the merge: where it starts and how many characters it has.
struct Piece {
  const char* text = nullptr;
  int length = 0;
};
// The leading run of word characters of a stored line, whatever its length.
Piece leading_word(const char* line);
// The order of compare_words, over pieces already cut.
int compare_pieces(const SortKeys& keys, const Piece& a, const Piece& b);
// The merge of a sorted word list with sorted dictionary lines 1 ..
// line_count-1 (their leading words), appended to merged: equal words take
// the list's spelling, and an empty word or one equal to the word before it
// is left out.
void merge_sorted(const WordList& list, char* const* lines, uint32_t line_count, std::vector<Piece>& merged);

// Merges the words of lines 1 .. line_count-1 into the dictionary file.
// 0 merged, -1 not (the dictionary file is then as it was).
int merge_text_into_dictionary(const char* dictionary_name, char* const* lines,
                               uint32_t line_count);

// ---------------------------------------------------------------- listings

void print_dictionary(const char* name);
void word_list_options(char* const* lines, uint32_t line_count);
// 0 when done, abandoned or stopped by the printer.
int alphabetical_listing(WordList& list);
int numerical_listing(WordList& list);

}  // namespace dictionary
