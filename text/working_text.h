// The workbench's working text, its value tables and its character set: the
// one instance of each that the screens work on, and the rules of
// engine/text/ over them, so that a screen says word_value(p, n) for the
// engine's word_value(values(), p, n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace text {

// The workbench's value tables and working text.
ValueTables& values();
TextBuffer& text_buffer();

// ---------------------------------------------------------------- charset

// The set chosen in the options, and telling the screen to show it.
Charset current_charset();
void apply_charset_to_screen();
// Makes a set the chosen one: the options (raising options_change), the
// screen, then the hook below. Nothing happens when it is already chosen.
void choose_charset(Charset set);
// Called, when set, after choose_charset changed the set (whoever fills the
// value tables from Unicode fills them again in the new set).
void set_charset_changed_hook(void (*hook)());
// True when the working text was loaded from UTF-8: reports and word lists
// made from it are written in UTF-8 (through unicode_of in the current set).
bool text_from_utf8();
// A report's text as it goes to its file: in UTF-8 (current set) when the
// working text came from UTF-8, else the same bytes.
std::string report_bytes(const std::string& codes);

// ---------------------------------------------------------------- values

inline bool is_word_char(uint8_t c) { return is_word_char(values(), c); }
inline WordScan next_word(const char* text, int limit) { return next_word(values(), text, limit); }
inline int16_t word_value(const char* text, int length) { return word_value(values(), text, length); }
inline int32_t range_value(const char* text, int limit) { return range_value(values(), text, limit); }
inline void set_hyphen_mode(int on) { set_hyphen_mode(values(), on); }
inline void set_maqaf_mode(int on) { set_maqaf_mode(values(), on, current_charset()); }
// Under the current set.
inline void apply_maqaf_mode(ValueTables& t) { apply_maqaf_mode(t, current_charset()); }

// ---------------------------------------------------------------- the text

inline bool text_loaded() { return text_buffer().text_lines != nullptr; }
inline const char* text_line(int line) { return text_buffer().text_lines[line]; }
inline const Row& text_row(int row) { return text_buffer().rows[row]; }
inline size_t longest_row() { return longest_row(text_buffer()); }
inline bool build_rows() { return build_rows(text_buffer(), values(), current_charset()); }
inline void release_text() { release_text(text_buffer()); }
inline int count_line_rows(const char* line, int n) { return count_line_rows(values(), current_charset(), line, n); }
template <class Emit>
void cut_line(const char* line, int n, Emit emit, bool fit = true, int indent = 0) {
  cut_line(values(), current_charset(), line, n, emit, fit, indent);
}
inline bool word_table_changed() { return word_table_changed(text_buffer(), values()); }
inline int recut_rows() { return recut_rows(text_buffer(), values(), current_charset()); }
inline void remember_word_table() { remember_word_table(text_buffer(), values()); }
// True when every row still ends at a word boundary under the current word
// table; rows are cut again (and true returned) when not, the box shown
// when the row table could not grow.
bool rows_rebuilt();

// Select: "Select a Text File": choose a text with the file selection manager and
// load it. 1 when a text was loaded, -2 when the user cancelled, -1 when no
// file matched (or the chosen file could not be opened).
int select_text_file();
// Loads the text at a DOS path into the buffer; above 0 when loaded. A file
// that cannot be opened leaves the previous text (and its name) as it was.
int load_text(const char* path);
// Puts Block View and Line View back to the top of the text.
void reset_view_positions();
// Releases the current text and the spreadsheet, loads working_text_file
// with the progress lines, cutting each line into rows as it is stored; the
// load stops before the rows pass kMaxRowLimit. 1 when loaded, -1 when the
// file could not be opened (nothing changed then).
int load_working_text();
// Reads a file in text mode into a line table (see LineTable), a large
// block at a time. With show_progress the "Loading" lines are shown while it
// reads. The table's lines are bounded by memory alone (the dictionary
// reader). On failure to open the table has no lines (lines null) and the
// error box has been shown. When the read stops early the box has been shown
// and an empty line still ends the table.
LineTable load_text_file(const char* name, int show_progress);

// ---------------------------------------------------------------- words

inline int16_t first_word_from(int16_t row, int16_t& start, int16_t& end) {
  return first_word_from(text_buffer(), values(), row, start, end);
}
inline int16_t next_valued_word(int16_t row, int16_t& start, int16_t& end, bool wrap) {
  return next_valued_word(text_buffer(), values(), row, start, end, wrap);
}
inline int16_t previous_valued_word(int16_t row, int16_t& start, int16_t& end, bool wrap) {
  return previous_valued_word(text_buffer(), values(), row, start, end, wrap);
}
inline bool first_valued_word_of_row(int32_t row, int16_t& start, int16_t& end) {
  return first_valued_word_of_row(text_buffer(), values(), row, start, end);
}
inline bool last_valued_word_of_row(int16_t row, int16_t& start, int16_t& end) {
  return last_valued_word_of_row(text_buffer(), values(), row, start, end);
}
inline bool row_has_value_from(int16_t row, int column) { return row_has_value_from(text_buffer(), values(), row, column); }
inline int32_t words_total(WordPos from, WordPos to) { return words_total(text_buffer(), values(), from, to); }
inline int32_t rows_total(int32_t from_row, int from_column, int32_t to_row, int to_column) {
  return rows_total(text_buffer(), values(), from_row, from_column, to_row, to_column);
}

// Brings segment_total and summed_to up to date for the words from start to
// end; incremental adds or subtracts only what lies between summed_to and
// end.
void update_segment_total(WordPos start, WordPos end, bool incremental);
// Where update_segment_total has summed to.
WordPos& summed_to();
// The characters of the rows from start to end that hold a value, as a new
// pool string (free with free_marked_text); null when memory is short.
char* marked_text(WordPos start, WordPos end);
void free_marked_text(char* text);
// The "Hyphen Status" box that Block View and Line View show after H.
void show_hyphen_status();

}  // namespace text
