// Dictionary files: choosing and creating them, collecting the words of
// stored lines, the alphabetical and numerical sorts, merging the words of
// the working text into a dictionary, and the printed word lists.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dictionary/merge_words.h"
#include "engine/dictionary/words.h"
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

// The dictionary panel's watch: its percentages, pause_check, and "Process
// Exceeds Availiable Memory!" on its message lines followed by a key.
const WordListWatch& panel_watch();

// The rules of engine/dictionary with the value tables and the character
// set in use.

// Every valued word (value above 0) of lines 1 .. line_count-1. An empty list
// (after the watch's memory message) when memory runs short.
WordList collect_words(char* const* lines, uint32_t line_count, const WordListWatch& watch = panel_watch());
// The letter order of the character set in use.
const SortKeys& sort_keys();
int compare_words(const char* a, const char* b);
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

Piece leading_word(const char* line);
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
