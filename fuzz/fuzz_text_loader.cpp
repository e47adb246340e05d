// Fuzz target: a text file as the working text. Any bytes load into lines
// and display rows that hold together (rows that cover their lines in order
// and never end inside a word, an empty line and row at the end), Block
// View and Line View walk them, and the file itself is never touched.
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "fuzz_support.h"
#include "search/search.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/keys.h"

namespace {

void check_buffer() {
  const text::TextBuffer& b = text::text_buffer();
  fuzzing::require(b.line_count >= 1 && b.row_limit >= 1, "text without its ending line");
  fuzzing::require(b.text_lines[b.line_count] != nullptr && b.text_lines[b.line_count][0] == '\0',
                   "text not ended by an empty line");
  fuzzing::require(b.row_limit <= text::kMaxRowLimit, "more rows than row numbers");
  // The rows of a line follow each other without gaps, cover it whole and
  // never end inside a word, but for a run of characters without a blank
  // longer than a row, which goes on on the next row.
  const char* next = nullptr;
  int line = 0;
  for (int r = 1; r < b.row_limit; ++r) {
    const text::Row& row = b.rows[r];
    fuzzing::require(row.length >= 0, "display row of negative length");
    fuzzing::require(row.line >= 1 && row.line <= b.line_count, "display row of no stored line");
    const char* text = b.text_lines[row.line];
    const size_t n = std::strlen(text);
    if (row.line != line) {
      fuzzing::require(line == 0 || next == b.text_lines[line] + std::strlen(b.text_lines[line]),
                       "rows do not cover their line");
      fuzzing::require(row.line > line, "rows out of line order");
      fuzzing::require(row.text == text, "first row of a line not at its start");
      line = row.line;
    } else {
      fuzzing::require(row.text == next, "gap or overlap between rows");
      if (text::is_word_char(static_cast<uint8_t>(row.text[-1])) &&
          text::is_word_char(static_cast<uint8_t>(row.text[0]))) {
        const char* from = row.text;
        const char* to = row.text;
        while (from > text && from[-1] != ' ') --from;
        while (*to != '\0' && *to != ' ') ++to;
        // A labelled line's rows are narrower by the reference they show.
        fuzzing::require(to - from > text::kRowWidth - text::line_indent(b, row.line), "row ends inside a word that fits a row");
      }
    }
    fuzzing::require(row.text + row.length <= text + n, "display row past its line");
    next = row.text + row.length;
  }
  fuzzing::require(b.rows[b.row_limit].length == 0, "last row not empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::fresh_machine();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::put_file("TEXTS/IN.TXT", bytes);
  int loaded = 0;
  if (!fuzzing::run_with_keys({}, [&] { loaded = text::load_text("C:\\TEXTS\\IN.TXT"); })) return 0;
  fuzzing::require(fuzzing::get_file("TEXTS/IN.TXT") == bytes, "text file changed by loading it");
  if (loaded <= 0 || !text::text_loaded()) return 0;
  check_buffer();

  // Walk, mark and total a block, find a value, switch to Line View and back.
  fuzzing::run_with_keys({ui::key::RIGHT, ui::key::RIGHT, '+', ui::key::RIGHT, ui::key::RIGHT, ui::key::DOWN,
                          ui::key::PGDN, ui::key::END, ui::key::LEFT, ui::key::PGUP, ui::key::HOME, '-',
                          'F', '4', '2', ui::key::ENTER, ui::key::ESC, 'N', ui::key::ESC, ui::key::ESC},
                         [] { text::block_view(0); });
  check_buffer();
  fuzzing::run_with_keys({ui::key::DOWN, ui::key::PGDN, ui::key::RIGHT, ui::key::END, ui::key::UP,
                          ui::key::LEFT, ui::key::HOME, ui::key::ESC},
                         [] { text::line_view(); });
  // A marked block handed to the spreadsheet (Enter, then its first item),
  // walked in the viewer and shown in Word View.
  fuzzing::run_with_keys({'+', ui::key::RIGHT, ui::key::RIGHT, ui::key::RIGHT, ui::key::ENTER, ui::key::ENTER,
                          ui::key::RIGHT, ui::key::DOWN, ui::key::END, ui::key::ENTER, ui::key::ESC, ui::key::ESC,
                          ui::key::ESC},
                         [] { text::block_view(0); });
  check_buffer();
  // A phrase search over a small range, reported to the printer.
  fuzzing::run_with_keys({ui::key::ENTER}, [] { search::phrase_search(1, 40); });
  // The word table changes under the loaded rows (hyphen mode, a cypher).
  text::set_hyphen_mode(text::values().hyphen_mode ? 0 : 1);
  text::rows_rebuilt();
  check_buffer();
  return 0;
}
