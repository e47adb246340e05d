// The word list of stored lines under given value tables, the
// case-insensitive word order of a character set, and the Shell sorts
// (lexical, numerical with its alphabetical sub-sort, and the dictionary's
// lines), each showing its progress through a watch (the dictionary panel's
// is in dictionary/panel_watch.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/dictionary/words.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include "engine/text/charset.h"
#include "engine/text/values.h"
#include "platform/platform.h"

namespace dictionary {

namespace {

constexpr uint32_t kGrowStep = 128;

// Where each sort shows its percentage on the dictionary panel.
struct PanelSpot {
  int row, column;
};
constexpr PanelSpot kLexical{10, 37}, kSubLexical{11, 44}, kNumerical{12, 38},
    kSubNumerical{13, 46};

inline uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// The code of a character in the set, when the set holds it as it is.
int exact_code(char32_t u, text::Charset set, const char32_t (&shown)[256]) {
  for (int c = 0; c < 256; ++c)
    if (shown[c] == u) return c;
  return -1;
}

SortKeys make_sort_keys(text::Charset set) {
  SortKeys k{};
  for (int c = 0; c < 256; ++c) k.primary[c] = k.secondary[c] = upper(static_cast<uint8_t>(c));
  k.plain = set == text::Charset::latin;
  if (k.plain) return k;
  char32_t shown[256];
  for (int c = 0; c < 256; ++c) shown[c] = text::unicode_of(static_cast<uint8_t>(c), set);
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&err);
  for (int c = 128; c < 256; ++c) {
    const UChar32 u = static_cast<UChar32>(shown[c]);
    if (!u_isalpha(u)) continue;
    UChar32 base = u;
    UChar parts[8];
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = U_SUCCESS(err) ? unorm2_getDecomposition(nfd, u, parts, 8, &e) : 0;
    if (U_SUCCESS(e) && n > 0) {
      int32_t i = 0;
      U16_NEXT(parts, i, n, base);
    }
    // The Hebrew final letters take their letter's place.
    switch (base) {
      case 0x5DA: case 0x5DD: case 0x5DF: case 0x5E3: case 0x5E5:
        ++base;
        break;
      default:
        break;
    }
    const int primary = exact_code(static_cast<char32_t>(u_toupper(base)), set, shown);
    const int secondary = exact_code(static_cast<char32_t>(u_toupper(u)), set, shown);
    if (primary >= 0) k.primary[c] = static_cast<uint8_t>(primary);
    if (secondary >= 0) k.secondary[c] = static_cast<uint8_t>(secondary);
  }
  return k;
}

// Length of the run of word characters at text, at most kWordLimit.
int word_length(const text::ValueTables& values, const char* text) {
  int n = 0;
  while (n < kWordLimit && text::is_word_char(values, static_cast<uint8_t>(text[n]))) ++n;
  return n;
}

inline int compare_entries(const SortKeys& keys, const WordEntry& a, const WordEntry& b) {
  return compare_keyed(keys, a.word, a.length, b.word, b.length);
}

// Counts the steps of a sort, shows its percentage when it changes and looks
// for a waiting key between chains. The key is looked for on the first chain
// and then every few milliseconds: asking the keyboard after each of the
// thousands of chains would cost more than the sort itself, and a user does
// not notice the difference.
struct Progress {
  const WordListWatch& watch;
  PanelSpot spot;
  bool pausable;
  uint32_t estimate = 0;
  uint32_t steps = 0;
  int shown = -1;
  bool checked = false;
  uint32_t last_check = 0;

  Progress(const WordListWatch& w, PanelSpot at, bool can_pause, uint32_t n)
      : watch(w), spot(at), pausable(can_pause && w.pause != nullptr) {
    if (n > 1) estimate = static_cast<uint32_t>(n * std::log10(static_cast<double>(n)) * 3.3);
    show(0);
  }

  void show(int percent) {
    if (percent == shown) return;
    shown = percent;
    if (watch.percent != nullptr) watch.percent(spot.row, spot.column, percent);
  }

  // True when the user abandoned the sort at the pause prompt.
  bool after_chain() {
    if (estimate > 0) show(static_cast<int>(static_cast<uint64_t>(std::min(steps, estimate)) * 100 / estimate));
    if (!pausable) return false;
    const uint32_t now = platform::milliseconds();
    if (checked && now - last_check < 15) return false;
    checked = true;
    last_check = now;
    if (watch.pause() == 1) return true;
    last_check = platform::milliseconds();
    return false;
  }
};

// The Shell sort every list of the dictionary goes through: gaps halving from
// (n-1)/2, each chain an insertion sort, the progress looked at after each
// chain. less(t, e) is true when t must come before e. False when abandoned.
template <class T, class Less>
bool shell_sort(T* e, int32_t n, Progress& progress, Less less) {
  int32_t g = n == 2 ? 1 : (n - 1) / 2;
  while (g > 0) {
    for (int32_t s = 0; s <= g; ++s) {
      for (int32_t j = s; j <= n - 1 - g; j += g) {
        ++progress.steps;
        T t = e[j + g];
        int32_t k = j;
        while (k >= s && less(t, e[k])) {
          e[k + g] = e[k];
          k -= g;
        }
        e[k + g] = t;
      }
      if (progress.after_chain()) return false;
    }
    g /= 2;
  }
  progress.show(100);
  return true;
}

// Orders the entries [first, last] of a run of equal values alphabetically:
// each position in turn is compared with every later one and the two are
// swapped when the later word is smaller. The words are first given ranks
// (equal words the same rank), so the comparisons are of numbers; a position
// that already holds the smallest rank left swaps nothing and is passed at
// once. The order that comes out is the one the comparisons of the words
// give, equal words included.
void sort_run(const SortKeys& keys, WordEntry* e, int32_t first, int32_t last) {
  const int32_t n = last - first + 1;
  if (n < 2) return;
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](int32_t a, int32_t b) { return compare_entries(keys, e[first + a], e[first + b]) < 0; });
  std::vector<int32_t> rank(static_cast<size_t>(n));
  int32_t ranks = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && compare_entries(keys, e[first + order[i - 1]], e[first + order[i]]) != 0) ++ranks;
    rank[order[i]] = ranks;
  }
  std::vector<int32_t> left(static_cast<size_t>(ranks) + 1, 0);
  for (int32_t r : rank) ++left[r];
  int32_t smallest = 0;
  for (int32_t x = 0; x < n; ++x) {
    if (rank[x] != smallest) {
      for (int32_t y = x + 1; y < n; ++y) {
        if (rank[x] > rank[y]) {
          std::swap(rank[x], rank[y]);
          std::swap(e[first + x], e[first + y]);
        }
      }
    }
    --left[rank[x]];
    while (smallest <= ranks && left[smallest] == 0) ++smallest;
  }
}

bool grow(WordList& list) {
  const size_t step = kGrowStep * sizeof(WordEntry);
  if (!platform::pool_reserve(step)) return false;
  const uint32_t wanted = list.capacity + kGrowStep;
  if (wanted > list.room) {
    // The storage itself grows geometrically, so a long text does not copy
    // the list at every step; the pool counts the steps the list has taken.
    const uint32_t room = std::max(wanted, list.room * 2);
    void* bigger = std::realloc(list.entries, static_cast<size_t>(room) * sizeof(WordEntry));
    if (bigger == nullptr) {
      platform::pool_release(step);
      return false;
    }
    list.entries = static_cast<WordEntry*>(bigger);
    list.room = room;
  }
  std::memset(static_cast<void*>(list.entries + list.capacity), 0, step);
  list.capacity = wanted;
  return true;
}

}  // namespace

void release_word_list(WordList& list) {
  if (list.capacity > 0) platform::pool_release(static_cast<size_t>(list.capacity) * sizeof(WordEntry));
  std::free(list.entries);
  list = WordList{};
}

const SortKeys& sort_keys(text::Charset set) {
  static const SortKeys latin = make_sort_keys(text::Charset::latin);
  static const SortKeys hebrew = make_sort_keys(text::Charset::hebrew);
  static const SortKeys greek = make_sort_keys(text::Charset::greek);
  switch (set) {
    case text::Charset::hebrew:
      return hebrew;
    case text::Charset::greek:
      return greek;
    default:
      return latin;
  }
}

int compare_keyed(const SortKeys& keys, const char* a, int na, const char* b, int nb) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
  const uint8_t* q = reinterpret_cast<const uint8_t*>(b);
  const int n = std::min(na, nb);
  for (int i = 0; i < n; ++i) {
    const uint8_t ca = keys.primary[p[i]], cb = keys.primary[q[i]];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (na != nb) return na < nb ? -1 : 1;
  if (keys.plain) return 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t ca = keys.secondary[p[i]], cb = keys.secondary[q[i]];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

int compare_words(const SortKeys& keys, const text::ValueTables& values, const char* a, const char* b) {
  return compare_keyed(keys, a, word_length(values, a), b, word_length(values, b));
}

int compare_lines(const SortKeys& keys, const char* a, const char* b) {
  const size_t na = std::strlen(a), nb = std::strlen(b);
  if (keys.plain) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
    const uint8_t* q = reinterpret_cast<const uint8_t*>(b);
    for (;; ++p, ++q) {
      uint8_t ca = keys.primary[*p], cb = keys.primary[*q];
      if (ca != cb) return ca < cb ? -1 : 1;
      if (ca == 0) return 0;
    }
  }
  return compare_keyed(keys, a, static_cast<int>(na), b, static_cast<int>(nb));
}

WordList collect_words(const text::ValueTables& values, char* const* lines, uint32_t line_count,
                       const WordListWatch& watch) {
  WordList list;
  bool failed = !grow(list);
  for (uint32_t line = 1; !failed && line + 1 <= line_count; ++line) {
    const char* p = lines[line];
    if (p == nullptr) continue;
    bool in_word = false;
    for (; *p && !failed; ++p) {
      const uint8_t c = static_cast<uint8_t>(*p);
      if (!text::is_word_char(values, c)) {
        in_word = false;
        continue;
      }
      if (in_word) continue;
      const int length = word_length(values, p);
      const int16_t value = text::word_value(values, p, length);
      // A word worth nothing is not collected; the walk tries again at the
      // next character of the run.
      if (value <= 0) continue;
      if (list.count == list.capacity &&
          (!grow(list) || (watch.memory_low != nullptr && watch.memory_low()))) {
        failed = true;
        break;
      }
      list.entries[list.count++] = WordEntry{p, value, static_cast<uint8_t>(length)};
      in_word = true;
    }
  }
  if (failed) {
    release_word_list(list);
    if (watch.memory_exceeded != nullptr) watch.memory_exceeded();
  }
  return list;
}

int sort_words_alphabetically(const SortKeys& keys, WordList& list, const WordListWatch& watch) {
  Progress progress(watch, kLexical, true, list.count);
  return shell_sort(list.entries, list.count, progress,
                    [&](const WordEntry& t, const WordEntry& e) { return compare_entries(keys, t, e) < 0; })
             ? 1
             : 0;
}

int sort_words_numerically(const SortKeys& keys, WordList& list, const WordListWatch& watch) {
  const int32_t n = list.count;
  auto percent = [&](int value) {
    if (watch.percent != nullptr) watch.percent(kSubNumerical.row, kSubNumerical.column, value);
  };
  {
    Progress progress(watch, kNumerical, true, list.count);
    if (!shell_sort(list.entries, n, progress,
                    [](const WordEntry& t, const WordEntry& e) { return t.value < e.value; }))
      return 0;
  }
  percent(0);
  int shown = 0;
  int32_t run_start = 0;
  WordEntry* e = list.entries;
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (e[i].value != e[i + 1].value) {
      sort_run(keys, e, run_start, i);
      run_start = i + 1;
    }
    const int now = static_cast<int>(static_cast<int64_t>(i) * 100 / (n - 1));
    if (now != shown) {
      shown = now;
      percent(shown);
    }
  }
  // The run that reaches the end of the list.
  if (n > 1) sort_run(keys, e, run_start, n - 1);
  percent(100);
  return 1;
}

void sort_lines_alphabetically(const SortKeys& keys, char** lines, uint32_t line_count, const WordListWatch& watch) {
  if (lines == nullptr || line_count < 2) {
    Progress done(watch, kSubLexical, false, 0);
    done.show(100);
    return;
  }
  const int32_t n = line_count - 1;
  Progress progress(watch, kSubLexical, false, static_cast<uint32_t>(n));
  shell_sort(lines + 1, n, progress,
             [&](const char* t, const char* e) { return compare_lines(keys, t, e) < 0; });
}

}  // namespace dictionary
