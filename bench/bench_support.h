// Set-up shared by the benchmarks: the directory of large texts that
// bench/run.sh writes (ZEPHRAN_BENCH_TEXTS), a headless machine with C: on
// it, the plain letter values (A=1 .. Z=26) and loading a text that may run
// past the 16-bit row numbers.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// The seconds since a time point of the steady clock.
double seconds_since(std::chrono::steady_clock::time_point began);

// The folder of this benchmark program, where the programs of its build are.
std::string own_directory();

// Runs bin/zephran of this build with the arguments, standard output to
// out_path; its wall-clock seconds, or -1 when it failed. peak_kb, when
// given, takes its largest resident memory.
double run_zephran(const std::vector<std::string>& args, const std::string& out_path = "/dev/null",
                   long* peak_kb = nullptr);

// The texts directory, or nullptr when ZEPHRAN_BENCH_TEXTS is not set.
const char* texts_env();

// The texts directory; nullptr (and the benchmark skipped) when it is not set.
const char* texts_directory(benchmark::State& state);

// A fresh headless platform with drive C: on dir and the run state reset.
void headless_on(const char* dir);

// The memory baseline the status panel counts from: all of the pool now free.
void take_memory_baseline();

// A fresh headless machine on the texts directory with no working text and
// the memory baseline taken; false (and the benchmark skipped) when the
// directory is not set.
bool text_machine(benchmark::State& state);

// Letter values A=1 .. Z=26 in both cases, the apostrophe part of a word,
// hyphen mode 1.
void plain_letter_values();

// True when the DOS file is there; otherwise the benchmark is skipped with
// the message.
bool require_file(benchmark::State& state, const std::string& path, const char* missing);

// Loads a text as the working text. A text beyond the 16-bit row numbers
// stops loading with a box, which takes one key: the keys queued here answer it.
void load_whole_text(const char* path);

}  // namespace bench
