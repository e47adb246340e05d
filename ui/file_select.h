// The file selection manager: four columns of directories and files, walking
// into directories, and full_path for typed patterns.
#pragma once

#include <string>

namespace ui {

// The longest pattern or path the system holds (in a 64-byte buffer).
constexpr int kPatternLength = 63;

// pattern holds at most 63 characters (a 64-byte buffer) and is updated to
// the directory the user ended in. 0 chosen, -1 nothing to list, -2 cancelled
// or unreadable directory (its box has been shown). A directory or file whose
// complete path would not fit the 63 characters is refused with a box and the
// page stays up.
int select_file(char* pattern);
// The complete path of the chosen file (at most 63 characters, so a 64-byte
// buffer holds it); an empty string when nothing was chosen.
char* selected_file_path(char* buffer);
void release_file_list();
// The complete, drive-qualified, upper-case form of a pattern. destination
// holds 64 bytes; a complete form longer than 63 characters is not cut into a
// different path: destination is left empty instead.
void full_path(char* destination, const char* pattern);
// The same of any length, for callers that check the length themselves.
std::string full_path(const std::string& pattern);

}  // namespace ui
