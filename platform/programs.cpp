// Host programs run in the terminal and waited for (see host.h): the
// workbench under its menu manager, the user's editor.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/internal.h"

namespace platform {

namespace {

volatile pid_t running_child = 0;

// The terminal as the caller found it, so that a program that dies without
// giving it back (a crash, SIGKILL) does not leave it raw, on the alternate
// screen, with the cursor hidden and the keypad in application mode.
struct TerminalState {
  bool saved = false;
  struct termios modes;
};

TerminalState save_terminal() {
  TerminalState t;
  t.saved = isatty(0) && tcgetattr(0, &t.modes) == 0;
  return t;
}

void restore_terminal_after(const TerminalState& t) {
  if (!t.saved) return;
  tcsetattr(0, TCSAFLUSH, &t.modes);
  if (!isatty(1)) return;
  const std::string out = terminal_reset_sequence() + "\r\n";
  std::fflush(stdout);
  ssize_t ignored = write(1, out.data(), out.size());
  (void)ignored;
}

// An end request is passed on to the program that runs, so it can give the
// terminal back before the caller goes.
void forward_signal(int sig) {
  if (running_child > 0) kill(running_child, sig);
}

// Between fork and exec: what the options ask of the program's start.
void prepare_child(const HostProgramOptions& options, pid_t parent) {
  default_signals_in_child();
  if (options.ends_with_caller) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The caller may have died before the request was in place.
    if (getppid() != parent) _exit(127);
  }
  if (options.inherited_fd >= 0) fcntl(options.inherited_fd, F_SETFD, 0);
  if (options.signals_held) {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, nullptr);
  }
}

}  // namespace

int run_host_program(const std::string& path, const std::vector<std::string>& argv,
                     const HostProgramOptions& options) {
  if (path.empty() || argv.empty()) return 127;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // While the child owns the terminal, a Ctrl-C or a hang-up is its business.
  SavedSignal old_int, old_quit, old_term, old_hup;
  set_signal_handler(SIGINT, SIG_IGN, &old_int);
  set_signal_handler(SIGQUIT, SIG_IGN, &old_quit);
  set_signal_handler(SIGTERM, forward_signal, &old_term);
  set_signal_handler(SIGHUP, forward_signal, &old_hup);
  const TerminalState terminal = save_terminal();
  const pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    prepare_child(options, parent);
    execv(path.c_str(), args.data());
    _exit(127);
  }
  int result = 127;
  running_child = child;
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) {
        status = 127 << 8;
        break;
      }
    }
    if (WIFEXITED(status)) result = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
    // A program that ended on a signal or with a code of its own may have
    // left the terminal as it had it; it is given back before anything is
    // said.
    if (WIFSIGNALED(status) || result > 1) restore_terminal_after(terminal);
  }
  running_child = 0;
  for (const SavedSignal* saved : {&old_int, &old_quit, &old_term, &old_hup}) restore_signal(*saved);
  return result;
}

}  // namespace platform
