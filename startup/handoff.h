// Text editing through the menu manager: the hand-off file ZEPTALK.$$$.
#pragma once

namespace startup {

// Select: "Edit a Text File". Ends the program when the editor was asked for.
void edit_text_file();
// Reads the hand-off text into a 64-byte buffer; its length, 0 when none.
// The file is deleted after reading. A missing file gives 0 without a box.
int read_handoff(char* path);
// Writes a path into ZEPTALK.$$$; 1 when written, 0 after its error box.
int write_handoff(const char* path);
// Hands off text_dir + name + ".TXT"; 1 when written.
int new_text_path(const char* name);
// The text-file picker's start pattern: the directory of a path and "*.*".
void set_text_file_pattern_from(const char* path);
// The pattern, or null when none has been set (or it was discarded).
char* text_file_pattern();
void discard_text_file_pattern();

}  // namespace startup
