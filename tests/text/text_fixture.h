// Shared set-up of the text view tests: a headless session with the plain
// letter values (A=1 .. Z=26), a text written to drive C: and loaded as the
// working text, and readers for the status line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "platform/platform.h"
#include "support/session.h"
#include "support/text_session.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/console.h"
#include "ui/keys.h"

namespace text_testing {

using testing_support::letters;
using testing_support::plain_letter_values;

struct TextSession : testing_support::WorkingTextSession {
  TextSession() {
    text::values().segment_total = 0;
    text::block_state() = text::BlockViewState{};
    text::line_state() = text::LineViewState{};
    cypher::cypher_state().cypher_changed = 0;
    ui::key_state().actions = ui::HotKeyActions{};
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    const text::TextBuffer& b = text::text_buffer();
    if (!b.text_lines) return out;
    for (int i = 1; i <= b.line_count; ++i) out.push_back(b.text_lines[i]);
    return out;
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    const text::TextBuffer& b = text::text_buffer();
    for (int r = 1; r < b.row_limit; ++r) out.emplace_back(b.rows[r].text, b.rows[r].length);
    return out;
  }
};

// The status "[row][total]" at the left of row 1.
inline std::string status() {
  std::string row = testing_support::row_text(1);
  return row.substr(0, row.find(']', 7) + 1);
}

inline std::string status_of(int row, long total) {
  char s[40];
  std::snprintf(s, sizeof s, "[%05d][%08lu]", row, static_cast<unsigned long>(static_cast<uint32_t>(total)));
  return s;
}

// The attributes of the text columns 1..77 of a screen row: 'd' dim, '#'
// reverse, '.' normal.
inline std::string attributes(int screen_row) {
  std::string out;
  for (int c = 1; c <= 77; ++c) {
    const uint8_t a = testing_support::attribute_at(screen_row, c);
    out += a == ui::DIM ? 'd' : a == ui::REVERSE ? '#' : a == ui::NORMAL ? '.' : '?';
  }
  return out;
}

// The text columns 1..77 of a screen row, and a string blank-filled to them.
inline std::string cells(int screen_row) { return testing_support::cells_text(screen_row, 1, 77); }
inline std::string padded(const std::string& s) { return s + std::string(77 - s.size(), ' '); }

// The reversed cells of a screen row within the text columns 1..77, as the
// text they hold ("" when none).
inline std::string reversed_text(int screen_row) {
  std::string map = testing_support::reverse_map(screen_row);
  std::string row = testing_support::row_text(screen_row);
  std::string out;
  for (int c = 1; c <= 77; ++c) {
    if (map[c] == '#') out += row[c];
  }
  return out;
}

// Rows 1-4 are the story lines, rows 5-44 "row xxx end" lines, row 45 the
// ending empty line.
inline std::string story_text() {
  std::string t =
      "In the beginning was the word\n"
      "and the word was with the number\n"
      "1988 -- 42\n"
      "don't stop\n";
  for (int i = 0; i < 40; ++i) {
    std::string w(3, static_cast<char>('a' + i % 26));
    t += "row " + w + " end\n";
  }
  return t;
}

}  // namespace text_testing
