// Text editing through the menu manager: the hand-off file ZEPTALK.$$$.
#pragma once

namespace startup {

// Select item 2. Ends the program when the editor was asked for.
void edit_text_file();
// Reads the hand-off text into a 64-byte buffer; its length, 0 when none.
int read_handoff(char* path);
void set_text_file_pattern_from(const char* path);
char* text_file_pattern();

}  // namespace startup
