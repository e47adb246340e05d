// State shared by the files of the platform layer: one record holds the
// screen, the key script, the drive table, the pool, the printers and the
// program's environment, so init_headless can reset all of it at once.
#pragma once

#include <signal.h>

#include <atomic>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace platform {

struct Drive {
  bool mapped = false;
  std::string host;  // host directory of the drive's root (no trailing slash)
  std::string cwd;   // current directory, DOS form without leading backslash
  std::vector<std::string> media;
  size_t medium = 0;
#ifdef ZEPHRAN_TEST_HOOKS
  long fail_writes_after = -1;  // headless full-disk simulation
  int64_t free_space = -1;      // headless free space, -1: the host's
#endif
};

// Where a real printer port sends its bytes. The bytes a port takes wait in
// `pending` until a buffer's worth is there (or the report ends) and then go
// out in one write; a target that stops taking them is a time-out.
struct PrinterTarget {
  std::string setting;  // host file, or "|command"
  int fd = -1;          // non-blocking
  bool is_pipe = false;
  bool failed = false;
  bool explicit_target = false;  // set by set_printer_target (also headless)
  int child = 0;                 // the print command (leader of its own process group)
  std::string pending;           // the buffer: its first `used` bytes wait
  size_t used = 0;               // bytes taken from the program, not yet handed to the writer
  bool stalled = false;          // the last delivery timed out
};

// The pool's bytes in use, counted in two parts: the first thread to take
// a block (the program's own) keeps `own` alone, with a plain add, as the
// loader takes a block a line; every other thread adds to `shared` with
// one atomic step (two texts loaded and searched side by side). A block
// taken on one thread and given back on another moves between the parts;
// their sum, wrapping, is the count. Copied as its value, so the state can
// still be set afresh. The budget is looked at before a block is counted:
// threads taking blocks at the same moment may together pass it by those
// blocks.
struct PoolCount {
  std::atomic<size_t> own{0};
  std::atomic<size_t> shared{0};
  PoolCount() = default;
  PoolCount(const PoolCount& other)
      : own(other.own.load(std::memory_order_relaxed)), shared(other.shared.load(std::memory_order_relaxed)) {}
  PoolCount& operator=(const PoolCount& other) {
    own.store(other.own.load(std::memory_order_relaxed), std::memory_order_relaxed);
    shared.store(other.shared.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }
  size_t total() const { return own.load(std::memory_order_relaxed) + shared.load(std::memory_order_relaxed); }
};

struct PlatformState {
  bool headless = true;

  // screen
  uint16_t cells[kCells];
  uint8_t mode = 3;
  int cursor_row = 0, cursor_column = 0;
  uint8_t cursor_start = 6, cursor_end = 7;
  bool retrace_rises = true;
  uint32_t retrace_reads = 0;

  // keys
  std::deque<int> keys;
  std::deque<std::string> pastes;  // the texts of the paste keys not yet taken
  int pending_scan = -1;
  bool type_ahead = false;
  bool key_pending = false;
  bool (*script_refill)() = nullptr;
  void (*break_handler)() = nullptr;

  std::vector<uint16_t> tones;
  std::string console;

  // drives and errors
  Drive drives[26];
  int current_drive = 2;
  uint16_t dos_error = 0;
  CriticalHandler critical = nullptr;

  // memory
  size_t budget = size_t(256) << 20;
  PoolCount used;
  size_t (*cache_bytes)() = nullptr;
  void (*drop_cache)() = nullptr;

  // printers
  HeadlessPrinter headless_printers[3];
  PrinterTarget targets[3];
  uint32_t printer_time_out_ms = 10000;

  // program
  std::string program_path;
  std::map<std::string, std::string> environment;
  std::set<Stream*> streams;
#ifdef ZEPHRAN_TEST_HOOKS
  std::string kill_at;  // the step kill_point ends the program at
#endif
};

PlatformState& state();

// Resets every piece of state to what a fresh start has.
void reset_state();

// Back-end hooks of the real terminal (screen_terminal.cpp, keys_terminal.cpp).
void terminal_start();
void terminal_stop();
void terminal_present(bool force);
int terminal_read_key();  // blocks; returns the system's key code
bool terminal_key_waiting();
// Binds the common cursor, editing and F1-F4 sequences that the terminfo
// entry of the current curses screen leaves unbound.
void define_common_terminal_keys();
void terminal_bell();
// What gives a terminal back after a program that had it died (attributes
// off, keypad normal, out of the alternate screen, cursor shown), from the
// terminal's terminfo entry, else the common sequences.
std::string terminal_reset_sequence();
// False while the terminal is smaller than 80x25 (the request to make it
// larger is on screen instead of the picture).
bool terminal_big_enough();

// Drive letter index 0-25 of a DOS path's drive ("" path: current drive), or -1.
int drive_of_path(const std::string& dos_path);
// Fails the current call with a device-level fault on a drive: through the
// critical-error handler when one is installed (DOS error 83), else with the
// DOS error DOS gives for that device code (19 + code).
void device_fault(uint8_t device_code, int drive, bool writing);
// Sets the DOS error for a failed host call (errno); device-level errnos go
// through device_fault.
void fail_with_errno(int host_errno, int drive, bool writing);

// Set by the SIGINT handler while a key wait runs; the wait turns it into
// the break handler's call.
extern volatile int g_in_key_wait;
extern volatile int g_break_requested;

bool drive_ready(int drive, bool writing);

// A step of a save that a test of crash recovery can end the program at:
// it dies there as by SIGKILL when ZEPHRAN_KILL_AT (real back end) or
// headless_kill_at names the step, and the headless back end throws Killed
// instead. Only the test build of the platform has the steps; in the
// programs this is nothing.
#ifdef ZEPHRAN_TEST_HOOKS
void kill_point(const char* step);
#else
inline void kill_point(const char*) {}
#endif

// The settings the real back end takes from the environment: ZEPHRAN_MEMORY,
// ZEPHRAN_DISPLAY, ZEPHRAN_LPT1-3, ZEPHRAN_PRINTER_TIMEOUT and the drive
// table. False, with the one line that says why, when a setting makes no
// sense (that setting keeps its default).
bool configure_from_environment(std::string& problem);

// Maps the drives of ZEPHRAN_DRIVES (C: defaults to $HOME) and sets the
// current drive and directory from the host's working directory.
void map_drives_from_environment();

// Program path from argument 0 (program.cpp).
void set_program_path_from_argv(const char* argv0);

// The byte of a typed Unicode character in the screen's code page, or -1.
int unicode_to_cp437(char32_t ch);

// Closes the real printer targets (exit paths): what is waiting goes out if
// the target takes it at once, the pipes are closed and the print commands
// still running are ended with their process groups.
void close_printer_targets();
// The same for the print commands only, from a signal handler (it only
// sends signals).
void end_print_commands_from_signal();

// Signal settings (signals.cpp): every handler of the programs is set
// through these, and nowhere else.
using SignalHandler = void (*)(int);
// The signals whose default action ends the process and that a handler can
// catch (SIGKILL and SIGSTOP cannot be).
const std::vector<int>& ending_signals();
// What a signal did before set_signal_handler changed it, to give back.
struct SavedSignal {
  int sig = 0;
  struct sigaction action;
};
// Sets a handler (or SIG_IGN, SIG_DFL) for the signal; the one before goes
// to *before when given.
void set_signal_handler(int sig, SignalHandler handler, SavedSignal* before = nullptr);
// The same, but a signal the program was started ignoring stays ignored.
void handle_unless_ignored(int sig, SignalHandler handler);
void restore_signal(const SavedSignal& saved);
// From a handler that has done its part: the default action of the signal
// (the end of the process) once the handler returns.
void end_by_signal(int sig);
// Keeps, at its first call, whether SIGPIPE is ignored (for broken_pipe).
void note_pipe_signal_at_start();
// In a child between fork and exec: the signals the programs handle or
// ignore get their default actions back, and none is held back.
void default_signals_in_child();
// Holds signals back on this thread for a stretch: they wait, and come
// when it ends.
class SignalsHeld {
 public:
  explicit SignalsHeld(std::initializer_list<int> sigs);
  explicit SignalsHeld(const std::vector<int>& sigs);
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// fwrite in calls of at most kLargestHostWrite bytes; the bytes written.
size_t fwrite_in_pieces(const char* bytes, size_t n, FILE* file);

}  // namespace platform
