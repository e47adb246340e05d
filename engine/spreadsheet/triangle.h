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
void fill_triangle_row(uint16_t* sums, const std::vector<size_t>& row_start, uint32_t n, uint32_t words);

}  // namespace spreadsheet
