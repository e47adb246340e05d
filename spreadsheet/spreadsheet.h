// The spreadsheet of a marked passage (the triangle of the sums of every run
// of consecutive valued words), its viewer and number find, Word View, and
// the printed and filed reports of both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace spreadsheet {

// ---------------------------------------------------------------- entries

// Display choice 4: the viewer on the spreadsheet in memory (or the box that
// there is none). Returns 0.
int spreadsheet_viewer();
// Display choice 3: Word View of the whole spreadsheet. Returns 0.
int word_view_display();
// "Word View" of the Text Process Selection Menu: the passage's words and
// values without a spreadsheet. Returns 0.
int word_view_passage(const char* passage);
// Frees the spreadsheet (a new build, a new text or a dictionary load). Safe
// when none exists.
void release_spreadsheet();

// ---------------------------------------------------------------- the sheet

// One display line. The text of a triangle row is not stored: it is made
// from the sums when it is shown, printed or filed (see line_text), so the
// memory a sheet takes is the triangle of 16-bit sums alone.
struct SpreadsheetLine {
  bool has_text = false;
  int32_t indent = 0;
  int32_t length = 0;
};

// Widths are kept in 32 bits: n x W and the line lengths of a long passage do
// not fit the 16 bits of the old design.
struct Spreadsheet {
  uint16_t word_count = 0;   // n
  int32_t cell_width = 0;    // W, even, at least 4
  int32_t number_width = 0;  // D, digits of the segment total
  int32_t segment_total = 0;
  std::string word_line;     // each word in a slot of W, trailing blanks cut
  // sums of L words starting at word j: sums[row_start[L] + j], L = 1..n,
  // j = 0..n-L. Pool memory.
  uint16_t* sums = nullptr;
  size_t sums_bytes = 0;
  size_t counted = 0;  // word line and line table, counted against the pool
  std::vector<size_t> row_start;
  std::vector<SpreadsheetLine> lines;  // 0 .. n+2
  int32_t line_limit = 0;
  int32_t total_width = 0;
  int32_t build_cypher = 0;
  std::string build_cycle;
  std::string build_value_set;  // short name of the value set in use, or empty
};
Spreadsheet& sheet();
bool spreadsheet_exists();

// Builds the spreadsheet of a segment and views it ("Spreadsheet" of the
// Text Process Selection Menu): 0, -1 memory (box shown), -2 refused or
// abandoned.
int build_spreadsheet(const char* segment);
// The same without opening the viewer (the build's steps 1 to 10 and its
// final memory test).
int build_only(const char* segment);

// The sum of `words` consecutive words from word `first` (both from the
// triangle; words >= 1, first + words <= n).
inline uint16_t cell(int words, int first) { return sheet().sums[sheet().row_start[words] + first]; }
// The text of display line `line` (1 .. n+2) from character `from`, at most
// `count` characters, ending where the line's text ends.
std::string line_text(int line, size_t from, size_t count);
// Characters of the text of display line `line`.
size_t line_text_length(int line);

// ---------------------------------------------------------------- viewer

int view_spreadsheet(int line_limit, int total_width);

struct ViewCursor {
  int32_t line = 2;
  int32_t row = 2;
  int32_t col = 0;
  int32_t col_end = 0;
};
struct SearchHit {
  uint16_t line;
  uint16_t start_word;
  int32_t column;
};
struct ViewerState {
  ViewCursor cursor;
  int32_t top_line = 1;     // T
  int32_t window_left = 0;  // h
  int32_t filled = 0;       // count of filled window rows
  std::vector<SearchHit> hits;
  size_t hits_counted = 0;  // bytes of the hit list counted against the pool
  bool search_active = false;
};
ViewerState& viewer_state();
// Collects the hits of a number the way F does; false when the list could not
// grow (memory box shown, list cleared).
bool collect_hits(uint16_t number);
void clear_hits();

// ---------------------------------------------------------------- Word View

struct WordViewLine {
  const char* text = nullptr;  // into the buffer's words or values line
  int32_t length = 0;
};
struct WordViewBuffer {
  std::vector<WordViewLine> records;  // record 0 stays empty
  int32_t count = 0;
  std::string words, values, blanks;
  size_t counted = 0;  // bytes counted against the pool
  int32_t report_cypher = 0;
  std::string report_cycle;
  std::string report_value_set;
};
WordViewBuffer& word_view_buffer();
void free_word_view();

// Frees the previous buffer and builds a new one from a words line and a
// values line (copied, padded with blanks to length) with cell width W.
// Returns count, or 0 after the memory box.
int build_word_view(const std::string& words, const std::string& values, int32_t length,
                    int32_t cell_width);
// The Word View screen over the current buffer. 0, or -1 when the screen
// could not be saved (memory box shown).
int word_view(int count, const std::string& header, const std::string& line_value);
// A passage straight from Block View or Line View, up to 512 words.
int word_view_direct(const char* segment);

// ---------------------------------------------------------------- reports

struct ReportState {
  int report_spacing = 1;  // empty lines after each triangle row: 0, 1, 2
  int16_t word_view_choice = 1;
};
ReportState& report_state();

void spreadsheet_print_menu();
int print_spreadsheet();
int file_spreadsheet();
int word_view_print_menu(int count, const std::string& line_value);
int print_word_view_formatted(int count, const std::string& line_value);
int print_word_view_plain(int count, const std::string& line_value);
int file_word_view(int count, const std::string& line_value);

// The lines of the three Word View reports: the header (with its empty lines)
// and the body, each ending in a line end.
std::string word_view_header(const std::string& line_value, int empty_lines);
std::string word_view_body_line(int record);

}  // namespace spreadsheet
