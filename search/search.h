// The numerical phrase search of the Search menu: every phrase of the working
// text whose total is a number, or each number of a range, reported to the
// printer or to a ".PHR" file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/search/phrase_walk.h"
#include "engine/search/report_text.h"

namespace search {

// The report's text from the working text and the current values: its rows
// with the current word characters, the value header naming the current
// value set (or the cypher's number), an entry cut from the working text.
TextView current_text();
void append_value_header(std::string& out, uint16_t value, int32_t cypher_number, const char* text_file,
                         LineEnd eol);
void append_phrase_entry(std::string& out, uint16_t found, const Place& first, const Place& last, LineEnd eol);

// The Search pull-down's items; each needs a working text and returns to
// the main menu. "Find First Occurrence of a Value" opens Block View in Scan
// Mode (and follows the views it hands on to).
void find_first_value_item();
void exact_number_item();  // "Locate Phrase by Exact Number"
void number_range_item();  // "Locate Phrases by Number Range"

// Results of phrase_search below 0.
constexpr int64_t SEARCH_FAILED = -1;     // the report could not be written
constexpr int64_t SEARCH_CANCELLED = -2;  // the device or file choice was cancelled
// Asks for the device, searches for every value from range_start to
// range_end (1..9999) and writes the report. The Grand Total Found (also
// after ESC in the pause box), or one of the results above.
int64_t phrase_search(int range_start, int range_end);

// The walk's look at the keyboard, and what the last search did. A look
// comes every poll_every steps (or phrases); it brings the panel up to date
// when 40 ms have passed and asks for a key when 25 ms have passed.
struct SearchState {
  uint32_t poll_every = 64;     // walk steps between two looks
  bool poll_by_steps = false;   // true: look for a key at every look (not by the clock)
  // Called before each look with its number from 1 (tests press a key there).
  void (*before_look)(uint64_t look) = nullptr;
  int64_t last_result = 0;      // what the last phrase_search returned
  uint32_t last_written = 0;    // phrases the last search's report took
  // The word chain of the last search, kept for the next one (the same text
  // is often searched for number after number). It is dropped as the rows
  // are cut again or released, and when the pool needs its room, and built
  // again when the character values or word characters differ from those
  // it was built with.
  KeptChain kept_chain;
};
SearchState& search_state();

// The phrase walk over the working text with the current values, the
// workbench's chain kept from one search to the next (walk.cpp).
WalkInput workbench_walk_input(const WalkOptions& options = WalkOptions{});
WalkResult walk_phrases(uint16_t first_value, uint16_t last_value, WalkOutput& output,
                        const WalkOptions& options = WalkOptions{});
// Frees the workbench's kept chain; the next search builds it again.
void drop_kept_chain();
// The pool bytes the kept chain holds (0 when none is kept).
size_t kept_chain_bytes();
// valued_words over the working text, from (or into) the kept chain.
bool valued_words(ValuedWords& words);
// The word steps and the window total over the working text.
bool first_valued_place(Place& place);
int step_place(Place& place);
uint32_t window_total(const Place& start, const Place& end);

}  // namespace search
