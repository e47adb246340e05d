// COPY and SYS of the built-in command interpreter. Files are copied through
// the drive layer's streams, so a full or write-protected disk fails here as
// it would on a diskette; a copy that fails half-way leaves no partial file.
#include <cctype>
#include <filesystem>
#include <system_error>

#include "installer/command_internal.h"
#include "platform/platform.h"

namespace installer {

namespace {

namespace fs = std::filesystem;

// Carries out COPY and SYS on DOS paths and gathers the printed lines in the caller's
// CommandResult. copy_command checks its arguments, turns the source into a search pattern and the
// target into a folder, a file name or a device, and collects the matching names before the first
// copy starts, so files made on the way cannot join the list. The names then go one by one to
// copy_one or copy_to_device. sys_command uses copy_one too, for the start-up files. Refusals and
// failures go through say, which marks the command as failed.
constexpr size_t kChunk = 16384;

bool has_wildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool is_folder(const std::string& dos_path) {
  int attributes = platform::file_attributes(dos_path);
  // A negative value must be ruled out before the bit test: -1 has all its bits set and would pass
  // as a folder.
  return attributes >= 0 && (attributes & platform::kDirectory) != 0;
}

// Executable bits and the time stamp travel with the file, as the programs
// of an installation set must still run after they were copied.
void carry_host_attributes(const std::string& from, const std::string& to) {
  std::string host_from, host_to;
  if (!platform::host_path(from, host_from) || !platform::host_path(to, host_to)) return;
  std::error_code ec;
  fs::permissions(host_to, fs::status(host_from, ec).permissions(), ec);
  auto stamp = fs::last_write_time(host_from, ec);
  // A time stamp that cannot be read or set is passed over; the copy still counts as done.
  if (!ec) fs::last_write_time(host_to, stamp, ec);
}

bool same_file(const std::string& a, const std::string& b) {
  std::string host_a, host_b;
  if (!platform::host_path(a, host_a) || !platform::host_path(b, host_b)) return false;
  std::error_code ec;
  // A target that does not exist yet makes equivalent report an error and return false, so a copy
  // to a new name goes ahead.
  return fs::equivalent(host_a, host_b, ec);
}

// Copies one file; returns false after saying why.
bool copy_one(const std::string& from, const std::string& to, CommandResult& result) {
  platform::Stream* in = platform::open_stream(from, "rb");
  if (!in) {
    say(result, dos_error_text(platform::dos_error()) + " - " + from);
    return false;
  }
  // Has to come before the target is opened, because "wb" empties an existing file and that file
  // would be the source.
  if (same_file(from, to)) {
    platform::close_stream(in);
    say(result, "File cannot be copied onto itself");
    return false;
  }
  platform::Stream* out = platform::open_stream(to, "wb");
  if (!out) {
    // Fetched before the source is closed, so that closing it cannot replace the error of the
    // failed open.
    uint16_t error = platform::dos_error();
    platform::close_stream(in);
    say(result, "File creation error - " + to + " (" + dos_error_text(error) + ")");
    return false;
  }
  std::vector<char> buffer(kChunk);
  bool ok = true;
  std::string problem;
  for (;;) {
    size_t got = platform::read_stream(in, buffer.data(), buffer.size());
    if (got > 0 && platform::write_stream(out, buffer.data(), got) != got) {
      ok = false;
      problem = "Insufficient disk space";
      break;
    }
    // A short read ends the loop, and stream_error tells a fault from the end of the file. 40000
    // bytes arrive as 16384, 16384 and 7232; a file of exactly 16384 needs a second read that
    // returns 0.
    if (got < buffer.size()) {
      if (platform::stream_error(in)) {
        ok = false;
        problem = "Read fault - " + from;
      }
      break;
    }
  }
  platform::close_stream(in);
  // Buffered data may reach the disk only now, so a failed close is a failed copy. The close
  // stands first in the condition so that it also runs after an earlier error, whose message is
  // then kept.
  if (platform::close_stream(out) != 0 && ok) {
    ok = false;
    problem = dos_error_text(platform::dos_error()) + " - " + to;
  }
  if (!ok) {
    platform::remove_file(to);
    say(result, problem);
    return false;
  }
  // Done after the target is closed, as a later write would give it a new time stamp.
  carry_host_attributes(from, to);
  return true;
}

// COPY to CON shows the file as the console shows text (up to a Ctrl-Z);
// COPY to NUL reads it and throws it away. Either way no file is made.
bool copy_to_device(const std::string& from, const std::string& device, CommandResult& result) {
  platform::Stream* in = platform::open_stream(from, "rb");
  if (!in) {
    say(result, dos_error_text(platform::dos_error()) + " - " + from);
    return false;
  }
  std::vector<char> buffer(kChunk);
  std::string shown;
  bool ended = false;
  for (;;) {
    const size_t got = platform::read_stream(in, buffer.data(), buffer.size());
    // After a Ctrl-Z the loop reads on without showing more, so a read fault further along is
    // still reported. Without one, stop is npos and substr takes the whole piece.
    if (device == "CON" && !ended) {
      const std::string piece(buffer.data(), got);
      const size_t stop = piece.find('\x1a');
      shown += piece.substr(0, stop);
      ended = stop != std::string::npos;
    }
    if (got < buffer.size()) break;
  }
  const bool failed = platform::stream_error(in);
  platform::close_stream(in);
  if (failed) {
    say(result, "Read fault - " + from);
    return false;
  }
  result.output += shown;
  if (!shown.empty() && shown.back() != '\n') result.output += '\n';
  return true;
}

// Writes to output directly, since say would turn a successful copy into status 1.
void copied(CommandResult& result, int count) {
  result.output += "        " + std::to_string(count) + " File(s) copied\n";
}

}  // namespace

void copy_command(const CommandLine& cl, CommandResult& result) {
  for (const std::string& sw : cl.switches) {
    if (sw != "/A" && sw != "/B" && sw != "/V") {
      say(result, "Invalid switch - " + sw);
      return;
    }
  }
  if (cl.args.empty()) {
    say(result, "Required parameter missing");
    return;
  }
  if (cl.args.size() > 2) {
    say(result, "Invalid number of parameters");
    return;
  }
  const std::string& source = cl.args[0];
  if (source.find('+') != std::string::npos) {
    say(result, "Invalid parameter - " + source);
    return;
  }
  // Reading from a device would wait for the keyboard or a port.
  if (!device_name(source).empty()) {
    say(result, "Invalid parameter - " + source);
    copied(result, 0);
    return;
  }

  // The source names a folder: copy the files in it.
  std::string pattern = source;
  // "B:" becomes "B:*.*" and the folder "A:\DOS" becomes "A:\DOS\*.*"; the backslash is added only
  // where the source does not end in one or in a colon.
  if (is_drive_spec(source) || (!has_wildcards(source) && is_folder(source)))
    pattern = source + (source.back() == '\\' || source.back() == ':' ? "" : "\\") + "*.*";

  // Where the copies go: a folder (keeping the names), one file name or a
  // device. Only the console and NUL take a copy; the printer and serial
  // devices are not reached from here.
  std::string target = cl.args.size() == 2 ? cl.args[1] : std::string();
  const std::string device = target.empty() ? std::string() : device_name(target);
  if (!device.empty() && device != "CON" && device != "NUL") {
    say(result, "Access denied - " + target);
    copied(result, 0);
    return;
  }
  std::string target_folder;
  bool to_folder = true;
  if (!device.empty()) {
    to_folder = false;
  } else if (target.empty()) {
    target_folder = "";
  } else if (target.back() == '\\' || target.back() == ':') {
    // Taken as a folder without a look at the disk; copy_one finds out when it creates the file.
    target_folder = target;
  } else if (has_wildcards(target)) {
    // "B:\X\*.*" means the folder "B:\X\". A pattern that would rename, such as "*.BAK", is
    // refused.
    std::string name = name_part(target);
    if (name != "*.*" && name != "*") {
      say(result, "Invalid parameter - " + target);
      return;
    }
    target_folder = folder_part(target);
  } else if (is_folder(target)) {
    target_folder = target + "\\";
  } else {
    to_folder = false;
  }
  // Applies only to a folder that starts with a drive: "B:\X\" is checked, while "\X\" and the
  // empty current folder are not.
  if (!target_folder.empty() && is_drive_spec(target_folder.substr(0, 2)) &&
      platform::drive_host_directory(static_cast<char>(std::toupper(static_cast<unsigned char>(target_folder[0])))).empty()) {
    say(result, "Invalid drive");
    copied(result, 0);
    return;
  }

  platform::FindData data{};
  int rc = platform::find_first(pattern, 0, data);
  if (rc != 0) {
    if (rc == 15)
      say(result, "Invalid drive");
    else
      say(result, (rc == 3 ? "Path not found - " : "File not found - ") + source);
    copied(result, 0);
    return;
  }
  std::vector<std::string> names;
  // find_first has already put the first match in data, so it is stored before find_next is asked.
  do names.push_back(data.name());
  while (platform::find_next(data) == 0);
  // Otherwise each file would overwrite the one before it. A pattern that matches a single file
  // may still go to one name, and devices take any number.
  if (!to_folder && device.empty() && names.size() > 1) {
    say(result, "Cannot copy several files onto one - " + target);
    copied(result, 0);
    return;
  }

  // Taken from the pattern, not the source: for the folder "A:\DOS" the pattern gives "A:\DOS\",
  // where the source would give "A:\".
  const std::string source_folder = folder_part(pattern);
  const bool list_names = names.size() > 1 || has_wildcards(source);
  int count = 0;
  for (const std::string& name : names) {
    std::string from = source_folder + name;
    if (list_names) result.output += from + "\n";
    const bool done = device.empty() ? copy_one(from, to_folder ? target_folder + name : target, result)
                                     : copy_to_device(from, device, result);
    // A failed file does not stop the rest: with three names and one failure the count is 2 and
    // the status stays 1.
    if (done) ++count;
  }
  copied(result, count);
}

// Looks at the last path part up to its first dot, so "C:\WORK\con.txt" gives "CON", while
// "CONFIG.SYS" gives "CONFIG" and is an ordinary name.
std::string device_name(const std::string& path) {
  std::string name = name_part(path);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "NUL", "PRN", "AUX", "CLOCK$", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3",
                             "COM4"})
    if (name == device) return name;
  return std::string();
}

// sys_command goes through this list twice, to check and to copy, so a name added here is also
// required on the current drive.
const std::vector<std::string>& startup_files() {
  static const std::vector<std::string> files = {"IO.SYS", "DOS.SYS"};
  return files;
}

void sys_command(const CommandLine& cl, CommandResult& result) {
  if (cl.args.size() != 1 || !cl.switches.empty()) {
    say(result, cl.args.empty() ? "Required parameter missing" : "Invalid parameter");
    return;
  }
  if (!is_drive_spec(cl.args[0])) {
    say(result, "Invalid parameter - " + cl.args[0]);
    return;
  }
  const int target = drive_number(cl.args[0]);
  const int source = platform::current_drive();
  if (target == source || platform::drive_host_directory(static_cast<char>('A' + target)).empty()) {
    say(result, "Invalid drive");
    return;
  }
  const std::string from = std::string(1, static_cast<char>('A' + source)) + ":\\";
  const std::string to = std::string(1, static_cast<char>('A' + target)) + ":\\";
  // All files are looked for before the first is copied, so a missing one leaves the target
  // untouched.
  for (const std::string& name : startup_files()) {
    if (platform::file_attributes(from + name) < 0) {
      say(result, "No system on default drive");
      return;
    }
  }
  // Collects copy_one's message apart from the result; it is passed on ahead of "System transfer
  // failed", and the say there sets the failed status.
  CommandResult copies;
  for (const std::string& name : startup_files()) {
    if (!copy_one(from + name, to + name, copies)) {
      result.output += copies.output;
      say(result, "System transfer failed");
      return;
    }
  }
  result.output += "System transferred\n";
}

}  // namespace installer
