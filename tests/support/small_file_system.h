// A small tmpfs of a test's own, for a disk that fills or turns read-only:
// mounted when the machine allows it (root in a system that permits
// mounts); a test skips itself when `mounted` is false.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace support {

struct SmallFileSystem {
  std::string dir;
  bool mounted = false;
  explicit SmallFileSystem(const char* size) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zepmount-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir = pattern;
    const std::string cmd = "mount -t tmpfs -o size=" + std::string(size) + " zeptest " + dir + " 2>/dev/null";
    mounted = std::system(cmd.c_str()) == 0;
  }
  bool read_only() { return std::system(("mount -o remount,ro " + dir + " 2>/dev/null").c_str()) == 0; }
  ~SmallFileSystem() {
    if (mounted) std::system(("umount " + dir + " 2>/dev/null").c_str());
    std::error_code ec;
    std::filesystem::remove(dir, ec);
  }
};

}  // namespace support
