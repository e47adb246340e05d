// Where the diskettes of an installation live on the host: the diskettes of
// the set side by side in one folder, and the blank floppies for drive B:.
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "installer/command.h"
#include "platform/platform.h"

namespace installer {

namespace fs = std::filesystem;

// Finds the host folders that stand in for diskettes. sibling_folder searches the parent of a
// given folder for a directory whose name matches without regard to case, dropping a trailing
// separator first: "/set/SYSTEM/" and "data" can give "/set/DATA". blank_floppies builds its list
// from the environment or from the folder of drive B:, then creates what is missing.
std::string sibling_folder(const std::string& host_folder, const std::string& name) {
  if (host_folder.empty()) return "";
  std::error_code ec;
  fs::path here = fs::path(host_folder);
  if (!here.has_filename()) here = here.parent_path();
  fs::path parent = here.parent_path();
  for (const auto& entry : fs::directory_iterator(parent, ec)) {
    std::string entry_name = entry.path().filename().string();
    if (entry_name.size() != name.size() || !entry.is_directory(ec)) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(entry_name[i])) ==
             std::toupper(static_cast<unsigned char>(name[i]));
    if (same) return entry.path().string();
  }
  return "";
}

std::vector<std::string> blank_floppies() {
  std::vector<std::string> floppies;
  if (const char* listed = std::getenv("ZEPHRAN_FLOPPIES"); listed && *listed) {
    std::string all = listed;
    size_t start = 0;
    // Empty entries are skipped, so "d1;;d2" gives two folders. After the last entry start becomes
    // size + 1, which ends the loop.
    while (start <= all.size()) {
      size_t end = all.find(';', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) floppies.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  } else {
    std::string b = platform::drive_host_directory('B');
    if (b.empty()) return floppies;
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    floppies.push_back(b);
    floppies.push_back(b + "-2");
  }
  std::error_code ec;
  // A folder that cannot be made stays in the list, as the error code is not looked at.
  for (const auto& f : floppies) fs::create_directories(f, ec);
  return floppies;
}

}  // namespace installer
