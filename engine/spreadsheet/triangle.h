// The triangle of a spreadsheet: the sums of every run of consecutive words
// of a passage, in 16 bits that wrap around as the word values do. Row L
// holds the sums of L words starting at each word j (j = 0 .. n-L), at
// sums[row_start[L] + j]; row 1 is the words' own values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spreadsheet {

// The cells of the triangle of n words: n (n + 1) / 2.
inline uint64_t triangle_cells(uint32_t n) { return static_cast<uint64_t>(n) * (n + 1) / 2; }

// Where each row of the triangle of n words starts, rows 1 .. n one after
// the other; row_start gets n + 2 entries, entries 0 and n + 1 being 0.
void lay_out_triangle(uint32_t n, std::vector<size_t>& row_start);

// Fills row `words` (2 .. n) of the triangle of n words from the rows above
// it, which must be filled: a run of L words is the run of L - 1 words at
// its start and the one at j + 1, less the run of L - 2 words that both
// hold. Row 1 is left as it is.
// Inline: the build's loop over the rows keeps it in its own code.
inline void fill_triangle_row(uint16_t* sums, const std::vector<size_t>& row_start, uint32_t n, uint32_t words) {
  if (words < 2 || words > n) return;
  const uint32_t k = n - words + 1;
  uint16_t* out = sums + row_start[words];
  const uint16_t* one = sums + row_start[words - 1];
  if (words == 2) {
    for (uint32_t c = 0; c < k; ++c) out[c] = static_cast<uint16_t>(one[c] + one[c + 1]);
  } else {
    const uint16_t* two = sums + row_start[words - 2];
    for (uint32_t c = 0; c < k; ++c) out[c] = static_cast<uint16_t>(one[c] + one[c + 1] - two[c + 1]);
  }
}

}  // namespace spreadsheet
