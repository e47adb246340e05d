// Character values, word characters, the hyphen mode and the rules that cut
// text into words and total them.
#pragma once

#include <cstdint>

#include "engine/text/charset.h"

namespace text {

struct ValueTables {
  uint16_t char_value[256] = {};
  uint16_t word_char[256] = {};
  int16_t hyphen_mode = 1;
  // Whether the maqaf of a Hebrew text joins the words on its sides (it
  // separates them unless asked).
  int16_t maqaf_mode = 0;
  int32_t segment_total = 0;
};

inline bool is_word_char(const ValueTables& t, uint8_t c) { return t.word_char[c] != 0; }

// A word found in a range: where it starts, its length, and how far past
// the range's start the next scan begins. The offsets are as wide as the
// range's int limit: a word or a run of separators may be longer than 16
// bits count.
struct WordScan {
  bool found;
  int32_t start;
  int32_t length;
  int32_t after;
};
WordScan next_word(const ValueTables& t, const char* text, int limit);
int16_t word_value(const ValueTables& t, const char* text, int length);
int32_t range_value(const ValueTables& t, const char* text, int limit);
void set_hyphen_mode(ValueTables& t, int on);
// The maqaf's code in the Hebrew set, a word character when the maqaf mode
// is on (and under the other sets whatever the values say).
constexpr uint8_t kMaqafCode = 0x9E;
void set_maqaf_mode(ValueTables& t, int on, Charset set);
// Makes the maqaf's code a word character or not as the mode says, under
// the Hebrew set; called whenever the word characters are set afresh.
void apply_maqaf_mode(ValueTables& t, Charset set);

}  // namespace text
