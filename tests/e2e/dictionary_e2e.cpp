// The real zepword in an 80x25 tmux pane on a copy of the demo drive: the
// demo text is chosen, and "Add Text to Dictionary" without any dictionary
// offers to create one, asks its name, merges the text's words into it and
// says "Merge Completed"; the new file holds the text's words, sorted, once
// each, in DOS lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

class DictionaryPane {
 public:
  DictionaryPane() : socket_("zep-dict-" + std::to_string(::getpid())) {
    dir_ = fs::temp_directory_path() / socket_;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~DictionaryPane() {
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
    fs::copy(demo, drive(), fs::copy_options::recursive);
    fs::create_directories(drive() / "ZEPHRAN" / "DIC");
    const fs::path script = dir_ / "run.sh";
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "#!/bin/bash\nexport ZEPHRAN_DRIVES='C=%s'\n"
                 "( exec -a 'C:\\ZEPHRAN\\ZEPWORD.EXE' '%s' ZEPTALK 1.11 )\nsleep 120\n",
                 drive().c_str(), program.c_str());
    std::fclose(f);
    fs::permissions(script, fs::perms::owner_all);
    return std::system(("tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 '" +
                        script.string() + "'")
                           .c_str()) == 0;
  }

  fs::path drive() const { return dir_ / "drive"; }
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
  // One key, then a pause: the program drops keys typed ahead of its reads.
  void key(const std::string& k) const {
    std::system(("tmux -L " + socket_ + " send-keys " + k).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  bool wait_for(const std::string& text, int seconds = 10) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Moves along the menu bar until row 1 shows the description.
  bool bar_to(const std::string& description) const {
    for (int i = 0; i < 8; ++i) {
      if (line(1).find(description) != std::string::npos) return true;
      key("Right");
    }
    return line(1).find(description) != std::string::npos;
  }

 private:
  std::string socket_;
  fs::path dir_;
};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

TEST(DictionaryE2E, AddTheDemoTextToANewDictionary) {
  DictionaryPane pane;
  ASSERT_TRUE(pane.start()) << "zepword or the demo drive not built, or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();

  // Select a Text File: the sample text, shown in Block View; Esc returns to
  // the menu.
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for("CODEXA.TXT")) << pane.screen();
  pane.key("End");
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  pane.key("Escape");
  ASSERT_TRUE(pane.wait_for("Block View ")) << pane.screen();

  // The Zephran pull-down: Add Text to Dictionary.
  ASSERT_TRUE(pane.bar_to("Select, Print, Add to or Build a Zephran Dictionary File")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("Add Text to Dictionary")) << pane.screen();
  for (int i = 0; i < 3; ++i) pane.key("Down");
  pane.key("Enter");

  // No dictionary yet: say so, offer to create one, ask its name.
  ASSERT_TRUE(pane.wait_for("No Dictionary File was Found!")) << pane.screen();
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for("Create a New Dictionary File?")) << pane.screen();
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for("Enter a New Dictionary File Name")) << pane.screen();
  for (const char* k : {"D", "E", "M", "O"}) pane.key(k);
  pane.key("Enter");

  ASSERT_TRUE(pane.wait_for("Merge Completed", 20)) << pane.screen();
  EXPECT_TRUE(pane.wait_for("Dictionary Status Report")) << pane.screen();
  EXPECT_TRUE(pane.wait_for("Lexical Sort  %100 Completed")) << pane.screen();
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for("Build a New Dictionary")) << pane.screen();

  // The file: DOS lines, sorted, each word once, the text's words in it.
  const fs::path file = pane.drive() / "ZEPHRAN" / "DIC" / "DEMO.DIC";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(pane.drive() / "ZEPHRAN" / "DIC" / "DICTWRK.$$$"));
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string all = bytes.str();
  ASSERT_FALSE(all.empty());
  ASSERT_EQ(all.substr(all.size() - 2), "\r\n");
  std::vector<std::string> words;
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    words.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  EXPECT_GT(words.size(), 20u);
  std::set<std::string> seen;
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_FALSE(words[i].empty()) << i;
    EXPECT_EQ(words[i].find(' '), std::string::npos) << words[i];
    EXPECT_TRUE(seen.insert(upper(words[i])).second) << words[i] << " twice";
    if (i > 0) EXPECT_LT(upper(words[i - 1]), upper(words[i])) << words[i - 1] << " before " << words[i];
  }
  for (const char* w : {"CODEX", "SEVEN", "LAMPS"}) EXPECT_TRUE(seen.count(w)) << w;
}

}  // namespace
