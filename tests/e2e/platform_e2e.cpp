// The terminal back end inside a real tmux pane: zephran starting the
// workbench, keys tmux sends (Shift-F10), a window that is too small and then
// grows, and signals that must always give the terminal back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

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

// zephran in its own tmux server with a drive C: of its own. After it ends,
// the pane shows the terminal's line settings and the exit code.
class ManagerPane {
 public:
  explicit ManagerPane(const std::string& name)
      : socket_("zep-platform-" + name + "-" + std::to_string(::getpid())) {
    dir_ = fs::temp_directory_path() / socket_;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "drive");
  }
  ~ManagerPane() {
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  bool start(int columns = 80, int rows = 25) {
    const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
    if (!bin) return false;
    const fs::path program = fs::path(bin) / "bin" / "zephran";
    if (!fs::exists(program)) return false;
    const fs::path script = dir_ / "run.sh";
    std::ofstream(script) << "#!/bin/bash\n"
                          << "export ZEPHRAN_DRIVES='C=" << (dir_ / "drive").string() << "'\n"
                          << "export ZEPHRAN_DATA='" << (dir_ / "no-data").string() << "'\n"
                          << "'" << program.string() << "' 2>/dev/null\n"
                          << "code=$?\n"
                          << "clear\n"
                          << "echo \"STTY=$(stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-?(icanon|echo)' | tr '\\n' ' ')\"\n"
                          << "echo \"EXIT=$code\"\n"
                          << "sleep 120\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::string cmd = "tmux -L " + socket_ + " -f /dev/null new-session -d -x " +
                            std::to_string(columns) + " -y " + std::to_string(rows) + " '" +
                            script.string() + "'";
    return std::system(cmd.c_str()) == 0;
  }

  std::string screen() const { return capture("tmux -L " + socket_ + " capture-pane -p 2>/dev/null"); }
  // The pane with its attributes as escape sequences.
  std::string styled() const { return capture("tmux -L " + socket_ + " capture-pane -p -e 2>/dev/null"); }

  bool wait_for(const std::string& text, int ms = 5000) const {
    for (int waited = 0; waited < ms; waited += 50) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void keys(const std::string& k) const {
    std::system(("tmux -L " + socket_ + " send-keys " + k).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }

  void resize(int columns, int rows) const {
    std::system(("tmux -L " + socket_ + " resize-window -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows) + " >/dev/null 2>&1")
                    .c_str());
  }

  // Sends a signal to the workbench the manager started, by its process id:
  // the pane's shell runs zephran, zephran runs zepword.
  bool signal_workbench(const char* sig, bool to_manager = false) const {
    auto child_of = [](const std::string& pid) {
      std::string out = capture("pgrep -P " + pid + " | head -1");
      while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
      return out;
    };
    std::string shell = capture("tmux -L " + socket_ + " list-panes -F '#{pane_pid}' | head -1");
    while (!shell.empty() && shell.back() == '\n') shell.pop_back();
    if (shell.empty()) return false;
    std::string manager = child_of(shell);
    if (manager.empty()) return false;
    if (to_manager) return std::system(("kill -" + std::string(sig) + " " + manager).c_str()) == 0;
    std::string workbench = child_of(manager);
    if (workbench.empty()) return false;
    return std::system(("kill -" + std::string(sig) + " " + workbench).c_str()) == 0;
  }

 private:
  std::string socket_;
  fs::path dir_;
};

TEST(PlatformE2E, ShiftF10ReachesTheWorkbenchAndCtrlCEndsIt) {
  ManagerPane pane("keys");
  if (!pane.start()) GTEST_SKIP() << "ZEPHRAN_BINARY_DIR not set or zephran not built";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  // The highlighted menu item is drawn in reverse video, the frame in the
  // terminal's box-drawing characters.
  EXPECT_NE(pane.styled().find("\033[7mSelect"), std::string::npos) << pane.styled();
  EXPECT_NE(pane.screen().find("\u2514\u2500\u2500"), std::string::npos) << pane.screen();
  pane.keys("S-F10");
  EXPECT_TRUE(pane.wait_for("Memory Pool Report")) << pane.screen();
  pane.keys("Escape");
  pane.keys("C-c");
  ASSERT_TRUE(pane.wait_for("EXIT=1")) << pane.screen();
  EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();
}

TEST(PlatformE2E, SmallWindowAsksForMoreAndTheScreenComesBackWhenItGrows) {
  ManagerPane pane("small");
  if (!pane.start(72, 20)) GTEST_SKIP() << "ZEPHRAN_BINARY_DIR not set or zephran not built";
  ASSERT_TRUE(pane.wait_for("please make it larger")) << pane.screen();
  pane.resize(80, 25);
  EXPECT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("C-c");
  EXPECT_TRUE(pane.wait_for("EXIT=1")) << pane.screen();
}

TEST(PlatformE2E, SignalsGiveTheTerminalBack) {
  struct Case {
    const char* sig;
    const char* exit;  // the manager passes the workbench's end on
    bool to_manager;
  };
  // SIGINT while the workbench waits for a key is Ctrl-Break: the forced exit.
  const Case cases[] = {{"TERM", "EXIT=143", false},
                        {"HUP", "EXIT=129", false},
                        {"INT", "EXIT=1", false},
                        {"TERM", "EXIT=143", true}};  // passed on to the workbench
  for (const Case& c : cases) {
    const char* sig = c.sig;
    SCOPED_TRACE(sig);
    ManagerPane pane(std::string("signal-") + sig + (c.to_manager ? "-manager" : ""));
    if (!pane.start()) GTEST_SKIP() << "ZEPHRAN_BINARY_DIR not set or zephran not built";
    ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
    ASSERT_TRUE(pane.signal_workbench(sig, c.to_manager));
    ASSERT_TRUE(pane.wait_for("EXIT=")) << pane.screen();
    EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();
    EXPECT_NE(pane.screen().find(c.exit), std::string::npos) << pane.screen();
  }
}

}  // namespace
