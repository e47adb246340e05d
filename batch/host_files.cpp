// Host-path inputs and outputs of the command-line subcommands (see
// host_files.h).
#include "batch/host_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/write_behind.h"

namespace batch {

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
  // The most pieces on their way at once: more than a caller keeps.
  static constexpr size_t kMostWaiting = 16;
  using Waiting = std::vector<OutputStretch>;
  int fd = -1;
  bool to_stdout = false;
  platform::ScratchFile scratch;  // where a file is written until the end
  // Where the next bytes go in the scratch file, for take_room and the
  // write-back (the caller's thread and the writer never write at the same
  // time); room_ahead false once the file system cannot give room before a
  // write.
  off_t end = 0;
  bool room_ahead = true;
  Piece filling{kPiece}, writing{kPiece};
  size_t used = 0;
  // Last, so that its thread ends before what it uses.
  platform::WriteBehind<Waiting> writer;

  HostOutput();
};

namespace {

// The stretches one after the other, gathered into calls of at most
// kLargestHostWrite bytes. 0, or the errno of the failure.
int write_stretches(int fd, const std::vector<OutputStretch>& stretches) {
  constexpr int kMost = 64;
  size_t next = 0, into = 0;  // the first stretch not all written, and how much of it is
  for (;;) {
    while (next < stretches.size() && into == stretches[next].n) {
      ++next;
      into = 0;
    }
    if (next == stretches.size()) return 0;
    iovec gathered[kMost];
    int count = 0;
    size_t total = 0;
    for (size_t s = next, at = into; s < stretches.size() && count < kMost && total < platform::kLargestHostWrite;
         ++s, at = 0) {
      const size_t n = std::min(stretches[s].n - at, platform::kLargestHostWrite - total);
      if (n == 0) continue;
      gathered[count].iov_base = const_cast<char*>(stretches[s].bytes + at);
      gathered[count].iov_len = n;
      ++count;
      total += n;
    }
    const ssize_t done = writev(fd, gathered, count);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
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
}

// A piece's stretches written out, after the room for them is taken. 0, or
// the errno.
int write_piece(HostOutput* out, const std::vector<OutputStretch>& piece) {
  size_t n = 0;
  for (const OutputStretch& s : piece) n += s.n;
  const off_t at = out->end;
  take_room(out, n);
  out->end += static_cast<off_t>(n);
  const int failure = write_stretches(out->fd, piece);
  // The commit forces the file onto the disk: the piece starts on its way
  // there now, behind the search, so that the commit waits only for the
  // last pieces.
  if (failure == 0 && !out->to_stdout && n > 0) sync_file_range(out->fd, at, static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
  return failure;
}

// A write on the caller's thread, while the writer has nothing to do.
bool write_fd(HostOutput* out, const char* bytes, size_t n) {
  const int failure = write_piece(out, {OutputStretch{bytes, n}});
  if (failure == 0) return true;
  out->writer.fail(failure);
  return false;
}

// The reason of the output's failure.
std::string failure_of(HostOutput* out) { return reason(out->writer.failure()); }

// Hands a piece to the writer (started with the first piece, unless before).
void enqueue(HostOutput* out, HostOutput::Waiting piece) { out->writer.put(std::move(piece)); }

// Waits until at most `most` pieces wait for the writer; false once a write
// failed.
bool settle(HostOutput* out, size_t most = 0) { return out->writer.wait(most); }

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

HostOutput::HostOutput()
    : writer(kMostWaiting, [this](Waiting& piece) { return write_piece(this, piece); }) {}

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
  const int failure = platform::open_scratch_file(path, out->scratch);
  if (failure != 0) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    error = reason(failure);
    if (failure == ENOENT) error = "No such directory " + dir;
    delete out;
    return nullptr;
  }
  out->fd = out->scratch.fd;
  return out;
}

bool write_host_output(HostOutput* out, const char* bytes, size_t n, std::string& error) {
  if (out->used + n > out->filling.size()) {
    if (!hand_over(out)) {
      error = failure_of(out);
      return false;
    }
    if (n >= out->filling.size()) {
      if (!settle(out) || !write_fd(out, bytes, n)) {
        error = failure_of(out);
        return false;
      }
      return true;
    }
  }
  std::memcpy(out->filling.data() + out->used, bytes, n);
  out->used += n;
  return true;
}

void start_host_writer(HostOutput* out) { out->writer.start(); }

bool write_host_output_behind(HostOutput* out, std::vector<OutputStretch> stretches, std::string& error) {
  // What was gathered before goes first.
  if ((out->used != 0 && !flush_buffer(out)) || out->writer.failure() != 0) {
    error = failure_of(out);
    return false;
  }
  std::erase_if(stretches, [](const OutputStretch& s) { return s.n == 0; });
  if (!stretches.empty()) enqueue(out, std::move(stretches));
  return true;
}

bool wait_host_output(HostOutput* out, size_t most_waiting, std::string& error) {
  if (out == nullptr) return true;
  if (settle(out, most_waiting)) return true;
  error = failure_of(out);
  return false;
}

bool commit_host_output(HostOutput* out, std::string& error) {
  bool ok = flush_buffer(out);
  if (!ok) error = failure_of(out);
  if (!out->to_stdout) {
    if (ok) {
      const int failure = platform::commit_scratch_file(out->scratch);
      ok = failure == 0;
      if (!ok) error = reason(failure);
    } else {
      platform::discard_scratch_file(out->scratch);
    }
  }
  delete out;
  return ok;
}

void abandon_host_output(HostOutput* out) {
  if (out == nullptr) return;
  settle(out);
  if (!out->to_stdout) platform::discard_scratch_file(out->scratch);
  else flush_buffer(out);
  delete out;
}

void init_command_line() { platform::init_without_screen(true); }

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
  if (platform::host_path("C:\\ZEPHRAN\\" + name, host)) places.push_back(host);
  places.push_back(data_directory() + "/" + name);
  return places;
}

bool stderr_is_terminal() { return isatty(2) != 0; }

void write_stderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace batch
