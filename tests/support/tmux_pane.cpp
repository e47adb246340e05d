// The tmux harness of the end-to-end tests: a run script per start, the pane
// read back with capture-pane, keys with send-keys, polling for text.
#include "support/tmux_pane.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Strips blanks as well as line ends, so it suits process ids but not text whose trailing blanks
// matter.
void trim_line_end(std::string& s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
}

constexpr auto kPoll = std::chrono::milliseconds(50);

}  // namespace

std::string binary_dir() { return env_or_empty("ZEPHRAN_BINARY_DIR"); }
std::string source_dir() { return env_or_empty("ZEPHRAN_SOURCE_DIR"); }

std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Returns what the command writes to standard output. A command that cannot be started and one
// that prints nothing both give an empty string, and the exit status is dropped.
std::string capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Inside single quotes the shell leaves everything alone except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// The first child listed, or an empty string when the process has none.
std::string child_process(const std::string& pid) {
  std::string out = capture("pgrep -P " + pid + " | head -1");
  trim_line_end(out);
  return out;
}

TmuxPane::TmuxPane(const std::string& name, Drive start_drive) {
  // Several panes of one test (or one name) never share a server.
  static std::atomic<int> made{0};
  base_ = "zep-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
  socket_ = base_;
  dir_ = fs::temp_directory_path() / base_;
  std::error_code ec;
  fs::remove_all(dir_, ec);
  fs::create_directories(start_drive == Drive::with_home ? home() : drive(), ec);
}

TmuxPane::~TmuxPane() {
  // The server goes first, because the pane's script runs inside the directory removed next.
  kill();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

bool TmuxPane::copy_demo_drive() const {
  const std::string bin = binary_dir();
  if (bin.empty()) return false;
  const fs::path demo = fs::path(bin) / "demo";
  // One known text stands for the whole demo drive: without it nothing is copied and the caller
  // gets false.
  if (!fs::exists(demo / "ZEPHRAN" / "TEXT" / "CODEXA.TXT")) return false;
  std::error_code ec;
  fs::copy(demo, drive(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  return !ec;
}

std::string TmuxPane::tmux(const std::string& arguments) const {
  // -L names a server of the pane's own, so these commands do not touch other tmux sessions.
  return "tmux -L " + socket_ + " " + arguments;
}

// Writes a script that runs the program and records its exit code, then opens it in a detached
// session. True means that tmux took the session; whether the program came up is for wait_for to
// find out.
bool TmuxPane::start(const Run& run) {
  kill();
  // A server that was just told to end may still be going away; a fresh
  // socket keeps the new session from reaching it.
  socket_ = base_ + "-" + std::to_string(++starts_);
  if (run.program.empty() || !fs::exists(run.program)) return false;
  const fs::path exit_file = dir_ / "exit-code";
  std::error_code ec;
  // Otherwise exit_code could return the result of the previous run.
  fs::remove(exit_file, ec);

  // The script ends in a long sleep, since tmux closes a pane when its command ends and the last
  // screen could then not be read.
  std::ostringstream s;
  s << "#!/bin/bash\n"
    << "cd " << shell_quote(dir_.string()) << "\n"
    << "export ZEPHRAN_DRIVES=" << shell_quote("C=" + drive().string()) << "\n";
  // These lines come after the ZEPHRAN_DRIVES export and can replace it; the unset lines come
  // later still and win over both.
  for (const auto& [name, value] : run.env) s << "export " << name << "=" << shell_quote(value) << "\n";
  for (const std::string& name : run.unset) s << "unset " << name << "\n";
  // A subshell that execs keeps the shell for the lines after the program.
  if (!run.argv0.empty())
    s << "( exec -a " << shell_quote(run.argv0) << " " << shell_quote(run.program.string());
  else
    s << shell_quote(run.program.string());
  // Left unquoted on purpose of splitting: the shell breaks ZEPINIT 1.11 into two arguments, so a
  // caller must quote whatever has to stay together.
  if (!run.arguments.empty()) s << " " << run.arguments;
  if (!run.argv0.empty()) s << " )";
  if (run.discard_stderr) s << " 2>/dev/null";
  // Taken directly after the program, before clear or echo can replace $?.
  s << "\ncode=$?\n";
  if (run.clear_after) s << "clear\n";
  // Prints the terminal modes the program left behind next to its exit code. A terminal back in
  // line mode with echo shows STTY=icanon echo EXIT=0; a leading minus marks a mode still switched
  // off.
  s << "echo \"STTY=$(stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-?(icanon|echo)' | tr '\\n' ' ')EXIT=$code\"\n"
    << "echo $code > " << shell_quote(exit_file.string()) << "\n"
    << "sleep 120\n";

  const fs::path script = dir_ / "run.sh";
  {
    std::ofstream out(script, std::ios::binary | std::ios::trunc);
    out << s.str();
    if (!out) return false;
  }
  fs::permissions(script, fs::perms::owner_all, ec);
  // -f /dev/null keeps the user's tmux configuration out, and the fixed size makes screen
  // positions repeatable.
  const std::string cmd = tmux("-f /dev/null new-session -d -x " + std::to_string(run.columns) + " -y " +
                               std::to_string(run.rows) + " " + shell_quote(script.string()));
  return std::system(cmd.c_str()) == 0;
}

bool TmuxPane::start_zepword(const std::string& arguments, const Environment& env) {
  const std::string bin = binary_dir();
  if (bin.empty()) return false;
  Run run;
  run.program = fs::path(bin) / "bin" / "zepword";
  // The program is started under its DOS path through exec -a, while the file that runs is the
  // host binary above.
  run.argv0 = "C:\\ZEPHRAN\\ZEPWORD.EXE";
  run.arguments = arguments;
  run.env = env;
  return start(run);
}

bool TmuxPane::start_manager(const Environment& env, const std::vector<std::string>& unset, bool discard_stderr,
                             bool clear_after, int columns, int rows) {
  const std::string bin = binary_dir();
  if (bin.empty()) return false;
  Run run;
  run.program = fs::path(bin) / "bin" / "zephran";
  run.env = env;
  run.unset = unset;
  run.discard_stderr = discard_stderr;
  run.clear_after = clear_after;
  run.columns = columns;
  run.rows = rows;
  return start(run);
}

std::string TmuxPane::display(const std::string& format) const {
  // Drops line ends but keeps trailing blanks, which may belong to the value asked for.
  std::string out = capture(tmux("display-message -p " + shell_quote(format) + " 2>/dev/null"));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Also called when no server is running yet, so the complaint is thrown away.
void TmuxPane::kill() const { std::system(tmux("kill-server >/dev/null 2>&1").c_str()); }

std::string TmuxPane::screen() const { return capture(tmux("capture-pane -p 2>/dev/null")); }

// -e keeps the escape sequences for colours and attributes that screen() leaves out.
std::string TmuxPane::styled() const { return capture(tmux("capture-pane -p -e 2>/dev/null")); }

// Rows count from 0; a row beyond the captured text gives an empty string.
std::string TmuxPane::line(int r) const {
  std::istringstream in(screen());
  std::string l;
  for (int i = 0; i <= r; ++i) {
    if (!std::getline(in, l)) return "";
  }
  return l;
}

// The text goes to the shell as it is, so key names can be listed with blanks between them and
// special characters need quoting by the caller. The fixed pause gives the program time to react
// but checks nothing.
void TmuxPane::keys(const std::string& k) const {
  std::system(tmux("send-keys " + k).c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(key_pause_ms_));
}

void TmuxPane::paste(const std::string& text) const {
  // The -- lets the text begin with a minus sign.
  std::system(tmux("set-buffer -b zeppaste -- " + shell_quote(text)).c_str());
  // -p sends paste brackets if the program has asked for them, and -d deletes the buffer
  // afterwards.
  std::system(tmux("paste-buffer -p -d -b zeppaste").c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(key_pause_ms_));
}

// Sends a key and waits for any change on the screen, up to 100 looks 20 ms apart, about two
// seconds. A key that changes nothing costs the full wait and is not reported.
void TmuxPane::press(const std::string& k) const {
  const std::string before = screen();
  std::system(tmux("send-keys " + k).c_str());
  for (int i = 0; i < 100 && screen() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Meant for a menu standing on Select: the first Left opens Display and the second wraps round to
// Exit. It returns once YES has been sent, so the end itself must be awaited with exit_code.
bool TmuxPane::leave_through_exit() const {
  keys("Left");
  keys("Left");
  if (!wait_for("Return to Main Menu")) return false;
  keys("Enter");
  if (!wait_for("Exit Text Analysis?")) return false;
  keys("Enter");
  return true;
}

// The screen is looked at before the clock, so even a limit of 0 seconds gives one look.
bool TmuxPane::wait_for(const std::string& text, int seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (screen().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

// True at once if the text is not on the screen yet, so wait for it to appear before waiting for
// it to go.
bool TmuxPane::wait_gone(const std::string& text, int seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (screen().find(text) == std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

// The first 17 characters of the second screen row.
std::string TmuxPane::status() const { return line(1).substr(0, 17); }

// Waits for a status that differs from the old one and is whole: 17 characters starting with a
// bracket, so a half-drawn row is passed over. On timeout it returns whatever is there, which the
// caller must check.
std::string TmuxPane::status_after(const std::string& before, int seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const std::string now = status();
    if (now != before && now.size() == 17 && now[0] == '[') return now;
    if (std::chrono::steady_clock::now() >= end) return status();
    std::this_thread::sleep_for(kPoll);
  }
}

bool TmuxPane::wait_status(const std::string& want, int seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (status() == want) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

// Polls for the file the run script writes after the program ends; -1 means that no complete
// number arrived in time.
int TmuxPane::exit_code(int seconds) const {
  const fs::path p = dir_ / "exit-code";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    std::error_code ec;
    if (fs::exists(p, ec) && fs::file_size(p, ec) > 0) {
      const std::string text = read_host_file(p);
      // The shell writes the number and then the line end.
      if (!text.empty() && text.back() == '\n') return std::atoi(text.c_str());
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(kPoll);
  }
}

void TmuxPane::resize(int columns, int rows) const {
  std::system(tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                   " >/dev/null 2>&1")
                  .c_str());
}

// The process tmux started for the pane, not the program under test; child_process leads from a
// process to its child.
std::string TmuxPane::pane_pid() const {
  std::string out = capture(tmux("list-panes -F '#{pane_pid}' 2>/dev/null | head -1"));
  trim_line_end(out);
  return out;
}

}  // namespace testing_support
