// The host's own files and programs, for the programs that work on host
// paths rather than DOS drives (the command line's subcommands, the menu
// manager): a file written whole before it takes the place of another,
// the one replace behind every save, and a program run in the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Starts the platform for a program without a screen on the drive table of
// the environment: ZEPHRAN_DRIVES, else C: the home directory (then set in
// the environment too, so that the programs it starts see the same drive
// C:). The command line's subcommands and the menu manager run on the
// headless back end; the command interpreter on the real one, whose
// console and printers are the host's.
void init_without_screen(bool headless);
// True when the drive's folder is there (and can be written, when asked).
bool drive_usable(char letter, bool writing);

// The most bytes handed to the host in one write call. Much larger writes
// are far slower on Linux (a single 8 MB write into the page cache has
// been seen to take seven times as long as eight of 1 MB).
constexpr size_t kLargestHostWrite = size_t{1} << 20;

// A file being written that takes the place of another once it is whole.
struct ScratchFile {
  int fd = -1;
  std::string target;  // the file it is to replace
  std::string name;    // its own name beside the target; "" while it has none
};

// Makes the scratch file of `target` in the target's folder: a file without
// a name where the file system has them, which no end of the process (not
// even SIGKILL) can leave behind; else a hidden ".NAME.XXXXXX" beside the
// target that every signal ending the process removes (a signal the
// program was started ignoring stays ignored). Its permissions are a new
// file's. 0, or the errno.
int open_scratch_file(const std::string& target, ScratchFile& file);
// The same, always under a hidden name (for tests of the fallback).
int open_named_scratch_file(const std::string& target, ScratchFile& file);
// Puts the whole scratch file in the target's place (replace_host_file) and
// closes it. 0, or the errno; the scratch file is then gone.
int commit_scratch_file(ScratchFile& file);
// Closes the scratch file and removes it.
void discard_scratch_file(ScratchFile& file);

// The replace of every save: `from`, complete, is forced onto the disk and
// renamed over `to` in one step (at every moment `to` names the old file or
// the new one, and a link standing there is replaced, never its target),
// then the folder is forced onto the disk so the new name stays after a
// crash. fd is from's open descriptor, or -1. 0, or the errno.
int replace_host_file(const std::string& from, const std::string& to, int fd = -1);

// How a host program is started.
struct HostProgramOptions {
  // It starts with SIGINT, SIGTERM and SIGHUP held back, for a program that
  // lets them through once its handlers are in place.
  bool signals_held = false;
  // It is sent SIGTERM when the caller dies, however the caller dies.
  bool ends_with_caller = false;
  // A descriptor of the caller's it keeps open (the lock of a home), or -1.
  int inherited_fd = -1;
};

// Runs a host program (a path) with the given argument vector (argv[0]
// included) in this terminal and waits for it: while it runs, Ctrl-C and
// Ctrl-\ are its business and an end request (SIGTERM, SIGHUP) is passed
// on to it; a program that ended on a signal or with a code above 1 gets
// the terminal given back as it was. Its exit code, 128 + the signal, or
// 127 when it could not be started.
int run_host_program(const std::string& path, const std::vector<std::string>& argv,
                     const HostProgramOptions& options);

}  // namespace platform
