// Reading and writing ZEPHRAN.CFG.
#pragma once

#include <string>

#include "startup/state.h"

namespace startup {

void load_settings();
void save_settings();
void reset_settings(int full);
int reset_directory(char* field, int full);

// The 418 bytes of a settings record, and the record read back from bytes
// (a short buffer leaves the later fields as they are). Used by the installer.
std::string settings_bytes(const Settings& s, const char* version = REVISION);
void settings_from_bytes(const std::string& bytes, Settings& s, char version[5]);

}  // namespace startup
