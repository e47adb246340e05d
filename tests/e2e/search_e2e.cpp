// The real zepword in an 80x25 tmux pane on a copy of the demo drive: the
// sample text is chosen, the Search menu's range search runs over it to a
// ".PHR" file, the closing line gives the Grand Total Found, and the file
// holds one entry per phrase counted, under value headers, with DOS line ends.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <filesystem>

#include "support/tmux_pane.h"

namespace {

class SearchPane : public testing_support::TmuxPane {
 public:
  SearchPane() : TmuxPane("search") {}
  bool start() { return copy_demo_drive() && start_zepword("ZEPTALK 1.11"); }

  // From the first pull-down: the last text of the list as the working text
  // (the name shown), then back to the menu.
  void open_last_text(const char* name) {
    ASSERT_TRUE(wait_for("Select a Text File")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for(name)) << screen();
    keys("End");
    keys("Enter");
    ASSERT_TRUE(wait_for("[Block View Mode]", 20)) << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for("Display Current Text")) << screen();
  }

  // Search menu, third entry: a range search from 1 to the last value
  // (typed key by key) into the named ".PHR" file.
  void range_search_to_file(const std::vector<const char*>& last, const std::vector<const char*>& name) {
    keys("Right");
    keys("Right");
    ASSERT_TRUE(wait_for("Locate Phrases by Number Range")) << screen();
    keys("Down");
    keys("Down");
    keys("Enter");
    ASSERT_TRUE(wait_for("Enter Starting Value:")) << screen();
    keys("1");
    keys("Enter");
    ASSERT_TRUE(wait_for("Enter Ending Value:")) << screen();
    for (const char* k : last) keys(k);
    keys("Enter");
    ASSERT_TRUE(wait_for("PHRASE REPORT DEVICE MANAGEMENT")) << screen();
    keys("Down");
    keys("Enter");
    ASSERT_TRUE(wait_for("(without file extension):")) << screen();
    for (const char* k : name) keys(k);
    keys("Enter");
  }
};

TEST(SearchE2E, RangeSearchToAFile) {
  SearchPane pane;
  ASSERT_TRUE(pane.start()) << "zepword or the demo drive not built, or tmux missing";
  // The sample text, then the range 1 to 120.
  pane.open_last_text("CODEXA.TXT");
  if (HasFatalFailure()) return;
  pane.range_search_to_file({"1", "2", "0"}, {"L", "A", "M", "P", "S"});
  if (HasFatalFailure()) return;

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

// A long text of our own: a range search over it runs for a good while.
void write_long_text(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  const char* words[] = {"lamp", "river", "keeper", "gate", "seven", "light", "stone", "word", "count", "morning"};
  unsigned seed = 7;
  for (int line = 0; line < 6000; ++line) {
    for (int w = 0; w < 12; ++w) {
      seed = seed * 1103515245u + 12345u;
      out << (w ? " " : "") << words[(seed >> 16) % 10];
    }
    out << "\r\n";
  }
}

TEST(SearchE2E, PauseAndAbortALongSearch) {
  SearchPane pane;
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  write_long_text(pane.home() / "TEXT" / "ZLONG.TXT");
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
  pane.open_last_text("ZLONG.TXT");
  if (HasFatalFailure()) return;
  pane.range_search_to_file({"9", "9", "9", "9"}, {"L", "O", "N", "G"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pane.wait_for("Press Any Key to Pause")) << pane.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Any key brings up the pause prompt; ESC ends the search at once.
  pane.keys("x");
  ASSERT_TRUE(pane.wait_for("Press RETURN to Continue   ESC to ABORT")) << pane.screen();
  const std::string during = testing_support::read_host_file(pane.home() / "PHR" / "LONG.PHR");
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("Numerical Phrase Search  Status Report")) << pane.screen();
  EXPECT_EQ(pane.screen().find("Grand Total Found is"), std::string::npos) << pane.screen();
  EXPECT_TRUE(pane.wait_for("Locate Text Phrases by Numerical Value")) << pane.screen();

  // The file holds what was found before the pause, whole entries only:
  // it ends with a phrase line, and nothing was added after the pause box.
  const std::string report = testing_support::read_host_file(pane.home() / "PHR" / "LONG.PHR");
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report, during);
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  const size_t last_line = report.rfind("\r\n", report.size() - 3);
  const std::string tail = report.substr(last_line + 2, report.size() - last_line - 4);
  EXPECT_TRUE(std::regex_match(tail, std::regex("[a-z ]+"))) << tail;
}

// A printer that is slow, not stuck: its command reads nothing for a while.
// A key pressed while the search waits for it asks for the pause, as at any
// other time of the search; RETURN goes on and the whole report arrives,
// ESC ends the printing and the search, with no printer box either way.
// Up to the pause: a range search of 1 to 20 over 20 lines of 20 one-letter
// words, printed through a command that waits 1.5 s before it reads.
void pause_a_slowly_printed_search(SearchPane& pane, const std::filesystem::path& printed) {
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  {
    std::ofstream out(pane.home() / "TEXT" / "ZSLOW.TXT", std::ios::binary);
    for (int line = 0; line < 20; ++line) {
      for (int w = 0; w < 20; ++w) out << (w ? " A" : "A");
      out << "\r\n";
    }
  }
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11",
                                 {{"ZEPHRAN_LPT1", "|sleep 1.5; cat > " + testing_support::shell_quote(printed.string())},
                                  {"ZEPHRAN_PRINTER_TIMEOUT", "60"}}))
      << "zepword not built or tmux missing";
  pane.open_last_text("ZSLOW.TXT");
  if (::testing::Test::HasFatalFailure()) return;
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
  pane.keys("2");
  pane.keys("0");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("PHRASE REPORT DEVICE MANAGEMENT")) << pane.screen();
  pane.keys("Enter");  // the printer
  ASSERT_TRUE(pane.wait_for("Numerical Phrase Search  Status Report")) << pane.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  pane.keys("x");
  ASSERT_TRUE(pane.wait_for("Press RETURN to Continue   ESC to ABORT")) << pane.screen();
  EXPECT_EQ(pane.screen().find("PRINTER PROBLEM"), std::string::npos) << pane.screen();
}

TEST(SearchE2E, AKeyWhileASlowPrinterHoldsTheSearchPauses) {
  SearchPane pane;
  const std::filesystem::path printed = pane.dir() / "printed.out";
  pause_a_slowly_printed_search(pane, printed);
  if (HasFatalFailure()) return;
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Press any Key to Exit", 30)) << pane.screen();
  EXPECT_EQ(pane.screen().find("PRINTER PROBLEM"), std::string::npos) << pane.screen();
  std::smatch m;
  const std::string closing = pane.line(18);
  ASSERT_TRUE(std::regex_search(closing, m, std::regex("Grand Total Found is ([0-9]+)"))) << pane.screen();
  // Phrases of k words of value 1 each: 400 - k + 1 of them for k = 1 to 20.
  EXPECT_EQ(std::stol(m[1]), 7810);
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Locate Text Phrases by Numerical Value")) << pane.screen();
  const std::string report = testing_support::read_host_file(printed);
  const std::regex heading(R"(\([0-9]+\) - \[[0-9]+\])");
  long entries = 0;
  for (auto it = std::sregex_iterator(report.begin(), report.end(), heading); it != std::sregex_iterator(); ++it)
    ++entries;
  EXPECT_EQ(entries, 7810);
}

TEST(SearchE2E, EscAtTheSlowPrintersPauseEndsThePrinting) {
  SearchPane pane;
  const std::filesystem::path printed = pane.dir() / "printed.out";
  pause_a_slowly_printed_search(pane, printed);
  if (HasFatalFailure()) return;
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("Press RETURN to Continue   ESC to ABORT")) << pane.screen();
  // Whatever closes the search (its last line, a key), the menu comes back
  // and no printer box was on the way.
  for (int i = 0; i < 3 && !pane.wait_for("Locate Text Phrases by Numerical Value", 3); ++i) {
    EXPECT_EQ(pane.screen().find("PRINTER PROBLEM"), std::string::npos) << pane.screen();
    pane.keys("Enter");
  }
  ASSERT_TRUE(pane.wait_for("Locate Text Phrases by Numerical Value")) << pane.screen();
  EXPECT_EQ(pane.screen().find("PRINTER PROBLEM"), std::string::npos) << pane.screen();
  // The print command went with the printing: it never read a byte.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(testing_support::read_host_file(printed), "");
}

}  // namespace
