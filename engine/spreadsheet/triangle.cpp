// Where the rows of the triangle of sums start.
#include "engine/spreadsheet/triangle.h"

namespace spreadsheet {

void lay_out_triangle(uint32_t n, std::vector<size_t>& row_start) {
  row_start.assign(static_cast<size_t>(n) + 2, 0);
  for (uint32_t words = 1, at = 0; words <= n; ++words) {
    row_start[words] = at;
    at += n - words + 1;
  }
}

}  // namespace spreadsheet
