// The one current cypher of the run: its fresh state (the built-in cypher,
// no database read) and a cypher read from the database made current.
#include <cstring>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace cypher {

namespace {
CypherState fresh_state() {
  CypherState s;
  std::memcpy(s.letter_values, BUILTIN_VALUES, sizeof s.letter_values);
  return s;
}
}  // namespace

CypherState& cypher_state() {
  static CypherState state = fresh_state();
  return state;
}

void reset_cypher_state() { cypher_state() = fresh_state(); }

void apply_letter_values(const int16_t letter_values[26]) {
  apply_letter_values(letter_values, text::current_charset(), text::values());
}

void make_cypher_current(int32_t number, const CypherRecord& record) {
  CypherState& st = cypher_state();
  build_letter_order(record.steps, record.group, st.letter_values);
  st.cycle_text = cycle_text_of(record.steps);
  apply_letter_values(st.letter_values);
  st.number = number;
  core::settings().cypher_number = number;
  st.iteration_text = iteration_text_of(record.steps);
}

}  // namespace cypher
