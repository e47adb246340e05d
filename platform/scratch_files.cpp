// The replace of every save, and the scratch files of the command line's
// outputs (see host.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "platform/host.h"
#include "platform/internal.h"

namespace platform {

namespace {

// Forces what the host holds of a file or folder onto the disk; false with
// errno set when it cannot.
bool sync_host(const std::string& host, bool folder, int fd = -1) {
  const bool own = fd < 0;
  if (own) fd = ::open(host.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0 || errno == EINVAL;  // a file system without fsync
  const int failure = errno;
  if (own) ::close(fd);
  errno = failure;
  return ok;
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// ".NAME.XXXXXX" beside the path, the X's to be filled.
std::string hidden_template(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string before = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return before + "." + name + ".XXXXXX";
}

// The named scratch file of the output under way, removed when a signal
// ends the run (only unlink, which a signal handler may call).
char pending_scratch[4096];

void remove_scratch_and_end(int sig) {
  if (pending_scratch[0] != '\0') unlink(pending_scratch);
  end_by_signal(sig);
}

void watch_scratch(const std::string& scratch) {
  if (scratch.size() >= sizeof pending_scratch) return;
  std::memcpy(pending_scratch, scratch.c_str(), scratch.size() + 1);
  for (int sig : ending_signals()) handle_unless_ignored(sig, remove_scratch_and_end);
}

void unwatch_scratch(const ScratchFile& file) {
  if (!file.name.empty() && file.name == pending_scratch) pending_scratch[0] = '\0';
}

// Gives the unnamed file a hidden name beside the target (through its
// /proc link, else by its descriptor where the caller may). 0 or the errno.
int name_unnamed(ScratchFile& file) {
  const std::string proc = "/proc/self/fd/" + std::to_string(file.fd);
  std::random_device seed;
  std::mt19937 random(seed());
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = hidden_template(file.target);
    for (size_t i = name.size() - 6; i < name.size(); ++i) name[i] = kLetters[random() % (sizeof kLetters - 1)];
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && linkat(file.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      file.name = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

int replace_host_file(const std::string& from, const std::string& to, int fd) {
  // The new file is on the disk before its name is: a crash after the
  // rename can never leave a name on an empty or half-written file.
  if (!sync_host(from, false, fd)) return errno ? errno : EIO;
  kill_point("replace-synced");
  // One rename over the old name (or over a link that stood there, never
  // its target): at every moment the name holds the old file or the new.
  if (std::rename(from.c_str(), to.c_str()) != 0) return errno;
  kill_point("replace-renamed");
  sync_host(folder_of(to), true);
  return 0;
}

int open_named_scratch_file(const std::string& target, ScratchFile& file) {
  file = ScratchFile();
  file.target = target;
  std::string name = hidden_template(target);
  // The ending signals wait while the scratch file is made and its removal
  // is armed, so no signal can end the run between the two and leave it.
  SignalsHeld held(ending_signals());
  const int fd = mkstemp(name.data());
  if (fd < 0) return errno;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  watch_scratch(name);
  // A new file's usual permissions (mkstemp makes it private).
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  file.fd = fd;
  file.name = name;
  return 0;
}

int open_scratch_file(const std::string& target, ScratchFile& file) {
  file = ScratchFile();
  file.target = target;
  // An unnamed file can only be named later through /proc, or by its
  // descriptor by a caller allowed to (root).
  if (access("/proc/self/fd", X_OK) == 0 || geteuid() == 0) {
    const int fd = ::open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file.fd = fd;
      return 0;
    }
    // A file system without unnamed files says so in one of these ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  return open_named_scratch_file(target, file);
}

int commit_scratch_file(ScratchFile& file) {
  int failure = 0;
  {
    // Named only for the moment of the rename: no signal may end the run
    // in between and leave the name.
    SignalsHeld held(ending_signals());
    if (file.name.empty()) failure = name_unnamed(file);
    if (failure == 0) failure = replace_host_file(file.name, file.target, file.fd);
    if (failure != 0 && !file.name.empty()) unlink(file.name.c_str());
    unwatch_scratch(file);
  }
  if (::close(file.fd) != 0 && failure == 0) failure = errno;
  file.fd = -1;
  return failure;
}

void discard_scratch_file(ScratchFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.name.empty()) {
    unlink(file.name.c_str());
    unwatch_scratch(file);
  }
}

}  // namespace platform
