// Value tables for tests of the rules that are given their tables: the
// letters valued a = 1 .. z = 26 in either case, or reversed (z = 1 ..
// a = 26); the hyphen a word character of value 0 when it joins.
#pragma once

#include <cstdint>

#include "engine/text/values.h"

namespace testing_support {

inline text::ValueTables latin_tables(bool reversed, bool hyphen_joins) {
  text::ValueTables t;
  for (int i = 0; i < 26; ++i) {
    const uint16_t v = static_cast<uint16_t>(reversed ? 26 - i : i + 1);
    t.char_value['a' + i] = t.char_value['A' + i] = v;
    t.word_char['a' + i] = t.word_char['A' + i] = v;
  }
  text::set_hyphen_mode(t, hyphen_joins ? 1 : 0);
  return t;
}

}  // namespace testing_support
