// Reporting of DOS and critical errors around file operations, and the
// directory tests with the scratch file ZEPTEST.$$$.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace devices {

// Written by the critical-error handler, read by the reporting operations.
struct CriticalErrorRecord {
  uint8_t device_code = 0;
  uint16_t drive_and_flags = 0;
  int pending = 0;
};
CriticalErrorRecord& critical_error();

extern const char* const device_error_messages[13];
extern const char* const dos_error_messages[89];

// Installs are counted: the handler stays until the last matching removal.
void install_critical_handler();
void remove_critical_handler();

platform::Stream* open_or_report(const char* name, const char* mode);
int close_or_report(platform::Stream* stream);
int remove_or_report(const char* name);
int rename_or_report(const char* old_name, const char* new_name);
// Puts the complete file new_name in place of name (platform::replace_file),
// with the box of a failure; the old file is then left as it was.
int replace_or_report(const char* new_name, const char* name);
// Writes bytes to the work file and puts it in place of name with one
// rename, so the name holds the old file or the new one at every moment.
// Any failure shows its box, removes the work file and returns -1; the old
// file is then left as it was.
int save_or_report(const char* work, const char* name, const std::string& bytes);
int find_first_or_report(platform::FindData& data, const char* pattern, uint8_t attributes);
int file_openable(const char* name, const char* mode);
int directory_usable(const char* directory);
int make_directory_tree(const char* path);
int make_one_directory(const char* path);
void report_critical_error(uint16_t drive_and_flags, uint8_t device_code);
void report_dos_error(int error);

}  // namespace devices
