// The two-pointer walk of the phrase search. START and END move with Block
// View's word steps; the window total is the segment total from START to
// END. The walk is done in one of three ways that report the same phrases
// in the same order:
// - from the word chain (the places the steps visit, built once, with
//   running sums) when every window total is its true sum: all phrases of
//   a range are found in one pass and handed over value by value;
// - value by value over the chain, each window total one subtraction (words
//   whose 16-bit value counts as negative make the totals non-monotone);
// - value by value summing each window afresh, when the values changed in
//   the middle of a value (a hot key during a pause), memory for the chain
//   is short, or words worth 0 only by wrapping values make the running
//   sums of a chain disagree with the segment totals (see build_full).
// The chain outlives the search: the same text is searched again and again
// for other numbers, and the chain only depends on the rows and the value
// tables, so the next search takes it over while those are unchanged.
#include "engine/search/phrase_walk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/workers.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace search {

namespace {

template <class T>
using PoolVector = std::vector<T, platform::PoolAllocator<T>>;

// A pool-counted array of plain values whose room its owner sets: filled
// through data() within the room, then given its size.
template <class T>
class PoolArray {
 public:
  PoolArray() = default;
  PoolArray(const PoolArray&) = delete;
  PoolArray& operator=(const PoolArray&) = delete;
  ~PoolArray() { platform::pool_free(data_); }

  // Room for n entries, keeping those there; false (nothing changed) when
  // the pool cannot give it.
  bool reserve(size_t n) {
    if (n <= capacity_) return true;
    T* bigger = static_cast<T*>(platform::pool_alloc(n * sizeof(T)));
    if (bigger == nullptr) return false;
    if (size_ > 0) std::memcpy(static_cast<void*>(bigger), data_, size_ * sizeof(T));
    platform::pool_free(data_);
    data_ = bigger;
    capacity_ = n;
    return true;
  }
  // Gives the room beyond the size back to the pool (when the copy fits).
  void shrink() {
    if (capacity_ == size_) return;
    if (size_ == 0) {
      platform::pool_free(data_);
      data_ = nullptr;
      capacity_ = 0;
      return;
    }
    T* exact = static_cast<T*>(platform::pool_alloc(size_ * sizeof(T)));
    if (exact == nullptr) return;
    std::memcpy(static_cast<void*>(exact), data_, size_ * sizeof(T));
    platform::pool_free(data_);
    data_ = exact;
    capacity_ = size_;
  }
  void set_size(size_t n) { size_ = n; }
  void push(const T& v) { data_[size_++] = v; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  size_t bytes() const { return capacity_ * sizeof(T); }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The word step, as next_valued_word does it (the tables are read through
// plain pointers so that the scan stays a tight loop): from column end of
// the place's row, then from column 0 of the next row, the first run of word
// characters whose 16-bit sum is not 0.
inline int scan_step(Place& p, const uint16_t* value, const uint16_t* word, int limit,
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
        p = Place{r, static_cast<int16_t>(s), static_cast<int16_t>(i)};
        found_value = sum;
        return 2;
      }
    }
  }
  if (last == p.row) return 0;  // no row follows: the place stays
  p = Place{last, 0, 1};
  found_value = 0;
  return 1;
}

// What the steps and the chain read: the rows and the value tables.
struct Source {
  const text::TextBuffer& b;
  const text::ValueTables& t;
};

int step_with_value(const Source& in, Place& p, uint16_t& found_value) {
  return scan_step(p, in.t.char_value, in.t.word_char, in.b.row_limit, in.b.rows, found_value);
}

// The words of a stretch of a row as the segment total counts them: each
// run of word characters that starts within the n characters, its 16-bit
// value widened with its sign. The character just after the stretch is
// looked at too (it may be the NUL that ends the row), so a run reaching
// the end of the stretch takes that one character more when it is a word
// character.
int32_t stretch_total(const Source& in, const char* text, int n) {
  const uint16_t* value = in.t.char_value;
  const uint16_t* word = in.t.word_char;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  int32_t sum = 0;
  int remaining = n;
  while (remaining > 0) {
    int start = 0;
    while (start < remaining && word[at[start]] == 0) ++start;
    if (start >= remaining) break;
    int j = start;
    while (j <= remaining && word[at[j]] != 0) ++j;
    uint16_t v = 0;
    for (int i = start; i < j; ++i) v = static_cast<uint16_t>(v + value[at[i]]);
    sum += static_cast<int16_t>(v);
    at += j;
    remaining -= j < 1 ? 1 : j;
  }
  return sum;
}

// The segment total from START's start to END's end, row by row.
uint32_t total_between(const Source& in, const Place& start, const Place& end) {
  int32_t sum = 0;
  const int32_t limit = in.b.row_limit;
  for (int32_t r = start.row; r <= end.row; ++r) {
    if (r < 1 || r >= limit) continue;
    const text::Row& w = in.b.rows[r];
    int s = r == start.row ? start.start : 0;
    int e = r == end.row ? end.end : w.length;
    if (e > w.length) e = w.length;
    if (s < 0) s = 0;
    if (s >= e) continue;
    sum += stretch_total(in, w.text + s, e - s);
  }
  return static_cast<uint32_t>(sum);
}

// The first valued word of the text: the first run of word characters of
// a row whose 16-bit sum is not 0.
bool first_place(const Source& in, Place& place) {
  if (in.b.rows == nullptr) return false;
  const uint16_t* value = in.t.char_value;
  const uint16_t* word = in.t.word_char;
  for (int32_t r = 1; r < in.b.row_limit; ++r) {
    const text::Row& w = in.b.rows[r];
    const unsigned char* t = reinterpret_cast<const unsigned char*>(w.text);
    int i = 0;
    while (i < w.length) {
      if (word[t[i]] == 0) {
        ++i;
        continue;
      }
      const int s = i;
      uint16_t sum = 0;
      while (i < w.length && word[t[i]] != 0) sum = static_cast<uint16_t>(sum + value[t[i++]]);
      if (sum != 0) {
        place = Place{r, static_cast<int16_t>(s), static_cast<int16_t>(i)};
        return true;
      }
    }
  }
  return false;
}

// True when no row from `from` up to (not including) `to` ends inside a run
// of word characters, which happens only when the word characters changed
// after the rows were cut. Then a word's value and the segment total of its
// stretch agree, and the running sums of the chain can be taken from the
// word values alone.
bool rows_end_between_words(const Source& in, int from, int to) {
  const text::TextBuffer& b = in.b;
  const uint16_t* word = in.t.word_char;
  for (int r = from; r < to; ++r) {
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

// Room for a chain of `bytes` and what the search needs besides.
bool room_for(size_t bytes) { return platform::pool_available() >= bytes + bytes / 8 + 65536; }

}  // namespace

// The word chain, in one of two forms.
// Full: every place the word steps visit from the first valued word of the
// text, the no-word places of rows without a valued word among them, with
// the segment total from the first word up to each place's start and up to
// its end (both 32-bit, wrapping as the segment total does), so that a
// window total is end_sum[E] - begin_sum[S].
// Compact: the valued words alone, and begin_sum holding the total before
// each of them and after the last one, so that word i ends at
// begin_sum[i + 1], and then UINT32_MAX, above every total. See
// build_compact for when that is the same walk.
struct WordChain {
  PoolArray<Place> places;
  PoolArray<uint32_t> begin_sum;
  PoolArray<uint32_t> end_sum;      // full form only
  PoolArray<uint32_t> next_valued;  // full: the first valued place after each one (or size)
  PoolArray<uint8_t> valued;        // full form only
  bool compact = false;
  // No place takes anything off the total and no total reaches 2^31: every
  // window total is then its true sum, growing with END and shrinking with
  // START, and the phrases of all values can be found in one pass.
  bool growing = true;
  // What the chain was built from.
  uint32_t generation = 0;
  uint16_t char_value[256] = {};
  uint16_t word_char[256] = {};

  uint32_t size() const { return static_cast<uint32_t>(places.size()); }
  uint32_t begin_of(uint32_t i) const { return begin_sum[i]; }
  uint32_t end_of(uint32_t i) const { return compact ? begin_sum[i + 1] : end_sum[i]; }
  uint32_t next_valued_of(uint32_t i) const { return compact ? i + 1 : next_valued[i]; }
  bool valued_at(uint32_t i) const { return compact || valued[i] != 0; }

  // True while the rows and the value tables are those it was built from.
  bool current(const Source& in) const {
    const text::ValueTables& t = in.t;
    return generation == in.b.generation &&
           std::memcmp(char_value, t.char_value, sizeof char_value) == 0 &&
           std::memcmp(word_char, t.word_char, sizeof word_char) == 0;
  }
  size_t bytes() const {
    return places.bytes() + begin_sum.bytes() + end_sum.bytes() + next_valued.bytes() + valued.bytes();
  }
};

void WordChainFree::operator()(WordChain* chain) const { delete chain; }

namespace {

using ChainPtr = std::unique_ptr<WordChain, WordChainFree>;

// The first step of build_compact's row: pre[j] the running sum of the
// values of the row's first j characters (the low 16 bits of kind), and a
// bit per word character (bit 16 of kind), 64 characters to each of the
// `chunks` words of mask.
[[gnu::always_inline]] inline void sum_row(const unsigned char* t, int length, int chunks, const uint32_t* kind,
                                           uint32_t* pre, uint64_t* mask) {
  pre[0] = 0;
  for (int c0 = 0, q = 0; q < chunks; ++q, c0 += 64) {
    const int m = length - c0 < 64 ? length - c0 : 64;
    // Each character's bit comes in at the top and moves down, so that
    // character j of the chunk ends at bit j.
    uint64_t bits = 0;
    uint32_t running = pre[c0];
    const unsigned char* at = t + c0;
    uint32_t* out = pre + c0 + 1;
    int j = 0;
    for (; j + 4 <= m; j += 4) {
      const uint32_t k0 = kind[at[j]], k1 = kind[at[j + 1]], k2 = kind[at[j + 2]], k3 = kind[at[j + 3]];
      out[j] = running += k0;
      out[j + 1] = running += k1;
      out[j + 2] = running += k2;
      out[j + 3] = running += k3;
      bits = bits >> 4 | static_cast<uint64_t>((k0 >> 16) | (k1 >> 15 & 2) | (k2 >> 14 & 4) | (k3 >> 13 & 8)) << 60;
    }
    for (; j < m; ++j) {
      const uint32_t k = kind[at[j]];
      out[j] = running += k;
      bits = bits >> 1 | static_cast<uint64_t>(k >> 16) << 63;
    }
    mask[q] = m == 0 ? 0 : bits >> (64 - m);
  }
}

// The second step: where the row's words begin (starts) and end (stops,
// the column after the word) from the bits of sum_row; the number of words.
[[gnu::always_inline]] inline int row_words(const uint64_t* mask, int chunks, int* starts, int* stops) {
  int words = 0, ends = 0;
  uint64_t carry = 0;  // the last bit of the chunk before
  for (int q = 0; q < chunks; ++q) {
    const uint64_t bits = mask[q];
    const uint64_t before_bits = bits << 1 | carry;
    carry = bits >> 63;
    for (uint64_t sb = bits & ~before_bits; sb != 0; sb &= sb - 1)
      starts[words++] = q * 64 + __builtin_ctzll(sb);
    for (uint64_t eb = ~bits & before_bits; eb != 0; eb &= eb - 1)
      stops[ends++] = q * 64 + __builtin_ctzll(eb);
  }
  return words;
}

// The buffers compact_row works in, for rows of up to `longest` characters.
struct CompactScratch {
  std::vector<uint32_t> pre;   // the running sums of a row's characters
  std::vector<uint64_t> mask;  // a bit per word character
  std::vector<int> words;      // where the row's words begin, then where they end
  explicit CompactScratch(int longest)
      : pre(static_cast<size_t>(longest) + 2),
        mask(static_cast<size_t>(longest) / 64 + 2),
        words(static_cast<size_t>(longest) + 2) {}
};

// One table read per character: bit 16 marks a word character, the low 16
// bits are its value.
constexpr uint32_t kWord = 0x10000;

// One row of the compact chain: its valued words kept at n on (place[n],
// and sum[n + 1] the total after the word), n and total moved on. The room
// for all the row's words and one entry beyond must be there. False when
// the text needs the full chain. first_row: the row of the first valued word.
inline bool compact_row(const text::Row& w, int32_t row, bool first_row, const uint32_t* kind,
                        CompactScratch& scratch, Place* place, uint32_t* sum, size_t& n, uint64_t& total) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(w.text);
  const int length = w.length;
  if (length > 0 && (kind[t[length - 1]] & kind[t[length]] & kWord) != 0) return false;
  uint32_t* pre = scratch.pre.data();
  uint64_t* mask = scratch.mask.data();
  int* starts = scratch.words.data();
  int* stops = starts + ((static_cast<int>(scratch.words.size()) - 2) / 2 + 1);
  const size_t before = n;
  uint32_t negative = 0;
  // The row in two steps with few branches on the text: the running sum
  // of the character values and a bit per word character, 64 characters
  // at a time; then the words from where the bits begin and end, each
  // kept when it is worth something (the 16-bit difference of the sums).
  const int chunks = length / 64 + 1;  // one more for a word at the end
  sum_row(t, length, chunks, kind, pre, mask);
  const int words = row_words(mask, chunks, starts, stops);
  for (int q = 0; q < words; ++q) {
    const int s0 = starts[q], e0 = stops[q];
    const uint32_t v = (pre[e0] - pre[s0]) & 0xFFFF;
    const uint32_t keep = static_cast<uint32_t>(v != 0);
    place[n] = Place{row, static_cast<int16_t>(s0), static_cast<int16_t>(e0)};
    total += v;  // nothing when the word is not kept (worth 0)
    sum[n + 1] = static_cast<uint32_t>(total);
    negative |= keep & (v >> 15);
    n += keep;
  }
  if (negative != 0) return false;
  // A no-word place: its first word characters must be worth nothing.
  if (n == before && !first_row && length > 0 && (kind[t[0]] & kWord) != 0 &&
      ((kind[t[0]] & 0xFFFF) != 0 || ((kind[t[1]] & kWord) != 0 && (kind[t[1]] & 0xFFFF) != 0)))
    return false;
  return true;
}

// Texts of fewer characters are not worth splitting among the helper threads.
constexpr size_t kSplitCharacters = size_t{1} << 18;

// The compact chain with its rows split among all the processors (the
// building feeds no writer, so it need not leave the helpers' pool to
// one): each part takes the words of a stretch of rows into room for as
// many words as its rows can hold, with totals from 0, and then copies
// them into the chain after the words of the parts before it, adding
// their total. The parts' rooms lie one after another in one block.
// `characters`: those of the rows from the first valued word's on.
// 1 built, -1 the full chain is needed, 2 memory for the parts is short
// (the rows are then taken one after another).
int build_compact_split(const Source& in, WordChain& c, const Place& first, const uint32_t* kind, int longest,
                        size_t characters, unsigned parts) {
  const text::TextBuffer& b = in.b;
  const text::Row* rows = b.rows;
  const int limit = b.row_limit;
  struct Part {
    int from = 0, to = 0;  // rows
    size_t at = 0;         // where its room begins in the block
    size_t n = 0;
    uint64_t total = 0;
    bool fine = true;
  };
  std::vector<Part> part(parts);
  // A word takes a character and a separator, bar the last of its row: a
  // part's room is a place for each of those and one more, and a sum
  // beyond that (its sums[j + 1] the part's total after its word j).
  size_t room = 0;
  {
    size_t so_far = 0;
    unsigned p = 0;
    part[0].from = first.row;
    for (int r = first.row; r < limit; ++r) {
      const size_t length = static_cast<size_t>(rows[r].length);
      so_far += length;
      room += (length + 1) / 2;
      if (p + 1 < parts && so_far * parts >= characters * (p + 1)) {
        part[p].to = r + 1;
        room += 2;
        part[++p].from = r + 1;
        part[p].at = room;
      }
    }
    room += 2;
    for (; p < parts; ++p) {
      part[p].to = limit;
      if (p + 1 < parts) {
        part[p + 1].from = limit;
        part[p + 1].at = room;
        room += 2;
      }
    }
  }
  const size_t bound = room - 2 * static_cast<size_t>(parts);
  if (!room_for(room * (sizeof(Place) + sizeof(uint32_t)) + (bound / 2) * (sizeof(Place) + sizeof(uint32_t))))
    return 2;
  PoolArray<Place> part_places;
  PoolArray<uint32_t> part_sums;
  if (!part_places.reserve(room) || !part_sums.reserve(room)) return 2;
  auto scan = [&](unsigned p) {
    Part& q = part[p];
    // The part's own copies of what it reads and counts as it goes: the
    // parts' counts lie side by side, and the table on the caller's stack.
    uint32_t own_kind[256];
    std::memcpy(own_kind, kind, sizeof own_kind);
    CompactScratch scratch(longest);
    Place* place = part_places.data() + q.at;
    uint32_t* sum = part_sums.data() + q.at;
    sum[0] = 0;
    size_t n = 0;
    uint64_t total = 0;
    bool fine = true;
    for (int r = q.from; r < q.to && fine; ++r)
      fine = compact_row(rows[r], r, r == first.row, own_kind, scratch, place, sum, n, total);
    q.n = n;
    q.total = total;
    q.fine = fine;
  };
  platform::run_parts_on_every_processor(parts, scan);
  size_t n = 0;
  uint64_t total = 0;
  std::vector<size_t> offset(parts);
  std::vector<uint32_t> base(parts);
  for (unsigned p = 0; p < parts; ++p) {
    if (!part[p].fine) return -1;
    offset[p] = n;
    base[p] = static_cast<uint32_t>(total);
    n += part[p].n;
    total += part[p].total;
  }
  if (total >= (uint64_t{1} << 31)) return -1;
  if (!c.places.reserve(n) || !c.begin_sum.reserve(n + 2)) return 2;
  Place* place = c.places.data();
  uint32_t* sum = c.begin_sum.data();
  auto copy = [&](unsigned p) {
    const Part& q = part[p];
    if (q.n > 0) std::memcpy(static_cast<void*>(place + offset[p]), part_places.data() + q.at, q.n * sizeof(Place));
    uint32_t* to = sum + offset[p] + 1;
    const uint32_t* from = part_sums.data() + q.at + 1;
    const uint32_t add = base[p];
    for (size_t j = 0; j < q.n; ++j) to[j] = from[j] + add;
  };
  platform::run_parts_on_every_processor(parts, copy);
  sum[0] = 0;
  // One more sum, above every total, ends the runs of collect_exact.
  sum[n + 1] = UINT32_MAX;
  c.places.set_size(n);
  c.begin_sum.set_size(n + 2);
  c.compact = true;
  c.growing = true;
  return 1;
}

// The compact chain, when it walks as the full one does. 1 built, 0 memory
// is short, -1 the full chain is needed.
// The compact form leaves out the no-word places. That is the same walk when
// (a) no row ends inside a word (every word's own value is its stretch's
// segment total), (b) no word counts as negative and no total reaches 2^31
// (every window total grows with END), and (c) every no-word place adds 0:
// its own total is the value of the row's first word characters when the
// row begins with a word, so all of them must be worth 0 (a word worth 0 as
// a whole but not in its first characters needs wrapping values). Then a
// no-word place has the total of the valued word before it (the chain
// begins with a valued word, and START rests on valued words only), so it
// is never the first END to reach a value: the totals only reach a value
// at a valued word. START passes over no-word places anyway. And with (c)
// the step from a no-word place, which looks from column 1 of its row,
// finds no word: a run from column 1 is either a whole word of the row
// (worth 0) or the first word without its first character, worth 0 as well.
[[gnu::noinline]] int build_compact(const Source& in, WordChain& c, const Place& first) {
  const text::TextBuffer& b = in.b;
  const text::ValueTables& tables = in.t;
  const text::Row* rows = b.rows;
  const int limit = b.row_limit;
  if (!rows_end_between_words(in, 1, first.row)) return -1;
  uint32_t kind[256];
  for (int k = 0; k < 256; ++k)
    kind[k] = (tables.word_char[k] != 0 ? kWord : 0) | tables.char_value[k];

  // About one word in five characters; the room grows when that was short.
  size_t characters = 0;
  int longest = 0;
  for (int r = first.row; r < limit; ++r) {
    characters += static_cast<size_t>(rows[r].length);
    if (rows[r].length > longest) longest = rows[r].length;
  }
  const unsigned parts = platform::processors();
  if (parts > 1 && characters >= kSplitCharacters) {
    // More parts than threads: a thread that is slowed (the machine may be
    // busy) leaves its share to the others.
    const int split = build_compact_split(in, c, first, kind, longest, characters, parts * 4);
    if (split != 2) return split;
  }
  size_t room = 0;
  auto make_room = [&](size_t needed) {
    size_t more = room + room / 2;
    if (more < needed) more = needed;
    if (!room_for((more - c.places.size()) * (sizeof(Place) + sizeof(uint32_t))) ||
        !c.places.reserve(more) || !c.begin_sum.reserve(more + 1))
      return false;
    room = more;
    return true;
  };
  if (!make_room(characters / 5 + 1024)) return 0;
  CompactScratch scratch(longest);
  Place* place = c.places.data();
  uint32_t* sum = c.begin_sum.data();
  size_t n = 0;
  uint64_t total = 0;
  sum[0] = 0;
  for (int r = first.row; r < limit; ++r) {
    const int length = rows[r].length;
    // Every character writes a place and its sum at n, which the word ending
    // there keeps by moving n on: the row needs room for all its words and
    // the one entry beyond.
    if (n + static_cast<size_t>(length) / 2 + 2 >= room) {
      c.places.set_size(n);  // what the arrays copy as they grow
      c.begin_sum.set_size(n + 1);
      if (!make_room(n + static_cast<size_t>(length) / 2 + 1024)) return 0;
      place = c.places.data();
      sum = c.begin_sum.data();
    }
    if (!compact_row(rows[r], r, r == first.row, kind, scratch, place, sum, n, total)) return -1;
  }
  if (total >= (uint64_t{1} << 31)) return -1;
  // One more sum, above every total, ends the runs of collect_exact.
  sum[n + 1] = UINT32_MAX;
  c.places.set_size(n);
  c.begin_sum.set_size(n + 2);
  c.compact = true;
  c.growing = true;
  // The room given back when much of it is unused (the copy takes time).
  if (room - n > room / 4) {
    c.places.shrink();
    c.begin_sum.shrink();
  }
  return 1;
}

// The full chain; false when memory for it is short, or when its running
// sums cannot give every window total (see below).
bool build_full(const Source& in, WordChain& c, Place p) {
  const text::TextBuffer& b = in.b;
  const text::ValueTables& tables = in.t;
  const uint16_t* value = tables.char_value;
  const uint16_t* word = tables.word_char;
  // A place takes at least one character and a separator, or is the no-word
  // place of a row: this bounds the chain before it is walked.
  size_t bound = 2;
  for (int r = 1; r < b.row_limit; ++r) bound += static_cast<size_t>(b.rows[r].length) / 2 + 2;
  if (!room_for(bound * (sizeof(Place) + 3 * sizeof(uint32_t) + 1))) return false;
  if (!c.places.reserve(bound) || !c.begin_sum.reserve(bound) || !c.end_sum.reserve(bound) ||
      !c.next_valued.reserve(bound) || !c.valued.reserve(bound))
    return false;

  const bool clean = rows_end_between_words(in, 1, b.row_limit);
  uint16_t v = 0;
  for (int i = p.start; i < p.end; ++i)
    v = static_cast<uint16_t>(v + value[static_cast<unsigned char>(b.rows[p.row].text[i])]);
  bool is_valued = true;
  uint32_t sum = 0;
  int64_t true_sum = 0;
  for (;;) {
    if (c.places.size() == c.places.capacity()) return false;  // not reached: the bound holds
    const uint32_t own = clean && is_valued ? widen(v) : total_between(in, p, p);
    if (static_cast<int32_t>(own) < 0) c.growing = false;
    true_sum += static_cast<int32_t>(own);
    c.places.push(p);
    c.begin_sum.push(sum);
    c.end_sum.push(sum + own);
    c.valued.push(is_valued ? 1 : 0);
    Place next = p;
    const int kind = scan_step(next, value, word, b.row_limit, b.rows, v);
    if (kind == 0) break;
    // The step from a no-word place looks from column 1 of its row, and
    // finds the rest of the row's first word when that word is worth 0 only
    // because its values wrap round. A window from such a place counts the
    // rest of the word, one from before it the whole word: no running sum
    // gives both, and the windows are summed afresh instead.
    if (kind == 2 && next.start > 0 &&
        word[static_cast<unsigned char>(b.rows[next.row].text[next.start - 1])] != 0)
      return false;
    // The segment total from this place's start to the next one's: only the
    // place's own word lies between them (words of value 0 aside) unless a
    // row ends inside a word.
    const uint32_t step =
        clean ? (is_valued ? own : 0) : total_between(in, p, Place{next.row, next.start, next.start});
    const int32_t rest = static_cast<int32_t>(step - own);
    if (rest < 0) c.growing = false;
    true_sum += rest;
    sum += step;
    if (true_sum >= (int64_t{1} << 31)) c.growing = false;
    is_valued = kind == 2;
    p = next;
  }
  const size_t n = c.places.size();
  c.next_valued.set_size(n);
  uint32_t following = static_cast<uint32_t>(n);
  for (size_t i = n; i-- > 0;) {
    c.next_valued[i] = following;
    if (c.valued[i]) following = static_cast<uint32_t>(i);
  }
  c.places.shrink();
  c.begin_sum.shrink();
  c.end_sum.shrink();
  c.next_valued.shrink();
  c.valued.shrink();
  return true;
}

// The chain of the text as it is now; null when memory for it is short or
// the text needs its windows summed afresh.
ChainPtr build_chain(const Source& in) {
  ChainPtr c(new WordChain);
  auto record = [&in](WordChain& chain) {
    const text::ValueTables& t = in.t;
    chain.generation = in.b.generation;
    std::memcpy(chain.char_value, t.char_value, sizeof chain.char_value);
    std::memcpy(chain.word_char, t.word_char, sizeof chain.word_char);
  };
  record(*c);
  Place p;
  if (!first_place(in, p)) return c;
  const int compact = build_compact(in, *c, p);
  if (compact == 1) return c;
  if (compact == 0) return nullptr;
  c.reset(new WordChain);  // the compact attempt's room goes back first
  record(*c);
  if (!build_full(in, *c, p)) return nullptr;
  return c;
}

// Keeps the chain for the caller's next search while it matches the text
// (the caller frees it as the rows change, and when the pool needs the room).
void keep_chain(const Source& in, KeptChain* kept, ChainPtr chain) {
  if (kept == nullptr || chain == nullptr || !chain->current(in)) return;
  kept->chain = std::move(chain);
}

// A window summed afresh. Summing is fast here, so the output hears of a
// long sum (and the workbench shows its "Calculating..." notice) only once
// a sum has been seen to take noticeable time.
struct FreshSum {
  uint32_t slow_ms = 0;

  uint32_t total(const Source& in, WalkOutput& output, const Place& s, const Place& e) {
    const bool long_window = e.row - s.row > 20;
    const bool told = long_window && slow_ms >= 30;
    if (told) output.long_sum(true);
    const uint32_t began = long_window ? platform::milliseconds() : 0;
    const uint32_t t = total_between(in, s, e);
    if (long_window) slow_ms = platform::milliseconds() - began;
    if (told) output.long_sum(false);
    return t;
  }
};

}  // namespace

bool first_valued_place(const text::TextBuffer& text, const text::ValueTables& tables, Place& place) {
  return first_place(Source{text, tables}, place);
}

int step_place(const text::TextBuffer& text, const text::ValueTables& tables, Place& place) {
  uint16_t v = 0;
  return step_with_value(Source{text, tables}, place, v);
}

uint32_t window_total(const text::TextBuffer& text, const text::ValueTables& tables, const Place& start,
                      const Place& end) {
  return total_between(Source{text, tables}, start, end);
}

namespace {

// Where the window stands: chain indices, or places when the windows are
// summed afresh.
struct Window {
  uint32_t si = 0, ei = 0;
  Place s, e;
};

// The state of a walk over the values of a range, and the two-pointer walk
// of one value at a time.
struct Walk {
  Source in;
  KeptChain* kept;
  WalkOutput& output;
  WalkOptions options;
  WalkResult result;
  ChainPtr chain;  // the kept one taken over, or built here
  bool chain_ready = false;  // the chain was built with the current values
  bool chain_refused = false;  // no memory for it (tried again after a change)
  FreshSum fresh;
  const int32_t* cypher_number;
  int32_t recorded_cypher;
  const uint32_t* value_set_serial;
  uint32_t recorded_serial;
  bool header_written = false;
  uint16_t current_found = 0;
  uint32_t since_look = 0;
  WalkView view;

  explicit Walk(const WalkInput& input, WalkOutput& out)
      : in{input.text, input.tables},
        kept(input.kept),
        output(out),
        options(input.options),
        cypher_number(input.cypher_number),
        recorded_cypher(input.cypher_number != nullptr ? *input.cypher_number : 0),
        value_set_serial(input.value_set_serial),
        recorded_serial(input.value_set_serial != nullptr ? *input.value_set_serial : 0) {
    if (kept != nullptr) chain = std::move(kept->chain);
    if (options.poll_every == 0) options.poll_every = 1;
  }
  // Whatever ended the walk, the chain is kept for the next search.
  ~Walk() { keep_chain(in, kept, std::move(chain)); }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // The cypher number (or value set) the value header was written with: a
  // change (a hot key during a pause) starts a new header at the next
  // phrase.
  void check_cypher() {
    const int32_t number = cypher_number != nullptr ? *cypher_number : 0;
    const uint32_t serial = value_set_serial != nullptr ? *value_set_serial : 0;
    if (number != recorded_cypher || serial != recorded_serial) {
      recorded_cypher = number;
      recorded_serial = serial;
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

  // The chain for the values as they are now: the one at hand when it was
  // built from them, else a new one (none when memory is short).
  void ensure_chain() {
    if (!options.keep_totals || chain_ready) return;
    if (chain != nullptr && chain->current(in)) {
      chain_ready = true;
      return;
    }
    if (chain_refused) return;
    chain.reset();
    chain = build_chain(in);
    chain_ready = chain != nullptr;
    chain_refused = !chain_ready;
  }

  Place place(uint32_t i) const {
    const WordChain& c = *chain;
    return i < c.size() ? c.places[i] : c.places[c.size() - 1];
  }

  // One value with the two-pointer walk from the window given; with the
  // chain while it holds. False when the walk must end.
  bool walk_value(uint16_t t, Window w, bool use_chain) {
    for (;;) {
      ++result.steps;
      const uint32_t total = use_chain ? (w.si <= w.ei ? chain->end_of(w.ei) - chain->begin_of(w.si) : 0)
                                       : fresh.total(in, output, w.s, w.e);
      check_cypher();
      bool finished = false;
      bool move_start = false;
      if (total > t) {
        move_start = true;
      } else if (total < t) {
        if (use_chain) {
          if (w.ei + 1 < chain->size()) ++w.ei;
          else finished = true;
        } else if (step_place(in.b, in.t, w.e) == 0) {
          finished = true;
        }
      } else {
        if (!phrase(t, use_chain ? chain->places[w.si] : w.s, use_chain ? chain->places[w.ei] : w.e))
          return false;
        move_start = true;
      }
      if (move_start) {
        // START rests on valued words only: a phrase begins with a word,
        // and the no-word places of rows without one are passed over, so
        // that no phrase is reported again from an empty row before it.
        // A START that cannot move leaves the window as it is.
        if (use_chain) {
          const uint32_t next = chain->next_valued_of(w.si);
          if (next >= chain->size()) finished = true;
          else w.si = next;
        } else {
          Place s = w.s;
          int kind;
          do kind = step_place(in.b, in.t, s);
          while (kind == 1);
          if (kind == 0) finished = true;
          else w.s = s;
        }
      }
      if (finished) {
        last_window(use_chain ? chain->places[w.si] : w.s, use_chain ? chain->places[w.ei] : w.e);
        return true;
      }
      bool changed = false;
      if (!look(t, use_chain ? place(w.si) : w.s, use_chain ? place(w.ei) : w.e, changed)) return false;
      if (changed && use_chain) {
        // The rest of this value sums its windows afresh from where the
        // window stands; the next value walks a new chain.
        w.s = chain->places[w.si];
        w.e = chain->places[w.ei];
        use_chain = false;
      }
    }
  }

  void last_window(const Place& s, const Place& e) {
    result.has_last_window = true;
    result.last_start = s;
    result.last_end = e;
  }

  // The window at the last step of the two-pointer walk of value t, worked
  // out from a chain whose window totals grow with END (no walk needed).
  // START visits every valued word in turn and moves on while the window
  // reaches t, so it stops at the first word from which the rest of the
  // text is worth less than t, and END then runs to the last place the
  // steps reach. When the last word alone reaches t, START gets to it and
  // can go no further, with END on it too.
  void last_window_of_growing(uint16_t t) {
    const WordChain& c = *chain;
    const uint32_t m = c.size();
    uint32_t last = m - 1;
    while (last > 0 && !c.valued_at(last)) --last;
    if (c.end_of(last) - c.begin_of(last) >= t) {
      last_window(c.places[last], c.places[last]);
      return;
    }
    const uint32_t whole = c.end_of(m - 1);
    uint32_t s = last;
    for (uint32_t i = last; i-- > 0;) {
      if (!c.valued_at(i)) continue;
      if (whole - c.begin_of(i) >= t) break;
      s = i;
    }
    Place e = c.places[m - 1];
    if (c.compact) {
      // The compact chain leaves out the no-word places of the rows after
      // the last word; the steps end on the last row's.
      const int final_row = in.b.row_limit - 1;
      if (e.row < final_row) e = Place{static_cast<int16_t>(final_row), 0, 1};
    }
    last_window(c.places[s], e);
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

  // Too many phrases of one value for the memory at hand: that value is
  // walked on its own.
  bool walk_one_value(uint32_t& value, uint16_t last_value) {
    Window w;
    if (!walk_value(static_cast<uint16_t>(value), w, true)) return false;
    bool changed = false;
    return value_done(value, last_value, place(0), place(0), changed);
  }
};

// The passes over a growing chain that find, for every START, the ENDs at
// which the window total first reaches a value of a range.
struct ChainPasses : Walk {
  using Walk::Walk;

  // A pass over the chain looks at the user once every kLookStarts starts.
  static constexpr uint32_t kLookStarts = 4096;

  // A compact chain's starts in stretches, chunk(from, to) for each, with a
  // look at the user (as the walk of value t at its first word) before the
  // starts kLookStarts - 1, 2 * kLookStarts - 1, ...: 0 all were done, or
  // what for_each_reach returns when a look ended the pass.
  template <class Chunk>
  int in_stretches(uint16_t t, Chunk chunk) {
    const WordChain& c = *chain;
    const uint32_t n = c.size();
    for (uint32_t from = 0, to = kLookStarts - 1; from < n; from = to, to += kLookStarts) {
      if (from > 0) {
        bool changed = false;
        if (!look(t, c.places[0], c.places[0], changed, true)) return 1;
        if (changed) return 2;
      }
      chunk(from, std::min(to, n));
    }
    return 0;
  }

  // for_each_reach over a compact chain's starts from i0 up to before i1,
  // with no look at the user; lo_end is the first END whose total reaches lo
  // (it only moves on, from start to start). Every place is a valued word
  // and the totals grow strictly; the sum after the last word's is above
  // every total and ends the runs.
  template <class Reach>
  void reach_compact(uint32_t i0, uint32_t i1, uint32_t lo, uint32_t hi, Reach& reach, uint32_t* resume,
                     bool resume_from, uint32_t& lo_end) {
    const uint32_t* sum = chain->begin_sum.data();
    for (uint32_t i = i0; i < i1; ++i) {
      const uint32_t base = sum[i];
      uint32_t j;
      if (resume_from) {
        j = resume[i];
      } else {
        if (lo_end < i) lo_end = i;
        while (sum[lo_end + 1] - base < lo) ++lo_end;
        j = lo_end;
        if (resume != nullptr) resume[i] = j;
      }
      for (uint32_t total; (total = sum[j + 1] - base) <= hi; ++j) reach(i, j, total);
      if (resume_from) resume[i] = j;
    }
  }

  // For every valued START i, each END j at which the total first reaches a
  // value from lo to hi: reach(i, j, total). A pass over a long text looks
  // at the user now and then, as the walk of value t at its first word:
  // 0 the pass is done, 1 the walk ends (result.end says why), 2 the values
  // changed and the pass was left (nothing of it counts).
  // Over a compact chain, resume (when given) keeps for every start the
  // first END not passed yet: a pass with resume_from set begins there
  // rather than looking for lo again, and leaves the first END beyond hi;
  // one without it records the first END that reaches lo.
  template <class Reach>
  int for_each_reach(uint16_t t, uint32_t lo, uint32_t hi, Reach reach, uint32_t* resume = nullptr,
                     bool resume_from = false) {
    const WordChain& c = *chain;
    const uint32_t n = c.size();
    uint32_t lo_end = 0;  // the first END whose total reaches lo (it only moves on)
    uint32_t starts = 0;
    if (c.compact) {
      return in_stretches(t, [&](uint32_t from, uint32_t to) {
        reach_compact(from, to, lo, hi, reach, resume, resume_from, lo_end);
      });
    }
    for (uint32_t i = 0; i < n; i = c.next_valued[i]) {
      if (!c.valued[i]) continue;
      if ((++starts & (kLookStarts - 1)) == 0) {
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

  // for_each_reach's count of the phrases of each value from lo to hi over
  // a compact chain (and the first END of each start into resume, when
  // given), its starts split among the helper threads: between two looks at
  // the user, which come where for_each_reach's do, each thread counts a
  // stretch of the starts on its own, and the counts are added up at the
  // end. A start's first END does not depend on the start before it.
  int count_compact(uint32_t lo, uint32_t hi, std::vector<uint32_t>& count, uint32_t* resume) {
    const WordChain& c = *chain;
    const uint32_t n = c.size();
    const unsigned parts = platform::parallel_parts();
    if (parts == 1 || n < 4 * kLookStarts) {
      return for_each_reach(
          static_cast<uint16_t>(lo), lo, hi, [&](uint32_t, uint32_t, uint32_t total) { ++count[total - lo]; },
          resume);
    }
    const size_t span = hi - lo + 1;
    std::vector<uint32_t> counts(span * parts, 0);
    uint32_t from = 0, to = 0;  // the stretch of starts being counted
    auto work = [&](unsigned part) {
      uint32_t* mine = counts.data() + span * part;
      auto reach = [&](uint32_t, uint32_t, uint32_t total) { ++mine[total - lo]; };
      const uint32_t i0 = from + static_cast<uint32_t>(platform::part_start(to - from, part, parts));
      const uint32_t i1 = from + static_cast<uint32_t>(platform::part_start(to - from, part + 1, parts));
      uint32_t lo_end = i0;
      reach_compact(i0, i1, lo, hi, reach, resume, false, lo_end);
    };
    const int pass = in_stretches(static_cast<uint16_t>(lo), [&](uint32_t stretch_from, uint32_t stretch_to) {
      from = stretch_from;
      to = stretch_to;
      platform::run_parts(parts, work);
    });
    if (pass != 0) return pass;
    for (unsigned part = 0; part < parts; ++part)
      for (size_t v = 0; v < span; ++v) count[v] += counts[span * part + v];
    return 0;
  }

};

// The collectors: every phrase of a range of values taken from the chain
// by the passes, and handed over value by value.
struct Collector : ChainPasses {
  using ChainPasses::ChainPasses;

  // A phrase as collected: the chain indices of its first and last words.
  using Hit = PhraseSpan;

  // Every phrase of the values from first to last from the chain alone,
  // when every window total is its true sum: for each valued START the
  // totals grow with END, and the first END at which the total reaches a
  // value of the range is the phrase the two-pointer walk of that value
  // finds. The phrases are counted by value once, then collected for a
  // block of values at a time (small enough to stay in the cache, and
  // within the memory at hand) and handed over value by value. One value
  // over a compact chain needs no count: see collect_exact.
  // Returns false when the walk must end; value is where to go on.
  bool collect_and_emit(uint32_t& value, uint16_t last_value) {
    const WordChain& c = *chain;
    if (c.compact && value == last_value) return collect_exact(value, last_value);
    const uint32_t first = value;
    const uint32_t span = last_value - first + 1;
    std::vector<uint32_t> count(span, 0);
    // Over a compact chain each start's ENDs are taken up block after block
    // where the block before left them, when there is room to keep that.
    PoolArray<uint32_t> resume;
    if (c.compact && room_for(c.size() * sizeof(uint32_t))) resume.reserve(c.size());
    uint32_t* const resume_at = resume.data();
    int pass = c.compact ? count_compact(first, last_value, count, resume_at)
                         : for_each_reach(
                               static_cast<uint16_t>(first), first, last_value,
                               [&](uint32_t, uint32_t, uint32_t total) { ++count[total - first]; }, resume_at);
    if (pass != 0) return pass == 2;

    // Phrases collected at a time: 1 MB of them, after smaller first blocks
    // (each block is a pass over the starts), so that the first phrases are
    // handed over soon.
    constexpr size_t kBlock = size_t{1} << 17;
    size_t block = size_t{1} << 11;
    const size_t entry = sizeof(Hit);
    uint64_t phrases = 0;
    for (const uint32_t n : count) phrases += n;
    // Room for the largest block, made once and not filled before the
    // pass (a value with more phrases than a block makes it larger).
    PoolArray<Hit> hits;
    std::vector<uint32_t> at;
    for (uint32_t block_first = first; block_first <= last_value;) {
      // As many values as fit in a block; one value at least.
      uint32_t block_last = block_first;
      uint64_t taken = count[block_first - first];
      while (block_last < last_value && taken + count[block_last + 1 - first] <= block) {
        ++block_last;
        taken += count[block_last - first];
      }
      if (taken > hits.capacity()) {
        hits.set_size(0);  // nothing in it is kept
        const size_t most = static_cast<size_t>(std::max<uint64_t>(taken, std::min<uint64_t>(phrases, kBlock)));
        const size_t room = platform::pool_available() >= most * entry + hits.bytes() + 65536 ? most : taken;
        if (platform::pool_available() < room * entry + hits.bytes() + 65536 || !hits.reserve(room)) {
          // Too many phrases of one value for the memory at hand: that
          // value is walked on its own, and the rest after it.
          value = block_first;
          return walk_one_value(value, last_value);
        }
      }
      at.assign(block_last - block_first + 2, 0);
      for (uint32_t v = block_first; v <= block_last; ++v)
        at[v - block_first + 1] = at[v - block_first] + count[v - first];
      pass = for_each_reach(
          static_cast<uint16_t>(block_first), block_first, block_last,
          [&](uint32_t i, uint32_t j, uint32_t total) {
            uint32_t& slot = at[total - block_first];
            hits[slot] = Hit{i, j};
            ++slot;
          },
          resume_at, resume_at != nullptr);
      if (pass != 0) {
        value = block_first;
        return pass == 2;
      }
      // at[k] now ends value block_first + k; the phrases of a value lie in
      // text order of their first word.
      uint32_t from = 0;
      for (uint32_t v = block_first; v <= block_last; ++v) {
        const uint32_t to = at[v - block_first];
        const int done = emit_value(v, hits.data() + from, hits.data() + to, value, last_value);
        if (done != 0) return done > 0;
        from = to;
      }
      block_first = block_last + 1;
      block = std::min(block * 4, kBlock);
    }
    return true;
  }

  // The look at the user after the phrase `done` of value v: 2 the value
  // goes on; otherwise what emit_value returns. When the values changed,
  // the rest of the value goes on from the window the walk would have now.
  int look_after(uint32_t v, const Hit& done, uint32_t& value, uint16_t last_value) {
    const WordChain& c = *chain;
    const uint16_t t = static_cast<uint16_t>(v);
    const Place& last = c.places[done.end];
    bool changed = false;
    const uint32_t next = c.next_valued_of(done.start);
    if (!look_now(t, place(next), last, changed)) return -1;
    if (!changed) return 2;
    if (next < c.size()) {
      Window w;
      w.s = c.places[next];
      w.e = last;
      if (!walk_value(t, w, false)) return -1;
    }
    value = v;
    Place s = place(next), e = last;
    return value_done(value, last_value, s, e, changed) ? 1 : -1;
  }

  // Every phrase of value v handed over: the value ends as emit_value's do.
  int end_of_value(uint32_t v, uint32_t& value, uint16_t last_value) {
    const WordChain& c = *chain;
    value = v;
    if (v == last_value) last_window_of_growing(static_cast<uint16_t>(v));
    bool changed = false;
    if (!value_done(value, last_value, c.places[0], c.places[0], changed)) return -1;
    return changed ? 1 : 0;
  }

  // emit_value for an output that takes runs of phrases: the phrases between
  // two looks at the user go over in one 
  int emit_runs(uint32_t v, const Hit* hits, const Hit* end, uint32_t& value, uint16_t last_value) {
    const WordChain& c = *chain;
    const uint16_t t = static_cast<uint16_t>(v);
    for (const Hit* hit = hits; hit != end;) {
      check_cypher();
      const uint32_t due = since_look < options.poll_every ? options.poll_every - since_look : 1;
      const size_t n = std::min<size_t>(static_cast<size_t>(end - hit), due);
      const uint16_t found = static_cast<uint16_t>(current_found + 1);
      if (!output.write_phrase_run(t, found, !header_written, c.places.data(), hit, n)) {
        result.end = WalkEnd::write_failed;
        return -1;
      }
      header_written = true;
      current_found = static_cast<uint16_t>(current_found + n);
      result.grand_total += static_cast<uint32_t>(n);
      result.steps += n;
      since_look += static_cast<uint32_t>(n);
      hit += n;
      if (since_look < options.poll_every) continue;
      const int looked = look_after(v, hit[-1], value, last_value);
      if (looked != 2) return looked;
    }
    return end_of_value(v, value, last_value);
  }

  // Hands over the phrases of value v collected from hits to end, and ends
  // the value: 0 the next value follows, 1 the walk goes on from value (the
  // values changed), -1 the walk must end.
  int emit_value(uint32_t v, const Hit* hits, const Hit* end, uint32_t& value, uint16_t last_value) {
    const WordChain& c = *chain;
    const uint16_t t = static_cast<uint16_t>(v);
    if (output.takes_phrase_runs()) return emit_runs(v, hits, end, value, last_value);
    // The places of a value's phrases lie far apart in the chain: those a
    // few phrases ahead are fetched while this one is handed over.
    constexpr ptrdiff_t kAhead = 16;
    for (const Hit* hit = hits; hit != end; ++hit) {
      if (end - hit > kAhead) {
        __builtin_prefetch(&c.places[hit[kAhead].start]);
        __builtin_prefetch(&c.places[hit[kAhead].end]);
      }
      check_cypher();
      const Place& last = c.places[hit->end];
      result.steps += 1;
      if (!phrase(t, c.places[hit->start], last)) return -1;
      if (++since_look < options.poll_every) continue;
      const int looked = look_after(v, *hit, value, last_value);
      if (looked != 2) return looked;
    }
    return end_of_value(v, value, last_value);
  }

  // The phrases of one value over a compact chain in one pass, with no
  // count before: the ends k (begin_sum[k], k >= 1, ends word k - 1) whose
  // sum is a start's sum plus t are found for a block of starts at a time,
  // by marking the sums of the ends the block can reach in a map and
  // looking up each start's sum plus t in it. No branch depends on the text
  // but the rare hit and the ends of the runs. The starts from i0 up to
  // before i1; each phrase goes to hit(start, last word), which returns
  // false to stop. `reached` is a map of kSpan entries, none above `stamp`
  // (the one its blocks marked with last); returns the last one now.
  static constexpr uint32_t kSpan = 16384;  // sums a block of starts spans at most (the map stays in the cache)
  template <class Hit_>
  static uint8_t exact_ends(const uint32_t* sum, uint32_t t, uint32_t i0, uint32_t i1, uint8_t* reached,
                            uint8_t stamp, Hit_&& hit) {
    constexpr uint32_t kBlockStarts = 256;  // starts of a block, fewer when their sums span more
    uint32_t k = i0 + 1;      // the first end whose sum is not below the block's first target
    uint32_t probe = i0 + 1;  // where the end of the next hit is looked for
    for (uint32_t b0 = i0; b0 < i1;) {
      // A block of starts whose sums lie within the map: one start at least.
      uint32_t b1 = i1 - b0 < kBlockStarts ? i1 : b0 + kBlockStarts;
      while (b1 - b0 > 1 && sum[b1 - 1] - sum[b0] >= kSpan) b1 = b0 + (b1 - b0) / 2;
      const uint32_t first_sum = sum[b0];
      const uint32_t low = first_sum + t;
      const uint32_t span = sum[b1 - 1] - first_sum;
      // sum[n + 1] is above every total and ends these runs.
      while (sum[k] < low) ++k;
      uint32_t top = k;
      if (sum[top] - low <= span) {
        // Each block marks with its own stamp, so the map is cleared only
        // when the stamps come round again.
        if (++stamp == 0) {
          std::memset(reached, 0, kSpan);
          stamp = 1;
        }
        for (; sum[top] - low <= span; ++top) reached[sum[top] - low] = stamp;
        // Eight starts looked up at a time: most have no phrase.
        for (uint32_t i = b0;; i += 8) {
          uint32_t any = 0;
          if (i + 8 <= b1) {
            const uint32_t* at = sum + i;
            for (int u = 0; u < 8; ++u) any |= reached[at[u] - first_sum] == stamp;
            if (any == 0) continue;
          }
          const uint32_t stop = i + 8 <= b1 ? i + 8 : b1;
          for (uint32_t j = i; j < stop; ++j) {
            if (reached[sum[j] - first_sum] != stamp) continue;
            const uint32_t want = sum[j] + t;
            if (probe < k) probe = k;
            while (sum[probe] < want) ++probe;
            if (!hit(j, probe - 1)) return stamp;
          }
          if (stop == b1) break;
        }
      }
      k = top;
      b0 = b1;
    }
    return stamp;
  }

  // collect_exact with the starts split among the helper threads, when there
  // is room for a phrase at every start (a start has one phrase of a value
  // at most): each part puts its phrases at the place of its first start,
  // and they are then moved together. Between two stretches of starts the
  // walk looks at the user. 0 done (n_hits phrases in hits), 1 the walk
  // ends, 2 the values changed, 3 not done this way.
  int collect_exact_in_parts(uint32_t t, PoolArray<Hit>& hits, size_t& n_hits) {
    const WordChain& c = *chain;
    const uint32_t n = c.size();
    const unsigned parts = platform::parallel_parts();
    constexpr uint32_t kStretch = uint32_t{1} << 17;  // starts between two looks at the user
    if (parts == 1 || n < 4 * kLookStarts || !room_for(size_t{n} * sizeof(Hit)) || !hits.reserve(n)) return 3;
    const uint32_t* sum = c.begin_sum.data();
    Hit* out = hits.data();
    std::vector<uint32_t> found(parts, 0);
    std::vector<uint8_t> maps(size_t{kSpan} * parts, 0);
    std::vector<uint8_t> stamps(parts, 0);
    size_t filled = 0;
    for (uint32_t from = 0; from < n;) {
      const uint32_t to = n - from < kStretch ? n : from + kStretch;
      if (from > 0) {
        bool changed = false;
        if (!look(static_cast<uint16_t>(t), c.places[0], c.places[0], changed, true)) return 1;
        if (changed) return 2;
      }
      auto work = [&](unsigned part) {
        const uint32_t i0 = from + static_cast<uint32_t>(platform::part_start(to - from, part, parts));
        const uint32_t i1 = from + static_cast<uint32_t>(platform::part_start(to - from, part + 1, parts));
        Hit* mine = out + i0;
        uint32_t count = 0;
        stamps[part] = exact_ends(sum, t, i0, i1, maps.data() + size_t{kSpan} * part, stamps[part],
                                  [&](uint32_t i, uint32_t j) {
                                    mine[count++] = Hit{i, j};
                                    return true;
                                  });
        found[part] = count;
      };
      platform::run_parts(parts, work);
      for (unsigned part = 0; part < parts; ++part) {
        const uint32_t i0 = from + static_cast<uint32_t>(platform::part_start(to - from, part, parts));
        if (found[part] != 0 && filled != i0)
          std::memmove(static_cast<void*>(out + filled), out + i0, found[part] * sizeof(Hit));
        filled += found[part];
      }
      from = to;
    }
    n_hits = filled;
    return 0;
  }

  // The longest the helpers are kept awake for the hand-over of a value's
  // phrases (microseconds).
  static constexpr size_t kMostAwakeUs = 2000;

  [[gnu::noinline]] bool collect_exact(uint32_t& value, uint16_t last_value) {
    const WordChain& c = *chain;
    const uint32_t n = c.size();
    const uint32_t t = value;
    {
      PoolArray<Hit> hits;
      size_t n_hits = 0;
      const int parts = collect_exact_in_parts(t, hits, n_hits);
      if (parts == 0) {
        // The report's last piece is made by the helpers once the phrases
        // are handed over (a few tens of nanoseconds each): they wait for
        // it awake.
        platform::keep_helpers_awake_for(static_cast<unsigned>(std::min<size_t>(kMostAwakeUs, 100 + n_hits / 16)));
        return emit_value(value, hits.data(), hits.data() + n_hits, value, last_value) >= 0;
      }
      if (parts != 3) return parts == 2;
    }
    const uint32_t* sum = c.begin_sum.data();
    constexpr uint32_t kStarts = 4096;  // starts between two looks at the user
    std::vector<uint8_t> map(kSpan);
    uint8_t stamp = 0;
    PoolVector<Hit> hits;
    for (uint32_t from = 0; from < n; from += kStarts) {
      if (from > 0) {
        bool changed = false;
        if (!look(static_cast<uint16_t>(t), c.places[0], c.places[0], changed, true)) return false;
        if (changed) return true;
      }
      bool short_of_memory = false;
      stamp = exact_ends(sum, t, from, n - from < kStarts ? n : from + kStarts, map.data(), stamp,
                         [&](uint32_t i, uint32_t j) {
        if (hits.size() == hits.capacity() &&
            platform::pool_available() < (hits.capacity() + 1024) * 2 * sizeof(Hit) + 65536) {
          short_of_memory = true;
          return false;
        }
        hits.push_back(Hit{i, j});
        return true;
      });
      // Too many phrases for the memory at hand: the value is walked on its
      // own.
      if (short_of_memory) return walk_one_value(value, last_value);
    }
    return emit_value(value, hits.data(), hits.data() + hits.size(), value, last_value) >= 0;
  }

};

}  // namespace

void drop_chain(KeptChain& kept) { kept.chain.reset(); }

size_t chain_bytes(const KeptChain& kept) { return kept.chain != nullptr ? kept.chain->bytes() : 0; }

bool valued_words(const WalkInput& input, ValuedWords& words) {
  if (input.kept == nullptr) return false;
  const Source in{input.text, input.tables};
  ChainPtr& kept = input.kept->chain;
  if (kept == nullptr || !kept->current(in)) {
    kept.reset();
    keep_chain(in, input.kept, build_chain(in));
  }
  if (kept == nullptr || !kept->compact) return false;
  words.places = kept->places.data();
  words.totals = kept->begin_sum.data();
  words.count = kept->size();
  return true;
}

WalkResult walk_phrases(const WalkInput& input, uint16_t first_value, uint16_t last_value, WalkOutput& output) {
  const WalkOptions& options = input.options;
  Collector run(input, output);
  for (uint32_t value = first_value; value <= last_value;) {
    const uint16_t t = static_cast<uint16_t>(value);
    run.result.has_last_window = false;
    run.ensure_chain();
    // The window goes back to the first word of the text.
    Window w;
    bool use_chain = run.chain_ready;
    bool have_first = use_chain ? run.chain->size() > 0 : first_place(run.in, w.s);
    w.e = w.s;
    if (have_first && use_chain && run.chain->growing && options.one_pass) {
      if (!run.collect_and_emit(value, last_value)) return run.result;
      continue;
    }
    if (have_first && !run.walk_value(t, w, use_chain)) return run.result;
    const Place s = use_chain && have_first ? run.chain->places[0] : w.s;
    bool changed = false;
    if (!run.value_done(value, last_value, s, s, changed)) return run.result;
  }
  return run.result;
}

}  // namespace search
