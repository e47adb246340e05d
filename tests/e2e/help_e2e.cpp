// The real zepword inside an 80x25 tmux pane with the help file built from
// data/help: F1 context help on a menu entry and F2's table of contents.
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

class HelpPane {
 public:
  explicit HelpPane(const std::string& name)
      : socket_("zep-help-" + name + "-" + std::to_string(::getpid())) {
    dir_ = fs::temp_directory_path() / socket_;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "drive" / "ZEPHRAN");
  }
  ~HelpPane() {
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Builds ZEPHRAN.HLP into the drive's C:\ZEPHRAN with the shipped tool.
  bool build_help_file() const {
    const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
    const char* src = std::getenv("ZEPHRAN_SOURCE_DIR");
    if (!bin || !src) return false;
    const std::string cmd = "'" + (fs::path(bin) / "bin" / "build_help").string() + "' '" +
                            (fs::path(src) / "data" / "help").string() + "' '" +
                            (dir_ / "drive" / "ZEPHRAN" / "ZEPHRAN.HLP").string() + "' >/dev/null";
    return std::system(cmd.c_str()) == 0;
  }

  void write_settings() const {
    startup::Settings s;
    for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir,
                    s.editor_dir})
      std::snprintf(d, 64, "C:\\ZEPHRAN\\");
    std::ofstream(dir_ / "drive" / "ZEPHRAN" / "ZEPHRAN.CFG", std::ios::binary)
        << startup::settings_bytes(s);
  }

  bool start() const {
    const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
    if (!bin) return false;
    const fs::path program = fs::path(bin) / "bin" / "zepword";
    if (!fs::exists(program)) return false;
    const fs::path script = dir_ / "run.sh";
    std::ofstream(script) << "#!/bin/bash\n"
                          << "export ZEPHRAN_DRIVES='C=" << (dir_ / "drive").string() << "'\n"
                          << "( exec -a 'C:\\ZEPHRAN\\ZEPWORD.EXE' '" << program.string()
                          << "' ZEPINIT 1.11 )\n"
                          << "sleep 120\n";
    fs::permissions(script, fs::perms::owner_all);
    return std::system(("tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 '" +
                        script.string() + "'")
                           .c_str()) == 0;
  }

  std::string screen() const { return capture("tmux -L " + socket_ + " capture-pane -p 2>/dev/null"); }
  void keys(const std::string& k) const {
    std::system(("tmux -L " + socket_ + " send-keys " + k).c_str());
  }
  bool wait_for(const std::string& text, int seconds = 10) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_gone(const std::string& text, int seconds = 10) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
  fs::path dir_;
};

TEST(HelpE2E, ContextHelpOnAMenuEntry) {
  HelpPane pane("context");
  ASSERT_TRUE(pane.build_help_file()) << "build_help not built";
  pane.write_settings();
  ASSERT_TRUE(pane.start()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("F1");
  ASSERT_TRUE(pane.wait_for("Chooses the working text")) << pane.screen();
  EXPECT_NE(pane.screen().find("Esc-Exit"), std::string::npos) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("Chooses the working text")) << pane.screen();
  EXPECT_NE(pane.screen().find("Select a Text File"), std::string::npos) << pane.screen();
}

TEST(HelpE2E, TableOfContentsFromAnywhere) {
  HelpPane pane("contents");
  ASSERT_TRUE(pane.build_help_file()) << "build_help not built";
  pane.write_settings();
  ASSERT_TRUE(pane.start()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("F2");
  ASSERT_TRUE(pane.wait_for("ESC - Exit Table of Contents")) << pane.screen();
  EXPECT_NE(pane.screen().find("Getting Started"), std::string::npos) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ESC - Return to Table of Contents")) << pane.screen();
  EXPECT_NE(pane.screen().find("General Help"), std::string::npos) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("The Help Manual of Zephran.")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("ESC - Return to Table of Contents")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("ESC - Exit Table of Contents")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("Table of Contents")) << pane.screen();
  EXPECT_NE(pane.screen().find("Select a Text File"), std::string::npos) << pane.screen();
}

}  // namespace
