// Fuzz target: a user's value set file, read and checked as the Cypher
// menu and the start-up read it, then applied. Whatever the file holds, the
// reader either names a fault (with the line it lies on) and keeps nothing,
// or gives a set of distinct characters with values up to 999, and applying
// it to any character set leaves the apostrophe and the hyphen as a cypher
// leaves them.
#include <set>
#include <string>

#include "core/run_state.h"
#include "cypher/value_sets.h"
#include "fuzz_support.h"
#include "engine/text/values.h"
#include "text/working_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::fresh_machine();
  fuzzing::put_file("ZEPHRAN/FUZZ.VAL", data, size);
  const cypher::SetRead r = cypher::find_value_set("FUZZ");
  if (r.fault != cypher::SetFault::none) {
    fuzzing::require(r.set.entries.empty(), "a faulty set kept entries");
    fuzzing::require(!cypher::value_set_fault_lines(r, "FUZZ").empty(), "a fault without words");
    const bool line_fault = r.fault != cypher::SetFault::empty && r.fault != cypher::SetFault::too_large;
    fuzzing::require(!line_fault || r.line >= 1, "a line fault without its line");
    return 0;
  }
  fuzzing::require(!r.set.entries.empty(), "a good set without entries");
  std::set<char32_t> seen;
  for (const cypher::ValueEntry& e : r.set.entries) {
    fuzzing::require(e.value <= cypher::kMaxSetValue, "a value over 100,000,000");
    fuzzing::require(seen.insert(e.character).second, "a character given twice");
  }
  for (core::Charset cs : {core::Charset::latin, core::Charset::hebrew, core::Charset::greek}) {
    const cypher::Placement p = cypher::apply_value_set(r.set, cs);
    fuzzing::require(p.placed + p.not_placed == static_cast<int>(r.set.entries.size()), "placement miscounted");
    const text::ValueTables& t = text::values();
    constexpr unsigned char apostrophe = '\'', hyphen = '-';
    fuzzing::require(t.char_value[apostrophe] == 0 && t.word_char[apostrophe] == 1, "the apostrophe changed");
    fuzzing::require(t.char_value[hyphen] == 0, "the hyphen got a value");
    for (int c = 0; c < 256; ++c) fuzzing::require((t.char_value[c] != 0) <= (t.word_char[c] != 0), "a valued code that is no word character");
  }
  return 0;
}
