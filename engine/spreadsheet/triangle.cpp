// The rows of the triangle of sums, each from the two above it.
#include "engine/spreadsheet/triangle.h"

namespace spreadsheet {

void lay_out_triangle(uint32_t n, std::vector<size_t>& row_start) {
  row_start.assign(static_cast<size_t>(n) + 2, 0);
  for (uint32_t words = 1, at = 0; words <= n; ++words) {
    row_start[words] = at;
    at += n - words + 1;
  }
}

void fill_triangle_row(uint16_t* sums, const std::vector<size_t>& row_start, uint32_t n, uint32_t words) {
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
