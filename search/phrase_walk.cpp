// The two-pointer walk of the phrase search. START and END move with Block
// View's word steps; the window total is the segment total from START to
// END. The walk is done in one of three ways that report the same phrases
// in the same order:
// - from the word chain (every place the steps visit, built once, with
//   running sums) when every window total is its true sum: all phrases of
//   a range are found in one pass and handed over value by value;
// - value by value over the chain, each window total one subtraction (words
//   whose 16-bit value counts as negative make the totals non-monotone);
// - value by value summing each window afresh, when the values changed in
//   the middle of a value (a hot key during a pause) or memory for the
//   chain is short.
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
  // No place takes anything off the total and no total reaches 2^31: every
  // window total is then its true sum, growing with END and shrinking with
  // START, and the phrases of all values can be found in one pass.
  bool growing = true;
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
  int64_t true_sum = 0;
  for (;;) {
    const uint32_t own = clean && is_valued ? widen(v) : window_total(p, p);
    if (static_cast<int32_t>(own) < 0) c.growing = false;
    true_sum += static_cast<int32_t>(own);
    c.places.push_back(p);
    c.begin_sum.push_back(sum);
    c.end_sum.push_back(sum + own);
    c.valued.push_back(is_valued ? 1 : 0);
    Place next = p;
    const int kind = step_with_value(next, v);
    if (kind == 0) break;
    // The segment total from this place's start to the next one's: only the
    // place's own word lies between them (words of value 0 aside) unless a
    // row ends inside a word.
    const uint32_t step =
        clean ? (is_valued ? own : 0) : window_total(p, Place{next.row, next.start, next.start});
    const int32_t rest = static_cast<int32_t>(step - own);
    if (rest < 0) c.growing = false;
    true_sum += rest;
    sum += step;
    if (true_sum >= (int64_t{1} << 31)) c.growing = false;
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

namespace {

// Where the window stands: chain indices, or places when the windows are
// summed afresh.
struct Window {
  uint32_t si = 0, ei = 0;
  Place s, e;
};

struct Run {
  WalkOutput& output;
  WalkOptions options;
  WalkResult result;
  Chain chain;
  bool chain_ready = false;  // the chain was built with the current values
  bool chain_refused = false;  // no memory for it (tried again after a change)
  FreshSum fresh;
  const int32_t& cypher_number = cypher::cypher_state().number;
  int32_t recorded_cypher = cypher::cypher_state().number;
  bool header_written = false;
  uint16_t current_found = 0;
  uint32_t since_look = 0;
  WalkView view;

  explicit Run(WalkOutput& out, const WalkOptions& o) : output(out), options(o) {
    if (options.poll_every == 0) options.poll_every = 1;
  }

  // The cypher number the value header was written with: a change (a hot
  // key during a pause) starts a new header at the next phrase.
  void check_cypher() {
    if (cypher_number != recorded_cypher) {
      recorded_cypher = cypher_number;
      header_written = false;
    }
  }

  // A phrase: false when the report could not take it.
  bool phrase(uint16_t value, const Place& first, const Place& last) {
    const uint16_t found = static_cast<uint16_t>(current_found + 1);
    if (!output.write_phrase(value, found, !header_written, first, last)) {
      result.end = WalkEnd::write_failed;
      return false;
    }
    header_written = true;
    current_found = found;
    ++result.grand_total;
    return true;
  }

  // A look at the user when one is due: false ends the walk (result.end
  // says why); changed tells that the values changed meanwhile.
  bool look(uint16_t value, const Place& s, const Place& e, bool& changed, bool force = false) {
    changed = false;
    if (++since_look < options.poll_every && !force) return true;
    return look_now(value, s, e, changed);
  }
  bool look_now(uint16_t value, const Place& s, const Place& e, bool& changed) {
    changed = false;
    since_look = 0;
    view.value = value;
    view.start = s;
    view.end = e;
    view.current_found = current_found;
    view.grand_total = result.grand_total;
    const int answer = output.poll(view, changed);
    if (answer == 1) result.end = WalkEnd::abandoned;
    if (answer == 2) result.end = WalkEnd::write_failed;
    if (changed) {
      chain_ready = false;
      chain_refused = false;
    }
    return answer == 0;
  }

  void ensure_chain() {
    if (!options.keep_totals || chain_ready || chain_refused) return;
    chain_ready = build_chain(chain);
    if (!chain_ready) {
      chain = Chain{};
      chain_refused = true;
    }
  }

  Place place(uint32_t i) const {
    return i < chain.places.size() ? chain.places[i] : chain.places.back();
  }

  // One value with the two-pointer walk from the window given; with the
  // chain while it holds. False when the walk must end.
  bool walk_value(uint16_t t, Window w, bool use_chain) {
    for (;;) {
      ++result.steps;
      const uint32_t total = use_chain ? (w.si <= w.ei ? chain.end_sum[w.ei] - chain.begin_sum[w.si] : 0)
                                       : fresh.total(w.s, w.e);
      check_cypher();
      bool finished = false;
      bool move_start = false;
      if (total > t) {
        move_start = true;
      } else if (total < t) {
        if (use_chain) {
          if (w.ei + 1 < chain.places.size()) ++w.ei;
          else finished = true;
        } else if (step_place(w.e) == 0) {
          finished = true;
        }
      } else {
        if (!phrase(t, use_chain ? chain.places[w.si] : w.s, use_chain ? chain.places[w.ei] : w.e))
          return false;
        move_start = true;
      }
      if (move_start) {
        // START rests on valued words only: a phrase begins with a word,
        // and the no-word places of rows without one are passed over, so
        // that no phrase is reported again from an empty row before it.
        if (use_chain) {
          w.si = chain.next_valued[w.si];
          if (w.si >= chain.places.size()) finished = true;
        } else {
          int kind;
          do kind = step_place(w.s);
          while (kind == 1);
          if (kind == 0) finished = true;
        }
      }
      if (finished) return true;
      bool changed = false;
      if (!look(t, use_chain ? place(w.si) : w.s, use_chain ? place(w.ei) : w.e, changed)) return false;
      if (changed && use_chain) {
        // The rest of this value sums its windows afresh from where the
        // window stands; the next value walks a new chain.
        w.s = chain.places[w.si];
        w.e = chain.places[w.ei];
        use_chain = false;
      }
    }
  }

  // The end of a value: the counts of the next one start afresh.
  bool value_done(uint32_t& value, uint16_t last_value, const Place& s, const Place& e, bool& changed) {
    current_found = 0;
    header_written = false;
    ++value;
    view.value = static_cast<uint16_t>(value <= last_value ? value : last_value);
    view.start = s;
    view.end = e;
    view.current_found = 0;
    view.grand_total = result.grand_total;
    output.next_value(view);
    return look(view.value, s, e, changed);
  }

  // Every phrase of the values from first to last from the chain alone,
  // when every window total is its true sum: for each valued START the
  // totals grow with END, and the first END at which the total reaches a
  // value of the range is the phrase the two-pointer walk of that value
  // finds. The phrases are counted by value once, then collected for a
  // block of values at a time (small enough to stay in the cache, and
  // within the memory at hand) and handed over value by value.
  // Returns false when the walk must end; value is where to go on.
  bool collect_and_emit(uint32_t& value, uint16_t last_value) {
    const Chain& c = chain;
    const uint32_t n = static_cast<uint32_t>(c.places.size());
    const uint32_t first = value;
    const uint32_t span = last_value - first + 1;
    std::vector<uint32_t> count(span, 0);
    int pass = for_each_reach(static_cast<uint16_t>(first), first, last_value,
                              [&](uint32_t, uint32_t, uint32_t total) { ++count[total - first]; });
    if (pass != 0) return pass == 2;

    constexpr size_t kBlock = size_t{1} << 17;  // phrases collected at a time (1 MB)
    // A phrase as collected: the chain indices of its first and last words.
    struct Hit {
      uint32_t start, end;
    };
    const size_t entry = sizeof(Hit);
    PoolVector<Hit> hits;
    std::vector<uint32_t> at;
    for (uint32_t block_first = first; block_first <= last_value;) {
      // As many values as fit in a block; one value at least.
      uint32_t block_last = block_first;
      uint64_t taken = count[block_first - first];
      while (block_last < last_value && taken + count[block_last + 1 - first] <= kBlock) {
        ++block_last;
        taken += count[block_last - first];
      }
      if (platform::pool_available() < taken * entry + hits.capacity() * entry + 65536) {
        // Too many phrases of one value for the memory at hand: that value
        // is walked on its own, and the rest after it.
        value = block_first;
        return walk_one_value(value, last_value);
      }
      if (hits.size() < taken) hits.resize(static_cast<size_t>(taken));
      at.assign(block_last - block_first + 2, 0);
      for (uint32_t v = block_first; v <= block_last; ++v)
        at[v - block_first + 1] = at[v - block_first] + count[v - first];
      pass = for_each_reach(static_cast<uint16_t>(block_first), block_first, block_last,
                            [&](uint32_t i, uint32_t j, uint32_t total) {
                              uint32_t& slot = at[total - block_first];
                              hits[slot] = Hit{i, j};
                              ++slot;
                            });
      if (pass != 0) {
        value = block_first;
        return pass == 2;
      }
      // at[k] now ends value block_first + k; the phrases of a value lie in
      // text order of their first word.
      uint32_t from = 0;
      for (uint32_t v = block_first; v <= block_last; ++v) {
        const uint32_t to = at[v - block_first];
        const uint16_t t = static_cast<uint16_t>(v);
        for (uint32_t h = from; h < to; ++h) {
          check_cypher();
          const Hit& hit = hits[h];
          const Place& last = c.places[hit.end];
          result.steps += 1;
          if (!phrase(t, c.places[hit.start], last)) return false;
          if (++since_look < options.poll_every) continue;
          bool changed = false;
          const uint32_t next = c.next_valued[hit.start];
          if (!look_now(t, place(next), last, changed)) return false;
          if (changed) {
            // The values changed after this phrase: the rest of the value
            // goes on from the window the walk would have now.
            if (next < n) {
              Window w;
              w.s = c.places[next];
              w.e = last;
              if (!walk_value(t, w, false)) return false;
            }
            value = v;
            Place s = place(next), e = last;
            return value_done(value, last_value, s, e, changed);
          }
        }
        from = to;
        value = v;
        bool changed = false;
        if (!value_done(value, last_value, c.places[0], c.places[0], changed)) return false;
        if (changed) return true;
      }
      block_first = block_last + 1;
    }
    return true;
  }

  // For every valued START i, each END j at which the total first reaches a
  // value from lo to hi: reach(i, j, total). A pass over a long text looks
  // at the user now and then, as the walk of value t at its first word:
  // 0 the pass is done, 1 the walk ends (result.end says why), 2 the values
  // changed and the pass was left (nothing of it counts).
  template <class Reach>
  int for_each_reach(uint16_t t, uint32_t lo, uint32_t hi, Reach reach) {
    const Chain& c = chain;
    const uint32_t n = static_cast<uint32_t>(c.places.size());
    uint32_t lo_end = 0;  // the first END whose total reaches lo (it only moves on)
    uint32_t starts = 0;
    for (uint32_t i = 0; i < n; i = c.next_valued[i]) {
      if (!c.valued[i]) continue;
      if ((++starts & 4095) == 0) {
        bool changed = false;
        if (!look(t, c.places[0], c.places[0], changed, true)) return 1;
        if (changed) return 2;
      }
      if (lo_end < i) lo_end = i;
      const uint32_t base = c.begin_sum[i];
      while (lo_end < n && c.end_sum[lo_end] - base < lo) ++lo_end;
      uint32_t before = 0;
      for (uint32_t j = lo_end; j < n; ++j) {
        const uint32_t total = c.end_sum[j] - base;
        if (total > hi) break;
        if (total != before) reach(i, j, total);
        before = total;
      }
    }
    return 0;
  }

  // Too many phrases of one value for the memory at hand: that value is
  // walked on its own.
  bool walk_one_value(uint32_t& value, uint16_t last_value) {
    Window w;
    if (!walk_value(static_cast<uint16_t>(value), w, true)) return false;
    bool changed = false;
    return value_done(value, last_value, place(0), place(0), changed);
  }
};

}  // namespace

WalkResult walk_phrases(uint16_t first_value, uint16_t last_value, WalkOutput& output,
                        const WalkOptions& options) {
  Run run(output, options);
  for (uint32_t value = first_value; value <= last_value;) {
    const uint16_t t = static_cast<uint16_t>(value);
    run.ensure_chain();
    // The window goes back to the first word of the text.
    Window w;
    bool use_chain = run.chain_ready;
    bool have_first = use_chain ? !run.chain.places.empty() : first_valued_place(w.s);
    w.e = w.s;
    if (have_first && use_chain && run.chain.growing && options.one_pass) {
      if (!run.collect_and_emit(value, last_value)) return run.result;
      continue;
    }
    if (have_first && !run.walk_value(t, w, use_chain)) return run.result;
    const Place s = use_chain && have_first ? run.chain.places[0] : w.s;
    bool changed = false;
    if (!run.value_done(value, last_value, s, s, changed)) return run.result;
  }
  return run.result;
}

}  // namespace search
