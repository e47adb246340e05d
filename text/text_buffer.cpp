// The working text in memory: its stored lines, cutting them into display
// rows of at most 79 characters, and releasing them. Choosing and reading a
// file is loading.cpp's.
#include "text/text_buffer.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace text {

TextBuffer& text_buffer() {
  static TextBuffer buffer;
  return buffer;
}

namespace {

// Grows a pool-counted table of pointers to hold at least `needed` entries,
// doubling. False (table unchanged) when the pool cannot give the room.
template <class T>
bool grow_table(T*& table, uint32_t& capacity, uint32_t needed) {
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

}  // namespace

char* store_line(const char* characters, int n) {
  char* line = static_cast<char*>(platform::pool_alloc(static_cast<size_t>(n) + 1));
  if (line == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) {
    uint8_t c = static_cast<uint8_t>(characters[i]);
    line[i] = c < 32 ? ' ' : static_cast<char>(c);
  }
  line[n] = '\0';
  return line;
}

bool grow_lines(char**& lines, uint32_t& capacity, uint32_t needed) {
  return grow_table(lines, capacity, needed);
}

void free_line_table(LineTable& table) {
  if (table.lines != nullptr) {
    for (uint32_t i = 1; i < table.capacity && i <= table.line_count; ++i) {
      platform::pool_free(table.lines[i]);
    }
    platform::pool_free(table.lines);
  }
  table = LineTable{};
}

int count_line_rows(const char* line, int n) {
  int rows = 0;
  cut_line(line, n, [&](int, int) { ++rows; });
  return rows;
}

namespace {

// The rows are about to be cut again or released.
void rows_changing() {
  TextBuffer& b = text_buffer();
  ++b.generation;
  if (b.rows_changing != nullptr) b.rows_changing();
}

}  // namespace

void release_text() {
  rows_changing();
  TextBuffer& b = text_buffer();
  LineTable lines{b.text_lines, b.line_capacity, static_cast<uint32_t>(b.line_count), 0};
  free_line_table(lines);
  platform::pool_free(b.rows);
  b.text_lines = nullptr;
  b.line_capacity = 0;
  b.line_count = 1;
  b.rows = nullptr;
  b.row_capacity = 0;
  b.row_limit = 1;
  b.from_utf8 = false;
}

namespace {

void remember_word_table() {
  TextBuffer& b = text_buffer();
  for (int c = 0; c < 256; ++c) b.cut_word_chars[c] = is_word_char(static_cast<uint8_t>(c)) ? 1 : 0;
}

// Drops the lines from `first` on and puts an empty ending line there.
void cut_text_short(int32_t first) {
  TextBuffer& b = text_buffer();
  for (int32_t i = first; i <= b.line_count; ++i) {
    platform::pool_free(b.text_lines[i]);
    b.text_lines[i] = nullptr;
  }
  char* empty = static_cast<char*>(platform::pool_alloc(1));
  if (empty != nullptr) {
    empty[0] = '\0';
    b.text_lines[first] = empty;
    b.line_count = first;
  } else {
    b.line_count = first - 1;
  }
}

}  // namespace

bool build_rows() {
  rows_changing();
  TextBuffer& b = text_buffer();
  platform::pool_free(b.rows);
  b.rows = nullptr;
  b.row_capacity = 0;
  b.row_limit = 1;
  remember_word_table();
  if (b.text_lines == nullptr) return true;
  bool complete = true;
  uint32_t next = 1;
  for (int32_t line = 1; line <= b.line_count; ++line) {
    const char* text = b.text_lines[line];
    int n = static_cast<int>(std::strlen(text));
    uint32_t rows = static_cast<uint32_t>(count_line_rows(text, n));
    // Room for this line's rows, the ending empty line's row and the entry
    // at row_limit; row numbers stay below the cap.
    uint32_t need = next + rows + (line < b.line_count ? 1u : 0u);
    bool fits = need <= static_cast<uint32_t>(b.row_cap) &&
                grow_table(b.rows, b.row_capacity, next + rows + 2);
    if (!fits && line < b.line_count) {
      complete = false;
      cut_text_short(line);
      if (line > b.line_count) break;
      text = b.text_lines[line];
      n = 0;
      rows = 1;
      if (!grow_table(b.rows, b.row_capacity, next + 2)) break;
    } else if (!fits) {
      complete = false;
      break;
    }
    cut_line(text, n, [&](int start, int length) {
      Row& r = b.rows[next++];
      r.text = text + start;
      r.length = static_cast<int16_t>(length);
      r.line = line;
    });
  }
  if (b.rows != nullptr && next < b.row_capacity) {
    b.rows[next] = Row{b.text_lines[b.line_count] + std::strlen(b.text_lines[b.line_count]), 0,
                       b.line_count};
  }
  b.row_limit = static_cast<int32_t>(next);
  return complete;
}

bool word_table_changed() {
  const TextBuffer& b = text_buffer();
  for (int c = 0; c < 256; ++c) {
    if (b.cut_word_chars[c] != (is_word_char(static_cast<uint8_t>(c)) ? 1 : 0)) return true;
  }
  return false;
}

int recut_rows() {
  TextBuffer& b = text_buffer();
  if (b.rows == nullptr || !word_table_changed()) return 0;
  // A row must not end inside a word: its last character and the first of
  // the next row of the same line may not both be word characters.
  bool broken = false;
  for (int32_t r = 1; r + 1 < b.row_limit && !broken; ++r) {
    const Row& row = b.rows[r];
    const Row& after = b.rows[r + 1];
    if (after.line != row.line || row.length <= 0) continue;
    broken = is_word_char(static_cast<uint8_t>(row.text[row.length - 1])) &&
             is_word_char(static_cast<uint8_t>(row.text[row.length]));
  }
  if (!broken) {
    remember_word_table();
    return 0;
  }
  return build_rows() ? 1 : 2;
}

}  // namespace text
