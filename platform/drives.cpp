// DOS drives on host directories: the drive table, the current drive and
// directories, and the resolution of DOS paths to host paths (case-insensitive,
// 8.3 names only, never leaving a drive's root).
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "platform/internal.h"
#include "platform/paths.h"
#include "platform/split.h"

namespace platform {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Uses stat, which follows links, so a symbolic link to a directory counts as a directory here.
bool is_dir(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolves every link and ".." through realpath. An empty result means the path does not exist or
// could not be resolved, and callers test for that before comparing paths.
std::string real(const std::string& host) {
  char buffer[PATH_MAX];
  if (!realpath(host.c_str(), buffer)) return std::string();
  return buffer;
}

// Compares text only, so both paths must already have gone through real(). The slash test keeps a
// sibling out: with root /home/me, /home/me/d is inside but /home/me2 is not. The root "/" needs
// its own case because it already ends in the slash the test looks for.
bool inside(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// DOS cuts a name that is too long to 8.3 instead of refusing it.
std::string truncate_83(const std::string& name) {
  // Splits at the first dot, so "LONGFILENAME.TEXT" becomes "LONGFILE.TEX". In "A.B.C" the
  // extension is "B.C", whose dot valid_dos_name refuses later.
  size_t dot = name.find('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  return ext.empty() ? base : base + "." + ext;
}

// Host names are UTF-8, DOS names code page 437 bytes: only the ASCII part of
// the DOS name characters means the same on both sides, so only it is used.
bool valid_char(unsigned char c) {
  if (c >= 128) return false;
  if (std::isalnum(c)) return true;
  // strchr also matches the terminating zero of its string, so without the test for 0 a NUL byte
  // would count as a valid character.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

}  // namespace

// root_real must already be resolved. Empty means either that the host path leads out of the root
// or that it does not exist.
std::string inside_drive(const std::string& host, const std::string& root_real) {
  std::string target = real(host);
  if (target.empty() || !inside(target, root_real)) return std::string();
  return target;
}

bool valid_dos_name(const std::string& name) {
  // Twelve is 8 + 1 + 3, the longest name with its dot. The entries "." and ".." and names such as
  // ".profile" fail further down because their base is empty.
  if (name.empty() || name.size() > 12) return false;
  size_t dot = name.find('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (unsigned char c : base)
    if (!valid_char(c)) return false;
  for (unsigned char c : ext)
    if (!valid_char(c)) return false;
  return true;
}

bool entry_visible(const std::string& directory_host, const std::string& entry,
                   const std::string& root_real) {
  if (!valid_dos_name(entry)) return false;
  std::string full = directory_host + "/" + entry;
  struct stat st;
  // lstat looks at the link itself, so a link can be told from its target. A link that dangles or
  // leads out of the drive's root is then hidden as if the entry were not there.
  if (lstat(full.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    std::string target = real(full);
    if (target.empty() || !inside(target, root_real)) return false;
  }
  return true;
}

std::string find_entry(const std::string& directory_host, const std::string& name,
                       const std::string& root_real) {
  // Returns the name as the host spells it, which the caller needs to build a host path; empty
  // when no visible entry matches.
  const std::string wanted = upper(name);
  // The upper-case spelling wins when the host holds several.
  if (entry_visible(directory_host, wanted, root_real)) return wanted;
  DIR* d = opendir(directory_host.c_str());
  if (!d) return std::string();
  std::string found;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (upper(entry) != wanted) continue;
    if (!entry_visible(directory_host, entry, root_real)) continue;
    // readdir gives no fixed order, so the lowest spelling in byte order is kept to make the
    // choice repeatable: "Readme.txt" wins over "readme.txt".
    if (found.empty() || entry < found) found = entry;
  }
  closedir(d);
  return found;
}

// Gives 0 for A and 2 for C, or -1 when a colon follows something other than a letter. Whether the
// drive is mapped is left to the caller.
int drive_of_path(const std::string& dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    unsigned char c = static_cast<unsigned char>(dos_path[0]);
    if (!std::isalpha(c)) return -1;
    return std::toupper(c) - 'A';
  }
  return state().current_drive;
}

// An unmapped drive sets dos_error, while a mapped drive whose host directory is missing goes to
// device_fault as not ready.
bool drive_ready(int drive, bool writing) {
  PlatformState& s = state();
  if (drive < 0 || drive >= 26 || !s.drives[drive].mapped) {
    s.dos_error = kDosInvalidDrive;
    return false;
  }
  if (!is_dir(s.drives[drive].host)) {
    device_fault(kDeviceNotReady, drive, writing);
    return false;
  }
  return true;
}

bool drive_usable(char letter, bool writing) {
  const int drive = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  // A character that is no letter is refused before drive_ready runs, so dos_error stays as it
  // was.
  return drive >= 0 && drive < 26 && drive_ready(drive, writing);
}

// Works on the text alone and does not look at the host. The result is the list of names from the
// drive's root down.
bool split_dos_path(const std::string& dos_path, int& drive, std::vector<std::string>& parts) {
  PlatformState& s = state();
  drive = drive_of_path(dos_path);
  if (drive < 0 || drive >= 26 || !s.drives[drive].mapped) {
    s.dos_error = kDosInvalidDrive;
    return false;
  }
  std::string rest = dos_path.size() >= 2 && dos_path[1] == ':' ? dos_path.substr(2) : dos_path;
  parts.clear();
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  // A relative path starts from the named drive's own directory, not the current drive's. With D:
  // in GAMES, "D:A.TXT" gives GAMES, A.TXT.
  if (!absolute) {
    for (const std::string_view part : split(s.drives[drive].cwd, "\\"))
      if (!part.empty()) parts.emplace_back(part);
  }
  for (const std::string_view part : split(rest, "\\/")) {
    if (part.empty() || part == ".") continue;
    // Resolving ".." here means it never becomes part of a host path.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // the root is as far up as it goes
      continue;
    }
    parts.emplace_back(part);
  }
  return true;
}

// True does not mean that the file exists: a missing last name also succeeds, with exists false,
// so that a file can be created there. Callers must look at exists and valid_name. False means a
// drive error or a missing folder on the way.
bool resolve_path(const std::string& dos_path, Resolved& out, bool writing) {
  PlatformState& s = state();
  std::vector<std::string> parts;
  int drive;
  if (!split_dos_path(dos_path, drive, parts)) return false;
  if (!drive_ready(drive, writing)) return false;
  out.drive = drive;
  std::string root = s.drives[drive].host;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const std::string root_real = real(root);
  out.root_real = root_real;
  std::string host = root;
  std::string dos = std::string(1, static_cast<char>('A' + drive)) + ":";
  out.exists = true;
  out.last_name.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string found = find_entry(host, parts[i], root_real);
    if (found.empty()) {
      if (!last) {
        s.dos_error = kDosPathNotFound;
        return false;
      }
      std::string name = upper(truncate_83(parts[i]));
      // A last name that cannot be a DOS name, such as "*.TXT", still returns true, with
      // valid_name false and the paths filled in. dos_error is set even so, and differs for
      // wildcards.
      if (!valid_dos_name(name)) {
        s.dos_error = parts[i].find_first_of("*?") != std::string::npos ? kDosFileNotFound : kDosPathNotFound;
        out.last_name = name;
        out.host = host + "/" + name;
        out.parent_host = host;
        out.dos = dos + "\\" + name;
        out.exists = false;
        out.valid_name = false;
        return true;
      }
      out.exists = false;
      host = (host == "/" ? "" : host) + "/" + name;
      dos += "\\" + name;
      out.last_name = name;
      break;
    }
    // A plain file in the middle of a path, as in A.TXT\B.TXT, cannot be descended into.
    if (!last && !is_dir(host + "/" + found)) {
      s.dos_error = kDosPathNotFound;
      return false;
    }
    out.parent_host = host;
    host = (host == "/" ? "" : host) + "/" + found;
    dos += '\\';
    dos += upper(found);
    out.last_name = upper(found);
  }
  // The path is the drive's root: it acts as its own parent, last_name stays empty, and "C:"
  // becomes "C:\".
  if (parts.empty()) {
    out.parent_host = host;
    dos += "\\";
  }
  // The loop stops at a new name before setting parent_host, so the parent is cut from the
  // finished host path.
  if (!out.exists) {
    size_t slash = host.rfind('/');
    out.parent_host = slash == 0 ? "/" : host.substr(0, slash);
  }
  out.valid_name = true;
  out.host = host;
  out.dos = dos;
  out.root_real = root_real;
  return true;
}

// Remapping also resets the drive's directory and its list of media. The host directory is not
// checked here; drive_ready does that at each use.
void map_drive(char letter, const std::string& host_directory) {
  int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (d < 0 || d >= 26) return;
  Drive& drive = state().drives[d];
  drive.mapped = true;
  drive.host = host_directory;
  while (drive.host.size() > 1 && drive.host.back() == '/') drive.host.pop_back();
  drive.cwd.clear();
  drive.media.clear();
  drive.medium = 0;
}

#ifdef ZEPHRAN_TEST_HOOKS
void unmap_drive(char letter) {
  int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (d < 0 || d >= 26) return;
  state().drives[d] = Drive();
}
#endif

void set_drive_media(char letter, const std::vector<std::string>& host_directories) {
  int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (d < 0 || d >= 26 || host_directories.empty()) return;
  map_drive(letter, host_directories[0]);
  // Must follow map_drive, which clears the list.
  state().drives[d].media = host_directories;
  state().drives[d].medium = 0;
}

bool next_medium(char letter) {
  int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (d < 0 || d >= 26) return false;
  Drive& drive = state().drives[d];
  // On the last medium, or on a drive without a list, nothing changes. With three directories two
  // calls succeed and the third returns false.
  if (drive.medium + 1 >= drive.media.size()) return false;
  ++drive.medium;
  drive.host = drive.media[drive.medium];
  drive.cwd.clear();  // a new diskette starts at its root
  return true;
}

std::string drive_host_directory(char letter) {
  int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (d < 0 || d >= 26 || !state().drives[d].mapped) return std::string();
  return state().drives[d].host;
}

int current_drive() { return state().current_drive; }

// Asks only that the drive is mapped. A missing host directory shows up at the first access
// instead.
int set_current_drive(int drive) {
  PlatformState& s = state();
  if (drive < 0 || drive >= 26 || !s.drives[drive].mapped) {
    s.dos_error = kDosInvalidDrive;
    return kDosInvalidDrive;
  }
  s.current_drive = drive;
  return 0;
}

std::string current_directory(int drive) {
  if (drive < 0 || drive >= 26) return std::string();
  return state().drives[drive].cwd;
}

int change_directory(const std::string& dos_path) {
  PlatformState& s = state();
  Resolved r;
  if (dos_path.empty()) {
    s.dos_error = kDosPathNotFound;
    return kDosPathNotFound;
  }
  if (!resolve_path(dos_path, r, false)) return s.dos_error;
  if (!r.exists || !is_dir(r.host)) {
    s.dos_error = kDosPathNotFound;
    return kDosPathNotFound;
  }
  // The directory is kept without drive and leading backslash: "C:\ZEPHRAN" is stored as
  // "ZEPHRAN", and the root "C:\" as an empty string. The current drive does not change, even when
  // the path names another one.
  s.drives[r.drive].cwd = r.dos.size() > 3 ? r.dos.substr(3) : std::string();
  return 0;
}

// Also succeeds for a file that does not exist yet, as long as its folder does and its name is
// valid.
bool host_path(const std::string& dos_path, std::string& host) {
  Resolved r;
  if (!resolve_path(dos_path, r, false)) return false;
  if (!r.valid_name) return false;
  host = r.host;
  return true;
}

// The reverse of host_path. Empty when no mapped drive holds the file or when some part of the
// path below the root is not an 8.3 name.
std::string dos_path_of_host(const std::string& host) {
  std::string target = real(host);
  if (target.empty()) {
    // A file that does not exist yet: its folder must.
    size_t slash = host.rfind('/');
    if (slash == std::string::npos) return std::string();
    std::string folder = real(slash == 0 ? "/" : host.substr(0, slash));
    if (folder.empty()) return std::string();
    target = (folder == "/" ? "" : folder) + host.substr(slash);
  }
  const PlatformState& s = state();
  // The drive whose root is the longest match wins (C:=/home/me, D:=/home/me/d).
  int best = -1;
  std::string best_root;
  for (int d = 0; d < 26; ++d) {
    if (!s.drives[d].mapped) continue;
    std::string root = real(s.drives[d].host);
    if (root.empty() || !inside(target, root)) continue;
    if (best < 0 || root.size() > best_root.size()) {
      best = d;
      best_root = root;
    }
  }
  if (best < 0) return std::string();
  // Below any root but "/" the rest begins with a slash, so the first piece is empty and is
  // skipped.
  std::string rest = target.substr(best_root == "/" ? 0 : best_root.size());
  std::string dos = std::string(1, static_cast<char>('A' + best)) + ":";
  for (const std::string_view piece : split(rest, "/")) {
    if (piece.empty()) continue;
    const std::string part(piece);
    if (!valid_dos_name(part)) return std::string();
    dos += '\\';
    dos += upper(part);
  }
  if (dos.size() == 2) dos += "\\";
  return dos;
}

// Returns -1 on failure, which callers must tell apart from a full disk's 0.
int64_t disk_free_space(int drive) {
  if (!drive_ready(drive, false)) return -1;
  const Drive& d = state().drives[drive];
#ifdef ZEPHRAN_TEST_HOOKS
  if (d.free_space >= 0) return d.free_space;
#endif
  struct statvfs vfs;
  if (statvfs(d.host.c_str(), &vfs) != 0) return -1;
  // Both factors are widened before multiplying: 2,000,000 blocks of 4096 bytes are 8,192,000,000,
  // too many for 32 bits.
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

#ifdef ZEPHRAN_TEST_HOOKS
// A negative value makes disk_free_space ask the host again.
void headless_set_free_space(char drive_letter, int64_t bytes) {
  int d = std::toupper(static_cast<unsigned char>(drive_letter)) - 'A';
  if (d < 0 || d >= 26) return;
  state().drives[d].free_space = bytes;
}

void headless_fail_writes_after(char drive_letter, long bytes) {
  int d = std::toupper(static_cast<unsigned char>(drive_letter)) - 'A';
  if (d < 0 || d >= 26) return;
  state().drives[d].fail_writes_after = bytes;
}
#endif

}  // namespace platform
