// ZEPSETUP, the installer program: the real PC back end, then the installer.
#include <cstdio>
#include <cstring>

#include "installer/installer.h"
#include "installer/command.h"
#include "platform/platform.h"

namespace {

// The text for --help. The fallback A:\COMMAND.COM named here is set in main, and the printer
// time-out and memory figures also stand in the usage text of manager/menu_manager.cpp, so change
// them together.
const char* const USAGE =
    "Usage: zepsetup [--help | --version]\n"
    "Installs Zephran from its distribution set onto a hard disk (a drive's\n"
    "folder gets \\ZEPHRAN and its subfolders) or onto a boot floppy and a work\n"
    "data floppy, makes further work data disks and prints the editor manual.\n"
    "It must be started from drive A:, which holds the SYSTEM diskette of the\n"
    "set; the DATA and DOS diskettes lie beside it. For example:\n"
    "  ZEPHRAN_DRIVES=\"A=/usr/share/zephran/dist/SYSTEM;C=$HOME/zephran-disk\" zepsetup\n"
    "Settings:\n"
    "  ZEPHRAN_DRIVES    drive letters and their folders (A: the SYSTEM diskette,\n"
    "                    B: the floppy drive, C: and others hard disks)\n"
    "  ZEPHRAN_FLOPPIES  the folders of the two new floppies, dir1;dir2 (else B:'s\n"
    "                    folder and the one beside it with -2 added)\n"
    "  ZEPHRAN_COMSPEC   where the command interpreter is (else A:\\COMMAND.COM)\n"
    "  ZEPHRAN_LPT1      where the manual is printed (a file, or |command; else\n"
    "                    ~/LPT1.PRN)\n"
    "  ZEPHRAN_PRINTER_TIMEOUT  seconds the printer may go without taking any of\n"
    "                    its bytes before the time-out box (1 to 3600, default 10)\n"
    "  ZEPHRAN_DISPLAY   mono for a monochrome display\n"
    "  ZEPHRAN_MEMORY    memory budget in bytes (default 256 MiB)\n";

}  // namespace

// Only the first argument is compared with the options. Help and version are answered before
// init_real, so they need neither the back end nor a diskette in drive A:. Any other argument is
// not refused here but handed on to init_real with the rest.
int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("zepsetup %s\n", platform::kVersion);
    return 0;
  }
  // Must come before run, which at once asks the platform for the program's path and the drives.
  platform::init_real(argc, argv);
  // A DOS machine always names its command interpreter; without a setting of
  // its own the installer takes the one on the disk in drive A:.
  if (installer::program_environment("COMSPEC").empty())
    installer::set_program_environment("COMSPEC", "A:\\COMMAND.COM");
  // Does not return: the installer ends through leave, which sets the exit code, 0 after a
  // finished or aborted installation and 1 after a break or a refused start.
  installer::run();
}
