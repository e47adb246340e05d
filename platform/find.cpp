// Directory listings as DOS find-first / find-next give them: 8.3 names that
// match a wildcard pattern, with attribute, size, time and date in the 43-byte
// find-data area.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/internal.h"
#include "platform/paths.h"

namespace platform {

// Reads a host folder once and hands its matching entries out one at a time in DOS form.
// find_first splits the pattern, resolves the folder and turns each match into a text record; the
// first is decoded into the raw area at once and the others wait in pending. find_next only
// decodes the next record, so it needs the same FindData that find_first filled and doesn't notice
// later changes in the folder. Both return 0 or a DOS error number, which is also left in the
// shared state.
uint32_t FindData::size() const {
  return static_cast<uint32_t>(raw[26]) | static_cast<uint32_t>(raw[27]) << 8 |
         static_cast<uint32_t>(raw[28]) << 16 | static_cast<uint32_t>(raw[29]) << 24;
}

namespace {

std::string upper(std::string s) {
  // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
  // be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Splits "NAME.EXT" into an 8-character and a 3-character field, blank padded,
// the way DOS compares names against a pattern.
void fields(const std::string& name, char out[11]) {
  std::memset(out, ' ', 11);
  // Only the first dot splits, so "A.B.C" gives the base "A" and the extension "B.C".
  size_t dot = name.find('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  // Characters past the eighth are dropped: "LONGFILENAME" compares as "LONGFILE".
  for (size_t i = 0, j = 0; i < base.size() && j < 8; ++i, ++j) {
    if (base[i] == '*') {
      for (; j < 8; ++j) out[j] = '?';
      break;
    }
    out[j] = base[i];
  }
  for (size_t i = 0, j = 0; i < ext.size() && j < 3; ++i, ++j) {
    if (ext[i] == '*') {
      for (; j < 3; ++j) out[8 + j] = '?';
      break;
    }
    out[8 + j] = ext[i];
  }
}

bool matches(const std::string& pattern, const std::string& name) {
  // Splitting at the dot would leave these two names without a base, so they are compared with
  // whole patterns instead.
  if (name == "." || name == "..") {
    return pattern == "*.*" || pattern == "*" || pattern == name || pattern == "????????.???";
  }
  char p[11], n[11];
  fields(upper(pattern), p);
  fields(upper(name), n);
  // A '?' also accepts the blank padding, so "A?.TXT" finds "A.TXT", while "*" alone leaves the
  // extension blank and finds only names without one.
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// Encodes one entry into the find-data area.
void fill(FindData& data, const std::string& name, uint8_t attribute, uint32_t size, time_t mtime) {
  // Clearing from byte 21 on keeps the tail of a longer previous name from showing after a shorter
  // one.
  std::memset(data.raw + 21, 0, sizeof data.raw - 21);
  data.raw[21] = attribute;
  struct tm tm;
  localtime_r(&mtime, &tm);
  // The year has seven bits counted from 1980, so years outside 1980 to 2107 are clamped; month
  // and day stay as they are.
  int year = tm.tm_year + 1900 - 1980;
  if (year < 0) year = 0;
  if (year > 127) year = 127;
  // Seconds are stored halved to fit five bits: 13:45:30 gives 26624 + 1440 + 15 = 0x6DAF, stored
  // low byte first.
  uint16_t t = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  uint16_t d = static_cast<uint16_t>(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  data.raw[22] = t & 0xFF;
  data.raw[23] = t >> 8;
  data.raw[24] = d & 0xFF;
  data.raw[25] = d >> 8;
  for (int i = 0; i < 4; ++i) data.raw[26 + i] = static_cast<uint8_t>(size >> (8 * i));
  // strncpy adds no terminator when the name fills all 12 characters, so byte 42 is set to zero
  // separately.
  std::strncpy(reinterpret_cast<char*>(data.raw + 30), name.c_str(), 12);
  data.raw[42] = 0;
}

// The pending list holds entries as "attribute size mtime NAME" records.
std::string record(const std::string& name, uint8_t attribute, uint32_t size, time_t mtime) {
  return std::to_string(attribute) + " " + std::to_string(size) + " " +
         std::to_string(static_cast<long long>(mtime)) + " " + name;
}

void fill_from_record(FindData& data, const std::string& rec) {
  unsigned attribute = 0;
  unsigned long size = 0;
  long long mtime = 0;
  int used = 0;
  // %n gives the offset where the name starts; taking the rest of the record from there keeps
  // spaces inside a name.
  std::sscanf(rec.c_str(), "%u %lu %lld %n", &attribute, &size, &mtime, &used);
  fill(data, rec.substr(used), static_cast<uint8_t>(attribute), static_cast<uint32_t>(size),
       static_cast<time_t>(mtime));
}

}  // namespace

int find_first(const std::string& pattern, uint8_t attribute_mask, FindData& data) {
  PlatformState& s = state();
  std::memset(data.raw, 0, sizeof data.raw);
  data.pending.clear();

  // The last component is the wildcard name; the rest is the directory.
  size_t cut = pattern.find_last_of("\\/");
  std::string directory, name_pattern;
  // "C:*.TXT" has no separator and splits after the colon; "C:\DATA\*.TXT" splits after its last
  // backslash.
  if (cut == std::string::npos) {
    if (pattern.size() >= 2 && pattern[1] == ':') {
      directory = pattern.substr(0, 2);
      name_pattern = pattern.substr(2);
    } else {
      name_pattern = pattern;
    }
  } else {
    directory = pattern.substr(0, cut + 1);
    name_pattern = pattern.substr(cut + 1);
  }
  if (name_pattern.empty()) name_pattern = "*.*";
  if (directory.empty()) directory = ".";
  else if (directory.size() == 2 && directory[1] == ':') directory += ".";

  Resolved r;
  if (!resolve_path(directory, r, false)) return s.dos_error;
  struct stat st;
  if (!r.exists || stat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    s.dos_error = kDosPathNotFound;
    return kDosPathNotFound;
  }

  // A folder that cannot be read, or whose entries cannot be looked at (read
  // but not search permission), is refused rather than shown empty.
  if (faccessat(AT_FDCWD, r.host.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
    // Everything but a vanished folder is reported as access denied, so no errno here can reach
    // the critical-error handler.
    fail_with_errno(errno == ENOENT ? ENOENT : EACCES, r.drive, false);
    return s.dos_error;
  }
  DIR* d = opendir(r.host.c_str());
  if (d == nullptr) {
    fail_with_errno(errno, r.drive, false);
    return s.dos_error;
  }

  std::vector<std::pair<std::string, std::string>> found;  // name, record
  const bool at_root = r.dos.size() == 3;
  // The dot entries go straight into found, outside the sort, so they stay ahead of the other
  // names.
  if (!at_root && (attribute_mask & kDirectory)) {
    for (const char* dots : {".", ".."}) {
      if (matches(name_pattern, dots))
        found.emplace_back(dots, record(dots, kDirectory, 0, st.st_mtime));
    }
  }
  std::vector<std::pair<std::string, std::string>> entries;
  {
    std::vector<std::string> seen;
    while (dirent* e = readdir(d)) {
      std::string entry = e->d_name;
      if (!entry_visible(r.host, entry, r.root_real)) continue;
      std::string dos_name = upper(entry);
      if (!matches(name_pattern, dos_name)) continue;
      // Host names differing only in case fold to one DOS name; the first one read that passes the
      // filters is listed.
      if (std::find(seen.begin(), seen.end(), dos_name) != seen.end()) continue;
      struct stat es;
      if (stat((r.host + "/" + entry).c_str(), &es) != 0) continue;
      uint8_t attribute;
      if (S_ISDIR(es.st_mode)) attribute = kDirectory;
      else if (S_ISREG(es.st_mode)) attribute = kArchive | ((es.st_mode & S_IWUSR) ? 0 : kReadOnly);
      else continue;  // devices, sockets and pipes are no DOS entries
      // The mask only decides about directories; read-only files are listed whatever it holds.
      if ((attribute & kDirectory) && !(attribute_mask & kDirectory)) continue;
      seen.push_back(dos_name);
      // The size field has 32 bits, so a larger file shows the maximum instead of a wrapped value.
      uint32_t size = S_ISDIR(es.st_mode) ? 0
                      : es.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu
                                                  : static_cast<uint32_t>(es.st_size);
      entries.emplace_back(dos_name, record(dos_name, attribute, size, es.st_mtime));
    }
    closedir(d);
  }
  // Host order is arbitrary; a sorted order keeps listings the same each run.
  std::sort(entries.begin(), entries.end());
  found.insert(found.end(), entries.begin(), entries.end());
  if (found.empty()) {
    s.dos_error = kDosNoMoreFiles;
    return kDosNoMoreFiles;
  }
  // Stored backwards so find_next can pop from the end: for A, B, C the list holds C, B.
  for (size_t i = found.size(); i-- > 1;) data.pending.push_back(found[i].second);
  fill_from_record(data, found[0].second);
  return 0;
}

int find_next(FindData& data) {
  if (data.pending.empty()) {
    state().dos_error = kDosNoMoreFiles;
    return kDosNoMoreFiles;
  }
  // Decoded before the pop, because the record is passed by reference to the element being
  // removed.
  fill_from_record(data, data.pending.back());
  data.pending.pop_back();
  return 0;
}

}  // namespace platform
