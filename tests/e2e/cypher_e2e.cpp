// The real zepword inside an 80x25 tmux pane with a cypher database in its
// home directory: choosing a cypher by number (F8), the "Show Current
// Cypher" box, the Cypher menu, and the number kept in ZEPHRAN.CFG.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "cypher/cypher.h"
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
  explicit Pane(const std::string& name) : socket_("zep-cypher-" + name + "-" + std::to_string(::getpid())) {
    dir_ = fs::temp_directory_path() / socket_;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "drive" / "ZEPHRAN");
  }
  ~Pane() {
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path home() const { return dir_ / "drive" / "ZEPHRAN"; }

  bool start(const std::string& arguments, const std::string& printer = "") {
    const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
    if (!bin) return false;
    const fs::path program = fs::path(bin) / "bin" / "zepword";
    if (!fs::exists(program)) return false;
    const fs::path script = dir_ / "run.sh";
    std::ofstream(script) << "#!/bin/bash\n"
                          << "export ZEPHRAN_DRIVES='C=" << (dir_ / "drive").string() << "'\n"
                          << "export ZEPHRAN_PATH=''\n"
                          << "export ZEPHRAN_LPT1='" << printer << "'\n"
                          << "( exec -a 'C:\\ZEPHRAN\\ZEPWORD.EXE' '" << program.string() << "' " << arguments << " )\n"
                          << "echo $? > '" << (dir_ / "exit-code").string() << "'\n"
                          << "sleep 120\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::string cmd = "tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 '" + script.string() + "'";
    return std::system(cmd.c_str()) == 0;
  }

  std::string screen() const { return capture("tmux -L " + socket_ + " capture-pane -p 2>/dev/null"); }
  void keys(const std::string& k) const { std::system(("tmux -L " + socket_ + " send-keys " + k).c_str()); }

  // Sends a key and waits until the screen shows that it was taken, since
  // keys typed ahead of the screen are dropped.
  void press(const std::string& k) const {
    const std::string before = screen();
    keys(k);
    for (int i = 0; i < 100 && screen() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

int32_t stored_cypher_number(const std::string& cfg) {
  startup::Settings s;
  s.cypher_number = -1;
  char version[5] = {};
  startup::settings_from_bytes(cfg, s, version);
  return s.cypher_number;
}

TEST(CypherE2E, SelectACypherByNumberAndShowIt) {
  Pane pane("select");
  std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << configured_settings();
  std::ofstream(pane.home() / "ZEPHRAN.DAT", std::ios::binary) << cypher::build_database(2);
  // Cypher 14 is the second cycle of two steps.
  const cypher::StepList steps = cypher::full_cycles(2)[1];
  int16_t values[26] = {};
  cypher::build_letter_order(steps, 2, values);
  char a_cell[16], z_cell[16];
  std::snprintf(a_cell, sizeof a_cell, "[A = %2.2d]", values[0]);
  std::snprintf(z_cell, sizeof z_cell, "[Z = %2.2d]", values[25]);

  // The help file of the build, when there is one, spares its missing-file box.
  if (const char* bin = std::getenv("ZEPHRAN_BINARY_DIR")) {
    std::error_code ec;
    fs::copy_file(fs::path(bin) / "demo" / "ZEPHRAN" / "ZEPHRAN.HLP", pane.home() / "ZEPHRAN.HLP", ec);
  }
  ASSERT_TRUE(pane.start("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search") || pane.wait_for("Any Key-Continue")) << pane.screen();
  if (pane.screen().find("ZEPHRAN.HLP") != std::string::npos) pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  EXPECT_EQ(pane.screen().find("P R O B L E M"), std::string::npos) << "the database was found\n" << pane.screen();

  pane.keys("F8");
  ASSERT_TRUE(pane.wait_for("<<  Select a New Cypher  >>")) << pane.screen();
  EXPECT_NE(pane.screen().find("Maximum Cyphers Availiable = " +
                               std::to_string(12 + cypher::full_cycles(2).size())),
            std::string::npos)
      << pane.screen();
  EXPECT_NE(pane.screen().find("Current Cypher: 6"), std::string::npos) << pane.screen();
  // One key at a time: keys typed ahead of the screen are dropped.
  pane.keys("1");
  ASSERT_TRUE(pane.wait_for("Enter New Cypher Value: 1")) << pane.screen();
  pane.keys("4");
  ASSERT_TRUE(pane.wait_for("Enter New Cypher Value: 14")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Cypher Number = 14")) << pane.screen();
  const std::string box = pane.screen();
  EXPECT_NE(box.find("Cycle = " + cypher::cycle_text_of(steps)), std::string::npos) << box;
  EXPECT_NE(box.find("Cypher Discovered on the " + cypher::iteration_text_of(steps) + " Iteration"),
            std::string::npos)
      << box;
  EXPECT_NE(box.find(a_cell), std::string::npos) << box;
  EXPECT_NE(box.find(z_cell), std::string::npos) << box;
  EXPECT_NE(box.find("Press Any Key to Return"), std::string::npos) << box;
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_gone("Press Any Key to Return")) << pane.screen();
  EXPECT_TRUE(pane.wait_gone("<<  Select a New Cypher  >>")) << pane.screen();

  // F7 shows the same cypher again from the menu.
  pane.keys("F7");
  ASSERT_TRUE(pane.wait_for("Cypher Number = 14")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("Press Any Key to Return")) << pane.screen();

  // Esc on the first item moves to Exit; the number is kept in ZEPHRAN.CFG.
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Return to Main Menu")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Exit Text Analysis?")) << pane.screen();
  pane.keys("Enter");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  EXPECT_EQ(stored_cypher_number(read_all(pane.home() / "ZEPHRAN.CFG")), 14);
}

TEST(CypherE2E, PrintCharAssignmentsThroughAPrintCommand) {
  Pane pane("print");
  std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << configured_settings();
  std::ofstream(pane.home() / "ZEPHRAN.DAT", std::ios::binary) << cypher::build_database(1);
  if (const char* bin = std::getenv("ZEPHRAN_BINARY_DIR")) {
    std::error_code ec;
    fs::copy_file(fs::path(bin) / "demo" / "ZEPHRAN" / "ZEPHRAN.HLP", pane.home() / "ZEPHRAN.HLP", ec);
  }
  const fs::path paper = pane.home().parent_path().parent_path() / "paper.txt";
  ASSERT_TRUE(pane.start("ZEPTALK 1.11", "|cat > " + paper.string())) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search") || pane.wait_for("Any Key-Continue")) << pane.screen();
  if (pane.screen().find("ZEPHRAN.HLP") != std::string::npos) pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();

  // The Cypher pull-down, then its last item (Up from the first wraps).
  for (int i = 0; i < 3; ++i) pane.press("Right");  // Search, Zephran, Cypher
  ASSERT_TRUE(pane.wait_for("Toggle Hyphen (Now ON )")) << pane.screen();
  pane.keys("Up");
  ASSERT_TRUE(pane.wait_for("►Print Char Assignments")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("When Printing the Listing to a Printer")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("CHARACTER ASSIGNMEMT PRINT OPTIONS")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Finished!")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_gone("Finished!")) << pane.screen();

  // The print command got the whole listing once the report ended.
  std::string printed;
  for (int i = 0; i < 100; ++i) {
    printed = read_all(paper);
    if (printed.size() >= 56 * 78) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 56);
  EXPECT_EQ(printed.substr(0, 78),
            "[  - 032 = 000]    [! - 033 = 000]    [\" - 034 = 000]    [# - 035 = 000]    \x0A\x0D");
  EXPECT_NE(printed.find("[B - 066 = 020]    [C - 067 = 013]"), std::string::npos) << "values of cypher 6";
}

}  // namespace
