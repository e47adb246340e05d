// The real zepword inside an 80x25 tmux pane: start-up to the menu, walking
// the bar, the exit dialog and a normal exit, and Ctrl-C's forced exit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "startup/settings.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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

// One zepword in its own tmux server, on a drive C: of its own.
class Pane {
 public:
  explicit Pane(const std::string& name) : socket_("zep-startup-" + name + "-" + std::to_string(::getpid())) {
    dir_ = fs::temp_directory_path() / socket_;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "drive" / "ZEPHRAN");
  }
  ~Pane() {
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path drive() const { return dir_ / "drive"; }
  fs::path settings_file() const { return drive() / "ZEPHRAN" / "ZEPHRAN.CFG"; }

  // Runs zepword with the DOS program path and the arguments; after it ends
  // its exit code and the terminal's line settings are kept.
  bool start(const std::string& arguments = "ZEPINIT 1.11") {
    const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
    if (!bin) return false;
    const fs::path program = fs::path(bin) / "bin" / "zepword";
    if (!fs::exists(program)) return false;
    const fs::path script = dir_ / "run.sh";
    std::ofstream(script) << "#!/bin/bash\n"
                          << "export ZEPHRAN_DRIVES='C=" << drive().string() << "'\n"
                          << "( exec -a 'C:\\ZEPHRAN\\ZEPWORD.EXE' '" << program.string() << "' " << arguments << " )\n"
                          << "code=$?\n"
                          << "echo \"STTY=$(stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-?(icanon|echo)' | tr '\\n' ' ')\"\n"
                          << "echo $code > '" << (dir_ / "exit-code").string() << "'\n"
                          << "sleep 120\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::string cmd = "tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 '" + script.string() + "'";
    return std::system(cmd.c_str()) == 0;
  }

  std::string screen() const { return capture("tmux -L " + socket_ + " capture-pane -p 2>/dev/null"); }

  // The pane's line r (UTF-8).
  std::string line(int r) const {
    std::istringstream in(screen());
    std::string l;
    for (int i = 0; i <= r && std::getline(in, l); ++i) {
    }
    return l;
  }

  void keys(const std::string& k) const { std::system(("tmux -L " + socket_ + " send-keys " + k).c_str()); }

  bool wait_for(const std::string& text, int seconds = 10) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The program's exit code once it has ended, or -1.
  int exit_code(int seconds = 10) const {
    const fs::path p = dir_ / "exit-code";
    for (int i = 0; i < seconds * 20; ++i) {
      if (fs::exists(p) && fs::file_size(p) > 0) return std::atoi(read_all(p).c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  std::string socket_;
  fs::path dir_;
};

std::string configured_settings() {
  startup::Settings s;
  for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    std::snprintf(d, 64, "C:\\ZEPHRAN\\");
  return startup::settings_bytes(s);
}

TEST(StartupE2E, MenuWalkAndNormalExit) {
  Pane pane("walk");
  std::ofstream(pane.settings_file(), std::ios::binary) << configured_settings();
  ASSERT_TRUE(pane.start()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  EXPECT_NE(pane.line(1).find("Review or Edit a Text File or Select a Working Dictionary File"), std::string::npos)
      << pane.screen();
  // The Select pull-down: a double frame from column 12 and the marker on
  // its first item.
  EXPECT_NE(pane.line(2).find("╔═"), std::string::npos) << pane.screen();
  EXPECT_NE(pane.line(3).find("║ ►Select a Text File"), std::string::npos) << pane.screen();
  EXPECT_NE(pane.line(5).find("─────────────────────────"), std::string::npos) << pane.screen();

  pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Locate Text Phrases by Numerical Value")) << pane.screen();
  EXPECT_NE(pane.line(3).find("Find First Occurrence of a Value"), std::string::npos);

  // One key at a time: the workbench throws away keys typed ahead.
  pane.keys("Left");
  ASSERT_TRUE(pane.wait_for("Review or Edit a Text File")) << pane.screen();
  pane.keys("Left");
  ASSERT_TRUE(pane.wait_for("Display Current Text in Block")) << pane.screen();
  EXPECT_NE(pane.line(3).find("Block View"), std::string::npos) << pane.screen();
  pane.keys("Left");
  ASSERT_TRUE(pane.wait_for("Return to Main Menu")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Exit Text Analysis?")) << pane.screen();
  EXPECT_NE(pane.screen().find("YES - Proceed"), std::string::npos);
  pane.keys("Enter");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  EXPECT_EQ(read_all(pane.settings_file()), configured_settings());
}

TEST(StartupE2E, CtrlCIsAForcedExit) {
  Pane pane("break");
  startup::Settings s;
  s.slow_screen = 1;  // start-up would write 0 back at a normal exit
  const std::string old = startup::settings_bytes(s);
  std::ofstream(pane.settings_file(), std::ios::binary) << old;
  ASSERT_TRUE(pane.start()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  pane.keys("C-c");
  ASSERT_TRUE(pane.wait_for("Leaving Zephran...")) << pane.screen();
  const std::string text = pane.screen();
  const size_t forced = text.find("Forced Exit!");
  ASSERT_NE(forced, std::string::npos) << text;
  EXPECT_LT(forced, text.find("Leaving Zephran..."));
  EXPECT_EQ(text.find("Display     Select"), std::string::npos) << "the screen was cleared\n" << text;
  EXPECT_EQ(pane.exit_code(), 1);
  EXPECT_EQ(read_all(pane.settings_file()), old);
}

TEST(StartupE2E, RefusalGivesTheTerminalBack) {
  Pane pane("refuse");
  ASSERT_TRUE(pane.start("zeptalk 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Without the ZEPHRAN Menu Manager")) << pane.screen();
  pane.keys("Enter");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  // Line mode and echo are back on for the shell.
  ASSERT_TRUE(pane.wait_for("STTY=")) << pane.screen();
  EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();
  EXPECT_FALSE(fs::exists(pane.settings_file())) << "nothing is written";
}

}  // namespace
