// Speed and memory of the spreadsheet on a passage of 3,000 valued words (the
// first words of Genesis joined into one long line, as Line View hands over
// a stored line): the build alone, the build with the viewer's first screen,
// viewer moves, and a number find over the whole triangle; and the find of
// 1000 on a sheet of 15,000 words against that sheet's build in the same
// run. The text is genesis.txt from ZEPHRAN_BENCH_TEXTS (bench/run.sh
// writes it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "spreadsheet/spreadsheet.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace {

constexpr int kWords = 3000;

// A fresh headless machine with C: on the texts directory and Genesis as the
// working text; the passage is its first `wanted` words on one line.
bool machine(benchmark::State& state, std::string& passage, int wanted = kWords) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return false;
  spreadsheet::release_spreadsheet();
  text::release_text();
  bench::headless_on(dir);
  bench::take_memory_baseline();
  bench::plain_letter_values();
  if (text::load_text("C:\\GENESIS.TXT") != 1) {
    state.SkipWithError("genesis.txt is missing");
    return false;
  }
  platform::Stream* in = platform::open_stream("C:\\GENESIS.TXT", "r");
  std::string word;
  int words = 0;
  passage.clear();
  for (int c = platform::stream_getc(in); c != -1 && words < wanted; c = platform::stream_getc(in)) {
    if (text::is_word_char(static_cast<uint8_t>(c))) {
      word += static_cast<char>(c);
    } else if (!word.empty()) {
      passage += word + ' ';
      word.clear();
      ++words;
    }
  }
  platform::close_stream(in);
  text::values().segment_total = text::range_value(passage.c_str(), static_cast<int>(passage.size()));
  return words == wanted;
}

void BM_SpreadsheetBuild(benchmark::State& state) {
  std::string passage;
  if (!machine(state, passage)) return;
  const size_t before = platform::pool_used();
  size_t peak = 0;
  for (auto _ : state) {
    if (spreadsheet::build_only(passage.c_str()) != 0) {
      state.SkipWithError("build refused");
      return;
    }
    peak = std::max(peak, platform::pool_used() - before);
  }
  state.counters["words"] = spreadsheet::sheet().word_count;
  state.counters["cell_width"] = spreadsheet::sheet().cell_width;
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  spreadsheet::release_spreadsheet();
}
BENCHMARK(BM_SpreadsheetBuild)->Unit(benchmark::kMillisecond);

// The build and the viewer's first screen, as the user waits for them.
void BM_SpreadsheetBuildAndFirstScreen(benchmark::State& state) {
  std::string passage;
  if (!machine(state, passage)) return;
  for (auto _ : state) {
    try {
      spreadsheet::build_spreadsheet(passage.c_str());
    } catch (const platform::ScriptExhausted&) {
    }
  }
  spreadsheet::release_spreadsheet();
}
BENCHMARK(BM_SpreadsheetBuildAndFirstScreen)->Unit(benchmark::kMillisecond);

// Moves through the middle of the sheet: every key redraws the window.
void BM_SpreadsheetMoves(benchmark::State& state) {
  std::string passage;
  if (!machine(state, passage)) return;
  if (spreadsheet::build_only(passage.c_str()) != 0) return;
  const spreadsheet::Spreadsheet& s = spreadsheet::sheet();
  std::vector<int> keys = {'+'};
  for (int i = 0; i < 200; ++i) keys.insert(keys.end(), {ui::key::PGDN, ui::key::DOWN, ui::key::RIGHT, ui::key::END});
  for (int i = 0; i < 200; ++i) keys.insert(keys.end(), {ui::key::UP, ui::key::HOME, ui::key::LEFT, ui::key::PGUP});
  keys.push_back('-');
  for (auto _ : state) {
    platform::headless_push_keys(keys);
    try {
      spreadsheet::view_spreadsheet(s.line_limit, s.total_width);
    } catch (const platform::ScriptExhausted&) {
    }
  }
  state.counters["moves"] = benchmark::Counter(static_cast<double>(keys.size()),
                                               benchmark::Counter::kIsIterationInvariantRate);
  spreadsheet::release_spreadsheet();
}
BENCHMARK(BM_SpreadsheetMoves)->Unit(benchmark::kMillisecond);

// F over the whole triangle of 4.5 million cells, for the total of the first
// ten words (a number that occurs all over the sheet).
void BM_SpreadsheetFind(benchmark::State& state) {
  std::string passage;
  if (!machine(state, passage)) return;
  if (spreadsheet::build_only(passage.c_str()) != 0) return;
  const uint16_t number = spreadsheet::cell(10, 0);
  for (auto _ : state) {
    spreadsheet::collect_hits(number);
    benchmark::DoNotOptimize(spreadsheet::viewer_state().hits.size());
  }
  state.counters["hits"] = static_cast<double>(spreadsheet::viewer_state().hits.size());
  spreadsheet::clear_hits();
  spreadsheet::release_spreadsheet();
}
BENCHMARK(BM_SpreadsheetFind)->Unit(benchmark::kMillisecond);

double seconds_since(std::chrono::steady_clock::time_point began) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// F 1000 over a sheet of 15,000 words (112 million cells), against building
// that sheet. The sheet takes more than the default memory budget: the pool
// is given a gigabyte, as ZEPHRAN_MEMORY would.
void BM_SpreadsheetFind15000Words(benchmark::State& state) {
  std::string passage;
  if (!machine(state, passage, 15000)) return;
  platform::set_pool_budget(size_t{1} << 30);
  double build = 1e30, find = 1e30;
  size_t hits = 0;
  for (auto _ : state) {
    auto began = std::chrono::steady_clock::now();
    if (spreadsheet::build_only(passage.c_str()) != 0) {
      state.SkipWithError("build refused");
      return;
    }
    build = std::min(build, seconds_since(began));
    began = std::chrono::steady_clock::now();
    spreadsheet::collect_hits(1000);
    const double t = seconds_since(began);
    find = std::min(find, t);
    state.SetIterationTime(t);
    hits = spreadsheet::viewer_state().hits.size();
    spreadsheet::clear_hits();
    spreadsheet::release_spreadsheet();
  }
  state.SetLabel("floor: building the sheet");
  state.counters["words"] = 15000;
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["floor_ms"] = build * 1000;
  state.counters["x_floor"] = build > 0 ? find / build : 0;
}
BENCHMARK(BM_SpreadsheetFind15000Words)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
