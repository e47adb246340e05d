// The working text: its stored lines and display rows, and loading it.
#pragma once

#include <cstdint>

namespace text {

// Select handler item 1: choose a text with the file selection manager and
// load it. Above 0 when a text was loaded.
int select_text_file();
// Loads the text at a DOS path into the buffer; above 0 when loaded.
int load_text(const char* path);
// Puts Block View and Line View back to the top of the text.
void reset_view_positions();

}  // namespace text
