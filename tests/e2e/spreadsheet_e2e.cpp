// The real zepword in an 80x25 tmux pane on a copy of the demo drive: a block
// of four words is marked in Block View and handed to "Spreadsheet"; the
// viewer shows the words with their triangle of sums, F finds the number of
// the first three-word cell, N walks its hits until "Last Matching Number
// Found", and ESC goes back to Block View.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <cctype>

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

class SheetPane {
 public:
  SheetPane() : socket_("zep-sheet-" + std::to_string(::getpid())) {
    dir_ = fs::temp_directory_path() / socket_;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~SheetPane() {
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

// One key, then a pause: the program drops keys typed ahead.
void press(const SheetPane& pane, const std::string& k) {
  pane.keys(k);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

// The numbers of a window row (screen row), left to right, with their columns
// inside the frame.
std::vector<std::pair<int, std::string>> numbers_of(const std::string& row) {
  std::vector<std::pair<int, std::string>> out;
  // The row starts with the frame's side; column 1 of the window follows it.
  size_t at = row.find("\xe2\x94\x82");  // the frame's vertical line in UTF-8
  if (at == std::string::npos) return out;
  const std::string inside = row.substr(at + 3);
  for (size_t i = 0; i < inside.size();) {
    if (std::isdigit(static_cast<unsigned char>(inside[i])) || std::isalpha(static_cast<unsigned char>(inside[i]))) {
      size_t j = i;
      while (j < inside.size() && inside[j] != ' ') ++j;
      out.emplace_back(static_cast<int>(i), inside.substr(i, j - i));
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

TEST(SpreadsheetE2E, BuildFromMarkedBlockAndFindANumber) {
  SheetPane pane;
  ASSERT_TRUE(pane.start()) << "zepword or the demo drive not built, or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  press(pane, "Enter");
  ASSERT_TRUE(pane.wait_for("CODEXA.TXT")) << pane.screen();
  press(pane, "End");
  press(pane, "Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("THE CODEX OF THE SEVEN LAMPS")) << pane.screen();

  // Mark the first four words and hand them to the spreadsheet.
  press(pane, "+");
  for (int i = 0; i < 3; ++i) press(pane, "Right");
  press(pane, "Enter");
  ASSERT_TRUE(pane.wait_for("TEXT PROCESS SELECTION MENU")) << pane.screen();
  press(pane, "Enter");
  ASSERT_TRUE(pane.wait_for("[Spreadsheet]")) << pane.screen();
  EXPECT_EQ(pane.line(1).substr(0, 13), "[0001] [0000]") << pane.screen();

  // The word line, and the triangle of 4, 3, 2 and 1 cells below it.
  const auto words = numbers_of(pane.line(3));
  ASSERT_EQ(words.size(), 4u) << pane.screen();
  EXPECT_EQ(words[0].second, "THE");
  EXPECT_EQ(words[1].second, "CODEX");
  EXPECT_EQ(words[2].second, "OF");
  EXPECT_EQ(words[3].second, "THE");
  const int cell_width = words[1].first;
  std::vector<std::vector<std::pair<int, std::string>>> rows;
  for (int r = 0; r < 4; ++r) rows.push_back(numbers_of(pane.line(4 + r)));
  for (int r = 0; r < 4; ++r) {
    ASSERT_EQ(rows[r].size(), static_cast<size_t>(4 - r)) << pane.screen();
    EXPECT_EQ(rows[r][0].first, cell_width / 2 * r) << pane.screen();
  }
  const long a = std::atol(rows[0][0].second.c_str()), b = std::atol(rows[0][1].second.c_str()),
             c = std::atol(rows[0][2].second.c_str()), d = std::atol(rows[0][3].second.c_str());
  EXPECT_EQ(std::atol(rows[1][0].second.c_str()), a + b);
  EXPECT_EQ(std::atol(rows[2][0].second.c_str()), a + b + c);
  EXPECT_EQ(std::atol(rows[3][0].second.c_str()), a + b + c + d);

  // F for the first three-word sum: its cell is the first hit.
  const std::string number = rows[2][0].second;
  press(pane, "f");
  ASSERT_TRUE(pane.wait_for("Enter Search Number >")) << pane.screen();
  for (char ch : number) press(pane, std::string(1, ch));
  press(pane, "Enter");
  char want[20];
  std::snprintf(want, sizeof want, "[0003] [%04d]", cell_width);
  EXPECT_TRUE(pane.wait_for(want)) << pane.screen();
  // N through the other hits, then the last-hit box.
  bool last = false;
  for (int i = 0; i < 12 && !last; ++i) {
    press(pane, "n");
    last = pane.screen().find("Last Matching Number Found") != std::string::npos;
  }
  EXPECT_TRUE(last) << pane.screen();
  press(pane, "Space");

  // ESC: back to Block View with the block still marked.
  press(pane, "Escape");
  EXPECT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  press(pane, "Escape");
  EXPECT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();
}

}  // namespace
