// The two-pointer walk of the phrase search. START and END move with Block
// View's word steps; the window total is the segment total from START to
// END. Two ways of getting that total give the same numbers: the word chain
// (every place the steps visit, built once, with running sums, so a window
// total is one subtraction), and summing the window afresh at every step,
// used when the values changed in the middle of a value (a hot key during a
// pause) or when memory for the chain is short.
#include "search/phrase_walk.h"

#include <vector>

#include "cypher/cypher.h"
#include "platform/platform.h"
#include "text/text_buffer.h"
#include "text/values.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace search {

namespace {

template <class T>
using PoolVector = std::vector<T, platform::PoolAllocator<T>>;

// The word step, as next_valued_word does it (the tables are read through
// plain pointers so that the scan stays a tight loop): from column end of
// the place's row, then from column 0 of the next row, the first run of word
// characters whose 16-bit sum is not 0.
int scan_step(Place& p, const uint16_t* value, const uint16_t* word, int limit,
              const text::Row* rows, uint16_t& found_value) {
  const int last = p.row + 1 < limit ? p.row + 1 : p.row;
  int column = p.end;
  for (int r = p.row; r <= last; ++r, column = 0) {
    if (r < 1 || r >= limit) continue;
    const text::Row& w = rows[r];
    const unsigned char* t = reinterpret_cast<const unsigned char*>(w.text);
    const int n = w.length;
    int i = column < 0 ? 0 : column;
    while (i < n) {
      if (word[t[i]] == 0) {
        ++i;
        continue;
      }
      const int s = i;
      uint16_t sum = 0;
      while (i < n && word[t[i]] != 0) sum = static_cast<uint16_t>(sum + value[t[i++]]);
      if (sum != 0) {
        p = Place{static_cast<int16_t>(r), static_cast<int16_t>(s), static_cast<int16_t>(i)};
        found_value = sum;
        return 2;
      }
    }
  }
  if (last == p.row) return 0;  // no row follows: the place stays
  p = Place{static_cast<int16_t>(last), 0, 1};
  found_value = 0;
  return 1;
}

int step_with_value(Place& p, uint16_t& found_value) {
  const text::TextBuffer& b = text::text_buffer();
  const text::ValueTables& t = text::values();
  return scan_step(p, t.char_value, t.word_char, b.row_limit, b.rows, found_value);
}

// True when no row ends inside a run of word characters, which happens only
// when the word characters changed after the rows were cut. Then a word's
// value and the segment total of its stretch agree, and the running sums of
// the chain can be taken from the word values alone.
bool rows_end_between_words() {
  const text::TextBuffer& b = text::text_buffer();
  const uint16_t* word = text::values().word_char;
  for (int r = 1; r < b.row_limit; ++r) {
    const text::Row& w = b.rows[r];
    if (w.length <= 0) continue;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(w.text);
    if (word[t[w.length - 1]] != 0 && word[t[w.length]] != 0) return false;
  }
  return true;
}

uint32_t widen(uint16_t word_value) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(word_value)));
}

// Every place the word steps visit from the first valued word of the text,
// with the segment total from the first word up to each place's start and
// up to its end (both 32-bit, wrapping as the segment total does), so that a
// window total is end_sum[E] - begin_sum[S].
struct Chain {
  PoolVector<Place> places;
  PoolVector<uint32_t> begin_sum;
  PoolVector<uint32_t> end_sum;
  PoolVector<uint32_t> next_valued;  // the first valued place after each one (or size)
  PoolVector<uint8_t> valued;
};

// False when memory for the chain is short (nothing is kept then).
bool build_chain(Chain& c) {
  c = Chain{};
  Place p;
  if (!first_valued_place(p)) return true;
  const text::TextBuffer& b = text::text_buffer();
  // A place takes at least one character and a separator, or is the no-word
  // place of a row: this bounds the chain before it is walked.
  size_t bound = 2;
  for (int r = 1; r < b.row_limit; ++r) bound += static_cast<size_t>(b.rows[r].length) / 2 + 2;
  const size_t bytes = bound * (sizeof(Place) + 3 * sizeof(uint32_t) + 1);
  if (platform::pool_available() < bytes + bytes / 8 + 65536) return false;
  c.places.reserve(bound);
  c.begin_sum.reserve(bound);
  c.end_sum.reserve(bound);
  c.valued.reserve(bound);

  const bool clean = rows_end_between_words();
  uint16_t v = static_cast<uint16_t>(text::word_value(b.rows[p.row].text + p.start, p.end - p.start));
  bool is_valued = true;
  uint32_t sum = 0;
  for (;;) {
    const uint32_t own = clean && is_valued ? widen(v) : window_total(p, p);
    c.places.push_back(p);
    c.begin_sum.push_back(sum);
    c.end_sum.push_back(sum + own);
    c.valued.push_back(is_valued ? 1 : 0);
    Place next = p;
    const int kind = step_with_value(next, v);
    if (kind == 0) break;
    if (clean) {
      // Only the place's own word lies between its start and the next start
      // (words of value 0 aside).
      sum += is_valued ? own : 0;
    } else {
      sum += window_total(p, Place{next.row, next.start, next.start});
    }
    is_valued = kind == 2;
    p = next;
  }
  const size_t n = c.places.size();
  c.next_valued.resize(n);
  uint32_t following = static_cast<uint32_t>(n);
  for (size_t i = n; i-- > 0;) {
    c.next_valued[i] = following;
    if (c.valued[i]) following = static_cast<uint32_t>(i);
  }
  return true;
}

// The "Calculating..." notice of a window summed afresh. Summing is fast
// here, so the notice comes up only once a sum has been seen to take
// noticeable time.
struct FreshSum {
  uint32_t slow_ms = 0;

  uint32_t total(const Place& s, const Place& e) {
    const bool long_window = e.row - s.row > 20;
    ui::SavedRegion* saved = nullptr;
    if (long_window && slow_ms >= 30) {
      saved = ui::save_region(1, 0, 0, 27);
      ui::put_text_reverse("Calculating...          ", ui::screen_offset(1, 0), 25);
    }
    const uint32_t began = long_window ? platform::milliseconds() : 0;
    const uint32_t t = window_total(s, e);
    if (long_window) slow_ms = platform::milliseconds() - began;
    if (saved != nullptr) ui::restore_region(saved);
    return t;
  }
};

}  // namespace

bool first_valued_place(Place& place) {
  const text::TextBuffer& b = text::text_buffer();
  if (b.rows == nullptr) return false;
  for (int r = 1; r < b.row_limit; ++r) {
    int16_t s = 0, e = 1;
    if (text::first_valued_word_of_row(static_cast<int16_t>(r), s, e)) {
      place = Place{static_cast<int16_t>(r), s, e};
      return true;
    }
  }
  return false;
}

int step_place(Place& place) {
  uint16_t v = 0;
  return step_with_value(place, v);
}

uint32_t window_total(const Place& start, const Place& end) {
  return static_cast<uint32_t>(
      text::words_total(text::WordPos{start.row, start.start}, text::WordPos{end.row, end.end}));
}

WalkResult walk_phrases(uint16_t first_value, uint16_t last_value, WalkOutput& output,
                        const WalkOptions& options) {
  WalkResult result;
  const uint32_t poll_every = options.poll_every == 0 ? 1 : options.poll_every;
  uint32_t since_poll = 0;

  Chain chain;
  bool chain_ready = false;  // the chain matches the current values
  FreshSum fresh;

  WalkView view;
  int32_t recorded_cypher = cypher::cypher_state().number;
  bool header_written = false;
  uint16_t current_found = 0;

  for (uint32_t value = first_value; value <= last_value;) {
    const uint16_t t = static_cast<uint16_t>(value);
    // The window goes back to the first word of the text.
    if (options.keep_totals && !chain_ready) chain_ready = build_chain(chain);
    bool use_chain = chain_ready;
    bool have_first;
    uint32_t si = 0, ei = 0;  // chain indices of START and END
    Place s, e;
    if (use_chain) {
      have_first = !chain.places.empty();
    } else {
      have_first = first_valued_place(s);
      e = s;
    }

    bool finished = !have_first;
    for (;;) {
      if (!finished) {
        ++result.steps;
        uint32_t total;
        if (use_chain) {
          total = si <= ei ? chain.end_sum[ei] - chain.begin_sum[si] : 0;
        } else {
          total = fresh.total(s, e);
        }
        const int32_t cypher_now = cypher::cypher_state().number;
        if (cypher_now != recorded_cypher) {
          recorded_cypher = cypher_now;
          header_written = false;
        }
        bool move_start = false;
        if (total > t) {
          move_start = true;
        } else if (total < t) {
          if (use_chain) {
            if (ei + 1 < chain.places.size()) ++ei;
            else finished = true;
          } else if (step_place(e) == 0) {
            finished = true;
          }
        } else {
          const Place first = use_chain ? chain.places[si] : s;
          const Place last = use_chain ? chain.places[ei] : e;
          const uint16_t found = static_cast<uint16_t>(current_found + 1);
          if (!output.write_phrase(t, found, !header_written, first, last)) {
            result.end = WalkEnd::write_failed;
            return result;
          }
          header_written = true;
          current_found = found;
          ++result.grand_total;
          move_start = true;
        }
        if (move_start) {
          // START rests on valued words only: a phrase begins with a word,
          // and the no-word places of rows without one are passed over, so
          // that no phrase is reported again from an empty row before it.
          if (use_chain) {
            si = chain.next_valued[si];
            if (si >= chain.places.size()) finished = true;
          } else {
            int kind;
            do kind = step_place(s);
            while (kind == 1);
            if (kind == 0) finished = true;
          }
        }
      }

      bool value_done = false;
      if (finished) {
        current_found = 0;
        header_written = false;
        ++value;
        value_done = true;
      }

      if (++since_poll >= poll_every || value_done) {
        view.value = static_cast<uint16_t>(value <= last_value ? value : last_value);
        view.start = use_chain && have_first ? chain.places[si < chain.places.size() ? si : chain.places.size() - 1] : s;
        view.end = use_chain && have_first ? chain.places[ei] : e;
        view.current_found = current_found;
        view.grand_total = result.grand_total;
        if (value_done) output.next_value(view);
      }
      if (since_poll >= poll_every) {
        since_poll = 0;
        bool changed = false;
        const int answer = output.poll(view, changed);
        if (answer == 1) {
          result.end = WalkEnd::abandoned;
          return result;
        }
        if (answer == 2) {
          result.end = WalkEnd::write_failed;
          return result;
        }
        if (changed) {
          // The rest of this value sums its windows afresh from where the
          // window stands; the next value walks a new chain.
          chain_ready = false;
          if (use_chain && !value_done) {
            s = chain.places[si];
            e = chain.places[ei];
            use_chain = false;
          }
        }
      }
      if (value_done) break;
    }
  }
  return result;
}

}  // namespace search
