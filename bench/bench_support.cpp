// Set-up shared by the benchmarks (see bench_support.h).
#include "bench_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "text/text_buffer.h"
#include "text/values.h"
#include "ui/keys.h"

namespace bench {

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
  core::run_state().memory_baseline =
      static_cast<uint32_t>(std::min<size_t>(platform::pool_available(), 0xFFFFFFFFu));
}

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
  t = text::ValueTables{};
  for (int i = 0; i < 26; ++i) {
    t.char_value['A' + i] = t.word_char['A' + i] = static_cast<uint16_t>(i + 1);
    t.char_value['a' + i] = t.word_char['a' + i] = static_cast<uint16_t>(i + 1);
  }
  t.word_char[static_cast<uint8_t>('\'')] = 1;
  text::set_hyphen_mode(1);
}

bool require_file(benchmark::State& state, const std::string& path, const char* missing) {
  if (platform::file_attributes(path) >= 0) return true;
  state.SkipWithError(missing);
  return false;
}

void load_whole_text(const char* path) {
  platform::headless_push_keys({ui::key::ESC, ui::key::ESC});
  text::load_text(path);
  // The keys the boxes did not take would answer the next screen.
  while (platform::headless_keys_left() > 0) platform::get_char();
}

}  // namespace bench
