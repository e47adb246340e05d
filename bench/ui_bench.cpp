// Speed of the screen primitives that every view redraws with: a full work
// area of lines, a highlighted field span, and saving and restoring the whole
// screen as every window does.
#include <benchmark/benchmark.h>

#include "core/run_state.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace {

const char* kLine = "In the beginning God created the heaven and the earth. And the earth was";

void BM_WorkAreaOfLines(benchmark::State& state) {
  platform::init_headless();
  core::settings().slow_screen = 0;
  for (auto _ : state) {
    for (int row = 3; row <= 22; ++row) ui::put_line(kLine, row, 1);
    benchmark::DoNotOptimize(platform::screen_cells()[3 * 80 + 1]);
  }
  state.SetItemsProcessed(state.iterations() * 20 * 77);
}
BENCHMARK(BM_WorkAreaOfLines);

void BM_FieldSpanRow(benchmark::State& state) {
  platform::init_headless();
  for (auto _ : state) {
    ui::put_field_span(kLine, ui::screen_offset(12, 0), 12, 40, 80);
    benchmark::DoNotOptimize(platform::screen_cells()[12 * 80]);
  }
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_FieldSpanRow);

void BM_SaveRestoreWholeScreen(benchmark::State& state) {
  platform::init_headless();
  for (auto _ : state) {
    ui::SavedRegion* region = ui::save_region(0, 0, 24, 79);
    ui::restore_region(region);
  }
  state.SetItemsProcessed(state.iterations() * platform::kCells);
}
BENCHMARK(BM_SaveRestoreWholeScreen);

// SLOW mode on an adapter whose retrace bit always reads 1: one poll per cell.
void BM_WorkAreaSlowMode(benchmark::State& state) {
  platform::init_headless();
  core::settings().slow_screen = 1;
  for (auto _ : state) {
    for (int row = 3; row <= 22; ++row) ui::put_line(kLine, row, 1);
  }
  core::settings().slow_screen = 0;
  state.SetItemsProcessed(state.iterations() * 20 * 77);
}
BENCHMARK(BM_WorkAreaSlowMode);

}  // namespace
