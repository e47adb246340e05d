// Files on the drives as the DOS C library gives them: streams in text or
// binary mode, and the delete, rename, directory and attribute calls.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/paths.h"
#include "platform/write_behind.h"

namespace platform {

// A piece of a stream written behind the caller: bytes the caller keeps as
// they are until the piece is done. The simulated full disk ends it early.
struct BehindPiece {
  const char* bytes = nullptr;
  size_t n = 0;
  bool full = false;
};

// The writer of a stream written behind the caller: one piece at a time,
// written with the stream's own FILE, which nothing else touches until the
// piece is done.
struct WriteBehindStream {
  FILE* file;
  WriteBehind<BehindPiece> writer;
  bool failure_seen = false;  // the writer's failure was given to the stream
  sigset_t caller_mask;       // the caller's signal mask while a piece is on its way
  bool holding = false;

  explicit WriteBehindStream(FILE* f) : file(f), writer(1, [f](BehindPiece& p) { return write_piece(f, p); }) {}

  static int write_piece(FILE* file, const BehindPiece& p) {
    errno = 0;
    const size_t written = p.n == 0 ? 0 : fwrite_in_pieces(p.bytes, p.n, file);
    int err = written < p.n ? (errno ? errno : EIO) : 0;
    if (err == 0 && p.full) err = ENOSPC;
    errno = 0;
    if (err == 0 && std::fflush(file) != 0) err = errno ? errno : EIO;
    return err;
  }
};

struct Stream {
  FILE* file = nullptr;
  bool text = true;
  bool eof = false;
  bool error = false;
  bool writable = false;
  int drive = 0;
  std::unique_ptr<WriteBehindStream> behind;
};

namespace {

struct Mode {
  char kind = 0;  // r w a
  bool plus = false;
  bool binary = false;
  bool valid = false;
};

Mode parse_mode(const char* mode) {
  Mode m;
  if (!mode || !*mode) return m;
  m.kind = mode[0];
  if (m.kind != 'r' && m.kind != 'w' && m.kind != 'a') return m;
  for (const char* p = mode + 1; *p; ++p) {
    if (*p == '+') m.plus = true;
    else if (*p == 'b') m.binary = true;
    else if (*p != 't') return m;
  }
  m.valid = true;
  return m;
}

bool read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

int open_flags(const Mode& m, bool exclusive) {
  int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (m.kind == 'r') flags |= m.plus ? O_RDWR : O_RDONLY;
  else flags |= (m.plus ? O_RDWR : O_WRONLY) | O_CREAT | (m.kind == 'w' ? O_TRUNC : O_APPEND);
  if (exclusive) flags |= O_EXCL;
  return flags;
}

// The host file a resolved path opens. A link the resolution accepted lies
// inside the drive and is opened at its target; the last component is then
// opened without following links, so a link put there after the resolution,
// or one the resolution hid because it leaves the drive, is never followed.
std::string open_target(const Resolved& r) {
  struct stat st;
  if (!r.exists || lstat(r.host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return r.host;
  return inside_drive(r.host, r.root_real);
}

Stream* open_resolved(const Resolved& r, const Mode& m, bool exclusive) {
  PlatformState& s = state();
  const bool writing = m.kind != 'r' || m.plus;
  struct stat st;
  if (r.exists && stat(r.host.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      // Directories, pipes and devices are no files of a drive: opening a
      // pipe or a terminal would wait for a writer or a key forever.
      s.dos_error = kDosAccessDenied;
      return nullptr;
    }
    if (exclusive) {
      s.dos_error = kDosFileExists;
      return nullptr;
    }
    // DOS refuses to write a read-only file, whoever runs the program.
    if (writing && read_only(st)) {
      s.dos_error = kDosAccessDenied;
      return nullptr;
    }
  } else if (m.kind == 'r') {
    s.dos_error = kDosFileNotFound;
    return nullptr;
  }
  const std::string target = open_target(r);
  if (target.empty()) {
    s.dos_error = kDosAccessDenied;
    return nullptr;
  }
  errno = 0;
  const int fd = ::open(target.c_str(), open_flags(m, exclusive), 0666);
  if (fd < 0) {
    // ELOOP and ENXIO: a link at the last component, or a pipe with no
    // reader; both are names the drive does not let the program use.
    const int err = errno == 0 ? EIO : errno;
    if (err == ELOOP || err == ENXIO) s.dos_error = kDosAccessDenied;
    else if (err == EEXIST && exclusive) s.dos_error = kDosFileExists;
    else fail_with_errno(err, r.drive, writing);
    return nullptr;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    s.dos_error = kDosAccessDenied;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string host_mode(1, m.kind);
  if (m.plus) host_mode += '+';
  host_mode += 'b';
  FILE* f = ::fdopen(fd, host_mode.c_str());
  if (!f) {
    const int err = errno == 0 ? EIO : errno;
    ::close(fd);
    fail_with_errno(err, r.drive, writing);
    return nullptr;
  }
  Stream* stream = new Stream();
  stream->file = f;
  stream->text = !m.binary;
  stream->writable = writing;
  stream->drive = r.drive;
  s.streams.insert(stream);
  return stream;
}

Stream* open_common(const std::string& dos_path, const char* mode, bool exclusive) {
  PlatformState& s = state();
  Mode m = parse_mode(mode);
  if (!m.valid) {
    s.dos_error = kDosInvalidAccessCode;
    return nullptr;
  }
  Resolved r;
  const bool writing = m.kind != 'r' || m.plus;
  if (!resolve_path(dos_path, r, writing)) return nullptr;
  if (!r.valid_name) return nullptr;
  if (r.dos.size() == 3) {  // the root itself
    s.dos_error = m.kind == 'r' ? kDosFileNotFound : kDosAccessDenied;
    return nullptr;
  }
  return open_resolved(r, m, exclusive);
}

}  // namespace

size_t fwrite_in_pieces(const char* bytes, size_t n, FILE* file) {
  size_t done = 0;
  while (done < n) {
    const size_t piece = std::min(n - done, kLargestHostWrite);
    const size_t written = std::fwrite(bytes + done, 1, piece, file);
    done += written;
    if (written < piece) break;
  }
  return done;
}

namespace {

// Writes raw bytes, honouring the headless full-disk simulation of the
// test builds.
bool put_bytes(Stream* stream, const char* bytes, size_t n) {
  size_t allowed = n;
  bool full = false;
#ifdef ZEPHRAN_TEST_HOOKS
  Drive& drive = state().drives[stream->drive];
  if (drive.fail_writes_after >= 0 && static_cast<size_t>(drive.fail_writes_after) < n) {
    allowed = static_cast<size_t>(drive.fail_writes_after);
    full = true;
  }
#endif
  errno = 0;
  size_t written = fwrite_in_pieces(bytes, allowed, stream->file);
#ifdef ZEPHRAN_TEST_HOOKS
  if (drive.fail_writes_after >= 0) drive.fail_writes_after -= static_cast<long>(written);
#endif
  if (written < allowed || full) {
    stream->error = true;
    fail_with_errno(full ? ENOSPC : (errno ? errno : EIO), stream->drive, true);
    return false;
  }
  return true;
}

// A report cut off by SIGTERM or SIGHUP (the terminal closing) must end
// between two writes of the program, never inside one: while a write is
// under way those signals wait, and the bytes reach the file before they
// are let through.
class FatalSignalsHeld : public SignalsHeld {
 public:
  FatalSignalsHeld() : SignalsHeld({SIGINT, SIGTERM, SIGHUP}) {}
};

// Writes the bytes of one write_stream call; false on failure.
bool put_all(Stream* stream, const char* in, size_t bytes, size_t& done) {
  done = 0;
  if (!stream->text) {
    if (!put_bytes(stream, in, bytes)) return false;
    done = bytes;
    return true;
  }
  size_t start = 0;
  for (size_t i = 0; i < bytes; ++i) {
    if (in[i] != '\n') continue;
    if (!put_bytes(stream, in + start, i - start) || !put_bytes(stream, "\r\n", 2)) return false;
    done = i + 1;
    start = i + 1;
  }
  if (start < bytes && !put_bytes(stream, in + start, bytes - start)) return false;
  done = bytes;
  return true;
}

// Waits for the piece a stream has on its way and lets the held signals
// through again; false when the piece failed, with the failure recorded as
// a failed write_stream records it. It gives back the signal mask of the
// hand-over, so it is never called while a FatalSignalsHeld is alive.
bool settle(Stream* stream) {
  WriteBehindStream* w = stream->behind.get();
  if (w == nullptr) return true;
  // A failure is the failed write of one call: given to the stream once.
  const bool newly_failed = !w->writer.wait() && !w->failure_seen;
  if (newly_failed) {
    w->failure_seen = true;
    stream->error = true;
    fail_with_errno(w->writer.failure(), stream->drive, true);
  }
  if (w->holding) {
    w->holding = false;
    pthread_sigmask(SIG_SETMASK, &w->caller_mask, nullptr);
  }
  return !newly_failed;
}

void stop_writing_behind(Stream* stream) {
  if (!stream->behind) return;
  settle(stream);
  stream->behind.reset();
}

}  // namespace

Stream* open_stream(const std::string& dos_path, const char* mode) {
  return open_common(dos_path, mode, false);
}

Stream* create_new_stream(const std::string& dos_path, const char* mode) {
  Mode m = parse_mode(mode);
  if (!m.valid || m.kind == 'r') {
    state().dos_error = kDosInvalidAccessCode;
    return nullptr;
  }
  return open_common(dos_path, mode, true);
}

int close_stream(Stream* stream) {
  PlatformState& s = state();
  if (!stream || s.streams.count(stream) == 0) {
    s.dos_error = kDosInvalidHandle;
    return -1;
  }
  // The piece on its way is waited for before the signals are held here:
  // waiting gives back the signal mask the piece was handed over with.
  stop_writing_behind(stream);
  FatalSignalsHeld hold;
  s.streams.erase(stream);
  int result = 0;
  errno = 0;
  if (std::fflush(stream->file) != 0) {
    fail_with_errno(errno ? errno : EIO, stream->drive, true);
    result = -1;
  }
  if (std::fclose(stream->file) != 0 && result == 0) {
    fail_with_errno(errno ? errno : EIO, stream->drive, stream->writable);
    result = -1;
  }
  // A stream that lost bytes earlier must not look as if it were saved.
  if (stream->error && stream->writable) result = -1;
  delete stream;
  return result;
}

void close_all_streams() {
  for (Stream* stream : std::set<Stream*>(state().streams)) close_stream(stream);
}

int stream_getc(Stream* stream) {
  if (!stream || stream->eof) return -1;
  settle(stream);
  for (;;) {
    int c = std::getc(stream->file);
    if (c == EOF) {
      if (std::ferror(stream->file)) {
        stream->error = true;
        fail_with_errno(errno ? errno : EIO, stream->drive, false);
      }
      stream->eof = true;
      return -1;
    }
    if (stream->text) {
      if (c == '\r') continue;
      if (c == 0x1A) {  // Ctrl-Z ends a text file
        stream->eof = true;
        return -1;
      }
    }
    return c;
  }
}

size_t read_stream(Stream* stream, void* buffer, size_t bytes) {
  if (!stream) return 0;
  settle(stream);
  if (!stream->text) {
    if (stream->eof) return 0;
    size_t n = std::fread(buffer, 1, bytes, stream->file);
    if (n < bytes) {
      if (std::ferror(stream->file)) {
        stream->error = true;
        fail_with_errno(errno ? errno : EIO, stream->drive, false);
      }
      stream->eof = true;
    }
    return n;
  }
  // Text mode, a block at a time: carriage returns are squeezed out of what
  // was read and a Ctrl-Z ends the file.
  char* out = static_cast<char*>(buffer);
  size_t n = 0;
  while (n < bytes && !stream->eof) {
    const size_t got = std::fread(out + n, 1, bytes - n, stream->file);
    if (got < bytes - n) {
      if (std::ferror(stream->file)) {
        stream->error = true;
        fail_with_errno(errno ? errno : EIO, stream->drive, false);
      }
      stream->eof = true;
    }
    size_t end = n + got;
    if (const void* z = std::memchr(out + n, 0x1A, got)) {
      end = static_cast<size_t>(static_cast<const char*>(z) - out);
      stream->eof = true;
    }
    // What lies between two carriage returns moves down over them.
    for (size_t i = n; i < end;) {
      const char* cr = static_cast<const char*>(std::memchr(out + i, '\r', end - i));
      const size_t stop = cr != nullptr ? static_cast<size_t>(cr - out) : end;
      if (n != i) std::memmove(out + n, out + i, stop - i);
      n += stop - i;
      i = stop + 1;
    }
  }
  return n;
}

size_t write_stream(Stream* stream, const void* buffer, size_t bytes) {
  if (stream && !settle(stream)) return 0;
  if (!stream || !stream->writable) {
    if (stream) stream->error = true;
    state().dos_error = stream ? kDosAccessDenied : kDosInvalidHandle;
    return 0;
  }
  FatalSignalsHeld hold;
  size_t done = 0;
  if (!put_all(stream, static_cast<const char*>(buffer), bytes, done)) return done;
  errno = 0;
  if (std::fflush(stream->file) != 0) {
    stream->error = true;
    fail_with_errno(errno ? errno : EIO, stream->drive, true);
    return 0;
  }
  return bytes;
}

int write_text(Stream* stream, const char* text) {
  size_t n = std::strlen(text);
  return write_stream(stream, text, n) == n ? static_cast<int>(n) : -1;
}

bool stream_gets(Stream* stream, char* buffer, int size) {
  if (!stream || size <= 0) return false;
  int n = 0;
  while (n < size - 1) {
    int c = stream_getc(stream);
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n > 0;
}

bool stream_eof(Stream* stream) { return !stream || stream->eof; }
bool stream_error(Stream* stream) {
  if (stream) settle(stream);
  return !stream || stream->error || std::ferror(stream->file);
}

long stream_tell(Stream* stream) {
  if (!stream) return -1;
  settle(stream);
  return std::ftell(stream->file);
}

bool write_stream_behind(Stream* stream, const void* bytes, size_t n) {
  if (!stream || stream->text || !stream->writable)
    return write_stream(stream, bytes, n) == n && (!stream || !stream->error);
  if (!settle(stream)) return false;
  if (stream->error) return false;
  if (!stream->behind) {
    // The first piece: anything the FILE still holds goes out first.
    errno = 0;
    if (std::fflush(stream->file) != 0) {
      stream->error = true;
      fail_with_errno(errno ? errno : EIO, stream->drive, true);
      return false;
    }
    stream->behind = std::make_unique<WriteBehindStream>(stream->file);
  }
  WriteBehindStream* w = stream->behind.get();
  // The simulated full disk is applied here, as the piece is handed over.
  size_t allowed = n;
  bool full = false;
#ifdef ZEPHRAN_TEST_HOOKS
  Drive& drive = state().drives[stream->drive];
  if (drive.fail_writes_after >= 0) {
    if (static_cast<size_t>(drive.fail_writes_after) < n) {
      allowed = static_cast<size_t>(drive.fail_writes_after);
      full = true;
    }
    drive.fail_writes_after -= static_cast<long>(allowed);
  }
#endif
  sigset_t fatal, before;
  sigemptyset(&fatal);
  sigaddset(&fatal, SIGINT);
  sigaddset(&fatal, SIGTERM);
  sigaddset(&fatal, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &fatal, &before);
  w->caller_mask = before;
  w->holding = true;
  w->writer.put(BehindPiece{static_cast<const char*>(bytes), allowed, full});
  return true;
}

bool finish_writes_behind(Stream* stream) {
  if (!stream) return false;
  return settle(stream) && !stream->error;
}

int stream_seek(Stream* stream, long offset, int whence) {
  if (stream) settle(stream);
  if (!stream) return -1;
  if (std::fseek(stream->file, offset, whence) != 0) {
    state().dos_error = kDosSeekError;
    return -1;
  }
  stream->eof = false;
  return 0;
}

int remove_file(const std::string& dos_path) {
  PlatformState& s = state();
  Resolved r;
  if (!resolve_path(dos_path, r, true)) return -1;
  if (!r.valid_name || !r.exists) {
    s.dos_error = kDosFileNotFound;
    return -1;
  }
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0) {
    fail_with_errno(errno, r.drive, true);
    return -1;
  }
  if (S_ISDIR(st.st_mode) || read_only(st)) {
    s.dos_error = kDosAccessDenied;
    return -1;
  }
  if (unlink(r.host.c_str()) != 0) {
    fail_with_errno(errno, r.drive, true);
    return -1;
  }
  return 0;
}

namespace {

// The two ends of a move within a drive: false (with the DOS error) when the
// first does not exist, a name is not valid or the drives differ.
bool resolve_move(const std::string& from_path, const std::string& to_path, Resolved& from, Resolved& to) {
  PlatformState& s = state();
  if (!resolve_path(from_path, from, true)) return false;
  if (!from.valid_name || !from.exists) {
    s.dos_error = kDosFileNotFound;
    return false;
  }
  if (!resolve_path(to_path, to, true) || !to.valid_name) return false;
  if (to.drive != from.drive) {
    s.dos_error = kDosNotSameDevice;
    return false;
  }
  return true;
}

}  // namespace

int rename_file(const std::string& old_path, const std::string& new_path) {
  PlatformState& s = state();
  Resolved from, to;
  if (!resolve_move(old_path, new_path, from, to)) return -1;
  if (to.exists && to.host != from.host) {
    s.dos_error = kDosAccessDenied;
    return -1;
  }
  if (std::rename(from.host.c_str(), to.host.c_str()) != 0) {
    fail_with_errno(errno, from.drive, true);
    return -1;
  }
  return 0;
}

#ifdef ZEPHRAN_TEST_HOOKS
void kill_point(const char* step) {
  PlatformState& s = state();
  if (s.kill_at.empty() || s.kill_at != step) return;
  if (s.headless) throw Killed{step};
  std::raise(SIGKILL);
}

void headless_kill_at(const std::string& step) { state().kill_at = step; }
#endif

int replace_file(const std::string& new_path, const std::string& old_path) {
  PlatformState& s = state();
  Resolved from, to;
  if (!resolve_move(new_path, old_path, from, to)) return -1;
  struct stat st;
  if (lstat(from.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    s.dos_error = kDosAccessDenied;
    return -1;
  }
  if (to.exists && stat(to.host.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || read_only(st))) {
    s.dos_error = kDosAccessDenied;
    return -1;
  }
  const int failure = replace_host_file(from.host, to.host);
  if (failure != 0) {
    fail_with_errno(failure, from.drive, true);
    return -1;
  }
  return 0;
}

int make_directory(const std::string& dos_path) {
  PlatformState& s = state();
  Resolved r;
  if (!resolve_path(dos_path, r, true)) return -1;
  if (!r.valid_name) return -1;
  if (r.exists) {
    s.dos_error = kDosAccessDenied;
    return -1;
  }
  if (mkdir(r.host.c_str(), 0777) != 0) {
    fail_with_errno(errno, r.drive, true);
    return -1;
  }
  return 0;
}

int remove_directory(const std::string& dos_path) {
  PlatformState& s = state();
  Resolved r;
  if (!resolve_path(dos_path, r, true)) return -1;
  struct stat st;
  if (!r.valid_name || !r.exists || stat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      r.dos.size() == 3) {
    s.dos_error = kDosPathNotFound;
    return -1;
  }
  if (r.dos.substr(3) == s.drives[r.drive].cwd) {
    s.dos_error = kDosRemoveCurrentDirectory;
    return -1;
  }
  if (rmdir(r.host.c_str()) != 0) {
    fail_with_errno(errno == ENOTEMPTY || errno == EEXIST ? EACCES : errno, r.drive, true);
    return -1;
  }
  return 0;
}

int file_attributes(const std::string& dos_path) {
  Resolved r;
  if (!resolve_path(dos_path, r, false)) return -1;
  if (!r.valid_name || !r.exists) {
    state().dos_error = kDosFileNotFound;
    return -1;
  }
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return kDirectory | (read_only(st) ? kReadOnly : 0);
  return kArchive | (read_only(st) ? kReadOnly : 0);
}

}  // namespace platform
