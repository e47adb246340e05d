// Speed of the file selection manager on a directory near its limit: read,
// sort and show a list of a thousand entries, page to its end, and leave.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_support.h"
#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "ui/file_select.h"
#include "ui/keys.h"

namespace {

constexpr int kFiles = 998;  // with ".." and one subdirectory: 1000 entries

// C: on the benchmark's scratch directory, with C:\FSBENCH filled once.
bool machine(benchmark::State& state) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return false;
  platform::init_headless();
  platform::map_drive('C', dir);
  platform::set_current_drive(2);
  core::run_state() = core::RunState{};
  if (platform::file_attributes("C:\\FSBENCH") < 0) platform::make_directory("C:\\FSBENCH");
  if (platform::file_attributes("C:\\FSBENCH\\SUB") < 0) platform::make_directory("C:\\FSBENCH\\SUB");
  for (int i = kFiles; i >= 1; --i) {
    char name[40];
    std::snprintf(name, sizeof name, "C:\\FSBENCH\\T%07d.TXT", i);
    if (platform::file_attributes(name) >= 0) continue;
    platform::Stream* s = platform::open_stream(name, "w");
    if (s == nullptr) {
      state.SkipWithError("cannot write the scratch files");
      return false;
    }
    platform::close_stream(s);
  }
  return true;
}

void BM_SelectFromThousandEntries(benchmark::State& state) {
  if (!machine(state)) return;
  for (auto _ : state) {
    char pattern[64] = "C:\\FSBENCH\\*.TXT";
    platform::headless_push_keys({ui::key::END, ui::key::END, ui::key::ESC});
    benchmark::DoNotOptimize(ui::select_file(pattern));
    ui::release_file_list();
  }
  state.SetItemsProcessed(state.iterations() * (kFiles + 2));
}
BENCHMARK(BM_SelectFromThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace
