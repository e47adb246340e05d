// Reading and writing ZEPHRAN.CFG.
#pragma once

#include <string>

#include "core/run_state.h"

namespace startup {

void load_settings();
void save_settings();
void reset_settings(int full);
int reset_directory(char* field, int full);

}  // namespace startup
