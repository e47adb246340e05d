// Block View and Line View. Each returns the next Display choice (1 Block
// View, 2 Line View, 3 Word View, 4 Spreadsheet) or 0 for the menu.
#pragma once

#include <cstdint>

namespace text {

// find_value 0: no value to find; otherwise Block View opens in Scan Mode on it.
int block_view(int32_t find_value);
int line_view();

}  // namespace text
