// The word steps over the rows of a text (the next and previous
// valued word, a row's first and last valued word) and the totals of the
// words between two places. Block View, the value find and the phrase
// search move through the text with these.
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace text {

// ---------------------------------------------------------------- words

namespace {

// The cast keeps a negative char from indexing below the 256 entries. A row is a slice with no NUL
// of its own, so callers here keep i below its length.
bool word_at(const ValueTables& t, const Row& r, int i) { return is_word_char(t, static_cast<uint8_t>(r.text[i])); }

// The first word of the row at or after column from whose value is not 0;
// its columns go to start and end (untouched when there is none).
bool valued_word_from(const ValueTables& t, const Row& w, int from, int16_t& start, int16_t& end) {
  // A from inside a word takes the rest of that word as a word of its own.
  int i = from;
  while (i < w.length) {
    if (!word_at(t, w, i)) {
      ++i;
      continue;
    }
    const int s = i;
    while (i < w.length && word_at(t, w, i)) ++i;
    // A word whose 16-bit sum is 0 is passed over, and i already stands past it.
    if (word_value(t, w.text + s, i - s) != 0) {
      start = static_cast<int16_t>(s);
      end = static_cast<int16_t>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

int16_t first_word_from(const TextBuffer& b, const ValueTables& t, int16_t row, int16_t& start, int16_t& end) {
  int limit = b.row_limit;
  int r = row < 1 ? 1 : row;
  for (; r < limit; ++r) {
    const Row& w = b.rows[r];
    for (int i = 0; i < w.length; ++i) {
      if (!word_at(t, w, i)) continue;
      int e = i;
      while (e < w.length && word_at(t, w, e)) ++e;
      start = static_cast<int16_t>(i);
      end = static_cast<int16_t>(e);
      return static_cast<int16_t>(r);
    }
  }
  // Without a word r is row_limit, or the row asked for when that was already past it.
  return static_cast<int16_t>(r);
}

int16_t next_valued_word(const TextBuffer& b, const ValueTables& t, int16_t row, int16_t& start, int16_t& end, bool wrap) {
  int limit = b.row_limit;
  int last = (wrap && row + 1 < limit) ? row + 1 : row;
  int column = end;
  // Only the first row is searched from end; the step sets column to 0 for the next, even when the
  // first was skipped as out of range.
  for (int r = row; r <= last; ++r, column = 0) {
    if (r < 1 || r >= limit) continue;
    if (valued_word_from(t, b.rows[r], column < 0 ? 0 : column, start, end)) return static_cast<int16_t>(r);
  }
  start = 0;
  end = 1;
  return static_cast<int16_t>(last);
}

int16_t previous_valued_word(const TextBuffer& b, const ValueTables& t, int16_t row, int16_t& start, int16_t& end, bool wrap) {
  int first;
  if (wrap && row - 1 > 0) {
    first = row - 1;
  } else {
    first = row;
    // Nothing lies before column 0 and no earlier row may be searched. start and end stay as they
    // were here, while a failed search below sets them to 0 and 1.
    if (start == 0) return row;
  }
  int column = start - 1;
  for (int r = row; r >= first; --r) {
    if (r < 1 || r >= b.row_limit) continue;
    const Row& w = b.rows[r];
    // With start 0 the column is -1, so this row is passed over for the end of the one before. A
    // start past the row's end is pulled back to its last character.
    int i = r == row ? (column < w.length ? column : w.length - 1) : w.length - 1;
    bool first_hit = true;
    while (i >= 0) {
      if (!word_at(t, w, i)) {
        --i;
        continue;
      }
      // start may lie inside a word: with a word at columns 3 to 7 and start 5, i is 4, e runs on
      // to 8 and s becomes 3. Later words are met at their last character, so e is already right.
      int e = i + 1;
      // The whole word around the character, also to its right.
      if (first_hit) {
        while (e < w.length && word_at(t, w, e)) ++e;
      }
      while (i >= 0 && word_at(t, w, i)) --i;
      int s = i + 1;
      first_hit = false;
      if (word_value(t, w.text + s, e - s) != 0) {
        start = static_cast<int16_t>(s);
        end = static_cast<int16_t>(e);
        return static_cast<int16_t>(r);
      }
    }
  }
  start = 0;
  end = 1;
  return static_cast<int16_t>(first);
}

bool first_valued_word_of_row(const TextBuffer& b, const ValueTables& t, int32_t row, int16_t& start, int16_t& end) {
  // Set first, because valued_word_from leaves both alone when it finds nothing.
  start = 0;
  end = 1;
  if (row < 1 || row >= b.row_limit) return false;
  return valued_word_from(t, b.rows[row], 0, start, end);
}

bool last_valued_word_of_row(const TextBuffer& b, const ValueTables& t, int16_t row, int16_t& start, int16_t& end) {
  start = 0;
  end = 1;
  if (row < 1 || row >= b.row_limit) return false;
  const Row& w = b.rows[row];
  int i = w.length - 1;
  while (i >= 0) {
    if (!word_at(t, w, i)) {
      --i;
      continue;
    }
    int e = i + 1;
    while (i >= 0 && word_at(t, w, i)) --i;
    // i has stopped one before the word: in "ab cd " e is 5 and i is 2, giving start 3 and end 5.
    if (word_value(t, w.text + i + 1, e - i - 1) != 0) {
      start = static_cast<int16_t>(i + 1);
      end = static_cast<int16_t>(e);
      return true;
    }
  }
  return false;
}

bool row_has_value_from(const TextBuffer& b, const ValueTables& t, int16_t row, int column) {
  if (row < 1 || row >= b.row_limit) return false;
  const Row& w = b.rows[row];
  for (int i = column < 0 ? 0 : column; i < w.length; ++i) {
    // This asks char_value alone, so a valued character that is no word character counts too.
    if (t.char_value[static_cast<uint8_t>(w.text[i])] != 0) return true;
  }
  return false;
}

int32_t rows_total(const TextBuffer& b, const ValueTables& t, int32_t from_row, int from_column, int32_t to_row, int to_column) {
  int32_t sum = 0;
  const int32_t limit = b.row_limit;
  // From (2, 5) to (4, 3) this takes row 2 from column 5, row 3 whole and columns 0 to 2 of row 4.
  for (int32_t r = from_row; r <= to_row; ++r) {
    if (r < 1 || r >= limit) continue;
    const Row& w = b.rows[r];
    int s = r == from_row ? from_column : 0;
    int e = r == to_row ? to_column : w.length;
    if (e > w.length) e = w.length;
    if (s < 0) s = 0;
    if (s >= e) continue;
    sum += range_value(t, w.text + s, e - s);
  }
  return sum;
}

int32_t words_total(const TextBuffer& b, const ValueTables& t, WordPos from, WordPos to) {
  return rows_total(b, t, from.row, from.column, to.row, to.column);
}

}  // namespace text
