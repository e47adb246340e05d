// The real zepword in an 80x25 tmux pane on a copy of the demo drive: a text
// is chosen with "Select a Text File", Block View opens on it, a block is
// marked word by word and the running total on row 1 adds up the values the
// cursor showed for each word alone; Line View shows the same line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "support/tmux_pane.h"

namespace {

class TextPane : public testing_support::TmuxPane {
 public:
  TextPane() : TmuxPane("text") {}

  // Copies the demo drive and starts zepword on it as the menu manager
  // would; false when the build has no demo drive or no program.
  bool start() { return copy_demo_drive() && start_zepword("ZEPTALK 1.11"); }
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

// No character of a row is hidden: a word longer than the 77 cells Block
// View shows goes on on the next rows, and so does a line of digits, which
// no cypher values.
TEST(TextE2E, LongWordsAndDigitsShowWhole) {
  TextPane pane;
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  std::string digits;
  for (int i = 0; i < 10; ++i) digits += "0123456789";
  std::ofstream(pane.home() / "TEXT" / "LONG.TXT", std::ios::binary)
      << std::string(200, 'Q') << "\r\n" << digits << "\r\n";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("LONG.TXT")) << pane.screen();
  pane.keys("End");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  ASSERT_TRUE(pane.wait_for(std::string(46, 'Q'))) << pane.screen();
  const std::string screen = pane.screen();
  size_t q = 0;
  for (char c : screen) q += c == 'Q';
  EXPECT_EQ(q, 200u) << screen;
  EXPECT_NE(pane.line(3).find(std::string(77, 'Q')), std::string::npos) << screen;
  EXPECT_NE(pane.line(4).find(std::string(77, 'Q')), std::string::npos) << screen;
  EXPECT_NE(pane.line(6).find(digits.substr(0, 77)), std::string::npos) << screen;
  EXPECT_NE(pane.line(7).find(digits.substr(77) + " "), std::string::npos) << screen;
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();
  pane.kill();
}

// A labelled text: each verse's reference at the start of its first row,
// dimmed, and the verse's text after a blank: the whole reference for the
// book's first verse, the chapter and verse alone for the next, whose whole
// reference the status line shows when the cursor is on it. The rows of a
// verse are cut narrower and its second row is indented as far, so that
// none of its words is lost. The cursor begins on the verse's first word,
// not on the reference.
TEST(TextE2E, LabelledTextShowsItsReferencesAtTheRowStarts) {
  TextPane pane;
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  const std::string verse2 =
      "And the earth was without form, and void; and darkness was upon the face of the deep. "
      "And the Spirit of God moved upon the face of the waters.";
  std::ofstream(pane.home() / "TEXT" / "ZLABEL.TXT", std::ios::binary)
      << "Gen 1:1\tIn the beginning God created the heaven and the earth.\r\n"
      << "Gen 1:2\t" << verse2 << "\r\n";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ZLABEL.TXT")) << pane.screen();
  pane.keys("End");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("Gen 1:1 In the beginning God")) << pane.screen();
  const std::string screen = pane.screen();
  // The 77 cells of a screen row between the frame's bars (3 bytes each).
  auto cells = [&](int r) { return pane.line(r).substr(3, 77); };
  EXPECT_EQ(cells(3), "Gen 1:1 In the beginning God created the heaven and the earth." + std::string(15, ' '))
      << screen;
  EXPECT_EQ(cells(4).substr(0, 30), "1:2 And the earth was without ") << screen;
  // The rows after a verse's first: four blanks where "1:2" stands above.
  // Every word of the verse is on its rows.
  std::string verse = cells(4).substr(4);
  for (int r = 5; cells(r).find_first_not_of(' ') != std::string::npos; ++r) {
    EXPECT_EQ(cells(r).substr(0, 4), std::string(4, ' ')) << screen;
    EXPECT_NE(cells(r)[4], ' ') << screen;
    verse += cells(r).substr(4);
  }
  std::string words;
  for (char c : verse)
    if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
  while (!words.empty() && words.back() == ' ') words.pop_back();
  EXPECT_EQ(words, verse2) << screen;
  const std::string styled = pane.styled();
  // The references are drawn dim, and the cursor's word "In" reversed
  // after the blank that follows the first.
  EXPECT_TRUE(std::regex_search(styled, std::regex("\033\\[2mGen 1:1\033\\[0m(\033\\[[0-9;]*m)* \033\\[7mIn\033\\[0m")))
      << styled;
  EXPECT_NE(styled.find("\033[2m1:2\033[0m"), std::string::npos) << styled;
  EXPECT_EQ(styled.find("\033[2mGen 1:2"), std::string::npos) << styled;
  // The status line names the cursor's verse, whole.
  EXPECT_EQ(pane.line(1).substr(17, 10), " Gen 1:1  ") << screen;
  pane.keys("Down");
  EXPECT_TRUE(pane.wait_for(" Gen 1:2  [Block View Mode]")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();
  pane.kill();
}

// A huge (sparse) file that begins as UTF-8: the look at its bytes ends at
// what the text could ever hold, so the load starts at once rather than
// after reading tens of gigabytes, and Ctrl-C still ends the workbench.
TEST(TextE2E, AHugeFileIsNotReadToItsEndBeforeLoading) {
  TextPane pane;
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  const std::filesystem::path huge = pane.home() / "TEXT" / "ZHUGE.TXT";
  std::ofstream(huge, std::ios::binary) << "\xD7\x90\xD7\x91 word\r\n";
  std::error_code ec;
  std::filesystem::resize_file(huge, std::uintmax_t(64) << 30, ec);
  if (ec) GTEST_SKIP() << "no sparse file of 64 GB here: " << ec.message();
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ZHUGE.TXT")) << pane.screen();
  pane.keys("End");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pane.keys("Enter");
  // Read to its end, the file would take minutes; what the text can hold
  // is in within the usual wait.
  ASSERT_TRUE(pane.wait_for("Any Key", 20) || pane.wait_for("[Block View Mode]", 1)) << pane.screen();
  pane.keys("C-c");
  EXPECT_EQ(pane.exit_code(20), 1) << pane.screen();
  std::filesystem::remove(huge, ec);
}

}  // namespace
