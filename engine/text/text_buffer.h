// A text in memory: its stored lines and display rows, and the word steps
// and totals that walk its rows (Block View, the value find and the phrase
// search all move through the text with these). Every rule here is given
// the buffer, the value tables and the character set it works with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/charset.h"
#include "engine/text/values.h"

namespace text {

// ---------------------------------------------------------------- buffer

// A stored line is read in pieces of at most this many characters.
constexpr int kMaxStoredLine = 16383;
// Row and line numbers are signed 16-bit everywhere, and the entry at
// row_limit must exist too: a text never has more rows than this.
constexpr int kMaxRowLimit = 32767;

// A display row: a slice of its stored line (no copy). The working text's
// line numbers stay within 16 bits; a text read for the command line may
// have more lines.
struct Row {
  const char* text = nullptr;
  int16_t length = 0;
  int32_t line = 0;
};

// A place in the rows: a row number and a character offset in that row.
struct WordPos {
  int16_t row = 0;
  int16_t column = 0;
};

// A table of stored lines numbered from 1, each a NUL-terminated string
// counted against the memory pool. Entry 0 is unused. The working text's
// lines stay within its 16-bit line numbers; a table read for its caller
// (a dictionary) may hold more.
struct LineTable {
  char** lines = nullptr;
  uint32_t capacity = 0;
  uint32_t line_count = 1;
  // Why the read ended early: 0 read to the end, 1 memory, 2 row numbers.
  int stopped = 0;
  // The file was UTF-8 and its characters were read in the character set;
  // placeholders counts those the set does not hold.
  bool from_utf8 = false;
  uint32_t placeholders = 0;
  // A labelled text (engine/valued_text.h): its lines were stored without
  // their references, which refs holds by line number (refs[0] unused).
  bool labelled = false;
  std::vector<std::string> refs;
};

// A text: the workbench's working text, or one read for the command line.
struct TextBuffer {
  char** text_lines = nullptr;  // absent while no text is loaded
  uint32_t line_capacity = 0;
  int32_t line_count = 1;
  Row* rows = nullptr;          // rows 1 .. row_limit (that one empty)
  uint32_t row_capacity = 0;
  int32_t row_limit = 1;
  // The most rows build_rows cuts, the entry at row_limit included: the
  // working text keeps its row numbers within signed 16 bits; a text read
  // for the command line is not held to that.
  int32_t row_cap = kMaxRowLimit;
  // The rows show whole in Block View's cells (cut_line's fit): the working
  // text's. A text read for the command line keeps the word rule's rows.
  bool fit_rows = true;
  // The word-character flags the rows were cut with; when the word table
  // changes, rows that now end inside a word are cut again.
  uint8_t cut_word_chars[256] = {};
  // Counts every cutting and release of the rows: what was worked out from
  // the rows is still good while the count is the one it was made with.
  uint32_t generation = 0;
  // Called, when set, just before the rows are cut again or released, so
  // that a module keeping something worked out from them can free it.
  void (*rows_changing)() = nullptr;
  // The text was read from UTF-8 and converted into the character set.
  bool from_utf8 = false;
  // A labelled text: each line's reference (in the set's codes) by line
  // number, the lines stored without them.
  bool labelled = false;
  std::vector<std::string> line_refs;
};
// The length of the longest row of the text (0 when none is loaded).
size_t longest_row(const TextBuffer& b);

void free_line_table(LineTable& table);
// Room for at least `needed` entries in a pool-counted line table, doubling
// from 12. False (table unchanged) when the pool cannot give it.
bool grow_lines(char**& lines, uint32_t& capacity, uint32_t needed);
// A stored line: the characters with every code below 32 made a blank, as
// a new pool string; null when the pool is spent.
char* store_line(const char* characters, int n);
// Cuts text-mode characters into stored lines: a line ends after its line
// feed, or once it holds kMaxStoredLine characters. pending (room for
// kMaxStoredLine + 1) collects the line under way across calls;
// store(pending, length) takes each finished one and returns false to stop
// the cutting. False when stopped.
template <class Store>
bool split_lines(const char* bytes, size_t n, char* pending, int& pending_length, Store store) {
  size_t at = 0;
  while (at < n) {
    const size_t room = static_cast<size_t>(kMaxStoredLine - pending_length);
    const size_t span = n - at < room ? n - at : room;
    const char* feed = static_cast<const char*>(std::memchr(bytes + at, '\n', span));
    const size_t k = feed != nullptr ? static_cast<size_t>(feed - (bytes + at)) + 1 : span;
    if (feed == nullptr && k < room) {
      // The characters end inside the line.
      std::memcpy(pending + pending_length, bytes + at, k);
      pending_length += static_cast<int>(k);
      return true;
    }
    bool stored;
    if (pending_length == 0) {
      stored = store(bytes + at, static_cast<int>(k));
    } else {
      std::memcpy(pending + pending_length, bytes + at, k);
      stored = store(pending, pending_length + static_cast<int>(k));
      pending_length = 0;
    }
    at += k;
    if (!stored) return false;
  }
  return true;
}
// Cuts text_lines into rows by the word characters of the tables and the
// letters of the set. False when the row table could not grow (the text is
// then cut short at a line end, still ended by an empty line).
bool build_rows(TextBuffer& b, const ValueTables& t, Charset set);
// Frees the lines and rows; line_count and row_limit become 1.
void release_text(TextBuffer& b);

// How many rows a line of n characters is cut into.
int count_line_rows(const ValueTables& t, Charset set, const char* line, int n);
// Calls emit(start, length) for each row of a line, in order, cut by the
// word characters of the tables and the letters of the set. With fit false
// the rows are the word rule's alone (see below), wider than Block View
// where the rule makes them so: a text read for the command line, whose
// rows are never shown.
// An indent cuts the rows as if Block View were that many cells narrower:
// its cells hold the line's reference.
template <class Emit>
void cut_line(const ValueTables& t, Charset set, const char* line, int n, Emit emit, bool fit = true, int indent = 0);

// Block View shows a labelled line's reference, or the part of it that
// changes from the line before, dimmed, and a blank after it, in front of
// the line's first row; each row of the line gives up those cells
// (label_indent of the shown part's length), so that all of its text shows.
// A line without a reference gives up none. A reference takes at most
// kLabelCells cells; a longer one is shown cut.
constexpr int kLabelCells = 20;
constexpr int label_indent(size_t ref_length) {
  return ref_length == 0 ? 0 : (ref_length < static_cast<size_t>(kLabelCells) ? static_cast<int>(ref_length) : kLabelCells) + 1;
}
// The part of a line's reference Block View shows, given the reference of
// the line before: after its last blank ("24:11" of "2Chr 24:11") when the
// part before that blank (the book) is the line before's; else all of it
// (a book's first verse, a reference without a blank). The status line
// shows the whole reference of the cursor's verse.
std::string_view shown_label(std::string_view ref, std::string_view previous);
// The shown part of a line's reference in a labelled text whose rows are
// shown (fit_rows), else empty.
std::string_view line_label(const TextBuffer& b, int32_t line);
// The indent of a line of the buffer: label_indent of its line_label.
int line_indent(const TextBuffer& b, int32_t line);

// True when the word table differs from the one the rows were cut with.
bool word_table_changed(const TextBuffer& b, const ValueTables& t);
// 0 the rows still end at word boundaries under the tables' word
// characters, 1 they were cut again, 2 cut again but short (the row table
// could not grow). Cheap when the word table has not changed since the rows
// were cut.
int recut_rows(TextBuffer& b, const ValueTables& t, Charset set);
// Notes the word characters the rows are cut with.
void remember_word_table(TextBuffer& b, const ValueTables& t);

// ---------------------------------------------------------------- words

// Words are runs of the tables' word characters, valued by their
// character values.
//
// A row's first word (valued or not) at or after its start, searching the
// following rows too. The row where it was found, or a row at or beyond
// row_limit when there is none (start and end then unchanged).
int16_t first_word_from(const TextBuffer& b, const ValueTables& t, int16_t row, int16_t& start, int16_t& end);
// The next valued word after the word ending at end on row; with wrap the
// following row is searched too. Nothing found: start 0, end 1 and the last
// row searched.
int16_t next_valued_word(const TextBuffer& b, const ValueTables& t, int16_t row, int16_t& start, int16_t& end,
                         bool wrap);
// The valued word before the one starting at start on row; with wrap the
// previous row is searched too. Nothing found: start 0, end 1 and the first
// row searched.
int16_t previous_valued_word(const TextBuffer& b, const ValueTables& t, int16_t row, int16_t& start, int16_t& end,
                             bool wrap);
// The first valued word of a row: false (start 0, end 1) when it has none.
bool first_valued_word_of_row(const TextBuffer& b, const ValueTables& t, int32_t row, int16_t& start, int16_t& end);
bool last_valued_word_of_row(const TextBuffer& b, const ValueTables& t, int16_t row, int16_t& start, int16_t& end);
// True when some character of the row from the column on has a value.
bool row_has_value_from(const TextBuffer& b, const ValueTables& t, int16_t row, int column);
// The sum of the values of the words that start in [from, to), walking row
// by row; each word's 16-bit value counts with its sign.
int32_t words_total(const TextBuffer& b, const ValueTables& t, WordPos from, WordPos to);
// The same between two places given by row and column, for texts with more
// rows than a WordPos can name.
int32_t rows_total(const TextBuffer& b, const ValueTables& t, int32_t from_row, int from_column, int32_t to_row,
                   int to_column);

// ---------------------------------------------------------------- cutting

// The cells Block View shows of a row: no row holds more characters than
// these but for blanks at its end.
constexpr int kRowWidth = 77;

// A row is closed as soon as it would reach its 80th character, before the
// last word completed since it began; with no such word, just before the
// separator it reached, or before the word it is in, or, when one word fills
// the whole row, after that word. The cutting only looks at the characters
// around each place a row may close: from the 80th character of the row back
// to the last word completed, and past a word longer than a row to its end.
//
// A row that rule makes which would not show whole in kRowWidth cells (a
// character other than a blank past them), or which would end between two
// letters of the character set (a word the value tables leave partly
// unvalued), is cut by the blanks instead, so that what the value tables say
// plays no part: it ends before the run of characters between blanks that
// passes the width (its blanks kept), and a run longer than the width from
// the row's start goes on on the next row.
template <class Emit>
void cut_line(const ValueTables& t, Charset set, const char* line, int n, Emit emit, bool fit, int indent) {
  const int width = kRowWidth - indent;
  if (n <= width) {
    emit(0, n);
    return;
  }
  // The table is read through a plain pointer: this is the load's inner loop.
  const uint16_t* const word_char = t.word_char;
  auto word = [&](int i) { return word_char[static_cast<uint8_t>(line[i])] != 0; };
  // Where the word rule closes the row begun at row_start; n when the rest
  // of the line is the row.
  auto word_rule_cut = [&](int row_start) {
    const int i = row_start + 79 - indent;  // the row's 80th character (less the indent)
    if (i >= n) return n;
    // The start of the word at i, if it is in one.
    int word_begins = i;
    if (word(i)) {
      while (word_begins > row_start && word(word_begins - 1)) --word_begins;
    }
    // The last word completed before i, when it began after the row's start.
    int j = word(i) ? word_begins - 1 : i;
    while (j > row_start && !word(j)) --j;
    if (j > row_start && word(j)) {
      int completed = j;
      while (completed > row_start && word(completed - 1)) --completed;
      if (completed > row_start) return completed;
    }
    // No word to cut before (a run of separators): close the row here,
    // which never splits a word because this character is none.
    if (!word(i)) return i;
    // Inside a word that began in this row: the row ends before it.
    if (word_begins > row_start) return word_begins;
    // One word fills the whole row; it stays whole and the row ends after it.
    int after = i + 1;
    while (after < n && word(after)) ++after;
    return after;
  };
  const uint8_t* const letter = letter_codes(set);
  auto splits_letters = [&](int cut) {
    return cut < n && letter[static_cast<uint8_t>(line[cut - 1])] && letter[static_cast<uint8_t>(line[cut])];
  };
  auto shows_whole = [&](int row_start, int cut) {
    for (int k = row_start + width; k < cut; ++k)
      if (line[k] != ' ') return false;
    return true;
  };
  // The cut by the blanks of a row that passes the width.
  auto fitting_cut = [&](int row_start) {
    int cut = row_start + width;
    if (line[cut] == ' ') {
      while (cut < n && line[cut] == ' ') ++cut;
      return cut;
    }
    int run = cut;
    while (run > row_start && line[run - 1] != ' ') --run;
    return run > row_start ? run : cut;
  };
  int row_start = 0;
  for (;;) {
    int cut = word_rule_cut(row_start);
    if (fit && (!shows_whole(row_start, cut) || splits_letters(cut))) cut = fitting_cut(row_start);
    if (cut >= n) break;
    emit(row_start, cut - row_start);
    row_start = cut;
  }
  emit(row_start, n - row_start);
}

}  // namespace text
