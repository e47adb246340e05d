// The phrase walk over the workbench's working text: its rows, the current
// value tables and cypher, and the word chain kept from one search to the
// next, which is freed as the rows are cut again or released and whenever
// the pool needs its room for another request.
#include <cstddef>
#include <cstdint>

#include "cypher/cypher.h"
#include "engine/search/phrase_walk.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "platform/platform.h"
#include "search/search.h"

namespace search {

namespace {

// A chain left kept: the text drops it as its rows change, and the pool
// when another request would not fit beside it, so that keeping it never
// costs a refusal.
void watch_kept_chain() {
  if (search_state().kept_chain.chain == nullptr) return;
  text::text_buffer().rows_changing = &drop_kept_chain;
  platform::set_pool_cache(&kept_chain_bytes, &drop_kept_chain);
}

}  // namespace

SearchState& search_state() {
  static SearchState state;
  return state;
}

WalkInput workbench_walk_input(const WalkOptions& options) {
  cypher::CypherState& cypher = cypher::cypher_state();
  return WalkInput{text::text_buffer(), text::values(), &cypher.number, &cypher.value_set_serial,
                   &search_state().kept_chain, options};
}

WalkResult walk_phrases(uint16_t first_value, uint16_t last_value, WalkOutput& output,
                        const WalkOptions& options) {
  const WalkResult result = walk_phrases(workbench_walk_input(options), first_value, last_value, output);
  watch_kept_chain();
  return result;
}

void drop_kept_chain() { drop_chain(search_state().kept_chain); }

size_t kept_chain_bytes() { return chain_bytes(search_state().kept_chain); }

bool valued_words(ValuedWords& words) {
  const bool given = valued_words(workbench_walk_input(), words);
  watch_kept_chain();
  return given;
}

bool first_valued_place(Place& place) { return first_valued_place(text::text_buffer(), text::values(), place); }

int step_place(Place& place) { return step_place(text::text_buffer(), text::values(), place); }

uint32_t window_total(const Place& start, const Place& end) {
  return window_total(text::text_buffer(), text::values(), start, end);
}

}  // namespace search
