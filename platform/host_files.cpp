// Host-path inputs and outputs of the command-line subcommands (see
// host_files.h).
#include "platform/host_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace platform {

namespace {

std::string reason(int e) { return std::strerror(e); }

// Why a path names something that is not read like a file, or "".
std::string not_a_file(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "Is a directory";
  if (S_ISFIFO(st.st_mode)) return "Is a FIFO (give it on standard input with -)";
  if (S_ISSOCK(st.st_mode)) return "Is a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "Is a device";
  return "";
}

// Drops carriage returns in place (the read ended at a Ctrl-Z): the
// stretches between them move down whole.
void drop_carriage_returns(std::string& bytes) {
  char* const data = bytes.data();
  const char* const end = data + bytes.size();
  char* cr = static_cast<char*>(std::memchr(data, '\r', bytes.size()));
  if (cr == nullptr) return;
  char* out = cr;
  for (const char* from = cr + 1; from < end;) {
    const char* next = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
    const char* to = next != nullptr ? next : end;
    std::memmove(out, from, static_cast<size_t>(to - from));
    out += to - from;
    from = to + 1;
  }
  bytes.resize(static_cast<size_t>(out - data));
}

// Reads straight into the string: a regular file's size is room enough for
// all of it but a file that grows meanwhile, for which the room grows. In
// text mode the read stops at a Ctrl-Z (the text ends there) and fails at a
// NUL before it (binary data), as soon as either is read; more than most
// bytes fail too, whatever the file's size says (a sparse file, a device).
bool read_all(int fd, bool text_mode, size_t most, std::string& bytes, std::string& error) {
  bytes.clear();
  struct stat st;
  const size_t cap = most == SIZE_MAX ? most : most + 1;
  // A file's first 16 MB are read before it is given room for all of its
  // size: the room is touched as it is given, and a sparse file's size says
  // nothing of its text.
  size_t whole = 0, room = size_t{1} << 16;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    whole = static_cast<size_t>(st.st_size) + 1;
    room = std::min(whole, size_t{16} << 20);
  }
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got >= cap) {
        error = "Larger than the " + std::to_string(most) + " bytes a text may take";
        bytes.clear();
        return false;
      }
      bytes.resize(std::min(got == 0 ? room : std::max(got + got / 2, whole), cap));
    }
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = reason(errno);
      bytes.clear();
      return false;
    }
    if (text_mode) {
      const char* from = bytes.data() + got;
      const char* nul = static_cast<const char*>(std::memchr(from, '\0', static_cast<size_t>(n)));
      const size_t before = nul != nullptr ? static_cast<size_t>(nul - from) : static_cast<size_t>(n);
      const char* stop = static_cast<const char*>(std::memchr(from, '\x1A', before));
      if (stop != nullptr) {
        got += static_cast<size_t>(stop - from);
        break;
      }
      if (nul != nullptr) {
        error = "Binary data, not a text";
        bytes.clear();
        return false;
      }
    }
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return true;
}

}  // namespace

bool read_host_input(const std::string& path, bool text_mode, std::string& bytes,
                     std::string& error, size_t most) {
  bool ok;
  if (path == "-") {
    ok = read_all(0, text_mode, most, bytes, error);
  } else {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      error = reason(errno);
      return false;
    }
    error = not_a_file(st);
    if (!error.empty()) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      error = reason(errno);
      return false;
    }
    // The file may have changed kind between the two looks.
    if (fstat(fd, &st) != 0 || !(error = not_a_file(st)).empty()) {
      if (error.empty()) error = reason(errno);
      close(fd);
      return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    ok = read_all(fd, text_mode, most, bytes, error);
    close(fd);
  }
  if (ok && text_mode) drop_carriage_returns(bytes);
  return ok;
}

// Room for a piece of output, left uninitialised: its pages are only
// touched (and so only made) as output fills them, which keeps the start of
// a run with little output short.
struct Piece {
  std::unique_ptr<char[]> bytes;
  size_t room = 0;
  explicit Piece(size_t n) : bytes(new char[n]), room(n) {}
  char* data() { return bytes.get(); }
  size_t size() const { return room; }
  // Room for n bytes; what it held is not kept.
  void resize(size_t n) {
    bytes.reset(new char[n]);
    room = n;
  }
  void swap(Piece& other) {
    bytes.swap(other.bytes);
    std::swap(room, other.room);
  }
};

// The output is gathered in pieces of 8 MB; a full piece is written by a
// writer thread while the next one fills, so that computing and writing
// overlap. The writer takes the pieces handed to it (its own and the
// caller's) in order; after a failed write it takes no more.
struct HostOutput {
  static constexpr size_t kPiece = size_t{8} << 20;
  int fd = -1;
  bool to_stdout = false;
  std::string path;     // the file asked for
  std::string scratch;  // where it is written until the end
  std::string failure;  // the first write failure (set by the writer under lock)
  // Where the next bytes go in the scratch file, for take_room (the caller's
  // thread and the writer never write at the same time); false once the
  // file system cannot give room before a write.
  off_t end = 0;
  bool room_ahead = true;
  Piece filling{kPiece}, writing{kPiece};
  size_t used = 0;
  // A piece handed to the writer.
  using Waiting = std::vector<OutputStretch>;
  std::thread writer;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Waiting> waiting;  // the front one is being written
  bool stop = false;

  ~HostOutput() {
    if (!writer.joinable()) return;
    {
      std::lock_guard<std::mutex> held(lock);
      stop = true;
    }
    changed.notify_all();
    writer.join();
  }
};

namespace {

// The stretches one after the other, gathered into calls of at most
// kLargestHostWrite bytes.
bool write_stretches(int fd, const std::vector<OutputStretch>& stretches, std::string& failure) {
  constexpr int kMost = 64;
  size_t next = 0, into = 0;  // the first stretch not all written, and how much of it is
  for (;;) {
    while (next < stretches.size() && into == stretches[next].n) {
      ++next;
      into = 0;
    }
    if (next == stretches.size()) return true;
    iovec gathered[kMost];
    int count = 0;
    size_t total = 0;
    for (size_t s = next, at = into; s < stretches.size() && count < kMost && total < kLargestHostWrite;
         ++s, at = 0) {
      const size_t n = std::min(stretches[s].n - at, kLargestHostWrite - total);
      if (n == 0) continue;
      gathered[count].iov_base = const_cast<char*>(stretches[s].bytes + at);
      gathered[count].iov_len = n;
      ++count;
      total += n;
    }
    const ssize_t done = writev(fd, gathered, count);
    if (done < 0) {
      if (errno == EINTR) continue;
      failure = reason(errno);
      return false;
    }
    for (size_t left = static_cast<size_t>(done); left > 0;) {
      const size_t rest = stretches[next].n - into;
      if (left < rest) {
        into += left;
        break;
      }
      left -= rest;
      ++next;
      into = 0;
    }
  }
}

// Room in the scratch file for the next n bytes, taken before they are
// written. The file system then has their blocks at hand, and the write
// goes about a third faster on ext4, which otherwise reserves and maps the
// room page by page as it copies. The file's size stays what was written.
// A file system that cannot, or a disk too full for the room, is left to
// the write itself, which says why it fails.
void take_room(HostOutput* out, size_t n) {
  if (out->to_stdout || !out->room_ahead || n == 0) return;
  if (fallocate(out->fd, FALLOC_FL_KEEP_SIZE, out->end, static_cast<off_t>(n)) != 0 &&
      (errno == EOPNOTSUPP || errno == ENOSYS))
    out->room_ahead = false;
  out->end += static_cast<off_t>(n);
}

// A piece's stretches written out, after the room for them is taken.
bool write_piece(HostOutput* out, const std::vector<OutputStretch>& piece, std::string& failure) {
  size_t n = 0;
  for (const OutputStretch& s : piece) n += s.n;
  take_room(out, n);
  return write_stretches(out->fd, piece, failure);
}

// A write on the caller's thread, while the writer has nothing to do.
bool write_fd(HostOutput* out, const char* bytes, size_t n) {
  std::string failure;
  if (write_piece(out, {OutputStretch{bytes, n}}, failure)) return true;
  std::lock_guard<std::mutex> held(out->lock);
  if (out->failure.empty()) out->failure = failure;
  return false;
}

void write_waiting(HostOutput* out) {
  std::unique_lock<std::mutex> held(out->lock);
  for (;;) {
    out->changed.wait(held, [out] { return out->stop || !out->waiting.empty(); });
    if (out->waiting.empty()) return;
    const HostOutput::Waiting& w = out->waiting.front();
    const bool go = out->failure.empty();
    held.unlock();
    std::string failure;
    if (go) write_piece(out, w, failure);
    held.lock();
    if (!failure.empty() && out->failure.empty()) out->failure = failure;
    out->waiting.pop_front();
    out->changed.notify_all();
  }
}

// Hands a piece to the writer (started with the first piece, unless before).
void enqueue(HostOutput* out, HostOutput::Waiting piece) {
  start_host_writer(out);
  {
    std::lock_guard<std::mutex> held(out->lock);
    out->waiting.push_back(std::move(piece));
  }
  out->changed.notify_all();
}

// Waits until at most `most` pieces wait for the writer; false once a write
// failed.
bool settle(HostOutput* out, size_t most = 0) {
  std::unique_lock<std::mutex> held(out->lock);
  out->changed.wait(held, [out, most] { return out->waiting.size() <= most; });
  return out->failure.empty();
}

// The full piece goes out behind the caller.
bool hand_over(HostOutput* out) {
  if (!settle(out)) return false;
  if (out->used == 0) return true;
  out->filling.swap(out->writing);
  if (out->filling.size() < HostOutput::kPiece) out->filling.resize(HostOutput::kPiece);
  enqueue(out, {OutputStretch{out->writing.data(), out->used}});
  out->used = 0;
  return true;
}

bool flush_buffer(HostOutput* out) {
  if (!settle(out)) return false;
  const bool ok = out->used == 0 || write_fd(out, out->filling.data(), out->used);
  out->used = 0;
  return ok;
}

}  // namespace

namespace {

// The scratch file of the output under way, removed when a signal ends the
// run (only unlink, which a signal handler may call).
char pending_scratch[4096];

void remove_scratch_and_end(int sig) {
  if (pending_scratch[0] != '\0') unlink(pending_scratch);
  signal(sig, SIG_DFL);
  raise(sig);
}

void watch_scratch(const std::string& scratch) {
  if (scratch.size() >= sizeof pending_scratch) return;
  std::memcpy(pending_scratch, scratch.c_str(), scratch.size() + 1);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    struct sigaction before;
    sigaction(sig, nullptr, &before);
    // A signal the caller chose to ignore stays ignored.
    if (before.sa_handler == SIG_IGN) continue;
    action.sa_handler = remove_scratch_and_end;
    sigaction(sig, &action, nullptr);
  }
}

void unwatch_scratch() { pending_scratch[0] = '\0'; }

}  // namespace

HostOutput* open_host_output(const std::string& path, std::string& error) {
  HostOutput* out = new HostOutput;
  if (path.empty() || path == "-") {
    out->fd = 1;
    out->to_stdout = true;
    return out;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "Is a directory" : "Is not a plain file (leave out -o to write to standard output)";
    delete out;
    return nullptr;
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string scratch = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." +
                        name + ".XXXXXX";
  std::vector<char> temp(scratch.begin(), scratch.end());
  temp.push_back('\0');
  // The ending signals wait while the scratch file is made and its removal
  // is armed, so no signal can end the run between the two and leave it.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &before);
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    const int failure = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    error = reason(failure);
    if (failure == ENOENT) error = "No such directory " + dir;
    delete out;
    return nullptr;
  }
  watch_scratch(temp.data());
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // A new file's usual permissions (mkstemp makes it private).
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  out->fd = fd;
  out->path = path;
  out->scratch = temp.data();
  return out;
}

bool write_host_output(HostOutput* out, const char* bytes, size_t n, std::string& error) {
  if (out->used + n > out->filling.size()) {
    if (!hand_over(out)) {
      error = out->failure;
      return false;
    }
    if (n >= out->filling.size()) {
      if (!settle(out) || !write_fd(out, bytes, n)) {
        error = out->failure;
        return false;
      }
      return true;
    }
  }
  std::memcpy(out->filling.data() + out->used, bytes, n);
  out->used += n;
  return true;
}

void start_host_writer(HostOutput* out) {
  if (!out->writer.joinable()) out->writer = std::thread(write_waiting, out);
}

bool write_host_output_behind(HostOutput* out, std::vector<OutputStretch> stretches, std::string& error) {
  // What was gathered before goes first.
  if (out->used != 0 && !flush_buffer(out)) {
    error = out->failure;
    return false;
  }
  {
    std::lock_guard<std::mutex> held(out->lock);
    if (!out->failure.empty()) {
      error = out->failure;
      return false;
    }
  }
  std::erase_if(stretches, [](const OutputStretch& s) { return s.n == 0; });
  if (!stretches.empty()) enqueue(out, std::move(stretches));
  return true;
}

bool wait_host_output(HostOutput* out, size_t most_waiting, std::string& error) {
  if (out == nullptr) return true;
  if (settle(out, most_waiting)) return true;
  std::lock_guard<std::mutex> held(out->lock);
  error = out->failure;
  return false;
}

bool commit_host_output(HostOutput* out, std::string& error) {
  bool ok = flush_buffer(out);
  if (!ok) error = out->failure;
  if (!out->to_stdout) {
    if (close(out->fd) != 0 && ok) {
      ok = false;
      error = reason(errno);
    }
    if (ok && rename(out->scratch.c_str(), out->path.c_str()) != 0) {
      ok = false;
      error = reason(errno);
    }
    if (!ok) unlink(out->scratch.c_str());
    unwatch_scratch();
  }
  delete out;
  return ok;
}

void abandon_host_output(HostOutput* out) {
  if (out == nullptr) return;
  settle(out);
  if (!out->to_stdout) {
    close(out->fd);
    unlink(out->scratch.c_str());
    unwatch_scratch();
  } else {
    flush_buffer(out);
  }
  delete out;
}

void init_command_line() {
  if (!std::getenv("ZEPHRAN_DRIVES")) {
    const char* home = std::getenv("HOME");
    const std::string table = std::string("C=") + (home && *home ? home : "/");
    setenv("ZEPHRAN_DRIVES", table.c_str(), 1);
  }
  init_headless();
  map_drives_from_environment();
}

std::string data_directory() {
  if (const char* d = std::getenv("ZEPHRAN_DATA")) return d;
#if defined(ZEPHRAN_BUILD_BIN_DIR) && defined(ZEPHRAN_BUILD_DATA_DIR)
  // A program run from its build, before it is installed, takes the data
  // files the build made.
  char self[PATH_MAX], bin[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0 && realpath(ZEPHRAN_BUILD_BIN_DIR, bin) != nullptr) {
    self[n] = '\0';
    const std::string own(self);
    if (own.rfind('/') == std::strlen(bin) && own.compare(0, own.rfind('/'), bin) == 0) return ZEPHRAN_BUILD_DATA_DIR;
  }
#endif
#ifdef ZEPHRAN_DATA_DIR
  return ZEPHRAN_DATA_DIR;
#else
  return "/usr/share/zephran";
#endif
}

std::vector<std::string> data_file_places(const std::string& name) {
  std::vector<std::string> places;
  std::string host;
  if (host_path("C:\\ZEPHRAN\\" + name, host)) places.push_back(host);
  places.push_back(data_directory() + "/" + name);
  return places;
}

bool stderr_is_terminal() { return isatty(2) != 0; }

void write_stderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
