// Lays out a ready demo drive: a host folder that the workbench sees as drive
// C:, holding C:\ZEPHRAN with its TEXT, DIC, PHR, SPD and WV folders and the
// first ZEPHRAN.CFG of a hard-disk installation on C:. The build copies the
// programs and data files in beside it.
//   make_demo_drive <host folder>
#include <cstdio>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_drive <host folder>\n");
    return 2;
  }
  platform::init_headless();
  platform::map_drive('C', argv[1]);
  std::vector<std::string> dirs = {"C:\\ZEPHRAN"};
  for (const char* folder : installer::kWorkFolders) dirs.push_back(std::string("C:\\ZEPHRAN\\") + folder);
  for (const std::string& path : dirs) {
    const char* dir = path.c_str();
    if (platform::file_attributes(dir) < 0 && platform::make_directory(dir) != 0) {
      std::fprintf(stderr, "make_demo_drive: cannot make %s (DOS error %u)\n", dir,
                   platform::dos_error());
      return 1;
    }
  }
  installer::InstallerState& s = installer::state();
  installer::set_home_folders(s, "C:\\ZEPHRAN\\");
  s.failures.clear();
  installer::write_first_configuration(s.home_directory);
  if (!s.failures.empty()) {
    std::fprintf(stderr, "make_demo_drive: %s\n", s.failures.front().c_str());
    return 1;
  }
  return 0;
}
