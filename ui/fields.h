// Entry fields: a number, a long number, a file name and a directory path,
// typed in place at the cursor.
#pragma once

#include <cstdint>

namespace ui {

int16_t enter_number(int width);  // -1 for Esc
int32_t enter_long(int width);    // -1 for Esc
// Edits a buffer of n bytes (n-1 characters); returns the length, 0 for Esc.
int enter_file_name(char* buffer, int n);
// Edits a 64-byte buffer; returns the length of the directory, 0 for Esc.
int enter_path(char* buffer);

}  // namespace ui
