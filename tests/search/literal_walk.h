// A straightforward phrase search to check the real one against: the window
// is summed afresh with Block View's segment total at every step, START and
// END move with Block View's word steps, and the report is formatted here
// from its description, independently of the search's own writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace literal_walk {

struct Pos {
  int16_t row = 0, start = 0, end = 1;
};

inline const text::Row& row_of(int r) { return text::text_buffer().rows[r]; }

// The step result: 2 a valued word, 1 the no-word place of the next row, 0
// nothing follows (the position stays).
inline int step(Pos& p) {
  Pos n = p;
  n.row = text::next_valued_word(p.row, n.start, n.end, true);
  if (n.row == p.row && n.start == 0) return 0;  // words found on the same row start after p
  p = n;
  if (!(n.start == 0 && n.end == 1)) return 2;
  const text::Row& w = row_of(n.row);
  // (0, 1) is also a one-letter word at the start of the row.
  if (w.length >= 1 && text::is_word_char(static_cast<uint8_t>(w.text[0])) &&
      (w.length == 1 || !text::is_word_char(static_cast<uint8_t>(w.text[1]))) &&
      text::word_value(w.text, 1) != 0)
    return 2;
  return 1;
}

inline bool first_word(Pos& p) {
  for (int r = 1; r < text::text_buffer().row_limit; ++r) {
    int16_t s = 0, e = 1;
    if (text::first_valued_word_of_row(static_cast<int16_t>(r), s, e)) {
      p = Pos{static_cast<int16_t>(r), s, e};
      return true;
    }
  }
  return false;
}

inline std::string heading(unsigned found, unsigned line) {
  char h[64];
  std::snprintf(h, sizeof h, "(%u) - [%u]", found, line);
  std::string s = h;
  for (int k = (77 - static_cast<int>(s.size())) / 2; k > 0; --k) s += " .";
  return s.substr(0, 77);
}

inline std::string header(unsigned value, long cypher, const std::string& name) {
  char line[200];
  std::snprintf(line, sizeof line, "Phrase Value = %u     Cypher Number = %ld    Text = %s", value,
                cypher, name.c_str());
  std::string l = line;
  int pad = 38 - static_cast<int>(l.size()) / 2;
  std::string dashes(80, '-');
  return "\n\n" + dashes + "\n" + std::string(pad > 0 ? pad : 0, ' ') + l + "\n" + dashes + "\n\n";
}

inline std::string entry(unsigned found, const Pos& s, const Pos& e) {
  std::string out = "\n";
  out += heading(found, static_cast<uint16_t>(row_of(s.row).line));
  out += '\n';
  for (int r = s.row; r <= e.row; ++r) {
    const text::Row& w = row_of(r);
    int from = r == s.row ? s.start : 0;
    int to = r == e.row ? e.end : w.length;
    if (to > w.length) to = w.length;
    std::string stretch = from < to ? std::string(w.text + from, to - from) : std::string();
    bool word = false;
    for (char c : stretch) word = word || text::is_word_char(static_cast<uint8_t>(c));
    if (word) out += stretch + "\n";
  }
  return out;
}

struct Outcome {
  std::string report;
  unsigned grand_total = 0;
  uint64_t steps = 0;
  // START and END at the last step of the last value, where the panel
  // leaves them; shown is false when no step was taken.
  Pos last_start, last_end;
  bool shown = false;
};

// after_step(n, found) runs after the n-th pass of the loop (n from 1), where
// the search looks for a key, with the phrases found so far; it may change
// the values, as a hot key can.
inline Outcome run(int first_value, int last_value, const std::function<long()>& cypher,
                   const std::string& name,
                   const std::function<void(uint64_t, unsigned)>& after_step = {}) {
  Outcome out;
  uint64_t passes = 0;
  long recorded = cypher();
  bool header_written = false;
  for (int t = first_value; t <= last_value;) {
    unsigned found = 0;
    Pos s, e;
    bool finished = !first_word(s);
    e = s;
    for (;;) {
      if (!finished) {
        ++out.steps;
        out.last_start = s;
        out.last_end = e;
        out.shown = true;
        text::update_segment_total({s.row, s.start}, {e.row, e.end}, false);
        uint32_t total = static_cast<uint32_t>(text::values().segment_total);
        if (cypher() != recorded) {
          recorded = cypher();
          header_written = false;
        }
        bool move_start = false;
        if (total > static_cast<uint32_t>(t)) {
          move_start = true;
        } else if (total < static_cast<uint32_t>(t)) {
          if (step(e) == 0) finished = true;
        } else {
          ++found;
          ++out.grand_total;
          if (!header_written) out.report += header(t, recorded, name);
          header_written = true;
          out.report += entry(found, s, e);
          move_start = true;
        }
        if (move_start) {
          int kind;
          do kind = step(s);
          while (kind == 1);
          if (kind == 0) finished = true;
        }
      }
      bool done = finished;
      if (finished) {
        header_written = false;
        ++t;
      }
      ++passes;
      if (after_step) after_step(passes, out.grand_total);
      if (done) break;
    }
  }
  return out;
}

}  // namespace literal_walk
