// The menu manager's work: the user's home C:\ZEPHRAN\, the start of the
// workbench with the fixed tokens, and the editor hand-off loop.
#include "manager/menu_manager.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batch/host_files.h"
#include "installer/installer.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace manager {

namespace {

constexpr const char* kRevision = "1.11";
constexpr const char* kWorkbenchDosPath = "C:\\ZEPHRAN\\ZEPWORD.EXE";
constexpr const char* kHome = "C:\\ZEPHRAN\\";

bool is_executable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string on_host_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return is_executable(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  while (pos <= p.size()) {
    size_t end = p.find(':', pos);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(pos, end - pos);
    pos = end + 1;
    if (dir.empty()) dir.assign(1, '.');
    std::string candidate = dir + "/" + name;
    if (is_executable(candidate)) return candidate;
  }
  return std::string();
}

std::string own_directory() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  buffer[n] = '\0';
  std::string self = buffer;
  size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

bool read_host_file(const std::string& path, std::string& bytes) {
  // Opened without blocking and only as a regular file: a pipe or a device
  // in the hand-off's place would otherwise wait here for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  FILE* f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
  if (!f) {
    ::close(fd);
    return false;
  }
  bytes.clear();
  char buffer[4096];
  size_t n;
  // A hand-off file holds one path; anything beyond a few kilobytes is not one.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < 65536) bytes.append(buffer, n);
  std::fclose(f);
  return true;
}

// Copies a host file unless the target already exists; false on failure.
bool copy_if_missing(const std::string& from, const std::string& to) {
  struct stat st;
  if (stat(to.c_str(), &st) == 0) return true;
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  std::string work = to + ".new";
  // A link standing in the work file's place is never followed.
  const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!out) {
    if (fd >= 0) ::close(fd);
    std::fclose(in);
    return false;
  }
  char buffer[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    if (std::fwrite(buffer, 1, n, out) != n) {
      ok = false;
      break;
    }
  }
  ok = !std::ferror(in) && ok;
  std::fclose(in);
  ok = std::fclose(out) == 0 && ok;
  if (ok) ok = platform::replace_host_file(work, to) == 0;
  if (!ok) std::remove(work.c_str());
  return ok;
}

std::string host_of(const std::string& dos_path) {
  std::string host;
  return platform::host_path(dos_path, host) ? host : std::string();
}

// Shows a problem where it would otherwise vanish under the next screen,
// and lets the user read it (see below).
void tell_and_wait(const std::string& text, const char* prompt = "Press Enter to go back to Zephran. ");

// Makes C:\ZEPHRAN\ and its folders and gives it the data files. Returns
// false (with a message on standard error) when the home cannot be used.
bool prepare_home(bool& first_time, FirstSettingsWriter write_first_settings) {
  first_time = platform::file_attributes(std::string(kHome) + "ZEPHRAN.CFG") < 0;
  std::vector<std::string> dirs = {"C:\\ZEPHRAN"};
  for (const char* folder : installer::kWorkFolders) dirs.push_back(std::string(kHome) + folder);
  for (const std::string& path : dirs) {
    const char* dir = path.c_str();
    int attributes = platform::file_attributes(dir);
    if (attributes >= 0 && (attributes & platform::kDirectory)) continue;
    if (platform::make_directory(dir) != 0) {
      std::fprintf(stderr, "zephran: Cannot make the folder %s (%s); DOS error %u\n", dir,
                   host_of(dir).c_str(), platform::dos_error());
      return false;
    }
  }
  const std::string data = batch::data_directory();
  const std::string home_host = host_of(kHome);
  struct Item {
    const char* name;
    const char* dos_target;
    const char* what;
  };
  const Item items[] = {{"ZEPHRAN.DAT", "C:\\ZEPHRAN\\ZEPHRAN.DAT", "the cypher database"},
                        {"ZEPHRAN.HLP", "C:\\ZEPHRAN\\ZEPHRAN.HLP", "the help file"},
                        {"CODEXA.TXT", "C:\\ZEPHRAN\\TEXT\\CODEXA.TXT", "the sample text"}};
  std::string missing, copied_not;
  for (const Item& item : items) {
    if (platform::file_attributes(item.dos_target) >= 0) continue;
    std::string from = data + "/" + item.name;
    std::string to = host_of(item.dos_target);
    if (access(from.c_str(), R_OK) != 0) {
      missing += std::string(missing.empty() ? "" : ", ") + item.what + " " + item.name;
    } else if (to.empty() || !copy_if_missing(from, to)) {
      copied_not += std::string(copied_not.empty() ? "" : ", ") + item.name;
    }
  }
  // The home stays usable without them (the workbench has a built-in
  // cypher); what is missing is said, and read, before the screen opens.
  if (!missing.empty()) {
    tell_and_wait("The data folder " + data + " does not hold " + missing + " for your home " + home_host +
                      ". Set ZEPHRAN_DATA to the folder that holds them (a build makes them in its dist/DATA) and "
                      "start zephran again",
                  "Press Enter to start Zephran without them. ");
  }
  if (!copied_not.empty()) {
    tell_and_wait("Could not copy " + copied_not + " from " + data + " into " + home_host + " (" +
                      std::strerror(errno) + ")",
                  "Press Enter to start Zephran without them. ");
  }
  if (first_time && write_first_settings && !write_first_settings(kHome)) {
    std::fprintf(stderr, "zephran: Could not write the first settings in %s\n", home_host.c_str());
  }
  return true;
}

// Shows a problem between two runs of the workbench, where it would otherwise
// vanish under the next screen at once, and lets the user read it.
void tell_and_wait(const std::string& text, const char* prompt) {
  std::fprintf(stderr, "zephran: %s\n", text.c_str());
  if (isatty(0) && isatty(2)) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
  }
}

int run_editor(const std::string& host_file) {
  std::vector<std::string> command = editor_command();
  if (command.empty()) {
    tell_and_wait("No editor found; set VISUAL or EDITOR");
    return 127;
  }
  command.push_back(host_file);
  int rc = run_program(command[0], command);
  if (rc == 127) tell_and_wait("Could not start the editor " + command[0]);
  return rc;
}

// The lock of a home: ZEPHRAN.LCK, locked (flock) for as long as a manager
// runs on the home, so that a second manager on the same home knows it is
// the second. The lock goes with the process however it ends; the file holds
// the manager's process id and, while the user edits a text, the text's
// path, for the second manager's message.
constexpr const char* kLock = "C:\\ZEPHRAN\\ZEPHRAN.LCK";

int lock_fd = -1;

void write_lock_note(const std::string& editing) {
  if (lock_fd < 0) return;
  std::string note = std::to_string(getpid()) + "\n";
  if (!editing.empty()) note += "EDIT " + editing + "\n";
  if (ftruncate(lock_fd, 0) == 0) {
    ssize_t ignored = pwrite(lock_fd, note.data(), note.size(), 0);
    (void)ignored;
  }
}

// Takes the home's lock. False, with the message for the user, when another
// manager holds it (or the lock file cannot be made).
bool lock_home(std::string& problem) {
  const std::string path = host_of(kLock);
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  if (fd < 0) {
    problem = "Cannot make the lock file " + (path.empty() ? std::string(kLock) : path) + " (" +
              std::strerror(errno) + ")";
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    problem = "The lock file " + path + " is not a plain file";
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char buffer[512];
    ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
    close(fd);
    std::string note = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    const std::string pid = note.substr(0, note.find('\n'));
    const size_t edit = note.find("\nEDIT ");
    const std::string who = pid.empty() ? std::string("Another zephran") : "Another zephran (process " + pid + ")";
    if (edit != std::string::npos) {
      std::string text = note.substr(edit + 6);
      text = text.substr(0, text.find('\n'));
      problem = who + " uses the home " + std::string(kHome) + " and is editing " + text +
                "; finish that edit there, then start Zephran again";
    } else {
      problem = who + " already runs on the home " + std::string(kHome) +
                "; use that one, or end it first";
    }
    return false;
  }
  lock_fd = fd;
  write_lock_note("");
  return true;
}

// Writes the hand-off file as the workbench does (the path, no line end),
// never through a link.
bool write_handoff_file(const std::string& host_file, const std::string& dos_text) {
  int fd = open(host_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, dos_text.data(), dos_text.size()) == static_cast<ssize_t>(dos_text.size());
  ok = close(fd) == 0 && ok;
  return ok;
}

void usage(const std::string& subcommands) {
  std::fputs(
      "Usage: zephran [--help | --version]\n"
      "       zephran COMMAND [OPTION...] [FILE...]\n"
      "\n"
      "Starts the Zephran workbench (zepword) in this terminal. When the workbench\n"
      "hands a text over for editing, zephran runs your editor ($VISUAL, $EDITOR,\n"
      "else editor, nano or vi) on it and then starts the workbench again with the\n"
      "edited text loaded.\n"
      "\n"
      "Your Zephran home is C:\\ZEPHRAN\\, the folder ZEPHRAN of drive C: (your home\n"
      "directory unless ZEPHRAN_DRIVES maps C: elsewhere). The first run makes it\n"
      "and copies the cypher database, the help file and the sample text into it.\n"
      "One zephran runs on a home at a time (the lock file ZEPHRAN.LCK in it).\n"
      "\n",
      stdout);
  std::fputs(subcommands.c_str(), stdout);
  std::puts(
      "\n"
      "Environment:\n"
      "  ZEPHRAN_DRIVES   drive letters and their folders, e.g. C=/home/me;A=/media/zephran\n"
      "  ZEPHRAN_LPT1..3  printer targets: a file, or |command such as |lp -d NAME\n"
      "  ZEPHRAN_PRINTER_TIMEOUT  seconds a printer target may go without taking any of\n"
      "                   its bytes before the time-out box (1 to 3600, default 10)\n"
      "  ZEPHRAN_DISPLAY  mono for a monochrome display\n"
      "  ZEPHRAN_PATH     the DOS PATH searched for ZEPHRAN.DAT and ZEPHRAN.HLP\n"
      "  ZEPHRAN_MEMORY   memory budget in bytes (default 256 MiB)\n"
      "  ZEPHRAN_DATA     folder of the data files given to a new home (default: a\n"
      "                   build's dist/DATA for programs run from it, else the\n"
      "                   installed share/zephran)\n"
      "  ZEPHRAN_ZEPWORD  the workbench program to start\n"
      "  VISUAL, EDITOR   the editor");
}

}  // namespace

std::vector<std::string> split_command_words(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  for (char c : command) {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string handoff_text(const std::string& bytes) {
  size_t end = bytes.find_first_of("\r\n");
  std::string text = bytes.substr(0, end == std::string::npos ? bytes.size() : end);
  if (text.find('\0') != std::string::npos) text.resize(text.find('\0'));
  if (text.size() > 63) text.resize(63);
  return text;
}

std::vector<std::string> editor_command() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (!value) continue;
    std::vector<std::string> words = split_command_words(value);
    if (!words.empty()) return words;
  }
  for (const char* name : {"editor", "nano", "vi"}) {
    std::string found = on_host_path(name);
    if (!found.empty()) return {found};
  }
  return {};
}

std::string zepword_program() {
  if (const char* p = std::getenv("ZEPHRAN_ZEPWORD")) {
    if (*p) return on_host_path(p).empty() ? std::string(p) : on_host_path(p);
  }
  std::string dir = own_directory();
  if (!dir.empty() && is_executable(dir + "/zepword")) return dir + "/zepword";
  // An installed \ZEPHRAN tree holds the workbench under its DOS name.
  if (!dir.empty() && is_executable(dir + "/ZEPWORD.EXE")) return dir + "/ZEPWORD.EXE";
  return on_host_path("zepword");
}

int run_program(const std::string& program, const std::vector<std::string>& argv,
                const platform::HostProgramOptions& options) {
  if (program.empty() || argv.empty()) return 127;
  const std::string found = on_host_path(program);
  if (found.empty()) return 127;
  return platform::run_host_program(found, argv, options);
}

int run_menu_manager(int argc, char** argv, FirstSettingsWriter write_first_settings,
                     const std::string& subcommands) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(subcommands);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("zephran %s\n", platform::kVersion);
      return 0;
    }
    std::fprintf(stderr, "zephran: Unknown argument %s (see zephran --help)\n", argv[i]);
    return 2;
  }
  // Nothing is made or started for a caller without a terminal: the
  // workbench would only refuse in its turn.
  if (platform::refuse_without_terminal("zephran")) return 1;

  // The workbench must see the same drive C: as the manager.
  platform::init_without_screen(true);
  if (!platform::drive_usable('C', true)) {
    std::fprintf(stderr, "zephran: Drive C: (%s) is not there\n", platform::drive_host_directory('C').c_str());
    return 1;
  }

  bool first_time = false;
  if (!prepare_home(first_time, write_first_settings)) return 1;
  std::string problem;
  if (!lock_home(problem)) {
    std::fprintf(stderr, "zephran: %s\n", problem.c_str());
    return 1;
  }
  const std::string handoff = host_of(std::string(kHome) + "ZEPTALK.$$$");
  // A request left by a run that never came back is not the user's wish now
  // (no other manager runs on this home: it holds the lock).
  if (!handoff.empty()) std::remove(handoff.c_str());

  const std::string program = zepword_program();
  if (program.empty()) {
    std::fprintf(stderr, "zephran: Cannot find the workbench program zepword\n");
    return 1;
  }
  // The text being edited: the manager keeps it itself and writes the
  // hand-off again just before it starts the workbench on it, so that
  // nothing that happens to the file during the edit loses the user's text.
  std::string edited;
  for (;;) {
    std::vector<std::string> args = {kWorkbenchDosPath, first_time ? "ZEPINIT" : "ZEPTALK", kRevision};
    if (!edited.empty()) {
      const std::string file = host_of(std::string(kHome) + "ZEPTALK.$$$");
      if (!file.empty() && write_handoff_file(file, edited)) {
        args.push_back("EDIT");
      } else {
        tell_and_wait("Could not hand " + edited + " back to the workbench (" + std::strerror(errno) +
                      "); open it again from the Select menu");
      }
    }
    first_time = false;
    write_lock_note("");
    // The workbench holds the home's lock with the manager, and ends when
    // the manager ends, however that happens: no workbench runs on a home
    // outside its lock. Its end requests wait until it can take them.
    platform::HostProgramOptions workbench;
    workbench.signals_held = true;
    workbench.ends_with_caller = true;
    workbench.inherited_fd = lock_fd;
    int rc = run_program(program, args, workbench);
    if (rc == 127) {
      std::fprintf(stderr, "zephran: Could not start %s\n", program.c_str());
      return 1;
    }
    if (rc == 1) return 1;  // the forced exit
    if (rc != 0) {
      std::fprintf(stderr, "zephran: %s ended unexpectedly (code %d)\n", program.c_str(), rc);
      return rc;
    }

    std::string bytes;
    std::string file = host_of(std::string(kHome) + "ZEPTALK.$$$");
    edited.clear();
    if (file.empty() || !read_host_file(file, bytes)) return 0;
    std::remove(file.c_str());
    const std::string dos_text = handoff_text(bytes);
    std::string host_text;
    if (dos_text.empty() || !platform::host_path(dos_text, host_text)) {
      tell_and_wait("The text \"" + dos_text + "\" handed over for editing is on no drive this system knows");
      continue;
    }
    write_lock_note(dos_text);
    run_editor(host_text);
    edited = dos_text;
  }
}

}  // namespace manager
