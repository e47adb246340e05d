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

struct WordScan {
  bool found;
  int16_t start;
  int16_t length;
  int16_t after;
};
WordScan next_word(const char* text, int limit);
int16_t word_value(const char* text, int length);
int32_t range_value(const char* text, int limit);
void set_hyphen_mode(int on);

}  // namespace text
