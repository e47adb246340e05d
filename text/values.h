// Character values, word characters, the hyphen mode and the rules that cut
// text into words and total them.
#pragma once

#include <cstdint>

namespace text {

struct ValueTables {
  uint16_t char_value[256] = {};
  uint16_t word_char[256] = {};
  int16_t hyphen_mode = 1;
  int32_t segment_total = 0;
};
ValueTables& values();

inline bool is_word_char(uint8_t c) { return values().word_char[c] != 0; }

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
WordScan next_word(const char* text, int limit);
int16_t word_value(const char* text, int length);
int32_t range_value(const char* text, int limit);
void set_hyphen_mode(int on);

}  // namespace text
