// Right-to-left rows on the screen: the order in which a row of the text is
// shown when the Hebrew set is chosen. The text itself (lines, rows, every
// position) stays in reading order; only the cells a row is drawn into are
// put in the order the Unicode bidi algorithm gives, and a highlight stays
// on the characters it marks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// True when rows are drawn through the bidi algorithm (the Hebrew set).
bool right_to_left_rows();

// The visual order of n codes (n at most 80): cell i shows character
// order[i]; mirrored[i] is what it shows (a bracket may turn round). False,
// with nothing filled, when the order is the reading order. With per_word
// every run of non-blank characters is ordered on its own, so words in
// columns (the spreadsheet's word line, Word View) stay above their values.
// right_to_left, when given, tells whether the row reads from the right
// (its first strong character is Hebrew; never with per_word).
bool visual_order(const char* codes, int n, bool per_word, int16_t* order, uint8_t* shown,
                  bool* right_to_left = nullptr);

// Exactly n cells at the offset as ui::put_field_span draws them (cells of
// characters at index a up to b reversed, blanks after the string), in
// visual order when the row reads right to left, and then against the
// right edge of the n cells (unless per_word), the blanks before it.
void put_visual_span(const char* text, int offset, int a, int b, int n, bool per_word = false);

// The cells of a labelled row that are not its text, `indent` of the n
// cells at offset: the label (the shown part of the line's reference)
// dimmed and a blank after it when shown (the first row of its line),
// blanks on the line's other rows. A row whose
// first n - indent characters read right to left (the text is drawn against
// the right edge of its cells) has them at its right end, where its reader
// begins, else at its left. The offset the row's n - indent cells of text
// begin at.
int put_label(const char* text, std::string_view label, bool shown, int offset, int indent, int n);

// The first n characters of text (fewer where it ends) as they are shown:
// in visual order when they read right to left, else as they are. For the
// fields of the status panels that show a piece of a row or a word.
std::string shown_text(const char* text, int n);

}  // namespace text
