// Speed of the command line's phrase search, the whole program as a script
// runs it (bin/zephran beside this benchmark, started afresh each run):
// - zephran search --range 1-1000 over Genesis and over the whole King James
//   Bible (bible -f 'Gen1:1-Rev22:21'), the report written with -o, against
//   the floor: the same report bytes written to a file in pieces of a
//   megabyte by this process and nothing else. The counters give the
//   phrases and the bytes of report a second.
// - the same search over the whole King James Bible written as csv and as
//   json records, in turns with the phrase report of the same hits: the
//   counter x_phr is the records' time over the report's.
// - zephran search --value 777 --significance 1000 over Genesis: the text's
//   count beside a thousand shuffled copies.
// - the Hebrew Tanakh in pointed UTF-8 (hebrew-standard, range 1-1000, its
//   report in UTF-8) against the same text in code page 862, as the program
//   converts it, whose report is the floor.
// - the peak memory of a range of long phrases (Genesis 30000-30535, 1.4 GB
//   of report to /dev/null) against the bound of 64 MB beside the text, as
//   the phrase report and as csv records.
// - zephran search --significance 1000 over the Tanakh (hebrew-standard,
//   tanakh.txt), ranges 1-1000 and 1-65535: on every processor, beside the
//   same run with --threads 1 (one_thread_s). x_ideal is the time over the
//   one-thread time divided by the processors (1 would be a perfect split;
//   the aim is at most 1.5).
// The best of the runs counts: the machine may be busy with other work.
// Texts come from ZEPHRAN_BENCH_TEXTS (bench/run.sh).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "core/run_state.h"
#include "engine/text/charset.h"

extern char** environ;

namespace {

using bench::run_zephran;
using bench::seconds_since;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The floor: the bytes written to a file in pieces of a megabyte.
double write_only(const std::string& bytes, const std::string& path) {
  const auto began = std::chrono::steady_clock::now();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (size_t at = 0; at < bytes.size(); at += 1 << 20) {
    const size_t n = std::min<size_t>(1 << 20, bytes.size() - at);
    if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
  }
  close(fd);
  return seconds_since(began);
}

// Phrase entries of a report: one heading each.
size_t entries_in(const std::string& report) {
  size_t n = 0;
  for (size_t at = report.find(") - ["); at != std::string::npos; at = report.find(") - [", at + 1)) ++n;
  return n;
}

void range_search(benchmark::State& state, const char* text_name, int runs) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return;
  const std::string text = std::string(dir) + "/" + text_name;
  if (access(text.c_str(), R_OK) != 0) {
    state.SkipWithError("the text is missing (bench/run.sh writes it)");
    return;
  }
  const std::string report = std::string(dir) + "/batch.phr", copy = std::string(dir) + "/batch.copy";
  double best = 1e30, floor = 1e30;
  size_t bytes = 0, entries = 0;
  std::string bytes_written;
  for (auto _ : state) {
    // The search and the floor take turns, each on a file that does not
    // exist yet and after the page cache has written out what the turn
    // before left: a report of gigabytes is otherwise held back by the
    // kernel for the one before it.
    for (int i = 0; i < runs; ++i) {
      std::remove(report.c_str());
      sync();
      const double t = run_zephran({"search", "--range", "1-1000", "-o", report, text}, "/dev/null");
      if (t < 0) {
        state.SkipWithError("zephran search failed");
        return;
      }
      best = std::min(best, t);
      if (bytes_written.empty()) {
        bytes_written = slurp(report);
        bytes = bytes_written.size();
        entries = entries_in(bytes_written);
      }
      std::remove(copy.c_str());
      sync();
      floor = std::min(floor, write_only(bytes_written, copy));
    }
    state.SetIterationTime(best);
  }
  std::remove(report.c_str());
  std::remove(copy.c_str());
  state.counters["floor_ms"] = floor * 1000;
  state.counters["x_floor"] = floor > 0 ? best / floor : 0;
  state.counters["phrases_per_s"] = static_cast<double>(entries) / best;
  state.counters["MB_per_s"] = static_cast<double>(bytes) / best / 1e6;
  state.counters["report_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_BatchRangeSearchGenesis(benchmark::State& state) { range_search(state, "genesis.txt", 7); }
void BM_BatchRangeSearchWholeBible(benchmark::State& state) { range_search(state, "kjv.txt", 3); }

// The records of a format beside the phrase report of the same search,
// taking turns, each on a file that does not exist yet.
void records_beside_report(benchmark::State& state, const char* format, int runs) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return;
  const std::string text = std::string(dir) + "/kjv.txt";
  if (access(text.c_str(), R_OK) != 0) {
    state.SkipWithError("the text is missing (bench/run.sh writes it)");
    return;
  }
  const std::string out = std::string(dir) + "/batch.records", report = std::string(dir) + "/batch.phr";
  double best = 1e30, best_phr = 1e30;
  for (auto _ : state) {
    for (int i = 0; i < runs; ++i) {
      std::remove(out.c_str());
      sync();
      const double t = run_zephran({"search", "--range", "1-1000", "--format", format, "-o", out, text}, "/dev/null");
      std::remove(report.c_str());
      sync();
      const double p = run_zephran({"search", "--range", "1-1000", "-o", report, text}, "/dev/null");
      if (t < 0 || p < 0) {
        state.SkipWithError("zephran search failed");
        return;
      }
      best = std::min(best, t);
      best_phr = std::min(best_phr, p);
    }
    state.SetIterationTime(best);
  }
  std::remove(out.c_str());
  std::remove(report.c_str());
  state.counters["phr_ms"] = best_phr * 1000;
  state.counters["x_phr"] = best / best_phr;
}

void BM_BatchCsvWholeBible(benchmark::State& state) { records_beside_report(state, "csv", 3); }
void BM_BatchJsonWholeBible(benchmark::State& state) { records_beside_report(state, "json", 3); }

void BM_BatchSignificanceGenesis(benchmark::State& state) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return;
  const std::string text = std::string(dir) + "/genesis.txt";
  double best = 1e30;
  for (auto _ : state) {
    const double t = run_zephran({"search", "--value", "777", "--significance", "1000", text}, "/dev/null");
    if (t < 0) {
      state.SkipWithError("zephran search --significance failed");
      return;
    }
    best = std::min(best, t);
    state.SetIterationTime(t);
  }
  state.counters["best_s"] = best;
}

// The Tanakh's copies on every processor and on one thread, taking turns;
// the best of each.
void significance_tanakh(benchmark::State& state, const char* range, int runs) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return;
  const std::string text = std::string(dir) + "/tanakh.txt";
  if (access(text.c_str(), R_OK) != 0) {
    state.SkipWithError("tanakh.txt is missing (bench/run.sh makes it from bibledit-data)");
    return;
  }
  const std::vector<std::string> args = {"search", "--values", "hebrew-standard", "--range", range,
                                         "--significance", "1000", text};
  std::vector<std::string> one = args;
  one.insert(one.begin() + 1, {"--threads", "1"});
  double best = 1e30, alone = 1e30;
  for (auto _ : state) {
    for (int i = 0; i < runs; ++i) {
      const double t = run_zephran(args, "/dev/null");
      const double t1 = run_zephran(one, "/dev/null");
      if (t < 0 || t1 < 0) {
        state.SkipWithError("zephran search --significance failed");
        return;
      }
      best = std::min(best, t);
      alone = std::min(alone, t1);
    }
    state.SetIterationTime(best);
  }
  const double processors = std::max(1u, std::thread::hardware_concurrency());
  state.counters["one_thread_s"] = alone;
  state.counters["processors"] = processors;
  state.counters["x_ideal"] = best / (alone / processors);
}

void BM_BatchSignificanceTanakh1to1000(benchmark::State& state) { significance_tanakh(state, "1-1000", 3); }
void BM_BatchSignificanceTanakh1to65535(benchmark::State& state) { significance_tanakh(state, "1-65535", 1); }

void BM_BatchHebrewUtf8AgainstCodePage862(benchmark::State& state) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return;
  const std::string utf8 = std::string(dir) + "/tanakh.txt", cp862 = std::string(dir) + "/tanakh862.txt";
  if (access(utf8.c_str(), R_OK) != 0) {
    state.SkipWithError("the Tanakh is missing (bench/run.sh writes it from bibledit-data)");
    return;
  }
  if (access(cp862.c_str(), R_OK) != 0) {
    const std::string bytes = slurp(utf8);
    const text::Utf8Conversion converted = text::convert_utf8(bytes.data(), bytes.size(), core::Charset::hebrew);
    std::ofstream(cp862, std::ios::binary) << converted.bytes;
  }
  const std::string report = std::string(dir) + "/hebrew.phr";
  double best = 1e30, floor = 1e30;
  for (auto _ : state) {
    for (int i = 0; i < 7; ++i) {
      const double t = run_zephran(
          {"search", "--values", "hebrew-standard", "--range", "1-1000", "-o", report, utf8}, "/dev/null");
      const double f = run_zephran({"search", "--values", "hebrew-standard", "--charset", "hebrew", "--range",
                                    "1-1000", "-o", report, cp862},
                                   "/dev/null");
      if (t < 0 || f < 0) {
        state.SkipWithError("zephran search failed");
        return;
      }
      best = std::min(best, t);
      floor = std::min(floor, f);
    }
    state.SetIterationTime(best);
  }
  std::remove(report.c_str());
  state.counters["floor_ms"] = floor * 1000;
  state.counters["x_floor"] = floor > 0 ? best / floor : 0;
  state.SetLabel("floor: the same text in code page 862");
}

void long_phrases_peak_memory(benchmark::State& state, const char* format) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return;
  const std::string text = std::string(dir) + "/genesis.txt";
  double best = 1e30;
  long peak = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      long kb = 0;
      const double t = run_zephran({"search", "--range", "30000-30535", "--format", format, text}, "/dev/null", &kb);
      if (t < 0) {
        state.SkipWithError("zephran search failed");
        return;
      }
      best = std::min(best, t);
      peak = std::max(peak, kb);
    }
    state.SetIterationTime(best);
  }
  struct stat s {};
  stat(text.c_str(), &s);
  const double bound_mb = 64.0 + static_cast<double>(s.st_size) / (1 << 20);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
  state.counters["bound_MB"] = bound_mb;
  state.counters["x_bound"] = static_cast<double>(peak) / 1024 / bound_mb;
}

void BM_BatchLongPhrasesPeakMemory(benchmark::State& state) { long_phrases_peak_memory(state, "phr"); }
void BM_BatchLongPhrasesPeakMemoryCsv(benchmark::State& state) { long_phrases_peak_memory(state, "csv"); }

}  // namespace

BENCHMARK(BM_BatchHebrewUtf8AgainstCodePage862)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchLongPhrasesPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchLongPhrasesPeakMemoryCsv)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchRangeSearchGenesis)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchRangeSearchWholeBible)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchCsvWholeBible)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchJsonWholeBible)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchSignificanceGenesis)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchSignificanceTanakh1to1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchSignificanceTanakh1to65535)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
