// A text in memory: its stored lines, cutting them into display rows of at
// most 79 characters, and releasing them. Reading a text into it is
// loader.cpp's.
#include "engine/text/text_buffer.h"

#include <algorithm>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "engine/text/buffer_internal.h"
#include "engine/text/charset.h"

namespace text {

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

// Cuts a stored line into rows at the end of the table: 0 done, 1 the table
// could not grow, 2 the rows would take the row numbers past the cap.
// Room is always kept for the row of the empty line that ends the text and
// for the entry at row_limit; `ending` says this line is that one. Each row
// is indent cells narrower (cut_line). On failure the table is as it was.
int append_rows(RowTable& t, const char* text, int n, uint32_t line, bool ending, int indent) {
  const uint32_t first = t.next;
  int failed = 0;
  cut_line(*t.tables, t.set, text, n, [&](int start, int length) {
    if (failed != 0) return;
    const uint32_t kept = ending ? 1u : 2u;
    if (t.next + kept > t.cap) {
      failed = 2;
      return;
    }
    if (!grow_table(t.rows, t.capacity, t.next + kept + 1)) {
      failed = 1;
      return;
    }
    Row& r = t.rows[t.next++];
    r.text = text + start;
    r.length = static_cast<int16_t>(length);
    r.line = static_cast<int32_t>(line);
  }, t.fit, indent);
  if (failed != 0) t.next = first;
  return failed;
}

void close_rows(RowTable& t, char* const* lines, uint32_t line_count) {
  if (t.rows == nullptr || t.next >= t.capacity) return;
  const char* last = lines[line_count];
  t.rows[t.next] = Row{last + std::strlen(last), 0, static_cast<int32_t>(line_count)};
}

std::string_view shown_label(std::string_view ref, std::string_view previous) {
  const size_t blank = ref.rfind(' ');
  if (blank == std::string_view::npos || blank + 1 == ref.size()) return ref;
  const size_t book_end = previous.rfind(' ');
  if (book_end == std::string_view::npos || previous.substr(0, book_end) != ref.substr(0, blank)) return ref;
  return ref.substr(blank + 1);
}

std::string_view line_label(const TextBuffer& b, int32_t line) {
  if (!b.labelled || !b.fit_rows || line < 1 || static_cast<size_t>(line) >= b.line_refs.size()) return {};
  const std::string_view previous = line > 1 ? std::string_view(b.line_refs[static_cast<size_t>(line) - 1]) : "";
  return shown_label(b.line_refs[static_cast<size_t>(line)], previous);
}

int line_indent(const TextBuffer& b, int32_t line) { return label_indent(line_label(b, line).size()); }

int count_line_rows(const ValueTables& t, Charset set, const char* line, int n) {
  int rows = 0;
  cut_line(t, set, line, n, [&](int, int) { ++rows; });
  return rows;
}

namespace {

// The rows are about to be cut again or released.
void rows_changing(TextBuffer& b) {
  ++b.generation;
  if (b.rows_changing != nullptr) b.rows_changing();
}

}  // namespace

void release_text(TextBuffer& b) {
  rows_changing(b);
  LineTable lines;
  lines.lines = b.text_lines;
  lines.capacity = b.line_capacity;
  lines.line_count = static_cast<uint32_t>(b.line_count);
  free_line_table(lines);
  platform::pool_free(b.rows);
  b.text_lines = nullptr;
  b.line_capacity = 0;
  b.line_count = 1;
  b.rows = nullptr;
  b.row_capacity = 0;
  b.row_limit = 1;
  b.from_utf8 = false;
  b.labelled = false;
  b.line_refs.clear();
}

void remember_word_table(TextBuffer& b, const ValueTables& t) {
  for (int c = 0; c < 256; ++c) b.cut_word_chars[c] = is_word_char(t, static_cast<uint8_t>(c)) ? 1 : 0;
}

namespace {

// Drops the lines from `first` on and puts an empty ending line there.
void cut_text_short(TextBuffer& b, int32_t first) {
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

bool build_rows(TextBuffer& b, const ValueTables& tables, Charset set) {
  rows_changing(b);
  platform::pool_free(b.rows);
  b.rows = nullptr;
  b.row_capacity = 0;
  b.row_limit = 1;
  remember_word_table(b, tables);
  if (b.text_lines == nullptr) return true;
  RowTable t;
  t.cap = static_cast<uint32_t>(b.row_cap);
  t.fit = b.fit_rows;
  t.tables = &tables;
  t.set = set;
  bool complete = true;
  const bool indented = b.labelled && b.fit_rows;
  for (int32_t line = 1; line <= b.line_count; ++line) {
    const char* text = b.text_lines[line];
    const bool ending = line == b.line_count;
    if (append_rows(t, text, static_cast<int>(std::strlen(text)), static_cast<uint32_t>(line), ending,
                    indented ? line_indent(b, line) : 0) == 0)
      continue;
    complete = false;
    if (!ending) {
      // The text ends before this line, with an empty line in its place.
      cut_text_short(b, line);
      if (line <= b.line_count) append_rows(t, b.text_lines[line], 0, static_cast<uint32_t>(line), true);
    }
    break;
  }
  close_rows(t, b.text_lines, static_cast<uint32_t>(b.line_count));
  b.rows = t.rows;
  b.row_capacity = t.capacity;
  b.row_limit = static_cast<int32_t>(t.next);
  return complete;
}

bool word_table_changed(const TextBuffer& b, const ValueTables& t) {
  for (int c = 0; c < 256; ++c) {
    if (b.cut_word_chars[c] != (is_word_char(t, static_cast<uint8_t>(c)) ? 1 : 0)) return true;
  }
  return false;
}

int recut_rows(TextBuffer& b, const ValueTables& t, Charset set) {
  if (b.rows == nullptr || !word_table_changed(b, t)) return 0;
  // A row must not end inside a word: its last character and the first of
  // the next row of the same line may not both be word characters. A row
  // that a run without blanks longer than the width filled is the one
  // exception, whatever the word table.
  auto wrapped_run = [&b](const Row& row) {
    return row.length == kRowWidth - line_indent(b, row.line) &&
           std::memchr(row.text, ' ', static_cast<size_t>(row.length)) == nullptr;
  };
  bool broken = false;
  for (int32_t r = 1; r + 1 < b.row_limit && !broken; ++r) {
    const Row& row = b.rows[r];
    const Row& after = b.rows[r + 1];
    if (after.line != row.line || row.length <= 0 || wrapped_run(row)) continue;
    broken = is_word_char(t, static_cast<uint8_t>(row.text[row.length - 1])) &&
             is_word_char(t, static_cast<uint8_t>(row.text[row.length]));
  }
  if (!broken) {
    remember_word_table(b, t);
    return 0;
  }
  return build_rows(b, t, set) ? 1 : 2;
}

size_t longest_row(const TextBuffer& b) {
  size_t longest = 0;
  for (int32_t r = 1; b.rows != nullptr && r < b.row_limit; ++r)
    if (b.rows[r].length > 0) longest = std::max(longest, static_cast<size_t>(b.rows[r].length));
  return longest;
}

}  // namespace text
