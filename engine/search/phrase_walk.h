// The walk of the phrase search: two word positions, START and END, step
// through a text with Block View's word steps until every run of
// consecutive valued words whose total is one of the values of a range has
// been handed, value by value and in text order, to the report writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace search {

// A place of the walk on the rows of the text buffer: a valued word (its
// first column and the column just after it), or the "no word" place
// (start 0, end 1) of a row without a valued word, where a word step that
// found nothing leaves a position.
struct Place {
  int32_t row = 0;
  int16_t start = 0;
  int16_t end = 1;
};

inline bool operator==(const Place& a, const Place& b) {
  return a.row == b.row && a.start == b.start && a.end == b.end;
}

// A phrase found from the word chain: the chain indices of its first and
// last words (see WalkOutput::write_phrase_run).
struct PhraseSpan {
  uint32_t start, end;
};

// What the walk shows while it runs: the value searched for, the window and
// the counts.
struct WalkView {
  uint16_t value = 0;
  Place start;
  Place end;
  uint16_t current_found = 0;
  uint32_t grand_total = 0;
};

// The writer of the report and the status panel.
class WalkOutput {
 public:
  virtual ~WalkOutput() = default;
  // A phrase of value `value`, the found-th of that value, from the word at
  // `first` to the one at `last`. `header` asks for the value header before
  // it. False when the report could not take it; the walk ends then and the
  // phrase is not counted.
  virtual bool write_phrase(uint16_t value, uint16_t found, bool header, const Place& first,
                            const Place& last) = 0;
  // An output that takes phrases of a value a run at a time says so; the
  // walk then hands it phrases found from the word chain this way: n of
  // them, numbered from `found` on (wrapping at 65536), the first after
  // the value header when `header` is set, each the places places[start]
  // to places[end]. The places stay as they are until the walk ends, and
  // after it while the chain stays kept in the caller's KeptChain. False
  // as for write_phrase; none of the run is counted then.
  virtual bool takes_phrase_runs() const { return false; }
  virtual bool write_phrase_run(uint16_t value, uint16_t found, bool header, const Place* places,
                                const PhraseSpan* spans, size_t n) {
    return false;
  }
  // The walk looks at the user every poll_every steps: 0 goes on, 1 abandons
  // the walk, 2 ends it because the report could not take what it was given.
  // values_changed is set when the character values changed meanwhile (a hot
  // key during a pause).
  virtual int poll(const WalkView& view, bool& values_changed) = 0;
  // A value is finished: the next one (still within the range) starts.
  virtual void next_value(const WalkView& view) = 0;
  // A window of many rows is summed afresh, which takes a while: begins
  // true before, false after (the workbench shows a notice meanwhile).
  virtual void long_sum(bool begins) {}
};

struct WalkOptions {
  uint32_t poll_every = 64;   // steps between two calls of poll
  bool keep_totals = true;    // false: every window summed afresh (no word chain kept)
  bool one_pass = true;       // false: every value walked on its own
};

enum class WalkEnd { finished, abandoned, write_failed };

struct WalkResult {
  WalkEnd end = WalkEnd::finished;
  uint32_t grand_total = 0;   // phrases the report took
  uint64_t steps = 0;         // comparisons of a window total with the value
  // START and END at the last step of the walk of the last value, where the
  // panel of a finished search leaves them; none for a text without words.
  bool has_last_window = false;
  Place last_start, last_end;
};

// The word chain of a search (the places the word steps visit, with their
// running totals), and how one is freed.
struct WordChain;
struct WordChainFree {
  void operator()(WordChain* chain) const;
};

// A word chain kept from one search for the next (the same text is often
// searched for number after number): the caller owns it. The walk takes it
// over while the rows and the value tables are those it was built from and
// leaves its own chain in it at the end. Empty: none kept.
struct KeptChain {
  std::unique_ptr<WordChain, WordChainFree> chain;
};
// Frees the kept chain; the next search builds one again.
void drop_chain(KeptChain& kept);
// The pool bytes the kept chain holds (0 when none is kept).
size_t chain_bytes(const KeptChain& kept);

// What the walk reads: the rows of the text and the value tables (both may
// change while the walk waits in a look at the user, a hot key during a
// pause, and are read again after it), what the value header names, the
// chain kept for the caller, and the options.
struct WalkInput {
  const text::TextBuffer& text;
  const text::ValueTables& tables;
  // The cypher number and the serial of the value set the value header is
  // written with: when either differs after a look at the user, the next
  // phrase starts a new header. Null: they do not change during the walk.
  const int32_t* cypher_number = nullptr;
  const uint32_t* value_set_serial = nullptr;
  // Null: no chain is kept beyond the walk.
  KeptChain* kept = nullptr;
  WalkOptions options = WalkOptions{};
};

// Walks the text for every value from first_value to last_value
// (1 <= first_value <= last_value). The text must be loaded.
WalkResult walk_phrases(const WalkInput& input, uint16_t first_value, uint16_t last_value, WalkOutput& output);

// The valued words of the text as the word steps visit them, from the first
// one on, with the running totals of their values: totals[i] is the sum of
// the words before word i, totals[count] that of them all. Given from the
// word chain in input.kept (which must be given), built and kept there when
// none is kept, and only when every word counts positive and no total
// reaches 2^31; false otherwise, or when memory for the chain is short.
// What it gives holds until the next search or a change of the text or
// values.
struct ValuedWords {
  const Place* places = nullptr;
  const uint32_t* totals = nullptr;
  uint32_t count = 0;
};
bool valued_words(const WalkInput& input, ValuedWords& words);

// The first valued word of the text; false when the text has none.
bool first_valued_place(const text::TextBuffer& text, const text::ValueTables& tables, Place& place);
// One word step of START or END (Block View's next_valued_word with wrap):
// 2 moved to a valued word, 1 moved to the no-word place of the next row,
// 0 could not move (nothing follows in the text; the place is unchanged).
int step_place(const text::TextBuffer& text, const text::ValueTables& tables, Place& place);
// The window total as Block View's segment total gives it: the 32-bit sum of
// the words that start at or after START and before END's end.
uint32_t window_total(const text::TextBuffer& text, const text::ValueTables& tables, const Place& start,
                      const Place& end);

}  // namespace search
