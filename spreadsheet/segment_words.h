// The words of a marked text segment under the value tables in use, and the
// progress line the spreadsheet build and Word View show while counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/spreadsheet/segment_words.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/console.h"

namespace spreadsheet {

// Progress text on a work-area row, from column 1 over 77 cells. The formats
// take "%u", so the count is passed as an unsigned int.
inline void status_line(int row, const char* format, unsigned long n) {
  char text[80];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(n));
  ui::put_line(text, row, 1);
}

// The counting pass, showing "%u Words in Block" on row 5 before each
// on_word(count).
template <class OnWord>
bool count_valued_words(const char* segment, size_t length, SegmentCount& count, OnWord on_word) {
  return count_valued_words(text::values(), segment, length, count, [&](uint32_t words) {
    status_line(5, "%u Words in Block", words);
    return on_word(words);
  });
}

template <class Visit>
void for_each_valued_word(const char* segment, size_t length, Visit visit) {
  for_each_valued_word(text::values(), segment, length, visit);
}

}  // namespace spreadsheet
