// Speed on a real Hebrew text: the Book of Genesis of the Open Scriptures
// Hebrew Bible, pointed, as UTF-8 (hebrew_genesis.txt, which bench/run.sh
// makes with make_bible_text from the bibledit-data package), loaded under
// the Hebrew character set (converted to code page 862 on the way in) and
// searched for every phrase of 1 to 1000 under Hebrew Standard, the report
// going to a file. Applying a value set to the tables is timed on its own.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "core/run_state.h"
#include "cypher/value_sets.h"
#include "platform/platform.h"
#include "engine/search/phrase_walk.h"
#include "search/report.h"
#include "search/search.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"

namespace {

constexpr const char* kReport = "C:\\PHROUT\\HEBREW.PHR";

// The machine with the Hebrew set and Hebrew Standard in force; false (the
// benchmark skipped) without the text.
bool machine(benchmark::State& state) {
  if (!bench::text_machine(state)) return false;
  core::options().charset = core::Charset::hebrew;
  cypher::use_value_set(*cypher::find_builtin_value_set("hebrew-standard"));
  platform::make_directory("C:\\PHROUT");
  return bench::require_file(state, "C:\\HEBGEN.TXT", "hebgen.txt is missing (bench/run.sh makes it)");
}

void BM_ApplyValueSetHebrewStandard(benchmark::State& state) {
  const cypher::ValueSet& set = *cypher::find_builtin_value_set("hebrew-standard");
  for (auto _ : state) benchmark::DoNotOptimize(cypher::apply_value_set(set, core::Charset::hebrew));
}
BENCHMARK(BM_ApplyValueSetHebrewStandard)->Unit(benchmark::kMicrosecond);

void BM_LoadHebrewGenesisUtf8(benchmark::State& state) {
  if (!machine(state)) return;
  for (auto _ : state) bench::load_whole_text("C:\\HEBGEN.TXT");
  state.counters["lines"] = text::text_buffer().line_count;
  text::release_text();
}
BENCHMARK(BM_LoadHebrewGenesisUtf8)->Unit(benchmark::kMillisecond);

void BM_RangeSearchHebrewGenesis1To1000(benchmark::State& state) {
  if (!machine(state)) return;
  bench::load_whole_text("C:\\HEBGEN.TXT");
  uint32_t found = 0;
  for (auto _ : state) {
    search::drop_kept_chain();
    platform::remove_file(kReport);
    search::ReportTarget target;
    target.path = kReport;
    search::ReportWriter writer(target, false);
    found = search::walk_phrases(1, 1000, writer).grand_total;
    writer.finish();
  }
  state.counters["phrases"] = found;
  platform::remove_file(kReport);
  text::release_text();
}
BENCHMARK(BM_RangeSearchHebrewGenesis1To1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
