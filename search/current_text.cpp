// The report's text from the working text and the values in use, for the
// workbench's report (the command line passes its own).
#include "cypher/value_sets.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "search/search.h"
#include "text/working_text.h"

namespace search {

TextView current_text() { return text_view(text::text_buffer(), text::values().word_char); }

void append_value_header(std::string& out, uint16_t value, int32_t cypher_number, const char* text_file,
                         LineEnd eol) {
  const cypher::ValueSet* set = cypher::current_value_set();
  append_value_header(out, value, set != nullptr ? set->name.c_str() : nullptr, cypher_number, text_file, eol);
}

void append_phrase_entry(std::string& out, uint16_t found, const Place& first, const Place& last, LineEnd eol) {
  append_phrase_entry(out, current_text(), found, first, last, eol);
}

}  // namespace search
