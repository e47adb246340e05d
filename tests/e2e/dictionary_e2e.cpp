// The real zepword in an 80x25 tmux pane on a copy of the demo drive: the
// demo text is chosen, and "Add Text to Dictionary" without any dictionary
// offers to create one, asks its name, merges the text's words into it and
// says "Merge Completed"; the new file holds the text's words, sorted, once
// each, in DOS lines.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_pane.h"

namespace fs = std::filesystem;

namespace {

class DictionaryPane : public testing_support::TmuxPane {
 public:
  DictionaryPane() : TmuxPane("dictionary") { set_key_pause_ms(250); }

  // Copies the demo drive and starts zepword on it as the menu manager
  // would; false when the build has no demo drive or no program.
  bool start() {
    if (!copy_demo_drive()) return false;
    fs::create_directories(home() / "DIC");
    return start_zepword("ZEPTALK 1.11");
  }
  void key(const std::string& k) const { keys(k); }

  // Moves along the menu bar until row 1 shows the description.
  bool bar_to(const std::string& description) const {
    for (int i = 0; i < 8; ++i) {
      if (line(1).find(description) != std::string::npos) return true;
      key("Right");
    }
    return line(1).find(description) != std::string::npos;
  }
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
  const std::string all = testing_support::read_host_file(file);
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
    if (i > 0) {
      EXPECT_LT(upper(words[i - 1]), upper(words[i])) << words[i - 1] << " before " << words[i];
    }
  }
  for (const char* w : {"CODEX", "SEVEN", "LAMPS"}) EXPECT_TRUE(seen.count(w)) << w;
}

}  // namespace
