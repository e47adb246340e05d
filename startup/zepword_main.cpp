// Entry of ZEPWORD: brings up the real platform and runs the workbench.
#include "platform/platform.h"
#include "startup/main_menu.h"

int main(int argc, char** argv) {
  platform::init_real(argc, argv);
  platform::exit_program(startup::run_zepword(argc, argv));
}
