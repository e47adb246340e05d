// Files named by host paths, for the command-line subcommands of zephran:
// whole inputs read at once (a path or "-" for standard input), results
// written to standard output or to a file that only appears, whole, when the
// run succeeded (written beside it under a scratch name and renamed over it),
// and the standard error stream with its terminal test. The workbench itself
// never uses these: it sees DOS drives only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace batch {

// Reads a whole input. "-" is standard input. In text mode the bytes are
// what a DOS text-mode stream reads: carriage returns dropped, a Ctrl-Z ends
// the input; a NUL before it is binary data, refused as soon as it is read.
// False with a short reason ("No such file or directory", "is a directory",
// "is a FIFO", "binary data, not a text", "larger than the N bytes a text
// may take" past most bytes, ...) when it cannot be read; a FIFO or a device
// named by path is refused, since opening one can wait for ever.
bool read_host_input(const std::string& path, bool text_mode, std::string& bytes,
                     std::string& error, size_t most = SIZE_MAX);

// A result on its way: standard output ("-" or empty path) or a scratch file
// beside the named one.
struct HostOutput;
// Null with a reason when the file cannot be made (a missing folder, no
// permission, a target that is not a plain file).
HostOutput* open_host_output(const std::string& path, std::string& error);
// False with a reason once a write failed (a full disk); later writes do
// nothing.
bool write_host_output(HostOutput* out, const char* bytes, size_t n, std::string& error);
// Writes a piece the caller made behind it, after everything handed over
// before: its stretches of bytes one after the other (gathered into as few
// calls as the system takes). The bytes must stay as they are until
// wait_host_output says they were written. False with a reason once a write
// failed (a failure of this piece shows at a later call).
struct OutputStretch {
  const char* bytes;
  size_t n;
};
bool write_host_output_behind(HostOutput* out, std::vector<OutputStretch> stretches, std::string& error);
// Starts the thread that writes behind now, for a caller that will write
// behind soon: a thread takes a while to start, and would otherwise start
// with the first piece.
void start_host_writer(HostOutput* out);
// Waits until at most most_waiting of the pieces handed over are not yet
// written; false with a reason once a write failed.
bool wait_host_output(HostOutput* out, size_t most_waiting, std::string& error);
// Ends the output: flushed and, for a file, renamed over the named path.
// False with a reason (the scratch file is then removed). Frees out.
bool commit_host_output(HostOutput* out, std::string& error);
// Ends the output without a result: the scratch file is removed. Frees out.
void abandon_host_output(HostOutput* out);

// The platform for a run without a screen: the headless back end with the
// drive table of the environment (C: the home directory unless
// ZEPHRAN_DRIVES says otherwise), as the menu manager sees it.
void init_command_line();
// The folder of the data files a new home is given: $ZEPHRAN_DATA, else
// for a program run from its build the build's, else the package's.
std::string data_directory();
// Where a data file of the system may be, in the order to try: the user's
// Zephran home C:\ZEPHRAN\, then the data folder.
std::vector<std::string> data_file_places(const std::string& name);

// True when standard error is a terminal (where a progress line may go).
bool stderr_is_terminal();
// Writes to standard error at once.
void write_stderr(const std::string& text);

}  // namespace batch
