// Start-up of the platform layer: the one state record, the choice between
// the real and the headless back end, the signal handlers that always give
// the terminal back, and the program's end.
#include <fcntl.h>
#include <linux/close_range.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>

#include "platform/internal.h"
#include "platform/split.h"

namespace platform {

volatile int g_in_key_wait = 0;
volatile int g_break_requested = 0;

namespace {

bool terminal_open = false;
bool atexit_done = false;
volatile sig_atomic_t fatal_signal = 0;

void restore_at_exit() { restore_terminal(); }


void on_fatal_signal(int sig) {
  if (sig == SIGINT && g_in_key_wait) {
    g_break_requested = 1;
    return;
  }
  // SIGINT outside a key wait, SIGTERM and SIGHUP: give the terminal back and
  // end as the signal asks. The key wait turns SIGINT into the break handler
  // itself, since curses reads Ctrl-C as a key in raw mode.
  fatal_signal = sig;
  end_print_commands_from_signal();
  restore_terminal();
  end_by_signal(sig);
}

void install_signals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) set_signal_handler(sig, on_fatal_signal);
  // A print command that goes away must not end the program: the write
  // fails and the printer reports an I/O error instead.
  set_signal_handler(SIGPIPE, SIG_IGN);
}

// The menu manager starts the workbench with SIGINT, SIGTERM and SIGHUP
// held back, so that none of them can end it before its handlers are in
// place. They come now: a Ctrl-C typed in that instant asks for the break
// (the forced exit at the first key wait), since the terminal, raw now,
// would have given it as that key; an end request ends the program as it
// would have later.
void let_held_signals_through() {
  sigset_t ending, pending;
  sigemptyset(&ending);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
  sigemptyset(&pending);
  sigpending(&pending);
  if (sigismember(&pending, SIGINT) == 1) {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    const struct timespec now = {0, 0};
    if (sigtimedwait(&interrupt, nullptr, &now) == SIGINT) g_break_requested = 1;
  }
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}

// Descriptors the program was given beyond the three standard ones (the
// home's lock its manager shares with it) stay with this program: the
// print commands it starts do not inherit them.
void keep_inherited_descriptors() {
  if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (int fd = 3; fd < 1024; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

PlatformState& state() {
  static PlatformState* s = new PlatformState();
  return *s;
}

// The big buffers of the program (report buffers, word chains, sheets) are
// made and freed again and again: freed memory stays with the process up to
// a limit instead of going back to the system at once, so that the next
// buffer does not fault in every page afresh.
void keep_freed_memory() {
  static bool done = false;
  if (done) return;
  done = true;
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

void reset_state() {
  keep_freed_memory();
  PlatformState& s = state();
  for (Stream* stream : std::set<Stream*>(s.streams)) close_stream(stream);
  close_printer_targets();
  s = PlatformState();
  for (int i = 0; i < kCells; ++i) s.cells[i] = 0x0720;
}

void init_headless() {
  reset_state();
  state().headless = true;
  // The headless machine prints to real targets too: a print command that
  // goes away fails the write, as in the real program, and never ends the
  // process. Whether the program was started ignoring it is kept first.
  note_pipe_signal_at_start();
  set_signal_handler(SIGPIPE, SIG_IGN);
}

void restore_terminal() {
  if (!terminal_open) return;
  terminal_open = false;
  terminal_stop();
}

[[noreturn]] void exit_program(int code) {
  if (state().headless) throw ProgramExit{code};
  close_all_streams();
  close_printer_targets();
  restore_terminal();
  std::fflush(stdout);
  std::exit(code);
}

void console_print(const char* text) {
  PlatformState& s = state();
  if (s.headless) {
    s.console += text;
    s.console += '\n';
    return;
  }
  restore_terminal();
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

#ifdef ZEPHRAN_TEST_HOOKS
const std::string& headless_console() { return state().console; }
#endif

uint32_t milliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  static const long long start = static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  long long now = static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  return static_cast<uint32_t>(now - start);
}

void init_real(int argc, char** argv) {
  reset_state();
  PlatformState& s = state();
  s.headless = false;

  // The name the user typed, for the one line that says a terminal is missing.
  std::string name = argc > 0 && argv[0] ? argv[0] : "zephran";
  name.erase(0, name.find_last_of("/\\") + 1);
  if (refuse_without_terminal(name.c_str())) std::exit(1);

  // A setting that makes no sense is refused with one line before the
  // terminal is taken, rather than ignored: the user meant something by it.
  std::string problem;
  if (!configure_from_environment(problem)) {
    std::fprintf(stderr, "Zephran: %s\n", problem.c_str());
    std::exit(1);
  }
  set_program_path_from_argv(argc > 0 ? argv[0] : nullptr);

  keep_inherited_descriptors();
  install_signals();
  if (!atexit_done) {
    std::atexit(restore_at_exit);
    atexit_done = true;
  }
  terminal_start();
  terminal_open = true;
  let_held_signals_through();
}

bool configure_from_environment(std::string& problem) {
  PlatformState& s = state();
  problem.clear();
  if (const char* m = std::getenv("ZEPHRAN_MEMORY")) {
    std::string why;
    if (!parse_pool_budget(m, s.budget, why) && problem.empty()) problem = why;
  }
  if (const char* t = std::getenv("ZEPHRAN_PRINTER_TIMEOUT")) {
    char* end = nullptr;
    errno = 0;
    const long seconds = std::isdigit(static_cast<unsigned char>(t[0])) ? std::strtol(t, &end, 10) : 0;
    if (errno != 0 || end == nullptr || *end != '\0' || seconds < 1 || seconds > 3600) {
      if (problem.empty())
        problem = std::string("ZEPHRAN_PRINTER_TIMEOUT=\"") + t + "\" is not a number of seconds from 1 to 3600";
    } else {
      s.printer_time_out_ms = static_cast<uint32_t>(seconds) * 1000;
    }
  }
  if (const char* d = std::getenv("ZEPHRAN_DISPLAY")) {
    if (std::strcmp(d, "mono") == 0) s.mode = 7;
  }
  for (int port = 0; port < 3; ++port) {
    std::string name = "ZEPHRAN_LPT" + std::to_string(port + 1);
    if (const char* t = std::getenv(name.c_str())) {
      s.targets[port].setting = t;
    } else if (port == 0) {
      const char* home = std::getenv("HOME");
      s.targets[port].setting = std::string(home ? home : ".") + "/LPT1.PRN";
    }
  }
#ifdef ZEPHRAN_TEST_HOOKS
  // Tests of crash recovery name a step of a save to die at.
  if (const char* k = std::getenv("ZEPHRAN_KILL_AT")) s.kill_at = k;
#endif
  map_drives_from_environment();
  return problem.empty();
}

void init_without_screen(bool headless) {
  if (!std::getenv("ZEPHRAN_DRIVES")) {
    const char* home = std::getenv("HOME");
    const std::string table = std::string("C=") + (home && *home ? home : "/");
    setenv("ZEPHRAN_DRIVES", table.c_str(), 1);
  }
  if (headless) {
    init_headless();
  } else {
    reset_state();
    state().headless = false;
  }
  map_drives_from_environment();
}

void map_drives_from_environment() {
  const char* table = std::getenv("ZEPHRAN_DRIVES");
  if (table) {
    for (const std::string_view item : split(table, ";")) {
      if (item.find('=') == 1 && item.size() > 2 && std::isalpha(static_cast<unsigned char>(item[0])))
        map_drive(item[0], std::string(item.substr(2)));
    }
  }
  if (!state().drives[2].mapped) {
    const char* home = std::getenv("HOME");
    map_drive('C', home && *home ? home : "/");
  }
  // The current drive and directory follow the host's working directory when
  // it lies inside a mapped drive.
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) {
    std::string dos = dos_path_of_host(buffer);
    if (!dos.empty()) {
      int drive = std::toupper(static_cast<unsigned char>(dos[0])) - 'A';
      state().current_drive = drive;
      state().drives[drive].cwd = dos.size() > 3 ? dos.substr(3) : "";
      return;
    }
  }
  state().current_drive = 2;
}

}  // namespace platform
