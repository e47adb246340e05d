// The run's choices kept in the options file beside the settings: the
// character set of the texts and the value set in use.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// The character sets a text is read and shown in: code pages 437, 862, 737.
enum class Charset : uint8_t { latin = 0, hebrew = 1, greek = 2 };

struct Options {
  Charset charset = Charset::latin;
  std::string value_set;  // short name of the value set in use, empty for the cypher's values
};

struct RunState {
  Options options;
  uint32_t options_changed = 0;  // raised by every change, never lowered
};
inline RunState& run_state() {
  static RunState state;
  return state;
}
inline Options& options() { return run_state().options; }
inline void options_change() { ++run_state().options_changed; }

}  // namespace core
