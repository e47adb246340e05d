// The built-in command interpreter: reading a command line, the directory
// commands, drive changes and the program's own environment. COPY and SYS
// live in command_copy.cpp.
#include "installer/command.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "installer/command_internal.h"
#include "platform/platform.h"

namespace installer {

namespace {

// State that outlives a single command: the environment overrides, keyed by upper-case name, and
// the hook that DEL asks before it empties a folder.
struct CommandState {
  // Entries of the program's own environment that hide the platform's.
  std::map<std::string, std::string> environment;
  // While this is null, DEL answers its own question with N.
  bool (*confirm)(const std::string& question) = nullptr;
};
CommandState& command_state() {
  // Created on first use and kept until the program ends, so settings carry over from one command
  // to the next.
  static CommandState state;
  return state;
}

std::string upper(std::string s) {
  // toupper is undefined for negative values, hence the cast through unsigned char for characters
  // above 127.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// MD, CD and RD take exactly one path.
bool one_path(const CommandLine& cl, CommandResult& result) {
  if (cl.args.empty()) {
    say(result, "Required parameter missing");
    return false;
  }
  // A slash starts a switch even inside a path, so "MD A/B" arrives as the path A with the switch
  // /B and is refused here.
  if (cl.args.size() > 1 || !cl.switches.empty()) {
    say(result, "Invalid number of parameters");
    return false;
  }
  return true;
}

void make_dir(const CommandLine& cl, CommandResult& result) {
  if (!one_path(cl, result)) return;
  if (platform::make_directory(cl.args[0]) != 0) say(result, "Unable to create directory");
}

void remove_dir(const CommandLine& cl, CommandResult& result) {
  if (!one_path(cl, result)) return;
  if (platform::remove_directory(cl.args[0]) != 0) {
    // One message spread over two output lines; the platform's error code is not told apart.
    say(result, "Invalid path, not directory,");
    say(result, "or directory not empty");
  }
}

void change_dir(const CommandLine& cl, CommandResult& result) {
  // "CD" and "CD B:" report the current directory of a drive.
  if (cl.args.empty() || (cl.args.size() == 1 && is_drive_spec(cl.args[0]))) {
    // Drives are numbered from 0 for A, so "CD B:" asks about drive 1.
    int drive = cl.args.empty() ? platform::current_drive() : drive_number(cl.args[0]);
    if (platform::drive_host_directory(static_cast<char>('A' + drive)).empty()) {
      say(result, "Invalid drive");
      return;
    }
    // Added to the output directly and not through say, because say would mark the command as
    // failed.
    result.output += std::string(1, static_cast<char>('A' + drive)) + ":\\" + platform::current_directory(drive) + "\n";
    return;
  }
  if (!one_path(cl, result)) return;
  if (platform::change_directory(cl.args[0]) != 0) say(result, "Invalid directory");
}

bool is_folder(const std::string& dos_path) {
  const int attributes = platform::file_attributes(dos_path);
  // The sign has to be tested first: a negative result means no attributes were found, and -1 has
  // every bit set, so it would pass for a directory.
  return attributes >= 0 && (attributes & platform::kDirectory) != 0;
}

// "*.*" and its spellings: every file of the folder.
bool every_file(const std::string& name) {
  // Compares spellings only. A narrower pattern such as *.TXT does not match, and its files are
  // deleted without a question.
  return name == "*.*" || name == "*" || name == "????????.???" || name == "*.???" || name == "????????.*";
}

// Widens the argument to a file pattern, makes sure something matches, asks if the pattern covers
// a whole folder, then deletes match by match. "B:" becomes "B:*.*" and the folder "C:\TEXTS"
// becomes "C:\TEXTS\*.*".
void delete_files(const CommandLine& cl, CommandResult& result) {
  if (!one_path(cl, result)) return;
  std::string pattern = cl.args[0];
  // A drive or a folder stands for all its files, as for DOS.
  if (is_drive_spec(pattern) || pattern.back() == '\\')
    pattern += "*.*";
  else if (pattern.find_first_of("*?") == std::string::npos && is_folder(pattern))
    pattern += "\\*.*";
  // Comes after the widening and before the search, so a device name is refused without looking
  // for files.
  if (device_name(pattern) != "") {
    say(result, "Access denied");
    return;
  }
  platform::FindData data{};
  // Attribute 0 asks for no directories, whereas DIR passes kDirectory to get them listed.
  int rc = platform::find_first(pattern, 0, data);
  if (rc != 0) {
    say(result, rc == 3 ? "Path not found" : "File not found");
    return;
  }
  // Reached only once a first match exists, so an empty folder gives "File not found" without a
  // question.
  if (every_file(upper(name_part(pattern)))) {
    const std::string question = "Are you sure (Y/N)?";
    bool sure = false;
    if (command_state().confirm != nullptr) {
      sure = command_state().confirm(question);
    } else {
      // With nobody to ask, the question is shown with its answer N and nothing is deleted. The
      // status is left as it was.
      result.output += question + "N\n";
    }
    if (!sure) return;
  }
  // The search returns bare names, so the folder or drive of the pattern has to be put in front of
  // each one.
  std::string folder = folder_part(pattern);
  do {
    // A file that cannot be removed is reported and sets the status, but the loop goes on with the
    // next match.
    if (platform::remove_file(folder + data.name()) != 0) say(result, "Access denied - " + folder + data.name());
  } while (platform::find_next(data) == 0);
}

// DIR lists a folder as DOS does: name, extension, size or <DIR>.
void list_folder(const CommandLine& cl, CommandResult& result) {
  if (cl.args.size() > 1) {
    say(result, "Invalid number of parameters");
    return;
  }
  std::string target = cl.args.empty() ? std::string() : cl.args[0];
  std::string pattern = target;
  // "B:" and "C:\TEXTS\" need only the pattern added; a folder named without a final backslash
  // needs the separator as well.
  if (target.empty() || target.back() == '\\' || target.back() == ':')
    pattern = target + "*.*";
  else if (target.find_first_of("*?") == std::string::npos && platform::file_attributes(target) >= 0 &&
           (platform::file_attributes(target) & platform::kDirectory))
    pattern = target + "\\*.*";
  platform::FindData data{};
  int rc = platform::find_first(pattern, platform::kDirectory, data);
  // Other failures fall through: the loop does not run, the count stays 0 and "File not found" is
  // reported below.
  if (rc == 3 || rc == 15) {
    say(result, rc == 3 ? "Path not found" : "Invalid drive");
    return;
  }
  int files = 0;
  for (; rc == 0; rc = platform::find_next(data)) {
    std::string name = data.name();
    // Skipped entries are not counted either, so a folder holding nothing else is reported as
    // "File not found".
    if (name == "." || name == "..") continue;
    size_t dot = name.find('.');
    // Without a dot the whole name is the base and the extension is empty. README.TXT is split
    // into README, padded to 8 columns, and TXT, padded to 3.
    std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    char line[64];
    if (data.attribute() & platform::kDirectory)
      std::snprintf(line, sizeof line, "%-8s %-3s    <DIR>", base.c_str(), ext.c_str());
    else
      std::snprintf(line, sizeof line, "%-8s %-3s %9lu", base.c_str(), ext.c_str(),
                    static_cast<unsigned long>(data.size()));
    result.output += std::string(line) + "\n";
    // Directories are counted together with files.
    ++files;
  }
  if (files == 0) {
    say(result, "File not found");
    return;
  }
  result.output += "      " + std::to_string(files) + " File(s)\n";
}

}  // namespace

// Adds a line and marks the command as failed, so it is for error messages; normal output is
// appended to result.output directly.
void say(CommandResult& result, const std::string& line) {
  result.output += line + "\n";
  result.status = 1;
}

bool is_drive_spec(const std::string& s) {
  return s.size() == 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// Expects a name that begins with a letter, as is_drive_spec checks; "b:" gives 1. An empty string
// must not be passed.
int drive_number(const std::string& name) {
  return std::toupper(static_cast<unsigned char>(name[0])) - 'A';
}

// Keeps the separator, so folder_part and name_part joined give the path back: "C:\TEXTS\A.TXT"
// splits into "C:\TEXTS\" and "A.TXT", and "B:A.TXT" into "B:" and "A.TXT".
std::string folder_part(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string name_part(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string dos_error_text(uint16_t error) {
  switch (error) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "Access denied";
    case 8: return "Insufficient memory";
    case 15: return "Invalid drive";
    case 19: return "Write protect error";
    case 21: return "Drive not ready";
    case 29: return "Write fault";
    case 30: return "Read fault";
    case 39: return "Insufficient disk space";
    case 80: return "File exists";
    case 82: return "Unable to create directory entry";
    case 83: return "Disk error";
    // A code without a text keeps its number, so it can still be looked up.
    default: return "Error " + std::to_string(error);
  }
}

// Cuts a line into an upper-case name, arguments in their original case and upper-case switches
// that keep their slash. "copy a.txt/v b:" gives COPY, the arguments a.txt and b:, and the switch
// /V. The order between arguments and switches is not kept.
CommandLine parse_command(const std::string& line) {
  CommandLine cl;
  size_t i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  // The name ends at a blank, a switch or the end, so "COPY/V" and "CD\" work.
  size_t start = i;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '/' &&
         !(i > start && line[i] == '\\'))
    ++i;
  cl.name = upper(line.substr(start, i - start));
  std::string token;
  auto flush = [&]() {
    // Keeps empty strings out of both lists; delete_files relies on this when it looks at the last
    // character of its argument.
    if (token.empty()) return;
    if (token[0] == '/')
      cl.switches.push_back(upper(token));
    else
      cl.args.push_back(token);
    token.clear();
  };
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      flush();
    } else if (c == '/') {
      // A slash ends the token before it and starts a new one, so "/V/Y" gives two switches
      // without a blank between them.
      flush();
      token.assign(1, '/');
    } else {
      token += c;
    }
  }
  flush();
  return cl;
}

CommandResult interpret_command(const std::string& line) {
  CommandResult result;
  CommandLine cl = parse_command(line);
  // A blank line is no error: the result goes back untouched.
  if (cl.name.empty()) return result;
  if (cl.name == "COPY") {
    copy_command(cl, result);
  } else if (cl.name == "SYS") {
    sys_command(cl, result);
  } else if (cl.name == "MD" || cl.name == "MKDIR") {
    make_dir(cl, result);
  } else if (cl.name == "RD" || cl.name == "RMDIR") {
    remove_dir(cl, result);
  } else if (cl.name == "CD" || cl.name == "CHDIR") {
    change_dir(cl, result);
  } else if (cl.name == "DIR") {
    list_folder(cl, result);
  } else if (cl.name == "DEL" || cl.name == "ERASE") {
    // The drive must stand alone. "B:\X" is parsed as the name "B:" with the argument "\X" and
    // ends up as a bad command.
    delete_files(cl, result);
  } else if (is_drive_spec(cl.name) && cl.args.empty()) {
    if (platform::set_current_drive(drive_number(cl.name)) != 0) say(result, "Invalid drive");
  } else {
    say(result, "Bad command or file name");
  }
  return result;
}

CommandResult run_interpreter(const std::string& interpreter, const std::vector<std::string>& args) {
  CommandResult result;
  if (interpreter.empty()) {
    say(result, "Bad command or file name");
    return result;
  }
  // The /C may be in either case. The interpreter name is only tested for being empty; the
  // built-in commands run whatever it says.
  if (args.empty() || upper(args[0]) != "/C") {
    // Only single commands are run; there is no interactive session here.
    say(result, "Required parameter missing");
    return result;
  }
  std::string line;
  // Joins the words after /C with single blanks for parse_command to split again. With /C alone
  // the line is empty and nothing happens.
  for (size_t i = 1; i < args.size(); ++i) {
    if (i > 1) line += ' ';
    line += args[i];
  }
  return interpret_command(line);
}

std::string program_environment(const std::string& name) {
  auto& env = command_state().environment;
  auto it = env.find(upper(name));
  // An entry hides the platform's value even when its own value is empty.
  if (it != env.end()) return it->second;
  return platform::dos_environment(name);
}

void set_program_environment(const std::string& name, const std::string& value) {
  command_state().environment[upper(name)] = value;
}

// Drops the overrides, so the platform's values show again; the confirmation hook stays set.
void reset_program_environment() { command_state().environment.clear(); }

// Takes a plain function pointer, so a lambda with captures will not do. Passing null brings back
// the automatic N.
void set_command_confirmation(bool (*ask)(const std::string& question)) { command_state().confirm = ask; }

}  // namespace installer
