// What the text loader (loader.cpp) shares with the buffer
// (text_buffer.cpp): the growing tables and the rows cut as lines are stored.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "engine/text/text_buffer.h"

namespace text {

// Grows a pool-counted table of pointers to hold at least `needed` entries,
// doubling. False (table unchanged) when the pool cannot give the room.
template <class T>
inline bool grow_table(T*& table, uint32_t& capacity, uint32_t needed) {
  if (needed <= capacity) return true;
  uint32_t next = capacity == 0 ? 12 : capacity;
  while (next < needed) next *= 2;
  T* bigger = static_cast<T*>(platform::pool_alloc(sizeof(T) * next));
  if (bigger == nullptr) return false;
  if (table != nullptr) {
    std::memcpy(static_cast<void*>(bigger), table, sizeof(T) * capacity);
    platform::pool_free(table);
  }
  std::memset(static_cast<void*>(bigger + capacity), 0, sizeof(T) * (next - capacity));
  table = bigger;
  capacity = next;
  return true;
}

// The rows of a text, cut from each line as the line is stored, by the
// word characters of tables and the letters of set.
struct RowTable {
  Row* rows = nullptr;
  uint32_t capacity = 0;
  uint32_t next = 1;  // the next free row number
  uint32_t cap = kMaxRowLimit;  // the most row numbers, the entry at row_limit included
  bool fit = true;              // rows that show whole in Block View (cut_line)
  const ValueTables* tables = nullptr;
  Charset set = Charset::latin;
};

int append_rows(RowTable& t, const char* text, int n, uint32_t line, bool ending, int indent = 0);
// The entry at row_limit: an empty row at the end of the last line.
void close_rows(RowTable& t, char* const* lines, uint32_t line_count);

}  // namespace text
