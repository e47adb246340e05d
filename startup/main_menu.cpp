// The program's start-up, the main menu loop and its exits.
#include "startup/main_menu.h"

namespace startup {

int run_zepword(int argc, char** argv) { return 0; }
int display_dispatch(int choice) { return 0; }
void forced_exit() {}
void information_panel() {}

}  // namespace startup
