// Two texts loaded into buffers of their own under value tables of their
// own, on two threads at once: each buffer's lines, rows, words and totals
// are what its own text and tables give, worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/text/loader.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace {

// What a thread saw of its buffer after each of its loads.
struct Seen {
  bool complete = false;
  bool from_utf8 = false;
  std::vector<std::string> rows;  // rows 1 .. row_limit - 1
  std::vector<int32_t> row_lines;
  int32_t line_count = 0;
  int32_t total = 0;              // every word of the text
  int32_t row_two_total = 0;
  int16_t first_start = -1, first_end = -1;  // row 3's first valued word
  int16_t last_start = -1, last_end = -1;    // and its last
  std::vector<uint32_t> file_lines;
  bool same_every_time = true;
  bool operator==(const Seen&) const = default;
};

Seen look(const text::TextBuffer& b, const text::ValueTables& t, bool complete) {
  Seen s;
  s.complete = complete;
  s.from_utf8 = b.from_utf8;
  s.line_count = b.line_count;
  for (int32_t r = 1; r < b.row_limit; ++r) {
    s.rows.emplace_back(b.rows[r].text, static_cast<size_t>(b.rows[r].length));
    s.row_lines.push_back(b.rows[r].line);
  }
  if (b.row_limit < 4) return s;
  s.total = text::rows_total(b, t, 1, 0, b.row_limit - 1, 0);
  s.row_two_total = text::rows_total(b, t, 2, 0, 2, b.rows[2].length);
  text::first_valued_word_of_row(b, t, 3, s.first_start, s.first_end);
  text::last_valued_word_of_row(b, t, 3, s.last_start, s.last_end);
  return s;
}

// Loads the text again and again into the thread's own buffer, keeping what
// the first load gave and whether every later one gave the same.
Seen load_repeatedly(const std::string& bytes, const text::LoadRules& rules, const text::ValueTables& tables) {
  text::TextBuffer buffer;
  Seen first;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint32_t> file_lines;
    const text::TextLoaded loaded = text::load_text(bytes.data(), bytes.size(), rules, tables, buffer, &file_lines);
    Seen now = look(buffer, tables, loaded.complete);
    now.file_lines = file_lines;
    if (round == 0) {
      first = now;
    } else if (!(now == first)) {
      first.same_every_time = false;
    }
  }
  text::release_text(buffer);
  return first;
}

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(TextBuffers, TwoTextsInTheirOwnBuffersOnTwoThreadsAtOnce) {
  // Latin: a=1 ... z=26, and the hyphen joins words.
  text::ValueTables latin;
  for (int c = 'a'; c <= 'z'; ++c) {
    latin.char_value[c] = static_cast<uint16_t>(c - 'a' + 1);
    latin.word_char[c] = 1;
  }
  text::set_hyphen_mode(latin, 1);
  // Hebrew (code page 862 codes): alef 1, bet 2, gimel 3; the hyphen
  // separates words.
  text::ValueTables hebrew;
  for (int code = 0x80; code <= 0x9A; ++code) hebrew.word_char[code] = 1;
  hebrew.char_value[0x80] = 1;
  hebrew.char_value[0x81] = 2;
  hebrew.char_value[0x82] = 3;
  text::set_hyphen_mode(hebrew, 0);

  // Each second line is 85 characters and its line feed: the word rule
  // closes its first row before the word that reaches the 80th character.
  const std::string latin_text = "ab-c d\n" + std::string(70, 'b') + " c-d-e-f-g-h ab\n";
  const std::string alef = "\xD7\x90", bet = "\xD7\x91", gimel = "\xD7\x92";
  const std::string hebrew_text = alef + bet + " " + gimel + gimel + "\n" + times(alef, 70) + " " +
                                  bet + "-" + bet + "-" + bet + "-" + bet + "-" + bet + "-" + bet + " " + gimel +
                                  alef + "\n";

  text::LoadRules latin_rules;  // the command line's rows
  latin_rules.set = text::Charset::latin;
  latin_rules.fit_rows = false;
  latin_rules.row_cap = INT32_MAX;
  latin_rules.line_limit = UINT32_MAX - 3;
  latin_rules.helpers = false;
  text::LoadRules hebrew_rules;  // the workbench's
  hebrew_rules.set = text::Charset::hebrew;
  hebrew_rules.helpers = false;

  Seen got_latin, got_hebrew;
  std::thread one([&] { got_latin = load_repeatedly(latin_text, latin_rules, latin); });
  std::thread two([&] { got_hebrew = load_repeatedly(hebrew_text, hebrew_rules, hebrew); });
  one.join();
  two.join();

  Seen latin_wanted;
  latin_wanted.complete = true;
  latin_wanted.from_utf8 = false;
  // The hyphened word runs from the 72nd character past the 80th: the row
  // ends before it.
  latin_wanted.rows = {"ab-c d ", std::string(70, 'b') + " ", "c-d-e-f-g-h ab ", ""};
  latin_wanted.row_lines = {1, 2, 2, 3};
  latin_wanted.line_count = 3;
  // ab-c 1+2+3, d 4, b x 70 140, c-d-e-f-g-h 3+4+5+6+7+8, ab 3.
  latin_wanted.total = 6 + 4 + 140 + 33 + 3;
  latin_wanted.row_two_total = 140;
  latin_wanted.first_start = 0;
  latin_wanted.first_end = 11;
  latin_wanted.last_start = 12;
  latin_wanted.last_end = 14;
  latin_wanted.file_lines = {0, 1, 2, 3};
  EXPECT_EQ(got_latin, latin_wanted);

  Seen hebrew_wanted;
  hebrew_wanted.complete = true;
  hebrew_wanted.from_utf8 = true;
  // The 80th character is a bet standing alone: the row ends before it,
  // after the last word completed.
  hebrew_wanted.rows = {"\x80\x81 \x82\x82 ", std::string(70, '\x80') + " \x81-\x81-\x81-",
                        "\x81-\x81-\x81 \x82\x80 ", ""};
  hebrew_wanted.row_lines = {1, 2, 2, 3};
  hebrew_wanted.line_count = 3;
  // alef bet 3, gimel gimel 6, alef x 70, six bets 12, gimel alef 4.
  hebrew_wanted.total = 3 + 6 + 70 + 12 + 4;
  hebrew_wanted.row_two_total = 70 + 2 + 2 + 2;
  hebrew_wanted.first_start = 0;
  hebrew_wanted.first_end = 1;
  hebrew_wanted.last_start = 6;
  hebrew_wanted.last_end = 8;
  hebrew_wanted.file_lines = {0, 1, 2, 3};
  EXPECT_EQ(got_hebrew, hebrew_wanted);
}

}  // namespace
