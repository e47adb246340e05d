// Speed of the phrase search: a range search of 1 to 1000 over the Book of
// Genesis and over the 2 MB text (as much of it as loads, about 950 MB of
// report), and an exact search over the 2 MB text, each writing its report
// file the way the search does, timed against the floor (writing the same
// report bytes to a file and nothing else) and, but for the range over the
// 2 MB text, against the literal walk, which sums every window afresh. The
// exact search is also timed as the Search menu runs it, from the device
// choice to its closing panel. The literal walk of the whole range takes
// too long to run in full; it is timed on every 50th value of the range and
// scaled up (its cost per value grows with the value, so the even sample
// gives a fair figure). The search keeps its word chain for the next search
// of the same text: search_ms is the first search after the text was loaded
// (the chain built in it), kept_ms a search again with the chain kept, and
// BM_ExactSearch2MBChainKept times the latter. walk_ms and walk_kept_ms are
// the same walks with the phrases handed to nothing: the walk's own cost.
// Texts come from ZEPHRAN_BENCH_TEXTS (bench/run.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/search/literal_walk.h"
#include "bench/bench_support.h"
#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "engine/search/phrase_walk.h"
#include "search/report.h"
#include "search/search.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace {

constexpr const char* kReport = "C:\\PHROUT\\BENCH.PHR";

// A headless machine with C: on the texts directory and the text loaded;
// false (benchmark skipped) when it is not there.
bool machine(benchmark::State& state, const char* name) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return false;
  text::release_text();
  bench::headless_on(dir);
  bench::plain_letter_values();
  const std::string path = std::string("C:\\") + name;
  if (!bench::require_file(state, path, "the text is missing")) return false;
  platform::make_directory("C:\\PHROUT");
  bench::load_whole_text(path.c_str());
  return text::text_loaded();
}

using bench::seconds_since;

// The search's own walk and writer, the report going to the file.
double fast_search(int first, int last, uint32_t& found) {
  platform::remove_file(kReport);
  const auto began = std::chrono::steady_clock::now();
  search::ReportTarget target;
  target.path = kReport;
  search::ReportWriter writer(target, false);
  search::WalkResult r =
      search::walk_phrases(static_cast<uint16_t>(first), static_cast<uint16_t>(last), writer);
  writer.finish();
  found = r.grand_total;
  return seconds_since(began);
}

// The walk alone: phrases handed to an output that keeps nothing.
struct NoOutput : search::WalkOutput {
  bool write_phrase(uint16_t, uint16_t, bool, const search::Place&, const search::Place&) override {
    return true;
  }
  int poll(const search::WalkView&, bool& changed) override {
    changed = false;
    return 0;
  }
  void next_value(const search::WalkView&) override {}
};

double walk_only(int first, int last) {
  const auto began = std::chrono::steady_clock::now();
  NoOutput out;
  search::WalkResult r =
      search::walk_phrases(static_cast<uint16_t>(first), static_cast<uint16_t>(last), out);
  benchmark::DoNotOptimize(r.grand_total);
  return seconds_since(began);
}

std::string read_report() {
  std::string bytes;
  platform::Stream* s = platform::open_stream(kReport, "rb");
  if (s == nullptr) return bytes;
  char buffer[1 << 16];
  size_t got;
  while ((got = platform::read_stream(s, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
  platform::close_stream(s);
  return bytes;
}

// The floor: the same bytes written to a file in large pieces.
double write_only(const std::string& bytes) {
  platform::remove_file(kReport);
  const auto began = std::chrono::steady_clock::now();
  platform::Stream* s = platform::open_stream(kReport, "wb");
  for (size_t at = 0; at < bytes.size(); at += 1 << 20) {
    const size_t n = std::min<size_t>(1 << 20, bytes.size() - at);
    platform::write_stream(s, bytes.data() + at, n);
  }
  platform::close_stream(s);
  return seconds_since(began);
}

double literal_search(int first, int last, int every, std::string* report) {
  const auto began = std::chrono::steady_clock::now();
  for (int v = first; v <= last; v += every) {
    literal_walk::Outcome o = literal_walk::run(v, v, [] { return 6L; }, "T.TXT");
    if (report != nullptr) *report += o.report;
    benchmark::DoNotOptimize(o.grand_total);
  }
  return seconds_since(began) * every;
}

// With chain_kept the search is timed as a second search of the text, its
// word chain kept from the one before; otherwise as the first search after
// the text was loaded, the chain built in it. Either way the other one is
// run too (kept_ms, or search_ms for the kept case) and must report the
// same.
void run_case(benchmark::State& state, const char* text, int first, int last, int literal_every,
              bool chain_kept = false) {
  if (!machine(state, text)) return;
  // The machine may be busy with other work: the best of the runs counts.
  double fast = 1e30, kept = 1e30, floor = 1e30, literal = 0, walk = 1e30, walk_kept = 1e30;
  uint32_t found = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    // As after a load: no chain kept from an earlier search.
    search::drop_kept_chain();
    const double f = fast_search(first, last, found);
    fast = std::min(fast, f);
    const std::string report = read_report();
    bytes = report.size();
    floor = std::min(floor, write_only(report));
    uint32_t again = 0;
    const double k = fast_search(first, last, again);
    kept = std::min(kept, k);
    state.SetIterationTime(chain_kept ? k : f);
    if (again != found || read_report() != report) state.SkipWithError("the second search differs");
    search::drop_kept_chain();
    walk = std::min(walk, walk_only(first, last));
    walk_kept = std::min(walk_kept, walk_only(first, last));
  }
  if (literal_every > 0) literal = literal_search(first, last, literal_every, nullptr);
  platform::remove_file(kReport);
  const double timed = chain_kept ? kept : fast;
  state.counters["phrases"] = found;
  state.counters["report_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["floor_ms"] = floor * 1000;
  state.counters["search_ms"] = fast * 1000;
  state.counters["x_floor"] = floor > 0 ? timed / floor : 0;
  state.counters["kept_ms"] = kept * 1000;
  state.counters["walk_ms"] = walk * 1000;
  state.counters["walk_kept_ms"] = walk_kept * 1000;
  if (literal_every > 0) {
    state.counters["literal_s"] = literal;
    state.counters["x_literal"] = timed > 0 ? literal / timed : 0;
  }
  state.SetLabel("floor: writing the report's bytes");
  text::release_text();
}

void BM_RangeSearchGenesis1To1000(benchmark::State& state) {
  run_case(state, "GENESIS.TXT", 1, 1000, 50);
}
BENCHMARK(BM_RangeSearchGenesis1To1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// 365 is a middling phrase value: short phrases of a few words reach it.
void BM_ExactSearch2MB(benchmark::State& state) { run_case(state, "KJV2MB.TXT", 365, 365, 1); }
BENCHMARK(BM_ExactSearch2MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// The same search again, as a user searching the text for one number after
// another does it: the word chain is kept from the search before.
void BM_ExactSearch2MBChainKept(benchmark::State& state) {
  run_case(state, "KJV2MB.TXT", 365, 365, 1, true);
}
BENCHMARK(BM_ExactSearch2MBChainKept)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// 1 to 1000 over the largest text that loads: about 950 MB of report.
void BM_RangeSearch2MB1To1000(benchmark::State& state) { run_case(state, "KJV2MB.TXT", 1, 1000, 0); }
BENCHMARK(BM_RangeSearch2MB1To1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The exact search as the Search menu runs it: the device choice, the file
// name, the walk with its status panel, and the closing panel with the last
// window of the walk, until the key that ends it.
double menu_search(int value, uint32_t& found) {
  platform::remove_file(kReport);
  core::settings().phrase_device_choice = 1;
  std::snprintf(core::settings().phrase_dir, sizeof core::settings().phrase_dir, "C:\\PHROUT\\");
  platform::headless_push_keys({ui::key::DOWN, ui::key::ENTER, 'B', 'E', 'N', 'C', 'H', ui::key::ENTER,
                                ui::key::ENTER});
  const auto began = std::chrono::steady_clock::now();
  found = static_cast<uint32_t>(search::phrase_search(value, value));
  return seconds_since(began);
}

void BM_ExactSearch2MBFromTheMenu(benchmark::State& state) {
  if (!machine(state, "KJV2MB.TXT")) return;
  double best = 1e30, floor = 1e30;
  uint32_t found = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    search::drop_kept_chain();
    const double t = menu_search(365, found);
    if (platform::headless_keys_left() != 0) {
      state.SkipWithError("the search did not take its keys");
      return;
    }
    best = std::min(best, t);
    state.SetIterationTime(t);
    const std::string report = read_report();
    bytes = report.size();
    floor = std::min(floor, write_only(report));
  }
  platform::remove_file(kReport);
  state.SetLabel("floor: writing the report's bytes");
  state.counters["phrases"] = found;
  state.counters["report_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["floor_ms"] = floor * 1000;
  state.counters["x_floor"] = floor > 0 ? best / floor : 0;
  text::release_text();
}
BENCHMARK(BM_ExactSearch2MBFromTheMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
