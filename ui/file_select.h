// The file selection manager: four columns of directories and files, walking
// into directories, and full_path for typed patterns.
#pragma once

namespace ui {

// pattern holds at most 63 characters (a 64-byte buffer) and is updated to
// the directory the user ended in. 0 chosen, -1 nothing to list, -2 cancelled
// or unreadable directory.
int select_file(char* pattern);
char* selected_file_path(char* buffer);
void release_file_list();
void full_path(char* destination, const char* pattern);

}  // namespace ui
