// Speed of the cypher database builder (the search for full cycles of each
// length) and of making a cypher current from its steps.
#include <benchmark/benchmark.h>

#include "cypher/cypher.h"

namespace {

void BM_FullCycles(benchmark::State& state) {
  int length = static_cast<int>(state.range(0));
  size_t found = 0;
  for (auto _ : state) {
    found = cypher::full_cycles(length).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["cycles"] = static_cast<double>(found);
}
BENCHMARK(BM_FullCycles)->DenseRange(2, 6)->Unit(benchmark::kMillisecond);

void BM_BuildDatabase(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(cypher::build_database(5).size());
}
BENCHMARK(BM_BuildDatabase)->Unit(benchmark::kMillisecond);

// Decoding a record, ordering the letters and filling the value tables.
void BM_MakeCypherCurrent(benchmark::State& state) {
  std::vector<uint8_t> record = cypher::pack_steps({3, 5, 7, 11}, 3);
  int16_t values[26] = {};
  for (auto _ : state) {
    cypher::StepList steps = cypher::unpack_steps(record.data(), 3, 4);
    cypher::build_letter_order(steps, 4, values);
    cypher::apply_letter_values(values);
    benchmark::DoNotOptimize(cypher::iteration_text_of(steps));
  }
}
BENCHMARK(BM_MakeCypherCurrent);

}  // namespace
