// The phrase report's text: the value header, the heading of a phrase entry
// and the entry itself, cut from the rows of a text. The workbench's writer
// and the command line's both make their reports with these.
#include "engine/search/report_text.h"

#include <cstdio>
#include <cstring>

#include "engine/text/text_buffer.h"

namespace search {

// Text is built by appending to the caller's string: a value header is formatted in a fixed buffer
// first, an entry is written straight into the string's storage by the inline templates. The view
// made here only borrows the rows, references and word table, so they must outlive it. Its
// first_word stays null, which makes row_stretch scan each row.
TextView text_view(const text::TextBuffer& b, const uint16_t* word_char) {
  TextView v{b.rows, b.row_limit, word_char};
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
  // "C:\TEXTS\A.TXT" gives "A.TXT"; a path ending in a separator gives "". The result points into
  // path.
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':') name = p + 1;
  return name;
}

void append_value_header(std::string& out, uint16_t value, const char* value_set, int32_t cypher_number,
                         const char* text_file, LineEnd line_end) {
  const char* eol = eol_text(line_end);
  char line[160];
  int n = value_set ? std::snprintf(line, sizeof line, "Phrase Value = %u     Value Set = %s    Text = %s",
                              static_cast<unsigned>(value), value_set, file_part(text_file ? text_file : ""))
              : std::snprintf(line, sizeof line, "Phrase Value = %u     Cypher Number = %ld    Text = %s",
                              static_cast<unsigned>(value), static_cast<long>(cypher_number),
                              file_part(text_file ? text_file : ""));
  if (n < 0) n = 0;
  // snprintf returns the untruncated length, so a long name must be cut to the 159 bytes line
  // really holds.
  if (n >= static_cast<int>(sizeof line)) n = sizeof line - 1;
  // A 60-byte line gets 38 - 30 = 8 blanks; from 76 bytes on, none.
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

void append_phrase_entry(std::string& out, const TextView& v, uint16_t found, const Place& first,
                         const Place& last, LineEnd eol) {
  const size_t at = out.size();
  // Room for the upper bound, since put_entry without kExact copies the whole leader past the
  // heading.
  out.resize(at + entry_bound(v, first, last));
  char* end = with_line_end(eol, [&](auto e) {
    return put_entry<decltype(e)::value>(&out[at], v, found, first, last);
  });
  // Drops the unused rest of the bound.
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace search
