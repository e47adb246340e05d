// The value set in use: taking one, giving it up, applying it again after a
// change of character set, and the names and labels the screens and reports
// show for it.
#include "cypher/value_sets.h"

#include <cstdio>
#include <cstring>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace cypher {

namespace {

struct ValueSetState {
  // While this is false the set is empty and must not be taken as a choice.
  bool in_use = false;
  ValueSet set;
};
ValueSetState& set_state() {
  static ValueSetState state;
  return state;
}

}  // namespace

std::string value_set_path(const std::string& name) { return value_set_path(name, core::run_state().home_directory); }

SetRead find_value_set(const std::string& name) { return find_value_set(name, core::run_state().home_directory); }

Placement apply_value_set(const ValueSet& set, core::Charset charset) { return apply_value_set(set, charset, text::values()); }

// The pointer leads into the shared state, so the next use_value_set or forget_value_set changes
// what it shows. Null means that the cypher's letters count.
const ValueSet* current_value_set() {
  const ValueSetState& s = set_state();
  return s.in_use ? &s.set : nullptr;
}

// The set is copied, so the caller's own may go away afterwards. The tables are filled from the
// copy, and the returned counts tell the caller whether any letter found a place.
Placement use_value_set(const ValueSet& set) {
  ValueSetState& s = set_state();
  s.set = set;
  s.in_use = true;
  cypher_state().cypher_changed = 1;
  ++cypher_state().value_set_serial;
  // Options are marked changed only for a different name, so bringing back the stored set at
  // start-up does not mark them.
  if (core::options().value_set != set.name) {
    core::options().value_set = set.name;
    core::options_change();
  }
  return apply_value_set(s.set, core::options().charset);
}

// The value tables keep the old set's values until the caller fills them again, through
// reapply_values or by making a cypher current.
void forget_value_set() {
  ValueSetState& s = set_state();
  if (s.in_use) ++cypher_state().value_set_serial;
  s.in_use = false;
  s.set = ValueSet{};
  // Checked apart from in_use, because the option can name a set that never came into use, as when
  // its file proves faulty at start-up.
  if (!core::options().value_set.empty()) {
    core::options().value_set.clear();
    core::options_change();
  }
}

void reapply_values() {
  if (const ValueSet* set = current_value_set()) {
    apply_value_set(*set, core::options().charset);
  } else {
    apply_letter_values(cypher_state().letter_values);
  }
  cypher_state().cypher_changed = 1;
}

void charset_changed() {
  // Without a value set this does nothing to the tables.
  if (current_value_set() != nullptr) reapply_values();
}

std::string value_set_name() {
  const ValueSet* set = current_value_set();
  return set ? set->name : std::string();
}

std::string word_view_header_text(const std::string& line_value, int32_t cypher_number,
                                  const std::string& value_set, const char* exit_text) {
  char header[160];
  // An empty name selects the cypher form of the header.
  if (value_set.empty())
    std::snprintf(header, sizeof header, "[ Word View ]     Line Value = %s   Cypher = %ld%s", line_value.c_str(),
                  static_cast<long>(cypher_number), exit_text);
  else
    std::snprintf(header, sizeof header, "[ Word View ]  Line Value = %s  Values = %s  %s", line_value.c_str(),
                  value_set.c_str(), exit_text + std::strspn(exit_text, " "));
  // A long method name: single blanks, then as much of the name as leaves
  // the line within the screen's 80 columns.
  constexpr size_t kWidth = 80;
  if (std::strlen(header) > kWidth) {
    const char* exit_words = exit_text + std::strspn(exit_text, " ");
    // Everything but the name is counted first. With a line value of 3 characters and exit words
    // of 20, fixed is 38 + 3 + 20 = 61, which leaves 19 for the name. At 80 or more the name is
    // dropped, since the unsigned subtraction would wrap.
    const size_t fixed = std::strlen("[ Word View ] Line Value =  Values =  ") + line_value.size() + std::strlen(exit_words);
    const std::string name = value_set.substr(0, fixed < kWidth ? kWidth - fixed : 0);
    std::snprintf(header, sizeof header, "[ Word View ] Line Value = %s Values = %s %s", line_value.c_str(), name.c_str(),
                  exit_words);
  }
  return header;
}

// The format must take exactly one long, the cypher number. It is ignored while a value set is in
// use, and the cypher's text is cut at 63 characters.
std::string cypher_label(const char* cypher_format) {
  if (const ValueSet* set = current_value_set()) return "Value Set = " + set->name;
  char text[64];
  std::snprintf(text, sizeof text, cypher_format, static_cast<long>(cypher_state().number));
  return text;
}

}  // namespace cypher
