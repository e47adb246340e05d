// Speed of the working text: reading a large text file as it is (the
// baseline), loading it into lines and cutting the rows, against the floor
// of reading the file's bytes in the same run, cutting alone, the value
// find over the whole text for a number that occurs nowhere, and Block
// View's paging and word steps on it, and the 2 MB loads (Latin and
// Hebrew UTF-8) against cat of the same file run as a program. The text is kjv2mb.txt from
// ZEPHRAN_BENCH_TEXTS (bench/run.sh writes it with the bible command).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/keys.h"

extern char** environ;

namespace {

// A fresh headless machine with C: on the texts directory; false (and the
// benchmark skipped) when the text is not there.
bool machine(benchmark::State& state) {
  if (!bench::text_machine(state)) return false;
  bench::plain_letter_values();
  return bench::require_file(state, "C:\\KJV2MB.TXT", "kjv2mb.txt is missing");
}

// The text is longer than the 16-bit row numbers allow.
void load_whole() { bench::load_whole_text("C:\\KJV2MB.TXT"); }

void BM_ReadFileOnly(benchmark::State& state) {
  if (!machine(state)) return;
  std::vector<char> buffer(16384);
  size_t bytes = 0;
  for (auto _ : state) {
    platform::Stream* s = platform::open_stream("C:\\KJV2MB.TXT", "r");
    size_t got;
    bytes = 0;
    while ((got = platform::read_stream(s, buffer.data(), buffer.size())) > 0) bytes += got;
    platform::close_stream(s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadFileOnly)->Unit(benchmark::kMillisecond);

void BM_LoadAndCut(benchmark::State& state) {
  if (!machine(state)) return;
  for (auto _ : state) load_whole();
  const text::TextBuffer& b = text::text_buffer();
  state.counters["lines"] = b.line_count;
  state.counters["rows"] = b.row_limit - 1;
  text::release_text();
}
BENCHMARK(BM_LoadAndCut)->Unit(benchmark::kMillisecond);

// The same for a 2 MB UTF-8 text read in the Hebrew set: HEB2MB.TXT, made
// from kjv2mb.txt with every letter a pointed Hebrew letter (four bytes: the
// letter and a vowel point), cut at a line end below 2,000,000 bytes. Its
// loading is measured against reading the file (x_read).
bool hebrew_machine(benchmark::State& state) {
  if (!machine(state)) return false;
  const std::string dir = bench::texts_env();
  const std::string made = dir + "/heb2mb.txt";
  if (!std::ifstream(made)) {
    std::ifstream in(dir + "/kjv2mb.txt", std::ios::binary);
    std::string out, line;
    while (std::getline(in, line)) {
      std::string converted;
      for (unsigned char c : line) {
        if (std::isalpha(c)) {
          const int letter = std::tolower(c) - 'a';  // the first 26 letters from alef
          converted += static_cast<char>(0xD7);
          converted += static_cast<char>(0x90 + letter);
          converted += "\xD6\xB8";  // qamats
        } else {
          converted += static_cast<char>(c);
        }
      }
      if (out.size() + converted.size() + 1 > 2000000) break;
      out += converted + "\n";
    }
    std::ofstream(made, std::ios::binary) << out;
  }
  core::options().charset = core::Charset::hebrew;
  for (int code = 128; code <= 154; ++code) {
    text::values().char_value[code] = text::values().word_char[code] = static_cast<uint16_t>(code - 127);
  }
  return bench::require_file(state, "C:\\HEB2MB.TXT", "heb2mb.txt could not be made");
}

double read_file_ms(const char* path) {
  std::vector<char> buffer(16384);
  const auto start = std::chrono::steady_clock::now();
  platform::Stream* s = platform::open_stream(path, "r");
  while (platform::read_stream(s, buffer.data(), buffer.size()) > 0) {
  }
  platform::close_stream(s);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadFileOnlyUtf8(benchmark::State& state) {
  if (!hebrew_machine(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(read_file_ms("C:\\HEB2MB.TXT"));
  core::options().charset = core::Charset::latin;
}
BENCHMARK(BM_ReadFileOnlyUtf8)->Unit(benchmark::kMillisecond);

// The conversion alone, on the file's bytes in memory.
void BM_ConvertUtf8Only(benchmark::State& state) {
  if (!hebrew_machine(state)) return;
  std::ifstream in(std::string(bench::texts_env()) + "/heb2mb.txt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t placeholders = 0;
  for (auto _ : state) {
    text::Utf8Conversion c = text::convert_utf8(bytes.data(), bytes.size(), core::Charset::hebrew);
    placeholders = c.placeholders;
    benchmark::DoNotOptimize(c.bytes.data());
  }
  state.counters["placeholders"] = placeholders;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  core::options().charset = core::Charset::latin;
}
BENCHMARK(BM_ConvertUtf8Only)->Unit(benchmark::kMillisecond);

void BM_LoadAndCutUtf8(benchmark::State& state) {
  if (!hebrew_machine(state)) return;
  double read_ms = 1e9;
  for (int i = 0; i < 3; ++i) read_ms = std::min(read_ms, read_file_ms("C:\\HEB2MB.TXT"));
  double load_ms = 1e9;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bench::load_whole_text("C:\\HEB2MB.TXT");
    load_ms = std::min(load_ms,
                       std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const text::TextBuffer& b = text::text_buffer();
  if (!b.from_utf8) state.SkipWithError("the text was not read as UTF-8");
  state.counters["lines"] = b.line_count;
  state.counters["x_read"] = load_ms / read_ms;
  text::release_text();
  core::options().charset = core::Charset::latin;
}
BENCHMARK(BM_LoadAndCutUtf8)->Unit(benchmark::kMillisecond);

double seconds_since(std::chrono::steady_clock::time_point began) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// The load as the user waits for it, against the floor: the file's bytes
// read in large pieces and nothing else (what cat does). The best of the
// runs counts for both.
void BM_Load2MBAgainstReadingIt(benchmark::State& state) {
  if (!machine(state)) return;
  std::vector<char> buffer(1 << 20);
  double load = 1e30, floor = 1e30;
  for (auto _ : state) {
    auto began = std::chrono::steady_clock::now();
    platform::Stream* s = platform::open_stream("C:\\KJV2MB.TXT", "rb");
    size_t bytes = 0, got;
    while ((got = platform::read_stream(s, buffer.data(), buffer.size())) > 0) bytes += got;
    platform::close_stream(s);
    benchmark::DoNotOptimize(bytes);
    floor = std::min(floor, seconds_since(began));
    text::release_text();
    began = std::chrono::steady_clock::now();
    load_whole();
    const double t = seconds_since(began);
    load = std::min(load, t);
    state.SetIterationTime(t);
  }
  state.SetLabel("floor: reading the file");
  state.counters["floor_ms"] = floor * 1000;
  state.counters["load_ms"] = load * 1000;
  state.counters["x_floor"] = floor > 0 ? load / floor : 0;
  state.counters["rows"] = text::text_buffer().row_limit - 1;
  text::release_text();
}
BENCHMARK(BM_Load2MBAgainstReadingIt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// A 2 MB load as the user waits for it, against cat of the same file run
// as a program of its own from its start to its end, its output thrown
// away: the time a program that only reads the file takes. The load has
// no start-up to pay, so the two compare as they do from outside with the
// workbench's start-up taken off. The Hebrew text (UTF-8) and the Latin
// one; the best of the runs counts for each, the two taking turns.
double cat_seconds(const std::string& path) {
  const char* argv[] = {"cat", path.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto began = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, "cat", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  const double t = seconds_since(began);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1;
}

void load_against_cat(benchmark::State& state, bool hebrew) {
  if (!(hebrew ? hebrew_machine(state) : machine(state))) return;
  const std::string path = std::string(bench::texts_env()) + (hebrew ? "/heb2mb.txt" : "/kjv2mb.txt");
  const char* dos = hebrew ? "C:\\HEB2MB.TXT" : "C:\\KJV2MB.TXT";
  double load = 1e30, floor = 1e30;
  for (auto _ : state) {
    const double c = cat_seconds(path);
    if (c < 0) {
      state.SkipWithError("cat could not be run");
      break;
    }
    floor = std::min(floor, c);
    text::release_text();
    const auto began = std::chrono::steady_clock::now();
    bench::load_whole_text(dos);
    const double t = seconds_since(began);
    load = std::min(load, t);
    state.SetIterationTime(t);
  }
  if (hebrew && !text::text_buffer().from_utf8) state.SkipWithError("the text was not read as UTF-8");
  state.SetLabel("floor: cat of the file, a whole process");
  state.counters["floor_ms"] = floor * 1000;
  state.counters["load_ms"] = load * 1000;
  state.counters["x_floor"] = floor > 0 ? load / floor : 0;
  text::release_text();
  core::options().charset = core::Charset::latin;
}

void BM_Load2MBUtf8HebrewAgainstCat(benchmark::State& state) { load_against_cat(state, true); }
BENCHMARK(BM_Load2MBUtf8HebrewAgainstCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_Load2MBLatinAgainstCat(benchmark::State& state) { load_against_cat(state, false); }
BENCHMARK(BM_Load2MBLatinAgainstCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_CutRowsOnly(benchmark::State& state) {
  if (!machine(state)) return;
  load_whole();
  for (auto _ : state) text::build_rows();
  state.counters["rows"] = text::text_buffer().row_limit - 1;
  text::release_text();
}
BENCHMARK(BM_CutRowsOnly)->Unit(benchmark::kMillisecond);

// 2 is reached by no run of words of this text (no "b", no "a a"), so the
// find walks every word to the end.
void BM_FindValueNowhere(benchmark::State& state) {
  if (!machine(state)) return;
  load_whole();
  text::FindOutcome outcome = text::FindOutcome::found;
  for (auto _ : state) {
    text::BlockViewState& b = text::block_state();
    b = text::BlockViewState{};
    int16_t s = 0, e = 1;
    b.cursor_row = text::first_word_from(1, s, e);
    b.cursor_word = text::WordPos{b.cursor_row, s};
    b.cursor_end = e;
    b.search_number = 2;
    outcome = text::find_phrase_by_value();
  }
  if (outcome != text::FindOutcome::not_found) state.SkipWithError("2 was found in the text");
  state.counters["rows"] = text::text_buffer().row_limit - 1;
  text::release_text();
}
BENCHMARK(BM_FindValueNowhere)->Unit(benchmark::kMillisecond);

// One Block View session per iteration: 1000 keys of paging and word steps
// (each redraws the text area and the status), then ESC.
void BM_BlockViewKeys(benchmark::State& state) {
  if (!machine(state)) return;
  load_whole();
  std::vector<int> keys;
  for (int i = 0; i < 250; ++i) {
    keys.push_back(ui::key::PGDN);
    keys.push_back(ui::key::RIGHT);
    keys.push_back(ui::key::DOWN);
    keys.push_back(i % 2 ? '+' : '-');
  }
  keys.push_back(ui::key::ESC);
  for (auto _ : state) {
    text::reset_view_positions();
    platform::headless_push_keys(keys);
    text::block_view(0);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  text::release_text();
}
BENCHMARK(BM_BlockViewKeys)->Unit(benchmark::kMillisecond);

}  // namespace
