// The real zepword in an 80x25 tmux pane on a copy of the demo drive: the
// sample text is chosen, the Search menu's range search runs over it to a
// ".PHR" file, the closing line gives the Grand Total Found, and the file
// holds one entry per phrase counted, under value headers, with DOS line ends.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "support/tmux_pane.h"

namespace {

class SearchPane : public testing_support::TmuxPane {
 public:
  SearchPane() : TmuxPane("search") {}
  bool start() { return copy_demo_drive() && start_zepword("ZEPTALK 1.11"); }
};

TEST(SearchE2E, RangeSearchToAFile) {
  SearchPane pane;
  ASSERT_TRUE(pane.start()) << "zepword or the demo drive not built, or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();

  // The sample text as the working text, then back to the menu.
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("CODEXA.TXT")) << pane.screen();
  pane.keys("End");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();

  // Search menu, third entry: the range 1 to 120.
  pane.keys("Right");
  pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Locate Phrases by Number Range")) << pane.screen();
  pane.keys("Down");
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Enter Starting Value:")) << pane.screen();
  pane.keys("1");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Enter Ending Value:")) << pane.screen();
  for (const char* k : {"1", "2", "0", "Enter"}) pane.keys(k);
  ASSERT_TRUE(pane.wait_for("PHRASE REPORT DEVICE MANAGEMENT")) << pane.screen();
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("(without file extension):")) << pane.screen();
  for (const char* k : {"L", "A", "M", "P", "S", "Enter"}) pane.keys(k);

  ASSERT_TRUE(pane.wait_for("Press any Key to Exit", 30)) << pane.screen();
  const std::string closing = pane.line(18);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(closing, m, std::regex("Grand Total Found is ([0-9]+)"))) << pane.screen();
  const long total = std::stol(m[1]);
  EXPECT_GT(total, 0);
  EXPECT_NE(pane.line(10).find("Current Number: 120"), std::string::npos) << pane.screen();

  const std::string report = testing_support::read_host_file(pane.home() / "PHR" / "LAMPS.PHR");
  ASSERT_FALSE(report.empty());
  // Every line ends with CR LF; count the entries and look at the headers.
  std::istringstream lines(report);
  std::string line;
  long entries = 0, headers = 0;
  bool crlf = true;
  const std::regex heading(R"(^\([0-9]+\) - \[[0-9]+\]( \.)*$)");
  while (std::getline(lines, line)) {
    if (line.empty() || line.back() != '\r') {
      crlf = false;
      break;
    }
    line.pop_back();
    if (std::regex_match(line, heading)) ++entries;
    if (line.find("Cypher Number = 6    Text = CODEXA.TXT") != std::string::npos) ++headers;
  }
  EXPECT_TRUE(crlf);
  EXPECT_EQ(entries, total);
  EXPECT_GT(headers, 10);
  EXPECT_LE(headers, 120);
  EXPECT_EQ(report.substr(0, 4), "\r\n\r\n");

  // Any key ends the search; the menu is back.
  pane.keys("Enter");
  EXPECT_TRUE(pane.wait_for("Locate Text Phrases by Numerical Value")) << pane.screen();
  EXPECT_TRUE(pane.wait_gone("Press any Key to Exit")) << pane.screen();
}

}  // namespace
