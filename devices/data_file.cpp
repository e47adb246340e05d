// Finding one of the program's data files along the DOS PATH and in the home
// directory (see data_file.h).
#include "devices/data_file.h"

#include "core/run_state.h"
#include "devices/errors.h"
#include "platform/platform.h"
#include "platform/split.h"

namespace devices {

namespace {

bool has_drive_or_root(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return true;
  return !name.empty() && (name[0] == '\\' || name[0] == '/');
}

// The name itself, then (for a relative name) each directory of PATH.
platform::Stream* open_along_path(std::string& path, size_t path_limit) {
  platform::Stream* s = platform::open_stream(path, "rb");
  if (s || has_drive_or_root(path)) return s;
  std::string dirs = platform::dos_environment("PATH");
  for (const std::string_view piece : platform::split(dirs, ";")) {
    if (piece.empty()) continue;
    std::string dir(piece);
    while (!dir.empty() && dir.back() == '\\') dir.pop_back();
    std::string candidate = dir + "\\" + path;
    s = platform::open_stream(candidate, "rb");
    if (s) {
      path = candidate;
      if (path.size() > path_limit) path.resize(path_limit);
      return s;
    }
  }
  return nullptr;
}

}  // namespace

platform::Stream* open_data_file(std::string& path, const char* file_name, size_t path_limit) {
  install_critical_handler();
  platform::Stream* s = open_along_path(path, path_limit);
  if (!s && path != file_name) {
    path = file_name;
    s = open_along_path(path, path_limit);
  }
  if (!s) {
    path = std::string(core::run_state().home_directory) + file_name;
    s = platform::open_stream(path, "rb");
    if (!s) path = file_name;
  }
  // A critical error while searching only means "not here"; its record must
  // not surface later as somebody else's error.
  critical_error().pending = 0;
  remove_critical_handler();
  return s;
}

}  // namespace devices
