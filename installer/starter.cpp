// The starter of a hard-disk installation: on a PC the user typed ZEPHRAN in
// the installed folder to run ZEPHRAN.EXE. On Linux the folder gets a small
// shell script of that name which runs the menu manager beside it with the
// drive table the installation was made for, wherever the folder lies now:
// the folder above it is the installed drive and drive C:, where the menu
// manager keeps its home.
#include <string>

#include "installer/installer.h"
#include "platform/platform.h"

namespace installer {

std::string starter_script(char drive_letter) {
  const std::string d(1, drive_letter);
  std::string drives = "C=$drive";
  if (drive_letter != 'C') drives += ";" + d + "=$drive";
  return "#!/bin/sh\n"
         "# Starts the Zephran system installed in this folder, " + d + ":\\ZEPHRAN.\n"
         "# The folder above it is drive " + d + ":" + (drive_letter != 'C' ? " and drive C:" : "") +
         "; the other drives of\n"
         "# ZEPHRAN_DRIVES are kept.\n"
         "here=$(cd \"$(dirname \"$0\")\" && pwd)\n"
         "drive=$(dirname \"$here\")\n"
         "ZEPHRAN_DRIVES=\"${ZEPHRAN_DRIVES:+$ZEPHRAN_DRIVES;}" + drives + "\" exec \"$here/ZEPHRAN.EXE\" \"$@\"\n";
}

void write_starter(char drive_letter) {
  const std::string path = std::string(1, drive_letter) + ":\\ZEPHRAN\\ZEPHRAN";
  const std::string script = starter_script(drive_letter);
  platform::Stream* file = platform::open_stream(path, "wb");
  bool ok = file != nullptr;
  if (file) {
    ok = platform::write_stream(file, script.data(), script.size()) == script.size();
    if (platform::close_stream(file) != 0) ok = false;
  }
  if (!ok || platform::make_executable(path) != 0) step_failed(path + ": Unable to write the starter");
}

}  // namespace installer
