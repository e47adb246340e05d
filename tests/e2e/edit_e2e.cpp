// The editing round trip for real: the menu manager zephran inside an 80x25
// tmux pane runs the workbench, the user asks to edit the current text, a
// scripted editor changes it, and the workbench comes back showing the
// changed text in Block View.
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

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class EditPane {
 public:
  EditPane() : socket_("zep-edit-" + std::to_string(::getpid())) {
    dir_ = fs::temp_directory_path() / socket_;
    fs::remove_all(dir_);
    fs::create_directories(home() / "TEXT");
  }
  ~EditPane() {
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path drive() const { return dir_ / "drive"; }
  fs::path home() const { return drive() / "ZEPHRAN"; }
  fs::path text() const { return home() / "TEXT" / "NOTE.TXT"; }
  fs::path editor_log() const { return dir_ / "editor.log"; }

  void prepare() const {
    startup::Settings s;
    for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.editor_dir})
      std::snprintf(d, 64, "C:\\ZEPHRAN\\");
    std::snprintf(s.text_dir, 64, "C:\\ZEPHRAN\\TEXT\\");
    std::ofstream(home() / "ZEPHRAN.CFG", std::ios::binary) << startup::settings_bytes(s);
    std::ofstream(text(), std::ios::binary) << "In the beginning was the word\r\n";
    // The editor: notes the file it was given and appends a line to it.
    const fs::path editor = dir_ / "editor.sh";
    std::ofstream(editor) << "#!/bin/sh\n"
                          << "echo \"$1\" >> '" << editor_log().string() << "'\n"
                          << "printf 'AND THE EDITOR ADDED THIS LINE\\r\\n' >> \"$1\"\n";
    fs::permissions(editor, fs::perms::owner_all);
  }

  bool start() const {
    const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
    if (!bin) return false;
    const fs::path program = fs::path(bin) / "bin" / "zephran";
    if (!fs::exists(program)) return false;
    const fs::path script = dir_ / "run.sh";
    std::ofstream(script) << "#!/bin/bash\n"
                          << "export ZEPHRAN_DRIVES='C=" << drive().string() << "'\n"
                          << "export EDITOR='" << (dir_ / "editor.sh").string() << "'\n"
                          // The data files a home is given: the demo drive's.
                          << "export ZEPHRAN_DATA='" << (fs::path(bin) / "demo" / "ZEPHRAN").string() << "'\n"
                          << "unset VISUAL\n"
                          << "cd '" << dir_.string() << "'\n"
                          << "'" << program.string() << "'\n"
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

 private:
  std::string socket_;
  fs::path dir_;
};

TEST(EditE2E, EditedTextComesBackInBlockView) {
  EditPane pane;
  pane.prepare();
  ASSERT_TRUE(pane.start()) << "zephran not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();

  // Load the text: Select a Text File, then the last entry of the list (the
  // one file, after any directories).
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("NOTE.TXT")) << pane.screen();
  pane.keys("End");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("In the beginning was the word")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();

  // Select > Edit a Text File > Edit Current Text File.
  pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Review or Edit a Text File")) << pane.screen();
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("EDIT TEXT OPTIONS:")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("Edit Current Text File")) << pane.screen();
  pane.keys("Enter");

  // The editor ran on the host file, and the workbench is back with the
  // changed text open in Block View.
  ASSERT_TRUE(pane.wait_for("AND THE EDITOR ADDED THIS LINE", 20)) << pane.screen();
  EXPECT_NE(pane.screen().find("In the beginning was the word"), std::string::npos) << pane.screen();
  EXPECT_NE(read_all(pane.editor_log()).find("NOTE.TXT"), std::string::npos) << read_all(pane.editor_log());
  EXPECT_FALSE(fs::exists(pane.home() / "ZEPTALK.$$$"));
  EXPECT_EQ(read_all(pane.text()), "In the beginning was the word\r\nAND THE EDITOR ADDED THIS LINE\r\n");
}

}  // namespace
