// Speed of the command line under several methods, the whole program as a
// script runs it (bin/zephran beside this benchmark), over the whole Tanakh
// in Hebrew (tanakh.txt, bench/run.sh):
// - zephran search --values all-hebrew --value 2701: one run under every
//   built-in Hebrew method, against the floor of the same searches run one
//   after another as single-method runs (x_singles is the first over the
//   second; the goal is at most 2);
// - zephran search --values hebrew-standard --value 2701: one method, as a
//   single search always ran, against reading the text's bytes.
// The runs take turns and the best of each counts.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/methods.h"

extern char** environ;

namespace {

using bench::run_zephran;
using bench::seconds_since;

double read_only(const std::string& path) {
  const auto began = std::chrono::steady_clock::now();
  const int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(1 << 20);
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
  close(fd);
  return seconds_since(began);
}

std::vector<std::string> hebrew_methods() {
  std::vector<std::string> names;
  for (const engine::Method& m : engine::builtin_methods())
    if (m.script == engine::Script::hebrew) names.push_back(m.name);
  return names;
}

bool tanakh(benchmark::State& state, std::string& text, std::string& report) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return false;
  text = std::string(dir) + "/tanakh.txt";
  report = std::string(dir) + "/methods.phr";
  if (access(text.c_str(), R_OK) != 0) {
    state.SkipWithError("tanakh.txt is missing (bench/run.sh makes it from bibledit-data)");
    return false;
  }
  return true;
}

void BM_BatchAllHebrewMethodsTanakh(benchmark::State& state) {
  std::string text, report;
  if (!tanakh(state, text, report)) return;
  const std::vector<std::string> names = hebrew_methods();
  double best = 1e30, floor = 1e30;
  for (auto _ : state) {
    for (int turn = 0; turn < 3; ++turn) {
      std::remove(report.c_str());
      sync();
      const double all = run_zephran({"search", "--values", "all-hebrew", "--value", "2701", "-o", report, text});
      if (all < 0) {
        state.SkipWithError("zephran search --values all-hebrew failed");
        return;
      }
      best = std::min(best, all);
      double singles = 0;
      for (const std::string& name : names) {
        std::remove(report.c_str());
        const double one = run_zephran({"search", "--values", name, "--value", "2701", "-o", report, text});
        if (one < 0) {
          state.SkipWithError("a single-method search failed");
          return;
        }
        singles += one;
      }
      sync();
      floor = std::min(floor, singles);
    }
    state.SetIterationTime(best);
  }
  std::remove(report.c_str());
  state.counters["methods"] = static_cast<double>(names.size());
  state.counters["singles_ms"] = floor * 1000;
  state.counters["x_singles"] = floor > 0 ? best / floor : 0;
}

void BM_BatchOneMethodTanakh(benchmark::State& state) {
  std::string text, report;
  if (!tanakh(state, text, report)) return;
  double best = 1e30, floor = 1e30;
  for (auto _ : state) {
    for (int turn = 0; turn < 7; ++turn) {
      const double t = run_zephran({"search", "--values", "hebrew-standard", "--value", "2701", "-o", report, text});
      if (t < 0) {
        state.SkipWithError("zephran search failed");
        return;
      }
      best = std::min(best, t);
      floor = std::min(floor, read_only(text));
    }
    state.SetIterationTime(best);
  }
  std::remove(report.c_str());
  state.counters["read_ms"] = floor * 1000;
  state.counters["x_read"] = floor > 0 ? best / floor : 0;
}

}  // namespace

BENCHMARK(BM_BatchAllHebrewMethodsTanakh)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchOneMethodTanakh)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
