// The parallel printer ports. Headless, each port records what it received
// and reports the status a test sets. For real, each port prints into a host
// file (appended to) or a pipe to a print command the user configured, and
// its status comes from what really happened.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal.h"

namespace platform {

namespace {

constexpr uint8_t kReady = kPrinterSelected | kPrinterNotBusy;
// A target that fails looks like a printer that is on line but stops
// answering: selected, timed out, I/O error.
constexpr uint8_t kFailed = kPrinterSelected | kPrinterTimeOut | kPrinterIoError;

pid_t pipe_children[3] = {0, 0, 0};

bool valid_port(int port) { return port >= 0 && port < 3; }

// Starts the print command with its standard input on a pipe. The command is
// the user's own printer setting, so it is run the way the user wrote it,
// through /bin/sh; its output goes nowhere so it cannot spoil the screen.
FILE* start_command(int port, const std::string& command) {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return nullptr;
  }
  if (child == 0) {
    dup2(fds[0], 0);
    close(fds[0]);
    close(fds[1]);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2) close(null);
    }
    signal(SIGPIPE, SIG_DFL);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[0]);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  pipe_children[port] = child;
  FILE* f = fdopen(fds[1], "w");
  if (!f) close(fds[1]);
  return f;
}

bool open_target(int port) {
  PrinterTarget& t = state().targets[port];
  if (t.file) return true;
  if (t.setting.empty()) return false;
  if (t.setting[0] == '|') {
    std::string command = t.setting.substr(1);
    if (command.find_first_not_of(" \t") == std::string::npos) return false;
    t.file = start_command(port, command);
    t.is_pipe = true;
  } else {
    t.file = std::fopen(t.setting.c_str(), "ab");
    t.is_pipe = false;
  }
  return t.file != nullptr;
}

// Closes a target; false when its last bytes could not be delivered.
bool close_target(int port) {
  PrinterTarget& t = state().targets[port];
  if (!t.file) return true;
  bool ok = std::fflush(t.file) == 0;
  ok = std::fclose(t.file) == 0 && ok;
  t.file = nullptr;
  if (t.is_pipe && pipe_children[port] > 0) {
    int status = 0;
    while (waitpid(pipe_children[port], &status, 0) < 0 && errno == EINTR) {
    }
    pipe_children[port] = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  return ok;
}

}  // namespace

void close_printer_targets() {
  for (int port = 0; port < 3; ++port) close_target(port);
}

HeadlessPrinter& headless_printer(int port) {
  return state().headless_printers[valid_port(port) ? port : 0];
}

uint8_t printer_status(int port) {
  PlatformState& s = state();
  if (!valid_port(port)) return kFailed;
  if (s.headless && !s.targets[port].explicit_target) {
    // A time-out shows only when a byte is sent, as on a printer that
    // reports ready and then stops taking characters.
    return s.headless_printers[port].status;
  }
  PrinterTarget& t = s.targets[port];
  if (t.setting.empty()) return kFailed;
  if (t.setting[0] == '|') {
    // A command only starts with the first byte; once its pipe broke, the
    // port stays failed until the report ends (printer_flush).
    return t.failed ? kFailed : kReady;
  }
  // A file target is opened at once so a folder that is not there shows up
  // before printing starts, and a retry after the user fixed it succeeds.
  if (!t.file && !open_target(port)) {
    t.failed = true;
    return kFailed;
  }
  t.failed = false;
  return kReady;
}

uint8_t printer_send(int port, uint8_t byte) {
  PlatformState& s = state();
  if (!valid_port(port)) return kFailed;
  if (s.headless && !s.targets[port].explicit_target) {
    HeadlessPrinter& p = s.headless_printers[port];
    if (p.time_out_after >= 0 && static_cast<long>(p.received.size()) >= p.time_out_after)
      return p.status | kPrinterTimeOut;
    p.received += static_cast<char>(byte);
    return p.status;
  }
  PrinterTarget& t = s.targets[port];
  if (t.failed) return kFailed;
  if (!open_target(port)) {
    t.failed = true;
    return kFailed;
  }
  bool ok = std::fputc(byte, t.file) != EOF;
  // Lines go out as they are finished, so a print command that died is
  // noticed while the report is still being printed.
  if (ok && (byte == '\n' || byte == '\f')) ok = std::fflush(t.file) == 0;
  if (!ok) {
    t.failed = true;
    close_target(port);
    return kFailed;
  }
  return kReady;
}

void set_printer_target(int port, const std::string& setting) {
  if (!valid_port(port)) return;
  close_target(port);
  PrinterTarget& t = state().targets[port];
  t.setting = setting;
  t.failed = false;
  t.explicit_target = true;
}

bool printer_finish(int port) {
  if (!valid_port(port)) return false;
  PrinterTarget& t = state().targets[port];
  bool delivered = close_target(port);
  // The next report tries the target afresh (the user may have fixed it).
  t.failed = false;
  return delivered;
}

void printer_flush(int port) { printer_finish(port); }

}  // namespace platform
