// Real printer ports: each port prints into a host file (appended to) or a
// pipe to a print command the user configured (ZEPHRAN_LPTn), and its status
// comes from what really happened to the bytes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal.h"
#include "platform/printer_ports.h"

namespace platform {

namespace {

pid_t pipe_children[3] = {0, 0, 0};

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

uint8_t target_status(int port) {
  PlatformState& s = state();
  PrinterTarget& t = s.targets[port];
  if (t.setting.empty()) return kPrinterFailed;
  if (t.setting[0] == '|') {
    // A command only starts with the first byte; once its pipe broke, the
    // port stays failed until the report ends (printer_flush).
    return t.failed ? kPrinterFailed : kPrinterReady;
  }
  // A file target is opened at once so a folder that is not there shows up
  // before printing starts, and a retry after the user fixed it succeeds.
  if (!t.file && !open_target(port)) {
    t.failed = true;
    return kPrinterFailed;
  }
  t.failed = false;
  return kPrinterReady;
}

uint8_t target_send(int port, uint8_t byte) {
  PlatformState& s = state();
  PrinterTarget& t = s.targets[port];
  if (t.failed) return kPrinterFailed;
  if (!open_target(port)) {
    t.failed = true;
    return kPrinterFailed;
  }
  bool ok = std::fputc(byte, t.file) != EOF;
  // Lines go out as they are finished, so a print command that died is
  // noticed while the report is still being printed.
  if (ok && (byte == '\n' || byte == '\f')) ok = std::fflush(t.file) == 0;
  if (!ok) {
    t.failed = true;
    close_target(port);
    return kPrinterFailed;
  }
  return kPrinterReady;
}

void set_printer_target(int port, const std::string& setting) {
  if (port < 0 || port >= 3) return;
  close_target(port);
  PrinterTarget& t = state().targets[port];
  t.setting = setting;
  t.failed = false;
  t.explicit_target = true;
}

bool target_finish(int port) {
  PrinterTarget& t = state().targets[port];
  bool delivered = close_target(port);
  // The next report tries the target afresh (the user may have fixed it).
  t.failed = false;
  return delivered;
}

}  // namespace platform
