// ZEPSETUP, the installer program: the real PC back end, then the installer.
#include "installer/installer.h"
#include "platform/command.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::init_real(argc, argv);
  // A DOS machine always names its command interpreter; without a setting of
  // its own the installer takes the one on the disk in drive A:.
  if (platform::program_environment("COMSPEC").empty())
    platform::set_program_environment("COMSPEC", "A:\\COMMAND.COM");
  installer::run();
}
