// The character-value and word-character tables, the hyphen mode, and the
// scanning of text into words with their 16-bit values and 32-bit totals.
#include "engine/text/values.h"

namespace text {

WordScan next_word(const ValueTables& t, const char* text, int limit) {
  WordScan scan{false, 0, 0, 1};
  int start = 0;
  while (start < limit && !is_word_char(t, static_cast<uint8_t>(text[start]))) ++start;
  if (start >= limit) return scan;
  // The character at offset limit is looked at too: it is the one that
  // follows the range (or the string's NUL), so a word never ends early.
  int j = start;
  while (j <= limit && is_word_char(t, static_cast<uint8_t>(text[j]))) ++j;
  scan.found = true;
  scan.start = start;
  scan.length = j - start;
  scan.after = j < 1 ? 1 : j;
  return scan;
}

int16_t word_value(const ValueTables& t, const char* text, int length) {
  uint16_t sum = 0;
  for (int i = 0; i < length; ++i) sum = static_cast<uint16_t>(sum + t.char_value[static_cast<uint8_t>(text[i])]);
  return static_cast<int16_t>(sum);
}

int32_t range_value(const ValueTables& t, const char* text, int limit) {
  int32_t sum = 0;
  const char* at = text;
  int remaining = limit;
  while (remaining > 0) {
    WordScan w = next_word(t, at, remaining);
    if (!w.found) break;
    // The 16-bit word value counts as signed when it is widened.
    sum += static_cast<int32_t>(word_value(t, at + w.start, w.length));
    at += w.start + w.length;
    remaining -= w.after;
  }
  return sum;
}

void set_maqaf_mode(ValueTables& t, int on, Charset set) {
  t.maqaf_mode = on ? 1 : 0;
  apply_maqaf_mode(t, set);
}

void apply_maqaf_mode(ValueTables& t, Charset set) {
  if (set == Charset::hebrew) t.word_char[kMaqafCode] = static_cast<uint16_t>(t.maqaf_mode);
}

void set_hyphen_mode(ValueTables& t, int on) {
  t.hyphen_mode = on ? 1 : 0;
  t.word_char[static_cast<uint8_t>('-')] = static_cast<uint16_t>(t.hyphen_mode);
}

}  // namespace text
