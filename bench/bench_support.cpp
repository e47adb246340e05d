// Set-up shared by the benchmarks (see bench_support.h).
#include "bench_support.h"

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/keys.h"

extern char** environ;

namespace bench {

double seconds_since(std::chrono::steady_clock::time_point began) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// Reads the Linux link to the running executable, so the result does not depend on the current
// directory; when the link cannot be read, the current directory stands in.
std::string own_directory() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  buffer[n] = '\0';
  std::string self = buffer;
  // Cuts at the last slash: /x/bin/bench gives /x/bin.
  return self.substr(0, self.rfind('/'));
}

// The time runs from just before the spawn until the child has been reaped, so process start and
// exit count in it.
double run_zephran(const std::vector<std::string>& args, const std::string& out_path, long* peak_kb) {
  std::vector<std::string> argv = {own_directory() + "/zephran"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  // These pointers lead into the strings of argv, which must not grow or change until the spawn is
  // done.
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto began = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argp[0], &actions, nullptr, argp.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, where getrusage would mix in the children of earlier
  // runs.
  wait4(child, &status, 0, &usage);
  const double seconds = seconds_since(began);
  // Linux counts ru_maxrss in kilobytes. It is stored even when the child exits with an error, but
  // not when the spawn fails.
  if (peak_kb != nullptr) *peak_kb = usage.ru_maxrss;
  // Death by a signal counts as failure, like a nonzero exit status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

const char* texts_env() { return std::getenv("ZEPHRAN_BENCH_TEXTS"); }

const char* texts_directory(benchmark::State& state) {
  const char* dir = texts_env();
  if (dir == nullptr) state.SkipWithError("ZEPHRAN_BENCH_TEXTS is not set (run bench/run.sh)");
  return dir;
}

void headless_on(const char* dir) {
  platform::init_headless();
  platform::map_drive('C', dir);
  core::run_state() = core::RunState{};
}

void take_memory_baseline() {
  // Capped to fit 32 bits: 5 GB free is stored as 4294967295.
  core::run_state().memory_baseline =
      static_cast<uint32_t>(std::min<size_t>(platform::pool_available(), 0xFFFFFFFFu));
}

// The baseline comes last: headless_on resets the run state that holds it, and the old text must
// be released before the free pool is measured.
bool text_machine(benchmark::State& state) {
  const char* dir = texts_directory(state);
  if (dir == nullptr) return false;
  text::release_text();
  headless_on(dir);
  take_memory_baseline();
  return true;
}

void plain_letter_values() {
  text::ValueTables& t = text::values();
  // Starts from fresh tables so that no values of an earlier benchmark remain.
  t = text::ValueTables{};
  for (int i = 0; i < 26; ++i) {
    t.char_value['A' + i] = t.word_char['A' + i] = static_cast<uint16_t>(i + 1);
    t.char_value['a' + i] = t.word_char['a' + i] = static_cast<uint16_t>(i + 1);
  }
  // Set in word_char alone: the apostrophe joins a word without a letter value being assigned
  // here.
  t.word_char[static_cast<uint8_t>('\'')] = 1;
  text::set_hyphen_mode(1);
}

bool require_file(benchmark::State& state, const std::string& path, const char* missing) {
  if (platform::file_attributes(path) >= 0) return true;
  state.SkipWithError(missing);
  return false;
}

void load_whole_text(const char* path) {
  // Queued before the load, since a box would ask for its key while load_text is still running.
  platform::headless_push_keys({ui::key::ESC, ui::key::ESC});
  text::load_text(path);
  // The keys the boxes did not take would answer the next screen.
  while (platform::headless_keys_left() > 0) platform::get_char();
}

}  // namespace bench
