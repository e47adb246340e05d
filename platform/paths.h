// Path resolution pieces shared by the drive, file and directory-listing code
// of the platform layer.
#pragma once

#include <string>
#include <vector>

namespace platform {

// A DOS path resolved against its drive.
struct Resolved {
  int drive = 0;
  std::string host;         // host path (last component upper case when missing)
  std::string parent_host;  // host directory that holds it
  std::string dos;          // canonical DOS path, "C:\DIR\NAME" ("C:\" for a root)
  std::string last_name;    // upper-case 8.3 name of the last component
  std::string root_real;    // real path of the drive's root
  bool exists = false;
  bool valid_name = true;   // false: the missing last component is no 8.3 name
};

// Resolves a DOS path; false with dos_error set when the drive is not there
// or a directory on the way is missing. A missing last component is allowed
// (exists false); writing tells the critical-error word what was attempted.
bool resolve_path(const std::string& dos_path, Resolved& out, bool writing);

// Splits a DOS path into its drive and its components from the root, with
// "." and ".." applied (".." stops at the root).
bool split_dos_path(const std::string& dos_path, int& drive, std::vector<std::string>& parts);

// True when the drive is mapped and its directory is there; otherwise the
// DOS error (15) or the critical error "drive not ready" is set.
bool drive_ready(int drive, bool writing);

// The host entry of a directory that stands for a DOS name (case-insensitive,
// 8.3 names only, symbolic links that leave the drive ignored), or "".
std::string find_entry(const std::string& directory_host, const std::string& name,
                       const std::string& root_real);
// The real path of a host path when it lies inside the drive whose root's
// real path is given (links followed), else "".
std::string inside_drive(const std::string& host, const std::string& root_real);
// True when a host entry may be shown as a DOS entry.
bool entry_visible(const std::string& directory_host, const std::string& entry,
                   const std::string& root_real);

}  // namespace platform
