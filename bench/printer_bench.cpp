// Printing speed: the phrase report of a range search of 1 to 1000 over the
// Book of Genesis printed on LPT1, the port's target a host file, against
// the same search written to an ASCII report file in the same run. Both go
// through the search's own writer with its panel, as in the program; the
// figure is the printed run, x_floor the ratio of the two (best runs).
// Texts come from ZEPHRAN_BENCH_TEXTS (bench/run.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "platform/platform.h"
#include "engine/search/phrase_walk.h"
#include "search/search.h"
#include "search/report.h"
#include "core/run_state.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"

namespace {

constexpr const char* kReport = "C:\\PHROUT\\BENCH.PHR";

using bench::seconds_since;

double search_to(const search::ReportTarget& target, uint32_t& found) {
  const auto began = std::chrono::steady_clock::now();
  search::ReportWriter writer(target, true);
  search::WalkResult r = search::walk_phrases(1, 1000, writer);
  writer.finish();
  found = r.grand_total;
  return seconds_since(began);
}

void BM_PhraseReportGenesisToPrinterPort(benchmark::State& state) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return;
  text::release_text();
  bench::headless_on(dir);
  bench::plain_letter_values();
  if (!bench::require_file(state, "C:\\GENESIS.TXT", "the text is missing")) return;
  platform::make_directory("C:\\PHROUT");
  bench::load_whole_text("C:\\GENESIS.TXT");
  if (!text::text_loaded()) return;
  core::settings().printer_port = 0;
  core::settings().line_feed = 1;
  const std::string printed = std::string(dir) + "/PHROUT/LPT1.PRN";

  double to_printer = 1e30, to_file = 1e30;
  uint32_t on_paper = 0, in_file = 0;
  long printed_bytes = 0;
  for (auto _ : state) {
    std::remove(printed.c_str());
    platform::set_printer_target(0, printed);
    search::ReportTarget printer;
    printer.printer = true;
    const double p = search_to(printer, on_paper);
    to_printer = std::min(to_printer, p);
    state.SetIterationTime(p);
    if (FILE* f = std::fopen(printed.c_str(), "rb")) {
      std::fseek(f, 0, SEEK_END);
      printed_bytes = std::ftell(f);
      std::fclose(f);
    }

    platform::remove_file(kReport);
    search::ReportTarget file;
    file.path = kReport;
    to_file = std::min(to_file, search_to(file, in_file));
    if (on_paper != in_file) state.SkipWithError("the printed report differs from the file's");
  }
  std::remove(printed.c_str());
  platform::remove_file(kReport);
  state.counters["phrases"] = on_paper;
  state.counters["printed_MB"] = static_cast<double>(printed_bytes) / 1e6;
  state.counters["floor_ms"] = to_file * 1000;
  state.counters["x_floor"] = to_file > 0 ? to_printer / to_file : 0;
  state.SetLabel("floor: the same search to an ASCII report file");
  text::release_text();
}
BENCHMARK(BM_PhraseReportGenesisToPrinterPort)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
