// Speed of the dictionary: adding the words of a large text to a new
// dictionary and to one of 20,000 words (collecting, the lexical sort, the
// line sort, the merge and writing the file), the numerical sort with its
// alphabetical sub-sort, and the lexical listing printed to the headless
// printer. The text is as much of kjv2mb.txt from ZEPHRAN_BENCH_TEXTS as
// loads (bench/run.sh writes the file with the bible command). The two
// merges are timed against the floor of what `tr | sort -f -u` does with
// the same words: cut them out, sort them without regard to case, drop the
// repeated ones and write the rest to a file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/run_state.h"
#include "dictionary/dictionary.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/panels.h"

namespace {

// The lines of the working text, as a table ended by an empty line.
struct TextPrefix {
  std::vector<char*> lines;
  uint32_t words = 0;
  uint32_t count() const { return static_cast<uint32_t>(lines.size() - 1); }
};

uint32_t words_in(const char* line) {
  uint32_t n = 0;
  bool in = false;
  for (const char* p = line; *p; ++p) {
    const bool w = text::is_word_char(static_cast<uint8_t>(*p));
    if (w && !in) ++n;
    in = w;
  }
  return n;
}

// Hands each run of word characters in the line to take(start, end).
template <typename Take>
void for_each_word(const char* p, Take take) {
  while (*p) {
    if (!text::is_word_char(static_cast<uint8_t>(*p))) {
      ++p;
      continue;
    }
    const char* start = p;
    while (*p && text::is_word_char(static_cast<uint8_t>(*p))) ++p;
    take(start, p);
  }
}

TextPrefix& prefix() {
  static TextPrefix p;
  return p;
}

// A fresh headless machine with C: on the texts directory and the first
// part of the text loaded; false (and the benchmark skipped) when the text
// is not there.
bool machine(benchmark::State& state) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return false;
  text::release_text();
  dictionary::release_dictionary();
  bench::headless_on(dir);
  bench::take_memory_baseline();
  bench::plain_letter_values();
  if (!bench::require_file(state, "C:\\KJV2MB.TXT", "kjv2mb.txt is missing")) return false;
  platform::make_directory("C:\\ZEPDICT");
  std::strcpy(core::settings().dictionary_dir, "C:\\ZEPDICT\\");
  bench::load_whole_text("C:\\KJV2MB.TXT");
  TextPrefix& p = prefix();
  p = TextPrefix{};
  p.lines.push_back(nullptr);
  const text::TextBuffer& b = text::text_buffer();
  for (int32_t i = 1; i + 1 <= b.line_count; ++i) {
    p.words += words_in(b.text_lines[i]);
    p.lines.push_back(b.text_lines[i]);
  }
  static char empty[] = "";
  p.lines.push_back(empty);
  return true;
}

void write_file(const char* path, const std::string& bytes) {
  platform::Stream* s = platform::open_stream(path, "wb");
  platform::write_stream(s, bytes.data(), bytes.size());
  platform::close_stream(s);
}

// 20,000 distinct words: those of the whole text, then made-up ones.
std::string twenty_thousand_words() {
  std::set<std::string> seen;
  std::string out;
  const text::TextBuffer& b = text::text_buffer();
  auto add = [&](const std::string& w) {
    std::string upper = w;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (seen.size() < 20000 && seen.insert(upper).second) out += w + "\r\n";
  };
  for (int32_t i = 1; i + 1 <= b.line_count && seen.size() < 20000; ++i) {
    for_each_word(b.text_lines[i], [&](const char* start, const char* end) {
      if (end - start <= dictionary::kWordLimit) add(std::string(start, end));
    });
  }
  for (int i = 0; seen.size() < 20000; ++i) {
    std::string w = "zq";
    for (int n = i; n > 0; n /= 26) w += static_cast<char>('a' + n % 26);
    add(w);
  }
  return out;
}

int merge_prefix(const char* dictionary) {
  platform::headless_push_keys({' '});  // "Merge Completed"
  TextPrefix& p = prefix();
  return dictionary::merge_text_into_dictionary(dictionary, p.lines.data(), p.count());
}

using bench::seconds_since;

int compare_folded(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::toupper(static_cast<unsigned char>(a[i])), y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The floor: the words of the text and of the old dictionary (one a line)
// cut out, sorted without regard to case, the repeated ones dropped, the
// rest written to a file.
double sort_unique_floor(const std::string& old_words) {
  const auto began = std::chrono::steady_clock::now();
  std::vector<std::string> words;
  auto cut = [&](const char* p) {
    for_each_word(p, [&](const char* start, const char* end) { words.emplace_back(start, end); });
  };
  TextPrefix& t = prefix();
  for (uint32_t i = 1; i < t.count(); ++i) cut(t.lines[i]);
  cut(old_words.c_str());
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return compare_folded(a, b) < 0;
  });
  words.erase(std::unique(words.begin(), words.end(),
                          [](const std::string& a, const std::string& b) { return compare_folded(a, b) == 0; }),
              words.end());
  std::string out;
  for (const std::string& w : words) out += w + "\r\n";
  write_file("C:\\ZEPDICT\\FLOOR.DIC", out);
  return seconds_since(began);
}

// Adds the text to the dictionary of old_words (one a line), timed against
// the floor in the same run; the best of the runs counts for both.
void time_merge(benchmark::State& state, const char* path, const std::string& old_words) {
  int result = 0;
  double merge = 1e30, floor = 1e30;
  for (auto _ : state) {
    write_file(path, old_words.empty() ? "\r\n" : old_words);
    const auto began = std::chrono::steady_clock::now();
    result = merge_prefix(path);
    const double t = seconds_since(began);
    merge = std::min(merge, t);
    state.SetIterationTime(t);
    floor = std::min(floor, sort_unique_floor(old_words));
  }
  if (result != 0) state.SkipWithError("the merge failed");
  state.SetLabel("floor: tr | sort -f -u of the same words");
  state.counters["text_words"] = prefix().words;
  state.counters["text_lines"] = prefix().count() - 1;
  state.counters["floor_ms"] = floor * 1000;
  state.counters["x_floor"] = floor > 0 ? merge / floor : 0;
  text::release_text();
}

void BM_AddTextToNewDictionary(benchmark::State& state) {
  if (!machine(state)) return;
  time_merge(state, "C:\\ZEPDICT\\NEW.DIC", "");
}
BENCHMARK(BM_AddTextToNewDictionary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AddTextTo20000WordDictionary(benchmark::State& state) {
  if (!machine(state)) return;
  time_merge(state, "C:\\ZEPDICT\\BIG.DIC", twenty_thousand_words());
}
BENCHMARK(BM_AddTextTo20000WordDictionary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One sort of the words of the text prefix, timed afresh from the collected
// order each time.
void time_sort(benchmark::State& state, int (*sort)(dictionary::WordList&, const dictionary::WordListWatch&)) {
  if (!machine(state)) return;
  ui::status_panel();
  TextPrefix& p = prefix();
  dictionary::WordList list = dictionary::collect_words(p.lines.data(), p.count());
  std::vector<dictionary::WordEntry> original(list.entries, list.entries + list.count);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(original.begin(), original.end(), list.entries);
    state.ResumeTiming();
    sort(list, dictionary::panel_watch());
  }
  state.counters["words"] = list.count;
  dictionary::release_word_list(list);
  text::release_text();
}

void BM_SortWordsAlphabetically(benchmark::State& state) {
  time_sort(state, dictionary::sort_words_alphabetically);
}
BENCHMARK(BM_SortWordsAlphabetically)->Unit(benchmark::kMillisecond);

void BM_SortWordsNumerically(benchmark::State& state) {
  time_sort(state, dictionary::sort_words_numerically);
}
BENCHMARK(BM_SortWordsNumerically)->Unit(benchmark::kMillisecond);

void BM_LexicalListingPrinted(benchmark::State& state) {
  if (!machine(state)) return;
  ui::status_panel();
  TextPrefix& p = prefix();
  dictionary::WordList list = dictionary::collect_words(p.lines.data(), p.count());
  size_t bytes = 0;
  for (auto _ : state) {
    platform::headless_printer(0).received.clear();
    dictionary::alphabetical_listing(list);
    bytes = platform::headless_printer(0).received.size();
  }
  state.counters["printed_bytes"] = static_cast<double>(bytes);
  dictionary::release_word_list(list);
  text::release_text();
}
BENCHMARK(BM_LexicalListingPrinted)->Unit(benchmark::kMillisecond);

}  // namespace
