// Right-to-left rows with GNU FriBidi. Each row is its own paragraph whose
// direction is that of its first strong character, so a Hebrew row reads
// from the right and a Latin row in a Hebrew text stays as it is. A row
// that reads from the right is drawn against the right edge of its cells,
// where a reader of it begins; the others, and the word columns, keep to
// the left as every row of the system does.
#include "text/bidi.h"

#include <fribidi.h>

#include <cstring>
#include <string>

#include "core/run_state.h"
#include "engine/text/charset.h"
#include "text/working_text.h"
#include "ui/console.h"

namespace text {

namespace {

constexpr int kMaxCells = 80;

bool has_right_to_left(const FriBidiChar* chars, int n) {
  for (int i = 0; i < n; ++i) {
    if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(chars[i]))) return true;
  }
  return false;
}

// Orders chars[from, from+n) into order/shown at the same places; false when
// that stretch reads left to right as stored.
bool order_stretch(const char* codes, const FriBidiChar* chars, int from, int n, int16_t* order,
                   uint8_t* shown, bool* right_to_left) {
  if (n <= 0 || !has_right_to_left(chars + from, n)) return false;
  FriBidiChar visual[kMaxCells];
  FriBidiStrIndex to_logical[kMaxCells];
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_log2vis(chars + from, n, &direction, visual, nullptr, to_logical, nullptr) == 0) return false;
  if (right_to_left != nullptr) *right_to_left = FRIBIDI_IS_RTL(direction);
  for (int i = 0; i < n; ++i) {
    const int j = from + to_logical[i];
    order[from + i] = static_cast<int16_t>(j);
    // A mirrored bracket is shown turned; every other cell keeps its code.
    shown[from + i] = visual[i] < 128 ? static_cast<uint8_t>(visual[i]) : static_cast<uint8_t>(codes[j]);
  }
  return true;
}

}  // namespace

bool right_to_left_rows() { return current_charset() == core::Charset::hebrew; }

bool visual_order(const char* codes, int n, bool per_word, int16_t* order, uint8_t* shown, bool* right_to_left) {
  if (right_to_left != nullptr) *right_to_left = false;
  if (!right_to_left_rows() || n <= 0) return false;
  if (n > kMaxCells) n = kMaxCells;
  FriBidiChar chars[kMaxCells];
  for (int i = 0; i < n; ++i) {
    chars[i] = unicode_of(static_cast<uint8_t>(codes[i]), core::Charset::hebrew);
    order[i] = static_cast<int16_t>(i);
    shown[i] = static_cast<uint8_t>(codes[i]);
  }
  if (!per_word) return order_stretch(codes, chars, 0, n, order, shown, right_to_left);
  bool moved = false;
  for (int i = 0; i < n;) {
    if (codes[i] == ' ') {
      ++i;
      continue;
    }
    int end = i;
    while (end < n && codes[end] != ' ') ++end;
    moved = order_stretch(codes, chars, i, end - i, order, shown, nullptr) || moved;
    i = end;
  }
  return moved;
}

void put_visual_span(const char* text, int offset, int a, int b, int n, bool per_word) {
  if (!right_to_left_rows() || n > kMaxCells) {
    ui::put_field_span(text, offset, a, b, n);
    return;
  }
  const int length = static_cast<int>(strnlen(text, static_cast<size_t>(n)));
  int16_t order[kMaxCells];
  uint8_t shown[kMaxCells];
  bool right_to_left = false;
  if (!visual_order(text, length, per_word, order, shown, &right_to_left)) {
    ui::put_field_span(text, offset, a, b, n);
    return;
  }
  // A row read from the right ends at the right edge; the blanks after its
  // text come before it, the first of them nearest to it.
  const int pad = right_to_left ? n - length : 0;
  uint16_t cells[kMaxCells];
  for (int i = 0; i < n; ++i) {
    // A character keeps the attribute of its own place in the text; blanks
    // after the text keep the attribute of their place after it.
    const int v = i - pad;
    const bool in_text = v >= 0 && v < length;
    const int logical = in_text ? order[v] : (v < 0 ? length - 1 - v : v);
    const uint8_t ch = in_text ? shown[v] : static_cast<uint8_t>(' ');
    const bool reversed = logical >= a && logical < b;
    cells[i] = ui::make_cell(ch, reversed ? ui::REVERSE : ui::NORMAL);
  }
  ui::write_cells(cells, offset, n);
}

int put_label(const char* text, std::string_view label, bool shown, int offset, int indent, int n) {
  const int width = n - indent;
  bool right_to_left = false;
  if (right_to_left_rows()) {
    int16_t order[kMaxCells];
    uint8_t codes[kMaxCells];
    visual_order(text, static_cast<int>(strnlen(text, static_cast<size_t>(width))), false, order, codes,
                 &right_to_left);
  }
  uint16_t cells[kMaxCells];
  for (int i = 0; i < indent; ++i) cells[i] = ui::make_cell(' ', ui::NORMAL);
  if (shown) {
    // The label in its own reading order, in the cells before the blank.
    const std::string shown_label = shown_text(std::string(label).c_str(), indent - 1);
    for (size_t i = 0; i < shown_label.size(); ++i) {
      const uint8_t c = static_cast<uint8_t>(shown_label[i]);
      cells[(right_to_left ? 1 : 0) + i] = ui::make_cell(c < 32 ? ' ' : c, ui::DIM);
    }
  }
  ui::write_cells(cells, right_to_left ? offset + 2 * width : offset, indent);
  return right_to_left ? offset : offset + 2 * indent;
}

std::string shown_text(const char* text, int n) {
  if (text == nullptr || n <= 0) return "";
  if (n > kMaxCells) n = kMaxCells;
  const int length = static_cast<int>(strnlen(text, static_cast<size_t>(n)));
  std::string out(text, static_cast<size_t>(length));
  int16_t order[kMaxCells];
  uint8_t shown[kMaxCells];
  if (visual_order(text, length, false, order, shown)) {
    for (int i = 0; i < length; ++i) out[static_cast<size_t>(i)] = static_cast<char>(shown[i]);
  }
  return out;
}

}  // namespace text
