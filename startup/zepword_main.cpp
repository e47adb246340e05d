// Entry of ZEPWORD: brings up the real platform and runs the workbench.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "startup/main_menu.h"

namespace {

const char* const USAGE =
    "Usage: zepword ZEPINIT|ZEPTALK 1.11 [EDIT]\n"
    "       zepword --help | --version\n"
    "The Zephran workbench. The menu manager zephran starts it with these\n"
    "arguments and looks after it; run zephran (see zephran --help).\n";

}  // namespace

int main(int argc, char** argv) {
  // Both options are answered before the platform is brought up, and only when they stand alone:
  // "zepword ZEPTALK 1.11" has argc 3 and falls through to the workbench.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("zepword %s\n", platform::kVersion);
    return 0;
  }
  platform::init_real(argc, argv);
  // The argument is evaluated first, so the workbench runs to its end and its result is then
  // handed to exit_program.
  platform::exit_program(startup::run_zepword(argc, argv));
}
