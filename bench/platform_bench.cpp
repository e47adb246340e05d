// Speed of the platform layer's hot paths on real texts: text-mode reading of
// a 2 MB text (CR dropping, Ctrl-Z watch), a written report with CR LF line
// ends, resolving a deep DOS path case-insensitively, listing a directory,
// and drawing the screen cells (code page lookups).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "platform/platform.h"

namespace {

bool machine(benchmark::State& state) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return false;
  platform::init_headless();
  platform::map_drive('C', dir);
  // Drives count from A: as 0, so 2 is the C: mapped just above.
  platform::set_current_drive(2);
  return true;
}

void BM_ReadTextLines(benchmark::State& state) {
  if (!machine(state)) return;
  char line[512];
  // Runs on across all passes, so it goes to SetBytesProcessed without a factor for the
  // iterations. It counts the characters handed back, not the size of the file on disk.
  size_t bytes = 0;
  for (auto _ : state) {
    platform::Stream* s = platform::open_stream("C:\\kjv2mb.txt", "r");
    if (!s) {
      state.SkipWithError("kjv2mb.txt is missing");
      return;
    }
    while (platform::stream_gets(s, line, sizeof line)) bytes += std::char_traits<char>::length(line);
    platform::close_stream(s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReadTextLines)->Unit(benchmark::kMillisecond);

void BM_WriteReportLines(benchmark::State& state) {
  if (!machine(state)) return;
  // The row is 64 bytes with its newline, so a pass hands over 20000 * 64 = 1,280,000 bytes; the
  // CRs added on the way out are not in that figure.
  const std::string row = "  1234   In the beginning God created the heaven and the earth.\n";
  for (auto _ : state) {
    // Mode "w" empties the file at each open, so each pass writes the same amount.
    platform::Stream* s = platform::open_stream("C:\\BENCH.RPT", "w");
    for (int i = 0; i < 20000; ++i) platform::write_stream(s, row.data(), row.size());
    platform::close_stream(s);
  }
  platform::remove_file("C:\\BENCH.RPT");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 20000 * static_cast<int64_t>(row.size()));
}
BENCHMARK(BM_WriteReportLines)->Unit(benchmark::kMillisecond);

void BM_ResolveDeepPath(benchmark::State& state) {
  if (!machine(state)) return;
  // Parents come before children, so that each directory has its parent when it is made.
  const char* dirs[] = {"C:\\PB", "C:\\PB\\ONE", "C:\\PB\\ONE\\TWO", "C:\\PB\\ONE\\TWO\\THREE"};
  for (const char* d : dirs)
    if (platform::file_attributes(d) < 0) platform::make_directory(d);
  std::string host;
  for (auto _ : state) {
    // The path steps out of ONE and back in, and its lower case differs from the names made above,
    // so both the ".." handling and the case-insensitive match are exercised.
    benchmark::DoNotOptimize(platform::host_path("c:\\pb\\one\\..\\one\\two\\three\\file.txt", host));
  }
}
BENCHMARK(BM_ResolveDeepPath);

void BM_ListDirectory(benchmark::State& state) {
  if (!machine(state)) return;
  platform::FindData data;
  int n = 0;
  for (auto _ : state) {
    if (platform::find_first("C:\\*.*", platform::kDirectory, data) == 0) {
      // find_first has already delivered an entry, hence the count before the first find_next. An
      // empty result skips the loop.
      do ++n;
      while (platform::find_next(data) == 0);
    }
  }
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_ListDirectory);

void BM_ScreenGlyphs(benchmark::State& state) {
  uint32_t sum = 0;
  for (auto _ : state) {
    // The cast keeps the low eight bits, so the codes repeat every 256 cells: index 300 looks up
    // code 44.
    for (int i = 0; i < platform::kCells; ++i) sum += platform::cp437_to_unicode(static_cast<uint8_t>(i));
  }
  // Using the sum keeps the compiler from dropping the lookups as dead code.
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ScreenGlyphs);

}  // namespace
