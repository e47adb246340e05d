// The Setup menu's screens.
#include "startup/setup_screens.h"

namespace startup {

void show_system_setup() {}
void directory_manager() {}
void screen_speed_manager() {}

}  // namespace startup
