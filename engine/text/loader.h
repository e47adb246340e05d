// Reading a text's bytes into stored lines, and into rows as each line is
// stored: one loader for the workbench's file, read a block at a time, and
// for a text the command line holds whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/buffer_internal.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace text {

// What a load keeps to.
struct LoadRules {
  // A UTF-8 text's characters are read in this set, and the rows are cut by
  // its letters (and the word characters of the load's value tables).
  Charset set = Charset::latin;
  // Rows that show whole in Block View's cells (the working text's); false
  // keeps the word rule's rows (a text read for the command line, never
  // shown). See cut_line.
  bool fit_rows = true;
  // The most row numbers, the entry at row_limit included, and the most
  // line numbers, the ending empty line's included: the working text keeps
  // both within signed 16 bits.
  int32_t row_cap = kMaxRowLimit;
  uint32_t line_limit = kMaxRowLimit - 1;
  // The pool's free bytes at start-up: the load stops once less than a
  // quarter of that is free, the line that crossed the threshold kept.
  // 0: no such stop.
  uint32_t memory_baseline = 0;
  // A long UTF-8 text is converted on the helper threads, which take one
  // job at a time: a load on a thread of its own, beside another, converts
  // on its own thread alone (the same codes).
  bool helpers = true;
};

// A load under way, fed its bytes in order. The caller sets convert (the
// bytes are UTF-8 to be read in the set) and file_lines before the first
// bytes; the rest is the loader's.
struct TextLoad {
  LoadRules rules;
  const ValueTables* tables = nullptr;
  LineTable table;  // stopped says why the load ended early
  RowTable rows;    // when cut_rows: the rows, cut as each line is stored
  bool cut_rows = false;
  bool convert = false;
  // When given: the line of the file each stored line begins on (entry 0
  // unused; a file line longer than kMaxStoredLine is stored in pieces).
  std::vector<uint32_t>* file_lines = nullptr;
  // True once the ending empty line (and its row) is stored.
  bool ended = false;
  // No more bytes are taken: the load stopped, or never started.
  bool finished = false;

  char* pending = nullptr;  // the line under way (kMaxStoredLine + 1)
  int pending_length = 0;
  uint32_t counter = 1;     // the next line number
  // A labelled text is known from its first line with anything but blanks
  // (-1 until then); its lines are stored without their references.
  int labelled = -1;
  bool split_labels = true;  // false: the caller takes the references off
  bool line_start = true;    // the next piece begins a line
  std::string ref;           // the reference of the line under way
  std::string carry;         // UTF-8 bytes after the last line feed
  uint32_t line_in_file = 1;
};

// Begins a load: false (the table stopped for memory, the load finished)
// when the pool cannot give its first room. With cut_rows each stored line
// is cut into rows at once and the load stops before the rows pass the
// rules' cap.
bool start_load(TextLoad& load, const LoadRules& rules, const ValueTables& tables, bool cut_rows);
// The next bytes of the text. A UTF-8 text is converted in pieces that end
// at a line feed, so that no character is split; what follows the last line
// feed waits for the next bytes.
void load_bytes(TextLoad& load, const char* bytes, size_t n);
// After the last bytes: what still waits is stored, the last line having
// had no line feed.
void finish_lines(TextLoad& load);
// An empty line ends every text, so the views and the find have a last line
// they never show and never run past. Without room for it (or its row) the
// last line read becomes the ending line, and ended stays false.
void end_load(TextLoad& load);
// Frees what the load used beside its table; a table in which not even the
// ending line could be stored is freed too (stopped for memory).
void close_load(TextLoad& load);
// Puts a closed load's lines and rows in a released buffer, with the rules'
// row cap and fit.
void install_text(TextLoad& load, TextBuffer& b);

// A text held whole in memory, loaded into the buffer (released first):
// converted into the rules' set as a whole when it is UTF-8 beyond ASCII, a
// labelled text's references taken off each whole line before it is cut
// into stored lines. file_lines, when given, as TextLoad's.
struct TextLoaded {
  // False when the load stopped short (memory, or the rules' limits): the
  // buffer is then released.
  bool complete = false;
  uint32_t placeholders = 0;  // characters the set does not hold
  bool labelled = false;
};
TextLoaded load_text(const char* bytes, size_t n, const LoadRules& rules, const ValueTables& tables, TextBuffer& b,
                     std::vector<uint32_t>* file_lines = nullptr);

}  // namespace text
