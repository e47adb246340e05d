// The real zepword in an 80x25 tmux pane on a copy of the demo drive: a block
// of four words is marked in Block View and handed to "Spreadsheet"; the
// viewer shows the words with their triangle of sums, F finds the number of
// the first three-word cell, N walks its hits until "Last Matching Number
// Found", and ESC goes back to Block View.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/tmux_pane.h"

namespace {

using testing_support::TmuxPane;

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

// From the workbench's first menu: the demo's last text (CODEXA.TXT) in
// Block View, its first four words marked and handed to the spreadsheet.
void spreadsheet_of_the_first_four_words(TmuxPane& pane) {
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("CODEXA.TXT")) << pane.screen();
  pane.keys("End");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("THE CODEX OF THE SEVEN LAMPS")) << pane.screen();

  pane.keys("+");
  for (int i = 0; i < 3; ++i) pane.keys("Right");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("TEXT PROCESS SELECTION MENU")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Spreadsheet]")) << pane.screen();
}

TEST(SpreadsheetE2E, BuildFromMarkedBlockAndFindANumber) {
  TmuxPane pane("sheet");
  pane.set_key_pause_ms(250);
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built, or tmux missing";
  ASSERT_NO_FATAL_FAILURE(spreadsheet_of_the_first_four_words(pane));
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
  pane.keys("f");
  ASSERT_TRUE(pane.wait_for("Enter Search Number >")) << pane.screen();
  for (char ch : number) pane.keys(std::string(1, ch));
  pane.keys("Enter");
  char want[20];
  std::snprintf(want, sizeof want, "[0003] [%04d]", cell_width);
  EXPECT_TRUE(pane.wait_for(want)) << pane.screen();
  // N through the other hits, then the last-hit box.
  bool last = false;
  for (int i = 0; i < 12 && !last; ++i) {
    pane.keys("n");
    last = pane.screen().find("Last Matching Number Found") != std::string::npos;
  }
  EXPECT_TRUE(last) << pane.screen();
  pane.keys("Space");

  // ESC: back to Block View with the block still marked.
  pane.keys("Escape");
  EXPECT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  pane.keys("Escape");
  EXPECT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();
}

// Reports to a name that is a folder: the DOS box, and for the spreadsheet
// the "File Error!" box after it, as when the report was opened under its
// own name; nothing is written and no scratch file is left. Word View's save
// has the DOS box alone.
TEST(SpreadsheetE2E, ReportsToANameThatIsAFolder) {
  TmuxPane pane("sheetdir");
  pane.set_key_pause_ms(200);
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  std::filesystem::create_directories(pane.home() / "SPD" / "ROAD.SPD");
  std::filesystem::create_directories(pane.home() / "WV" / "ROAD.WV");
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built, or tmux missing";
  ASSERT_NO_FATAL_FAILURE(spreadsheet_of_the_first_four_words(pane));

  auto type_name = [&] {
    for (const char* k : {"R", "O", "A", "D"}) pane.keys(k);
    pane.keys("Enter");
  };
  // The spreadsheet to a file named ROAD: the DOS box, then the problem box.
  pane.keys("P");
  ASSERT_TRUE(pane.wait_for("SPREADSHEET PRINT OPTIONS")) << pane.screen();
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Enter a Spreadsheet File Name")) << pane.screen();
  type_name();
  if (pane.wait_for("exists!  Overwrite?", 2)) pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ZEPHRAN SYSTEM ERROR")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Can Not Process Request!")) << pane.screen();
  EXPECT_TRUE(pane.wait_for("File Error!")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("SPREADSHEET PRINT OPTIONS")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("[Spreadsheet]")) << pane.screen();

  // Word View of the first cell, saved as ROAD: the DOS box, back to the
  // print options.
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[ Word View ]")) << pane.screen();
  pane.keys("P");
  ASSERT_TRUE(pane.wait_for("WORD VIEW PRINT OPTIONS")) << pane.screen();
  pane.keys("Down");
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Enter a Word View File Name")) << pane.screen();
  type_name();
  if (pane.wait_for("exists!", 2) && !pane.wait_for("ZEPHRAN SYSTEM ERROR", 1)) pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ZEPHRAN SYSTEM ERROR")) << pane.screen();
  pane.keys("Enter");
  EXPECT_TRUE(pane.wait_for("WORD VIEW PRINT OPTIONS")) << pane.screen();

  for (const char* folder : {"SPD", "WV"}) {
    EXPECT_TRUE(std::filesystem::is_directory(pane.home() / folder / (std::string("ROAD.") + folder))) << folder;
    EXPECT_FALSE(std::filesystem::exists(pane.home() / folder / "ZEPSAVE.$$$")) << folder;
    EXPECT_TRUE(std::filesystem::is_empty(pane.home() / folder / (std::string("ROAD.") + folder))) << folder;
  }
  pane.kill();
}

}  // namespace
