// The real zepword in an 80x25 tmux pane on a copy of the demo drive: a text
// is chosen with "Select a Text File", Block View opens on it, a block is
// marked word by word and the running total on row 1 adds up the values the
// cursor showed for each word alone; Line View shows the same line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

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

class TextPane {
 public:
  TextPane() : socket_("zep-text-" + std::to_string(::getpid())) {
    dir_ = fs::temp_directory_path() / socket_;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~TextPane() {
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Copies the demo drive and starts zepword on it as the menu manager
  // would; false when the build has no demo drive or no program.
  bool start() {
    const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
    if (!bin) return false;
    const fs::path demo = fs::path(bin) / "demo";
    const fs::path program = fs::path(bin) / "bin" / "zepword";
    if (!fs::exists(demo / "ZEPHRAN" / "TEXT" / "CODEXA.TXT") || !fs::exists(program)) return false;
    fs::copy(demo, dir_ / "drive", fs::copy_options::recursive);
    const fs::path script = dir_ / "run.sh";
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "#!/bin/bash\nexport ZEPHRAN_DRIVES='C=%s'\n"
                 "( exec -a 'C:\\ZEPHRAN\\ZEPWORD.EXE' '%s' ZEPTALK 1.11 )\nsleep 120\n",
                 (dir_ / "drive").c_str(), program.c_str());
    std::fclose(f);
    fs::permissions(script, fs::perms::owner_all);
    return std::system(("tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 '" +
                        script.string() + "'")
                           .c_str()) == 0;
  }

  std::string screen() const { return capture("tmux -L " + socket_ + " capture-pane -p 2>/dev/null"); }
  std::string line(int r) const {
    std::string s = screen();
    size_t at = 0;
    for (int i = 0; i < r && at != std::string::npos; ++i) {
      at = s.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "";
    return s.substr(at, s.find('\n', at) - at);
  }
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
  // The "[row][total]" status at the start of row 1.
  std::string status() const { return line(1).substr(0, 17); }
  // Waits until the status differs from `before`, and returns it.
  std::string status_after(const std::string& before, int seconds = 10) const {
    for (int i = 0; i < seconds * 20; ++i) {
      std::string now = status();
      if (now != before && now.size() == 17 && now[0] == '[') return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return status();
  }
  bool wait_status(const std::string& want, int seconds = 10) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (status() == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
  fs::path dir_;
};

long total_of(const std::string& status) { return std::atol(status.substr(8, 8).c_str()); }

std::string status_of(int row, long total) {
  char s[40];
  std::snprintf(s, sizeof s, "[%05d][%08ld]", row, total);
  return s;
}

TEST(TextE2E, MarkedBlockTotalOnRowOne) {
  TextPane pane;
  ASSERT_TRUE(pane.start()) << "zepword or the demo drive not built, or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();

  // Select a Text File; the text directory lists the sample text.
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("CODEXA.TXT")) << pane.screen();
  pane.keys("End");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("THE CODEX OF THE SEVEN LAMPS")) << pane.screen();

  // The values of the first three words, one at a time.
  const std::string first = pane.status();
  ASSERT_EQ(first.substr(0, 7), "[00001]") << pane.screen();
  pane.keys("Right");
  const std::string second = pane.status_after(first);
  pane.keys("Right");
  const std::string third = pane.status_after(second);
  ASSERT_EQ(third.substr(0, 7), "[00001]") << pane.screen();
  const long a = total_of(first), b = total_of(second), c = total_of(third);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_GT(c, 0);

  // Home: back to the first word. Then mark and extend the block.
  pane.keys("Home");
  ASSERT_TRUE(pane.wait_status(first)) << pane.screen();
  pane.keys("+");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pane.status(), first);
  pane.keys("Right");
  EXPECT_TRUE(pane.wait_status(status_of(1, a + b))) << pane.screen();
  pane.keys("Right");
  EXPECT_TRUE(pane.wait_status(status_of(1, a + b + c))) << pane.screen();
  // Mark off: back on the first word with its own value.
  pane.keys("-");
  EXPECT_TRUE(pane.wait_status(first)) << pane.screen();

  // L: Line View on the same line, whose total counts every word of it.
  pane.keys("l");
  ASSERT_TRUE(pane.wait_for("[Line View Mode]")) << pane.screen();
  EXPECT_EQ(pane.status().substr(0, 7), "[00001]") << pane.screen();
  EXPECT_GE(total_of(pane.status()), a + b + c) << pane.screen();
  const std::string line_status = pane.status();
  pane.keys("Down");
  ASSERT_TRUE(pane.wait_for("[00002]")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();

  // The Display menu remembers Line View; it opens where it was left, and B
  // goes over to Block View on the same line.
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Line View Mode]")) << pane.screen();
  EXPECT_TRUE(pane.wait_for("[00002]")) << pane.screen();
  pane.keys("Up");
  EXPECT_TRUE(pane.wait_status(line_status)) << pane.screen();
  pane.keys("b");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  EXPECT_TRUE(pane.wait_status(first)) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();
}

}  // namespace
