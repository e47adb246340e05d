// Building the spreadsheet of a marked passage: counting its valued words,
// the cell width, the word line, the triangle of sums row by row with the
// progress lines and the abort question, and the texts of the display lines.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "engine/spreadsheet/triangle.h"
#include "platform/platform.h"
#include "spreadsheet/segment_words.h"
#include "spreadsheet/spreadsheet.h"
#include "engine/text/values.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace spreadsheet {

namespace {

void memory_box() {
  ui::message_box({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"}, 1, 1);
}

void too_few_words_box() {
  ui::message_box({"SPREADSHEET PROBLEM", " ", "A Request to Transfer Marked Text",
                   "Has Been Determined to Have Fewer", "Than Two Words in the Text Segment", " ",
                   "Please Select a Text Segment which", "Contains Two or More Words", " "},
                  1, 1);
}

// "YES - Abort   " gives true.
bool abort_wanted() {
  ui::MenuPosition position{1, 2};
  int choice = ui::choice_dialog({"SPREADSHEET Creation Manager", "Abort Spreadsheet Request?"},
                                 {"", "YES - Abort   ", "NO  - Continue"}, position, 1, 1, 1, 0);
  return choice == 1;
}

int fail_memory() {
  memory_box();
  release_spreadsheet();
  return -1;
}

// Digits of an unsigned number, written at out; returns how many.
int format_unsigned(uint16_t value, char* out) {
  auto r = std::to_chars(out, out + 8, static_cast<unsigned>(value));
  return static_cast<int>(r.ptr - out);
}

}  // namespace

Spreadsheet& sheet() {
  static Spreadsheet s;
  return s;
}

bool spreadsheet_exists() {
  const Spreadsheet& s = sheet();
  return s.lines.size() > 1 && s.lines[1].has_text;
}

void release_spreadsheet() {
  Spreadsheet& s = sheet();
  if (s.sums != nullptr) platform::pool_free(s.sums);
  if (s.counted > 0) platform::pool_release(s.counted);
  s = Spreadsheet{};
}

namespace {

// The word line: every valued run of word characters of the segment in a
// slot of the cell width, its value in the first row of sums.
void make_word_line(Spreadsheet& s, const char* segment, size_t length, uint32_t n, size_t width) {
  const int32_t W = s.cell_width;
  s.word_line.reserve(width);
  uint32_t j = 0;
  for_each_valued_word(segment, length, [&](size_t start, size_t size, uint16_t v) {
    if (j >= n) return;
    s.word_line.append(segment + start, size);
    s.word_line.append(static_cast<size_t>(W) - size, ' ');
    s.sums[s.row_start[1] + j] = v;
    ++j;
  });
  while (!s.word_line.empty() && s.word_line.back() == ' ') s.word_line.pop_back();
}

// The line table of a sheet of n words: the word line, then row r of sums
// indented by half a cell for each word past the first.
void make_line_table(Spreadsheet& s, uint32_t n, int32_t sum, int32_t width) {
  const int32_t W = s.cell_width, half = W / 2;
  s.lines.assign(static_cast<size_t>(n) + 3, SpreadsheetLine{});
  s.lines[0].indent = static_cast<uint16_t>(static_cast<uint32_t>(sum) & 0xFFFFu);
  s.lines[0].length = W;
  s.lines[1] = SpreadsheetLine{true, 0, width};
  for (uint32_t r = 0; r <= n; ++r) {
    const int32_t indent = half * static_cast<int32_t>(r);
    s.lines[r + 2] = SpreadsheetLine{true, indent, width + 2 - indent};
  }
}

// The triangle row by row: row r holds the sums of r + 1 words. The
// keyboard is looked at once per row. 0, or -2 when the user gave it up (the
// sheet is released).
int make_triangle(Spreadsheet& s, uint32_t n) {
  for (uint32_t r = 0; r < n; ++r) {
    const uint32_t k = n - r;
    fill_triangle_row(s.sums, s.row_start, n, r + 1);
    if (platform::char_waiting()) {
      ui::read_key();
      if (abort_wanted()) {
        release_spreadsheet();
        return -2;
      }
    }
    status_line(7, "%u Lines to Complete", k);
  }
  return 0;
}

}  // namespace

int build_only(const char* segment) {
  release_spreadsheet();
  if (segment == nullptr) segment = "";
  ui::put_line("Building Spreadsheet...", 3, 1);
  const size_t length = std::strlen(segment);

  // Counting pass: the valued words, the longest run of word characters and
  // the total of the word values.
  SegmentCount counted;
  count_valued_words(segment, length, counted, [](uint32_t) { return true; });
  const uint32_t n = counted.words;
  const size_t longest = counted.longest;
  const uint32_t total = counted.total;
  if (n < 2) {
    too_few_words_box();
    return -2;
  }
  // The word count is a 16-bit field; such a passage could never be held.
  if (n > 0xFFFFu) return fail_memory();

  // Widths. The digits come from the total of the words themselves, so a
  // cell always has room for its number and a blank.
  Spreadsheet& s = sheet();
  s.segment_total = static_cast<int32_t>(total);
  char digits[24];
  const int d = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(s.segment_total));
  const uint64_t w = cell_width(longest, d);
  const uint64_t width = static_cast<uint64_t>(n) * w;
  if (width > 0x3FFFFFFFu) return fail_memory();
  s.word_count = static_cast<uint16_t>(n);
  s.cell_width = static_cast<int32_t>(w);
  s.number_width = d;

  // Memory: the word line and the line table, then the triangle of sums.
  const size_t other = static_cast<size_t>(width) + 16 +
                       (static_cast<size_t>(n) + 3) * sizeof(SpreadsheetLine) +
                       (static_cast<size_t>(n) + 2) * sizeof(size_t);
  if (!platform::pool_reserve(other)) return fail_memory();
  s.counted = other;
  if (core::memory_low()) return fail_memory();
  const uint64_t cells = triangle_cells(n);
  s.sums = static_cast<uint16_t*>(platform::pool_calloc(static_cast<size_t>(cells), sizeof(uint16_t)));
  if (s.sums == nullptr) return fail_memory();
  s.sums_bytes = static_cast<size_t>(cells) * sizeof(uint16_t);
  if (core::memory_low()) return fail_memory();
  lay_out_triangle(n, s.row_start);

  make_word_line(s, segment, length, n, static_cast<size_t>(width));

  // The word values and their total.
  int32_t sum = 0;
  for (uint32_t k = 0; k < n; ++k) {
    sum += cell(1, static_cast<int>(k));
    status_line(6, "%u Words Processed", k + 1);
  }
  s.segment_total = sum;

  make_line_table(s, n, sum, static_cast<int32_t>(width));
  const cypher::CypherState& cy = cypher::cypher_state();
  s.build_cypher = cy.number;
  s.build_cycle = cy.cycle_text;
  s.build_value_set = cypher::value_set_name();

  if (make_triangle(s, n) != 0) return -2;

  if (core::memory_low()) return fail_memory();
  s.total_width = static_cast<int32_t>(width);
  s.line_limit = static_cast<int32_t>(n % 2 == 0 ? n + 3 : n + 2);
  return 0;
}

int build_spreadsheet(const char* segment) {
  int result = build_only(segment);
  if (result != 0) return result;
  view_spreadsheet(sheet().line_limit, sheet().total_width);
  return 0;
}

size_t line_text_length(int line) {
  const Spreadsheet& s = sheet();
  if (!spreadsheet_exists()) return 0;
  if (line == 1) return s.word_line.size();
  const int r = line - 2;
  if (r < 0 || r >= s.word_count) return 0;
  return static_cast<size_t>(s.cell_width / 2) * r +
         static_cast<size_t>(s.cell_width) * (s.word_count - r);
}

std::string line_text(int line, size_t from, size_t count) {
  const Spreadsheet& s = sheet();
  const size_t end = line_text_length(line);
  if (from >= end) return std::string();
  const size_t m = std::min(count, end - from);
  if (line == 1) return s.word_line.substr(from, m);
  const int r = line - 2;
  const size_t W = static_cast<size_t>(s.cell_width);
  const size_t indent = (W / 2) * static_cast<size_t>(r);
  std::string out(m, ' ');
  const size_t stop = from + m;
  size_t first = from > indent ? (from - indent) / W : 0;
  const size_t cells = static_cast<size_t>(s.word_count - r);
  char digits[8];
  for (size_t j = first; j < cells; ++j) {
    const size_t start = indent + W * j;
    if (start >= stop) break;
    const int nd = format_unsigned(cell(r + 1, static_cast<int>(j)), digits);
    for (int k = 0; k < nd; ++k) {
      const size_t at = start + static_cast<size_t>(k);
      if (at >= from && at < stop) out[at - from] = digits[k];
    }
  }
  return out;
}

}  // namespace spreadsheet
