// Speed of the working text: reading a large text file as it is (the
// baseline), loading it into lines and cutting the rows, cutting alone, the
// value find over the whole text for a number that occurs nowhere, and
// Block View's paging and word steps on it. The text is kjv2mb.txt from
// ZEPHRAN_BENCH_TEXTS (bench/run.sh writes it with the bible command).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "startup/state.h"
#include "text/text_buffer.h"
#include "text/values.h"
#include "text/views.h"
#include "ui/keys.h"

namespace {

void alphabet() {
  text::ValueTables& t = text::values();
  t = text::ValueTables{};
  for (int i = 0; i < 26; ++i) {
    t.char_value['A' + i] = t.word_char['A' + i] = static_cast<uint16_t>(i + 1);
    t.char_value['a' + i] = t.word_char['a' + i] = static_cast<uint16_t>(i + 1);
  }
  t.word_char[static_cast<uint8_t>('\'')] = 1;
  text::set_hyphen_mode(1);
}

// A fresh headless machine with C: on the texts directory; false (and the
// benchmark skipped) when the text is not there.
bool machine(benchmark::State& state) {
  const char* dir = std::getenv("ZEPHRAN_BENCH_TEXTS");
  if (dir == nullptr) {
    state.SkipWithError("ZEPHRAN_BENCH_TEXTS is not set (run bench/run.sh)");
    return false;
  }
  text::release_text();
  platform::init_headless();
  platform::map_drive('C', dir);
  startup::run_state() = startup::RunState{};
  startup::run_state().memory_baseline = static_cast<uint32_t>(
      std::min<size_t>(platform::pool_available(), 0xFFFFFFFFu));
  alphabet();
  if (platform::file_attributes("C:\\KJV2MB.TXT") < 0) {
    state.SkipWithError("kjv2mb.txt is missing");
    return false;
  }
  return true;
}

// The text is longer than the 16-bit row numbers allow; the load stops with
// its box, which takes one key.
void load_whole() {
  platform::headless_push_keys({ui::key::ESC, ui::key::ESC});
  text::load_text("C:\\KJV2MB.TXT");
}

void BM_ReadFileOnly(benchmark::State& state) {
  if (!machine(state)) return;
  std::vector<char> buffer(16384);
  size_t bytes = 0;
  for (auto _ : state) {
    platform::Stream* s = platform::open_stream("C:\\KJV2MB.TXT", "r");
    size_t got;
    bytes = 0;
    while ((got = platform::read_stream(s, buffer.data(), buffer.size())) > 0) bytes += got;
    platform::close_stream(s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadFileOnly)->Unit(benchmark::kMillisecond);

void BM_LoadAndCut(benchmark::State& state) {
  if (!machine(state)) return;
  for (auto _ : state) load_whole();
  const text::TextBuffer& b = text::text_buffer();
  state.counters["lines"] = b.line_count;
  state.counters["rows"] = b.row_limit - 1;
  text::release_text();
}
BENCHMARK(BM_LoadAndCut)->Unit(benchmark::kMillisecond);

void BM_CutRowsOnly(benchmark::State& state) {
  if (!machine(state)) return;
  load_whole();
  for (auto _ : state) text::build_rows();
  state.counters["rows"] = text::text_buffer().row_limit - 1;
  text::release_text();
}
BENCHMARK(BM_CutRowsOnly)->Unit(benchmark::kMillisecond);

// 2 is reached by no run of words of this text (no "b", no "a a"), so the
// find walks every word to the end.
void BM_FindValueNowhere(benchmark::State& state) {
  if (!machine(state)) return;
  load_whole();
  text::FindOutcome outcome = text::FindOutcome::found;
  for (auto _ : state) {
    text::BlockViewState& b = text::block_state();
    b = text::BlockViewState{};
    int16_t s = 0, e = 1;
    b.cursor_row = text::first_word_from(1, s, e);
    b.cursor_word = text::WordPos{b.cursor_row, s};
    b.cursor_end = e;
    b.search_number = 2;
    outcome = text::find_phrase_by_value();
  }
  if (outcome != text::FindOutcome::not_found) state.SkipWithError("2 was found in the text");
  state.counters["rows"] = text::text_buffer().row_limit - 1;
  text::release_text();
}
BENCHMARK(BM_FindValueNowhere)->Unit(benchmark::kMillisecond);

// One Block View session per iteration: 1000 keys of paging and word steps
// (each redraws the text area and the status), then ESC.
void BM_BlockViewKeys(benchmark::State& state) {
  if (!machine(state)) return;
  load_whole();
  std::vector<int> keys;
  for (int i = 0; i < 250; ++i) {
    keys.push_back(ui::key::PGDN);
    keys.push_back(ui::key::RIGHT);
    keys.push_back(ui::key::DOWN);
    keys.push_back(i % 2 ? '+' : '-');
  }
  keys.push_back(ui::key::ESC);
  for (auto _ : state) {
    text::reset_view_positions();
    platform::headless_push_keys(keys);
    text::block_view(0);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  text::release_text();
}
BENCHMARK(BM_BlockViewKeys)->Unit(benchmark::kMillisecond);

}  // namespace
