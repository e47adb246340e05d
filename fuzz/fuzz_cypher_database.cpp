// Fuzz target: the cypher database ZEPHRAN.DAT. Loading any cypher from any
// file ends with a usable current cypher: one from the file, or the built-in
// one after the box; every letter keeps a value of the letter positions.
#include <string>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "fuzz_support.h"
#include "ui/keys.h"

namespace {

void check_current_cypher() {
  const cypher::CypherState& st = cypher::cypher_state();
  fuzzing::require(st.number >= 1, "current cypher number below 1");
  for (int16_t v : st.letter_values) fuzzing::require(v >= 0 && v <= 26, "letter value outside the letter positions");
  fuzzing::require(!st.cycle_text.empty(), "current cypher without a cycle text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::fresh_machine();
  fuzzing::put_file("ZEPHRAN/ZEPHRAN.DAT", data, size);

  // The start-up load, then the neighbours and the last cypher as F8 and the
  // Cypher menu reach them.
  if (!fuzzing::run_with_keys({}, [] { cypher::load_cypher(1); })) return 0;
  check_current_cypher();
  const int32_t highest = cypher::cypher_state().highest_number;
  for (int32_t n : {highest, highest + 1, 2, 0x7FFFFFFF}) {
    if (!fuzzing::run_with_keys({}, [&] { cypher::load_cypher(n); })) return 0;
    check_current_cypher();
  }
  if (!fuzzing::run_with_keys({}, [] {
        cypher::next_cypher();
        cypher::previous_cypher();
      }))
    return 0;
  check_current_cypher();

  // The selection dialog on the same file: its list and the number entry.
  fuzzing::run_with_keys({ui::key::DOWN, ui::key::ENTER, '3', ui::key::ENTER}, [] { cypher::select_cypher_dialog(); });
  check_current_cypher();

  // The listings of the current cypher on the screen and the printer.
  fuzzing::run_with_keys({ui::key::PGDN, ui::key::ESC}, [] { cypher::list_assignments(); });
  fuzzing::run_with_keys({ui::key::ENTER}, [] { cypher::print_char_assignments(); });
  return 0;
}
