// The phrase report's text: the value header, the heading of a phrase entry
// and the entry itself, cut from the rows of a text. The workbench's writer
// and the command line's both make their reports with these.
#include "engine/search/report_text.h"

#include <cstdio>
#include <cstring>

#include "cypher/value_sets.h"
#include "search/search.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace search {

TextView current_text() {
  const text::TextBuffer& b = text::text_buffer();
  TextView v{b.rows, b.row_limit, text::values().word_char};
  if (b.labelled) v.line_refs = b.line_refs.data();
  return v;
}

const char* eol_text(LineEnd e) {
  switch (e) {
    case LineEnd::crlf: return "\r\n";
    case LineEnd::lfcr: return "\n\r";
    case LineEnd::cr: return "\r";
    case LineEnd::lf: break;
  }
  return "\n";
}

const char* file_part(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':') name = p + 1;
  return name;
}

void append_value_header(std::string& out, uint16_t value, int32_t cypher_number,
                         const char* text_file, LineEnd line_end) {
  const char* eol = eol_text(line_end);
  char line[160];
  const cypher::ValueSet* set = cypher::current_value_set();
  int n = set ? std::snprintf(line, sizeof line, "Phrase Value = %u     Value Set = %s    Text = %s",
                              static_cast<unsigned>(value), set->name.c_str(), file_part(text_file ? text_file : ""))
              : std::snprintf(line, sizeof line, "Phrase Value = %u     Cypher Number = %ld    Text = %s",
                              static_cast<unsigned>(value), static_cast<long>(cypher_number),
                              file_part(text_file ? text_file : ""));
  if (n < 0) n = 0;
  if (n >= static_cast<int>(sizeof line)) n = sizeof line - 1;
  const int pad = 38 - n / 2;
  const std::string rule(80, '-');
  out += eol;
  out += eol;
  out += rule;
  out += eol;
  if (pad > 0) out.append(static_cast<size_t>(pad), ' ');
  out.append(line, static_cast<size_t>(n));
  out += eol;
  out += rule;
  out += eol;
  out += eol;
}

void append_phrase_entry(std::string& out, uint16_t found, const Place& first, const Place& last,
                         LineEnd eol) {
  append_phrase_entry(out, current_text(), found, first, last, eol);
}

void append_phrase_entry(std::string& out, const TextView& v, uint16_t found, const Place& first,
                         const Place& last, LineEnd eol) {
  const size_t at = out.size();
  out.resize(at + entry_bound(v, first, last));
  char* end = with_line_end(eol, [&](auto e) {
    return put_entry<decltype(e)::value>(&out[at], v, found, first, last);
  });
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace search
