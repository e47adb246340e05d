// Real printer ports: each port prints into a host file (appended to) or a
// pipe to a print command the user configured (ZEPHRAN_LPTn), and its status
// comes from what really happened to the bytes.
//
// The bytes a port takes are kept until a buffer's worth is there; a full
// buffer is written by a thread of the port's own while the next one fills,
// so printing costs about what writing a file costs.
// Every target is written without blocking: a target that does not take its
// bytes within the printer time-out (a print command that stopped reading, a
// FIFO nobody empties) makes the port report a time-out, and the program
// shows its box instead of freezing. A print command runs in a process group
// of its own, which Abort and every exit end.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/internal.h"
#include "platform/printer_ports.h"
#include "platform/write_behind.h"

namespace platform {

namespace {

// Bytes a port collects before it writes them out.
constexpr size_t kPrinterBuffer = 256 * 1024;

// Slack past the buffer for the 16-byte stores of copy_with_newlines.
constexpr size_t kBufferSlack = 32;

// Copies [in, stop) to out with each line feed as the newline bytes (at
// most 16 of them); returns the end of what it wrote. Report lines are
// short, so the text goes 16 bytes at a time, each block stored whole and
// cut at its first line feed; out needs 16 bytes of room past the result.
char* copy_with_newlines(char* out, const char* in, const char* stop, const char* newline, size_t newline_bytes) {
#ifdef __SSE2__
  const __m128i line_feed = _mm_set1_epi8('\n');
  while (stop - in >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(block, line_feed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
    if (found == 0) {
      in += 16;
      out += 16;
      continue;
    }
    const int plain = __builtin_ctz(static_cast<unsigned>(found));
    in += plain + 1;
    out += plain;
    std::memcpy(out, newline, newline_bytes);
    out += newline_bytes;
  }
#endif
  for (; in < stop; ++in) {
    if (*in == '\n') {
      std::memcpy(out, newline, newline_bytes);
      out += newline_bytes;
    } else {
      *out++ = *in;
    }
  }
  return out;
}

// The process groups of the running print commands, for the signal handler.
volatile pid_t print_groups[3] = {0, 0, 0};

// A piece a port's writer writes to the target: a full buffer of the port's
// own (the program fills the next), or a buffer the program handed over
// whole, of which bytes [at, at + used) are the piece.
struct PrinterPiece {
  std::string own;
  PrintBuffer handed;
  size_t at = 0;
  size_t used = 0;
  bool is_handed = false;
};

// The writer of a port: one piece at a time written to the target while the
// program goes on. It lives from the first piece to the target's close.
struct PortWriter {
  int fd;
  std::atomic<uint32_t> progress_at{0};  // when the target last took bytes of the piece
  // The rooms of the pieces written, kept for the next: the port's own
  // buffer, and the handed-over buffer until the next one takes its place.
  std::string spare_own;
  PrintBuffer spare_handed;
  // Last, so that it ends (and its thread with it) before what it uses.
  WriteBehind<PrinterPiece> queue;

  explicit PortWriter(int target) : fd(target), queue(1, [this](PrinterPiece& p) { return write_piece(p); }) {}

  // Writes the piece: without blocking, waiting for room in slices so that
  // the writer's end is seen. EIO when the target failed.
  int write_piece(const PrinterPiece& p) {
    const char* bytes = p.is_handed ? p.handed.bytes.get() + p.at : p.own.data();
    size_t done = 0;
    while (done < p.used) {
      if (queue.quitting()) return 0;
      // A file takes large pieces faster in calls of a megabyte or so.
      ssize_t n = write(fd, bytes + done, std::min(p.used - done, kLargestHostWrite));
      if (n > 0) {
        done += static_cast<size_t>(n);
        progress_at = milliseconds();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return EIO;
      struct pollfd poll_fd = {fd, POLLOUT, 0};
      int r = poll(&poll_fd, 1, 100);
      if (r < 0 && errno != EINTR) return EIO;
      if (r > 0 && (poll_fd.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(poll_fd.revents & POLLOUT)) return EIO;
    }
    return 0;
  }

  // Takes back the room of the piece written last.
  void reclaim() {
    PrinterPiece p;
    if (!queue.take_spent(p)) return;
    if (p.is_handed) spare_handed = std::move(p.handed);
    else spare_own = std::move(p.own);
  }
};

// Never destroyed but by stop_writer, so that a writer still running at the
// very end of the process (an exit that closed no target) cannot end it
// with an error.
PortWriter* writers[3] = {nullptr, nullptr, nullptr};

// The writer of the port, made for the target's descriptor with its first
// piece.
PortWriter& writer_of(int port, int fd) {
  if (writers[port] == nullptr) writers[port] = new PortWriter(fd);
  return *writers[port];
}

// Ends the writer; a piece still on its way is given up.
void stop_writer(int port) {
  delete writers[port];
  writers[port] = nullptr;
}

// Starts the print command with its standard input on a pipe. The command is
// the user's own printer setting, so it is run the way the user wrote it,
// through /bin/sh; its output goes nowhere so it cannot spoil the screen.
// Returns the pipe's writing end (non-blocking), or -1.
int start_command(PrinterTarget& t, int port, const std::string& command) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t parent = getpid();
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (child == 0) {
    // A group of its own, so that ending the job ends everything it started;
    // and it goes when the program goes, however that happens.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    dup2(fds[0], 0);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    default_signals_in_child();
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Both sides set the group, so it is there whichever runs first.
  setpgid(child, child);
  close(fds[0]);
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  t.child = child;
  print_groups[port] = child;
  return fds[1];
}

// Set by a wait that a key cut short, until the status that wait ends in
// says so.
bool g_cut_by_key = false;

// A user who presses a key while the program waits for the printer wants
// the printer's box now rather than after the whole time-out (or, printing
// a phrase search, its pause). The key only ends the wait (the box waits for
// one of its own); Ctrl-C stays for the key wait that follows.
bool key_cuts_wait() {
  if (state().headless || !terminal_key_waiting()) return false;
  if (terminal_read_key() == kBreakKey) g_break_requested = 1;
  g_cut_by_key = true;
  return true;
}

// The status of a wait that ended before the target took everything.
uint8_t stalled_status() {
  const uint8_t status = g_cut_by_key ? kPrinterStalled | kPrinterKeyCut : kPrinterStalled;
  g_cut_by_key = false;
  return status;
}

enum class Delivery { done, stalled, failed };

// Waits until the writer has no piece on its way (not at all with wait
// false). A target that takes no byte for the printer time-out is stalled;
// one that is slow but goes on is waited for.
Delivery writer_idle(int port, bool wait) {
  PortWriter* w = writers[port];
  g_cut_by_key = false;
  if (w == nullptr) return Delivery::done;
  const uint32_t began = milliseconds();
  for (;;) {
    // In this order: a piece that is no longer on its way has its failure
    // set already.
    const size_t on_the_way = w->queue.on_the_way();
    if (w->queue.failure() != 0) return Delivery::failed;
    if (on_the_way == 0) return Delivery::done;
    const uint32_t now = milliseconds(), progress = w->progress_at;
    // Wrap-around safe: whichever of the two came later.
    const uint32_t spent = static_cast<int32_t>(progress - began) > 0 ? now - progress : now - began;
    if (!wait || spent >= state().printer_time_out_ms) return Delivery::stalled;
    const uint32_t left = state().printer_time_out_ms - spent;
    if (!w->queue.wait_for(0, std::chrono::milliseconds(left < 100 ? left : 100)) && w->queue.failure() == 0) {
      if (key_cuts_wait() && w->queue.on_the_way() > 0) return Delivery::stalled;
    }
  }
}

// Sets the writer going on a new piece.
void start_piece(PortWriter& w, PrinterPiece piece) {
  w.progress_at = milliseconds();
  w.queue.put(std::move(piece));
}

// Hands what waits to the writer once the piece before it is out, waiting
// for that at most the printer time-out (none with wait false). The buffer
// the writer gave back becomes the port's buffer.
Delivery deliver(PrinterTarget& t, int port, bool wait) {
  Delivery d = writer_idle(port, wait);
  t.stalled = d == Delivery::stalled;
  if (d != Delivery::done || t.used == 0) return d;
  PortWriter& w = writer_of(port, t.fd);
  PrinterPiece piece;
  piece.own.swap(t.pending);
  piece.used = t.used;
  w.reclaim();
  t.pending.swap(w.spare_own);
  start_piece(w, std::move(piece));
  t.used = 0;
  return Delivery::done;
}

// Everything out: what waits handed over, and the writer done with it.
Delivery deliver_all(PrinterTarget& t, int port, bool wait) {
  Delivery d = deliver(t, port, wait);
  if (d != Delivery::done) return d;
  d = writer_idle(port, wait);
  t.stalled = d == Delivery::stalled;
  return d;
}

// Waits up to the time-out (none with wait false) for the print command to
// end. True once it ended; its exit code goes to `ok`.
bool command_ended(PrinterTarget& t, int port, bool wait, bool& ok) {
  const uint32_t began = milliseconds();
  g_cut_by_key = false;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(t.child, &status, WNOHANG);
    if (r == t.child || (r < 0 && errno == ECHILD)) {
      ok = r == t.child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      t.child = 0;
      print_groups[port] = 0;
      return true;
    }
    if (r < 0 && errno == EINTR) continue;
    if (!wait || milliseconds() - began >= state().printer_time_out_ms || key_cuts_wait()) return false;
    usleep(10000);
  }
}

// Ends the print command and everything it started.
void end_command(PrinterTarget& t, int port) {
  if (t.child <= 0) return;
  kill(-t.child, SIGTERM);
  kill(t.child, SIGTERM);
  bool ok = false;
  for (int i = 0; i < 50; ++i) {
    if (command_ended(t, port, false, ok)) break;
    usleep(10000);
  }
  if (t.child > 0) {
    kill(-t.child, SIGKILL);
    kill(t.child, SIGKILL);
    while (waitpid(t.child, nullptr, 0) < 0 && errno == EINTR) {
    }
    t.child = 0;
    print_groups[port] = 0;
  }
  // Whatever else the command left in its group goes too.
}

bool open_target(int port) {
  PrinterTarget& t = state().targets[port];
  if (t.fd >= 0) return true;
  if (t.setting.empty()) return false;
  if (t.child > 0) {
    // The command of the report before has not ended yet: it gets its time,
    // and is ended after it, before a new one starts.
    bool ok = false;
    if (!command_ended(t, port, true, ok)) end_command(t, port);
  }
  t.used = 0;
  if (t.setting[0] == '|') {
    std::string command = t.setting.substr(1);
    if (command.find_first_not_of(" \t") == std::string::npos) return false;
    t.is_pipe = true;
    t.fd = start_command(t, port, command);
  } else {
    // Without blocking: a FIFO that nobody reads fails at once (ENXIO)
    // instead of hanging in the open.
    t.is_pipe = false;
    t.fd = open(t.setting.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                0666);
  }
  return t.fd >= 0;
}

void close_fd(PrinterTarget& t, int port) {
  stop_writer(port);
  if (t.fd >= 0) close(t.fd);
  t.fd = -1;
  t.used = 0;
  t.stalled = false;
}

// Gives up on the target at once: what waits is dropped, the pipe closed and
// the print command ended.
void drop_target(int port) {
  PrinterTarget& t = state().targets[port];
  close_fd(t, port);
  end_command(t, port);
  t.failed = false;
}

// The status after a delivery that did not go through: a stall, or a target
// that failed, which is closed and stays failed until the report ends.
uint8_t undelivered(PrinterTarget& t, int port, Delivery d) {
  if (d == Delivery::stalled) return stalled_status();
  t.failed = true;
  close_fd(t, port);
  return kPrinterFailed;
}

}  // namespace

void close_printer_targets() {
  for (int port = 0; port < 3; ++port) {
    PrinterTarget& t = state().targets[port];
    if (t.fd >= 0 && deliver(t, port, false) == Delivery::done) {
      // What the target takes at once goes out.
      for (int i = 0; i < 50 && writer_idle(port, false) == Delivery::stalled; ++i) usleep(10000);
    }
    close_fd(t, port);
    if (t.child > 0) {
      // A command that takes its input and ends by itself gets a moment.
      bool ok = false;
      for (int i = 0; i < 50 && !command_ended(t, port, false, ok); ++i) usleep(10000);
    }
    end_command(t, port);
  }
}

void end_print_commands_from_signal() {
  for (int port = 0; port < 3; ++port) {
    const pid_t group = print_groups[port];
    if (group > 0) kill(-group, SIGTERM);
  }
}

void set_printer_time_out(uint32_t milliseconds) { state().printer_time_out_ms = milliseconds; }

uint8_t target_status(int port) {
  PrinterTarget& t = state().targets[port];
  if (t.setting.empty()) return kPrinterFailed;
  // Once its bytes could not be written the port stays failed until the
  // report ends (printer_close).
  if (t.failed) return kPrinterFailed;
  if (t.fd >= 0 && t.stalled) {
    // Stalled before: a retry waits once more for the target.
    Delivery d = deliver(t, port, true);
    if (d == Delivery::failed) {
      t.failed = true;
      return kPrinterFailed;
    }
    return d == Delivery::done ? kPrinterReady : stalled_status();
  }
  if (t.setting[0] == '|') return kPrinterReady;  // a command starts with the first byte
  // A file target is opened at once so a folder that is not there shows up
  // before printing starts, and a retry after the user fixed it succeeds.
  if (t.fd < 0 && !open_target(port)) return kPrinterFailed;
  return kPrinterReady;
}

uint8_t target_write(int port, const char* data, size_t n, const char* newline, size_t& taken) {
  PrinterTarget& t = state().targets[port];
  taken = 0;
  if (t.failed) return kPrinterFailed;
  // A target that cannot be opened is tried again at the next status check.
  if (!open_target(port)) return kPrinterFailed;
  const size_t newline_bytes = newline ? std::min<size_t>(std::strlen(newline), 16) : 0;
  if (t.pending.size() < kPrinterBuffer + kBufferSlack) t.pending.resize(kPrinterBuffer + kBufferSlack);
  const size_t widest = newline_bytes > 1 ? newline_bytes : 1;
  while (taken < n) {
    if (kPrinterBuffer - t.used < widest) {
      const Delivery d = deliver(t, port, true);
      if (d != Delivery::done) return undelivered(t, port, d);
    }
    // The writer may have given back a buffer of its own.
    if (t.pending.size() < kPrinterBuffer + kBufferSlack) t.pending.resize(kPrinterBuffer + kBufferSlack);
    char* const buffer = &t.pending[0];
    // As many characters as surely fit, each line feed as its bytes.
    const size_t take = std::min(n - taken, (kPrinterBuffer - t.used) / widest);
    const char* in = data + taken;
    char* out = buffer + t.used;
    if (newline == nullptr) {
      std::memcpy(out, in, take);
      out += take;
    } else {
      out = copy_with_newlines(out, in, in + take, newline, newline_bytes);
    }
    t.used = static_cast<size_t>(out - buffer);
    taken += take;
  }
  return kPrinterReady;
}

uint8_t target_hand_over(int port, PrintBuffer& buffer, size_t& at, size_t end) {
  PrinterTarget& t = state().targets[port];
  if (t.failed) return kPrinterFailed;
  if (!open_target(port)) return kPrinterFailed;
  // What the port holds goes first.
  const Delivery d = deliver_all(t, port, true);
  if (d != Delivery::done) return undelivered(t, port, d);
  PortWriter& w = writer_of(port, t.fd);
  PrinterPiece piece;
  piece.handed = std::move(buffer);
  piece.at = at;
  piece.used = end - at;
  piece.is_handed = true;
  w.reclaim();
  buffer = std::move(w.spare_handed);
  w.spare_handed = PrintBuffer();
  start_piece(w, std::move(piece));
  at = end;
  return kPrinterReady;
}

uint8_t target_close(int port) {
  PrinterTarget& t = state().targets[port];
  bool failed = t.failed;
  if (t.fd >= 0 && !failed) {
    const Delivery d = deliver_all(t, port, true);
    if (d == Delivery::stalled) return stalled_status();
    failed = d == Delivery::failed;
  }
  close_fd(t, port);
  // The next report tries the target afresh (the user may have fixed it).
  t.failed = false;
  if (failed) {
    end_command(t, port);
    return kPrinterFailed;
  }
  if (t.child > 0) {
    bool ok = false;
    if (!command_ended(t, port, true, ok)) return stalled_status();
    return ok ? kPrinterReady : kPrinterFailed;
  }
  return kPrinterReady;
}

void target_abort(int port) { drop_target(port); }

void set_printer_target(int port, const std::string& setting) {
  if (port < 0 || port >= 3) return;
  drop_target(port);
  PrinterTarget& t = state().targets[port];
  t.setting = setting;
  t.failed = false;
  t.explicit_target = true;
}

}  // namespace platform
