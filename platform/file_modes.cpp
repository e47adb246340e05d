// The host's permission bits, where a DOS file needs one: a starter script
// the user runs from its folder.
#include <sys/stat.h>

#include <cerrno>

#include "platform/internal.h"
#include "platform/paths.h"

namespace platform {

int make_executable(const std::string& dos_path) {
  Resolved r;
  if (!resolve_path(dos_path, r, true)) return -1;
  if (!r.valid_name || !r.exists) {
    state().dos_error = kDosFileNotFound;
    return -1;
  }
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    state().dos_error = kDosAccessDenied;
    return -1;
  }
  // Execute wherever there is read.
  const mode_t mode = st.st_mode | ((st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2);
  if (chmod(r.host.c_str(), mode & 07777) != 0) {
    fail_with_errno(errno, r.drive, true);
    return -1;
  }
  return 0;
}

}  // namespace platform
