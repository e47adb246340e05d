// Speed of word scanning and totalling, the loop under every view, find and
// phrase search: range_value over the lines of a real text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

// The lines of genesis.txt from ZEPHRAN_BENCH_TEXTS, or a made-up page.
std::vector<std::string> lines() {
  std::vector<std::string> out;
  if (const char* dir = bench::texts_env()) {
    if (FILE* f = std::fopen((std::string(dir) + "/genesis.txt").c_str(), "r")) {
      char buffer[4096];
      while (std::fgets(buffer, sizeof buffer, f)) out.emplace_back(buffer);
      std::fclose(f);
    }
  }
  if (out.empty())
    for (int i = 0; i < 1000; ++i) out.emplace_back("In the beginning God created the heaven and the earth.");
  return out;
}

void BM_RangeValueOfLines(benchmark::State& state) {
  bench::plain_letter_values();
  const std::vector<std::string> text = lines();
  size_t bytes = 0;
  for (const std::string& l : text) bytes += l.size();
  for (auto _ : state) {
    int32_t total = 0;
    for (const std::string& l : text) total += text::range_value(l.c_str(), static_cast<int>(l.size()));
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RangeValueOfLines);

}  // namespace
