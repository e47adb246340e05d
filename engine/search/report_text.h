// The phrase report's text as printer and file receive it: value headers
// and phrase entries cut from the rows of a text. The entry writers are
// inline so that a writer filling a large buffer keeps them in its loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/search/phrase_walk.h"
#include "engine/text/text_buffer.h"

namespace search {

// The rows and the word characters a phrase entry is cut from.
struct TextView {
  const text::Row* rows = nullptr;
  int32_t limit = 0;
  const uint16_t* word = nullptr;
  // By row: the column of its first word character, its length when it has
  // none. Null: each row is scanned instead.
  const int16_t* first_word = nullptr;
  // A labelled text's references by line number (codes of the character
  // set; "" for a line without): each entry's heading names its phrase's
  // after the line number. Null: an unlabelled text, no reference.
  const std::string* line_refs = nullptr;
};
// The rows of a text buffer with the word characters of a value table;
// a labelled text's entries name their references.
TextView text_view(const text::TextBuffer& text, const uint16_t* word_char);

// A line end: LF; CR LF, as a text-mode file gets it; or what the printer
// gets, LF CR with its line feed option on and CR alone with it off.
enum class LineEnd : uint8_t { lf, crlf, lfcr, cr };

// The report's pieces with the given line end. The value header names the
// value set the values come from, or (value_set null) the cypher's number.
void append_value_header(std::string& out, uint16_t value, const char* value_set, int32_t cypher_number,
                         const char* text_file, LineEnd eol);
void append_phrase_entry(std::string& out, const TextView& v, uint16_t found, const Place& first,
                         const Place& last, LineEnd eol);
// The name of a path: the part after the last "\" or ":".
const char* file_part(const char* path);

constexpr int kReportWidth = 77;

// The dot leader of the headings: " ." as often as a heading can take it.
inline constexpr char kLeader[] =
    " . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .";

// The digits of 00 to 99, two by two.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of n.
inline size_t digits_of(unsigned n) {
  size_t len = 1;
  for (unsigned bound = 10; len < 10 && n >= bound; bound *= 10) ++len;
  return len;
}

inline char* put_number(char* p, unsigned n) {
  char* end = p + digits_of(n);
  char* q = end;
  while (n >= 100) {
    const unsigned pair = (n % 100) * 2;
    n /= 100;
    *--q = kPairs[pair + 1];
    *--q = kPairs[pair];
  }
  if (n >= 10) {
    *--q = kPairs[n * 2 + 1];
    *--q = kPairs[n * 2];
  } else {
    *--q = static_cast<char>('0' + n);
  }
  return end;
}

// "(%u) - [%u]" and k = (77 - its length) / 2 repetitions of " .". The
// heading never reaches 77 characters, so nothing is cut.
// kExact writes no byte beyond the heading; otherwise the leader is copied
// whole (a copy of fixed size is a few moves) and up to 76 bytes after the
// heading are overwritten before the rest of the entry covers them.
// A reference (ref_length bytes, when not 0) follows the line number after
// a blank: "(%u) - [%u] REF".
template <bool kExact = false>
[[gnu::always_inline]] inline char* put_heading(char* p, uint16_t found, uint32_t line, const char* ref = nullptr,
                                                size_t ref_length = 0) {
  char* begin = p;
  *p++ = '(';
  p = put_number(p, found);
  std::memcpy(p, ") - [", 5);
  p += 5;
  p = put_number(p, line);
  *p++ = ']';
  if (ref_length != 0) {
    *p++ = ' ';
    std::memcpy(p, ref, ref_length);
    p += ref_length;
  }
  const int k = (kReportWidth - static_cast<int>(p - begin)) / 2;
  if (k > 0) {
    if (kExact) std::memcpy(p, kLeader, 2 * static_cast<size_t>(k));
    else std::memcpy(p, kLeader, sizeof kLeader - 1);
    p += 2 * k;
  }
  return p;
}

// A copy of a stretch of a row (most are a few dozen characters): two
// copies of fixed size that overlap cover it without a call, within the
// bytes of the stretch.
inline void copy_stretch(char* p, const char* s, size_t n) {
  if (n >= 16 && n <= 64) {
    if (n <= 32) {
      std::memcpy(p, s, 16);
      std::memcpy(p + n - 16, s + n - 16, 16);
    } else {
      std::memcpy(p, s, 32);
      std::memcpy(p + n - 32, s + n - 32, 32);
    }
  } else if (n >= 4 && n < 16) {
    if (n >= 8) {
      std::memcpy(p, s, 8);
      std::memcpy(p + n - 8, s + n - 8, 8);
    } else {
      std::memcpy(p, s, 4);
      std::memcpy(p + n - 4, s + n - 4, 4);
    }
  } else {
    std::memcpy(p, s, n);
  }
}

constexpr size_t eol_bytes(LineEnd e) { return e == LineEnd::crlf || e == LineEnd::lfcr ? 2 : 1; }
// The bytes of a line end.
const char* eol_text(LineEnd e);

// f called with the line end e as a constant of its type:
// f(std::integral_constant<LineEnd, ...>{}), for the templates below.
template <class F>
decltype(auto) with_line_end(LineEnd e, F&& f) {
  switch (e) {
    case LineEnd::crlf: return f(std::integral_constant<LineEnd, LineEnd::crlf>{});
    case LineEnd::lfcr: return f(std::integral_constant<LineEnd, LineEnd::lfcr>{});
    case LineEnd::cr: return f(std::integral_constant<LineEnd, LineEnd::cr>{});
    case LineEnd::lf: break;
  }
  return f(std::integral_constant<LineEnd, LineEnd::lf>{});
}

template <LineEnd kEol>
inline char* put_eol(char* p) {
  if constexpr (kEol == LineEnd::crlf) {
    std::memcpy(p, "\r\n", 2);
    return p + 2;
  } else if constexpr (kEol == LineEnd::lfcr) {
    std::memcpy(p, "\n\r", 2);
    return p + 2;
  } else {
    *p++ = kEol == LineEnd::cr ? '\r' : '\n';
    return p;
  }
}

// The reference an entry's heading names, when the text is labelled.
inline const std::string* entry_ref(const TextView& v, uint32_t line) {
  if (v.line_refs == nullptr || line == 0) return nullptr;
  const std::string* r = &v.line_refs[line];
  return r->empty() ? nullptr : r;
}

// The most bytes a phrase entry can take.
inline size_t entry_bound(const TextView& v, const Place& first, const Place& last) {
  size_t n = 4 + 24 + sizeof kLeader;
  if (v.line_refs != nullptr && first.row >= 1 && first.row < v.limit)
    if (const std::string* r = entry_ref(v, static_cast<uint32_t>(v.rows[first.row].line))) n += r->size() + 1;
  for (int r = first.row; r <= last.row; ++r)
    if (r >= 1 && r < v.limit) n += static_cast<size_t>(v.rows[r].length) + 2;
  return n;
}

// Most phrases: one stretch of one row, beginning with its first word.
inline bool one_stretch(const TextView& v, uint32_t line, const Place& first, const Place& last) {
  return first.row == last.row && line != 0 && first.start >= 0 && first.start < last.end &&
         last.end <= v.rows[first.row].length &&
         v.word[static_cast<unsigned char>(v.rows[first.row].text[first.start])] != 0;
}

// The stretch [from, to) of row r that an entry from first to last shows:
// false when it shows none of it. A stretch without a word character (the
// blank rest of a row, an empty line, punctuation) is left out, line end
// and all.
inline bool row_stretch(const TextView& v, int r, const Place& first, const Place& last, int& from, int& to) {
  if (r < 1 || r >= v.limit) return false;
  const text::Row& w = v.rows[r];
  from = r == first.row ? first.start : 0;
  to = r == last.row ? last.end : w.length;
  if (from < 0) from = 0;
  if (to > w.length) to = w.length;
  if (from >= to) return false;
  if (from == 0 && v.first_word != nullptr) return v.first_word[r] < to;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(w.text);
  int i = from;
  while (i < to && v.word[t[i]] == 0) ++i;
  return i != to;
}

// The entry into p, which has room for entry_bound bytes. kExact writes
// no byte beyond the entry's own (entry_size of them).
template <LineEnd kEol, bool kExact = false>
[[gnu::always_inline]] inline char* put_entry(char* p, const TextView& v, uint16_t found, const Place& first, const Place& last) {
  p = put_eol<kEol>(p);
  const uint32_t line = first.row >= 1 && first.row < v.limit ? static_cast<uint32_t>(v.rows[first.row].line) : 0;
  if (v.line_refs == nullptr) {
    p = put_heading<kExact>(p, found, line);
  } else {
    const std::string* ref = entry_ref(v, line);
    p = ref == nullptr ? put_heading<kExact>(p, found, line) : put_heading<kExact>(p, found, line, ref->data(), ref->size());
  }
  p = put_eol<kEol>(p);
  if (one_stretch(v, line, first, last)) {
    const size_t n = static_cast<size_t>(last.end - first.start);
    copy_stretch(p, v.rows[first.row].text + first.start, n);
    return put_eol<kEol>(p + n);
  }
  for (int r = first.row; r <= last.row; ++r) {
    int from, to;
    if (!row_stretch(v, r, first, last, from, to)) continue;
    copy_stretch(p, v.rows[r].text + from, static_cast<size_t>(to - from));
    p += to - from;
    p = put_eol<kEol>(p);
  }
  return p;
}

// The bytes put_entry makes of the entry, found without making them.
template <LineEnd kEol>
inline size_t entry_size(const TextView& v, uint16_t found, const Place& first, const Place& last) {
  constexpr size_t eol = eol_bytes(kEol);
  const uint32_t line = first.row >= 1 && first.row < v.limit ? static_cast<uint32_t>(v.rows[first.row].line) : 0;
  size_t heading = 7 + digits_of(found) + digits_of(line);
  if (v.line_refs != nullptr)
    if (const std::string* ref = entry_ref(v, line)) heading += 1 + ref->size();
  const int k = (kReportWidth - static_cast<int>(heading)) / 2;
  if (k > 0) heading += 2 * static_cast<size_t>(k);
  size_t n = eol + heading + eol;
  if (one_stretch(v, line, first, last)) return n + static_cast<size_t>(last.end - first.start) + eol;
  for (int r = first.row; r <= last.row; ++r) {
    int from, to;
    if (row_stretch(v, r, first, last, from, to)) n += static_cast<size_t>(to - from) + eol;
  }
  return n;
}

}  // namespace search
