// The signal settings of the programs: every handler is set here, and a
// program's children get the default actions back here.
#include <signal.h>

#include <cstring>
#include <vector>

#include "platform/internal.h"

namespace platform {

const std::vector<int>& ending_signals() {
  static const std::vector<int> list = [] {
    std::vector<int> l = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
                          SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,
                          SIGVTALRM, SIGPROF, SIGIO, SIGSYS};
#ifdef SIGSTKFLT
    l.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    l.push_back(SIGPWR);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) l.push_back(sig);
    return l;
  }();
  return list;
}

void set_signal_handler(int sig, SignalHandler handler, SavedSignal* before) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  SavedSignal saved;
  saved.sig = sig;
  sigaction(sig, &action, &saved.action);
  if (before != nullptr) *before = saved;
}

void handle_unless_ignored(int sig, SignalHandler handler) {
  struct sigaction before;
  if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;
  set_signal_handler(sig, handler, nullptr);
}

void restore_signal(const SavedSignal& saved) { sigaction(saved.sig, &saved.action, nullptr); }

void end_by_signal(int sig) {
  set_signal_handler(sig, SIG_DFL, nullptr);
  raise(sig);
}

namespace {

struct PipeAtStart {
  bool noted = false;
  bool ignored = false;
};

PipeAtStart& pipe_at_start() {
  static PipeAtStart p;
  return p;
}

}  // namespace

void note_pipe_signal_at_start() {
  PipeAtStart& p = pipe_at_start();
  if (p.noted) return;
  struct sigaction now;
  p.ignored = sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
  p.noted = true;
}

void broken_pipe() {
  // The write that met the closed pipe may have been a helper thread's,
  // which holds every signal back: the program's own thread takes it here.
  if (!pipe_at_start().ignored) end_by_signal(SIGPIPE);
}

void default_signals_in_child() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) set_signal_handler(sig, SIG_DFL, nullptr);
  // Nor does it inherit signals held back by the thread that started it.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

SignalsHeld::SignalsHeld(std::initializer_list<int> sigs) {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : sigs) sigaddset(&held, sig);
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::SignalsHeld(const std::vector<int>& sigs) {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : sigs) sigaddset(&held, sig);
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace platform
