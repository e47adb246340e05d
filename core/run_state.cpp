// The run's shared values and the memory test of the big allocations.
#include "core/run_state.h"

#include "platform/platform.h"

namespace core {

RunState& run_state() {
  static RunState state;
  return state;
}

bool memory_low() {
  const uint64_t left = platform::pool_available();
  if (left < 10000) return true;
  const uint64_t baseline = run_state().memory_baseline;
  if (baseline == 0) return false;  // not measured yet: only the fixed floor applies
  return left * 100 / baseline < 10;
}

}  // namespace core
