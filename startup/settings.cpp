// Reading and writing ZEPHRAN.CFG.
#include "startup/settings.h"

namespace startup {

void load_settings() {}
void save_settings() {}
void reset_settings(int full) {}
int reset_directory(char* field, int full) { return 0; }
std::string settings_bytes(const Settings& s, const char* version) { return std::string(SETTINGS_FILE_SIZE, '\0'); }
void settings_from_bytes(const std::string& bytes, Settings& s, char version[5]) { version[0] = 0; }

}  // namespace startup
