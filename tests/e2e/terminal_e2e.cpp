// The workbench in a real terminal that misbehaves: a window made smaller
// than 80x25 (where keys but Ctrl-C act on nothing) and then given back, and the terminal closing (SIGHUP) or the
// program being told to end (SIGTERM) while it waits for a key and while a
// phrase search runs. Afterwards the terminal is back in its line mode, the
// settings file is the one from before, no work file is left, and a phrase
// report holds nothing but whole entries of the report an uninterrupted run
// writes.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/tmux_pane.h"

namespace fs = std::filesystem;
using testing_support::TmuxPane;

namespace {

::testing::AssertionResult step(const TmuxPane& pane, const std::string& key, const std::string& want,
                                int seconds = 10) {
  pane.keys(key);
  if (pane.wait_for(want, seconds)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after " << key << " no \"" << want << "\" on\n" << pane.screen();
}

void type(const TmuxPane& pane, const std::string& text) {
  for (char c : text) pane.keys(std::string("'") + c + "'");
}

bool built() { return !testing_support::binary_dir().empty(); }

// The manager on the demo drive; false when the build or tmux is missing.
bool start(TmuxPane& pane) {
  if (!pane.copy_demo_drive()) return false;
  if (!pane.start_manager({{"ZEPHRAN_LPT1", (pane.dir() / "printer.out").string()}})) return false;
  pane.set_key_pause_ms(200);
  return pane.wait_for("Select a Text File");
}

// Select a Text File: the last text of the text directory, into Block View.
::testing::AssertionResult open_last_text(const TmuxPane& pane) {
  auto r = step(pane, "Enter", "DIRECTORY = C:\\ZEPHRAN\\TEXT");
  if (!r) return r;
  pane.keys("End");
  return step(pane, "Enter", "[Block View Mode]", 30);
}

// The workbench process under the manager under the pane's shell.
std::string workbench_pid(const TmuxPane& pane) {
  const std::string manager = testing_support::child_process(pane.pane_pid());
  return manager.empty() ? "" : testing_support::child_process(manager);
}

bool signal_workbench(const TmuxPane& pane, int sig) {
  const std::string pid = workbench_pid(pane);
  if (pid.empty()) return false;
  return ::kill(std::stoi(pid), sig) == 0;
}

// The pane's text with its lines run together and blanks squeezed, so a
// message the window wrapped reads whole.
std::string flat(const std::string& screen) {
  std::string out;
  for (char c : screen) {
    const char d = c == '\n' ? ' ' : c;
    if (d == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += d;
  }
  return out;
}

bool wait_flat(const TmuxPane& pane, const std::string& text, int seconds = 10) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (flat(pane.screen()).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The pane rows of the program's picture, without the cursor's blinking.
std::string picture(const TmuxPane& pane) {
  std::string s = pane.screen();
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

TEST(TerminalE2E, SmallerWindowsAskForMoreAndGiveThePictureBack) {
  if (!built()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  TmuxPane pane("terminal-resize");
  ASSERT_TRUE(start(pane)) << "zephran or the demo drive not built, or tmux missing\n" << pane.screen();
  ASSERT_TRUE(open_last_text(pane));
  pane.keys("Right");
  pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("[00001]")) << pane.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string before = picture(pane);
  const std::string status = pane.status();

  struct Size {
    int columns, rows;
  };
  // Narrower, shorter, one row short as many terminals open, and both.
  for (const Size size : {Size{60, 20}, Size{80, 24}, Size{79, 25}, Size{40, 10}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    pane.resize(size.columns, size.rows);
    EXPECT_TRUE(wait_flat(pane, "Zephran needs a window of 80 x 25 characters: please make it larger."))
        << pane.screen();
    // Keys typed at the request act on nothing: these would leave the view
    // and end the program.
    for (const char* key : {"Escape", "Left", "Enter", "Enter"}) pane.keys(key);
    pane.resize(80, 25);
    EXPECT_TRUE(pane.wait_gone("larger.")) << pane.screen();
    EXPECT_TRUE(pane.wait_for("THE CODEX OF THE SEVEN LAMPS")) << pane.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(picture(pane), before);
  }

  // The view goes on where it was, and the workbench ends normally.
  pane.keys("Right");
  EXPECT_NE(pane.status_after(status), status) << pane.screen();
  ASSERT_TRUE(step(pane, "Escape", "Display Current Text"));
  for (int i = 0; i < 1; ++i) pane.keys("Left");
  ASSERT_TRUE(step(pane, "Enter", "Exit Text Analysis?"));
  pane.keys("Enter");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();
}

// Ctrl-C is the one key that still works while the window is too small.
TEST(TerminalE2E, CtrlCStillEndsTheWorkbenchInASmallWindow) {
  if (!built()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  TmuxPane pane("terminal-small-break");
  ASSERT_TRUE(start(pane)) << "zephran or the demo drive not built, or tmux missing\n" << pane.screen();
  pane.resize(60, 20);
  ASSERT_TRUE(wait_flat(pane, "please make it larger.")) << pane.screen();
  pane.keys("C-c");
  EXPECT_EQ(pane.exit_code(), 1) << pane.screen();
  EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();
}

struct SignalCase {
  int sig;
  const char* name;
  int exit_code;  // the manager passes the workbench's end on as 128 + signal
};
const SignalCase kSignals[] = {{SIGHUP, "SIGHUP", 129}, {SIGTERM, "SIGTERM", 143}};

// After the signal: the terminal given back, the settings file untouched and
// no work file of the settings or of the dictionary left behind.
void expect_clean_end(const TmuxPane& pane, const SignalCase& c, const std::string& settings_before) {
  EXPECT_EQ(pane.exit_code(), c.exit_code) << pane.screen();
  EXPECT_NE(pane.screen().find("STTY=icanon echo"), std::string::npos) << pane.screen();
  EXPECT_EQ(testing_support::read_host_file(pane.home() / "ZEPHRAN.CFG"), settings_before);
  EXPECT_FALSE(fs::exists(pane.home() / "ZEPHRAN.NEW"));
  EXPECT_FALSE(fs::exists(pane.home() / "ZEPTALK.$$$"));
  EXPECT_FALSE(fs::exists(pane.home() / "DIC" / "DICTWRK.$$$"));
}

TEST(TerminalE2E, SignalAtAKeyWaitLeavesTheSettingsAsTheyWere) {
  if (!built()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  for (const SignalCase& c : kSignals) {
    SCOPED_TRACE(c.name);
    TmuxPane pane(std::string("terminal-wait-") + c.name);
    ASSERT_TRUE(start(pane)) << "zephran or the demo drive not built, or tmux missing\n" << pane.screen();
    const std::string settings = testing_support::read_host_file(pane.home() / "ZEPHRAN.CFG");
    ASSERT_EQ(settings.size(), 418u);
    // A changed setting (sound off) that only a normal exit would save,
    // then a wait inside Block View.
    ASSERT_TRUE(step(pane, "Left", "Display Current Text"));
    for (int i = 0; i < 3; ++i) pane.keys("Left");
    ASSERT_TRUE(pane.wait_for("Toggle Sound (Now ON )")) << pane.screen();
    ASSERT_TRUE(step(pane, "Enter", "Toggle Sound (Now OFF)"));
    for (int i = 0; i < 4; ++i) pane.keys("Right");
    ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
    ASSERT_TRUE(open_last_text(pane));
    ASSERT_TRUE(signal_workbench(pane, c.sig));
    expect_clean_end(pane, c, settings);
  }
}

// The terminal itself going away (its window closed): the workbench and
// its manager must end, not spin on a terminal that is gone, and leave the
// settings as they were.
TEST(TerminalE2E, ClosingTheTerminalEndsTheWorkbench) {
  if (!built()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";
  TmuxPane pane("terminal-close");
  ASSERT_TRUE(start(pane)) << "zephran or the demo drive not built, or tmux missing\n" << pane.screen();
  const std::string settings = testing_support::read_host_file(pane.home() / "ZEPHRAN.CFG");
  ASSERT_TRUE(open_last_text(pane));
  const std::string manager = testing_support::child_process(pane.pane_pid());
  const std::string workbench = workbench_pid(pane);
  ASSERT_FALSE(workbench.empty());
  pane.kill();
  auto gone = [](const std::string& pid) {
    for (int i = 0; i < 100; ++i) {
      if (::kill(std::stoi(pid), 0) != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  EXPECT_TRUE(gone(workbench)) << "the workbench still runs after its terminal closed";
  EXPECT_TRUE(gone(manager)) << "the manager still runs after its terminal closed";
  EXPECT_EQ(testing_support::read_host_file(pane.home() / "ZEPHRAN.CFG"), settings);
  EXPECT_FALSE(fs::exists(pane.home() / "ZEPHRAN.NEW"));
}

// A text long enough for a range search of high numbers to write its
// report in many pieces over a second or two: the sample text many times.
void write_long_text(const TmuxPane& pane) {
  const std::string sample = testing_support::read_host_file(pane.home() / "TEXT" / "CODEXA.TXT");
  std::ofstream out(pane.home() / "TEXT" / "ZLONG.TXT", std::ios::binary);
  for (int i = 0; i < 200; ++i) out << sample;
}

constexpr const char* kFrom = "9990";
constexpr const char* kTo = "9999";

// Runs "Locate Phrases by Number Range" from..to over the working text into
// NAME.PHR; returns once the status panel shows, or before the last Enter.
::testing::AssertionResult start_range_search(const TmuxPane& pane, const std::string& from, const std::string& to,
                                              const std::string& name, bool wait_for_panel = true) {
  auto r = step(pane, "Escape", "Display Current Text");
  if (!r) return r;
  pane.keys("Right");
  if (!(r = step(pane, "Right", "Locate Text Phrases by Numerical Value"))) return r;
  pane.keys("Down");
  pane.keys("Down");
  if (!(r = step(pane, "Enter", "Enter Starting Value:"))) return r;
  type(pane, from);
  pane.keys("Enter");
  type(pane, to);
  if (!(r = step(pane, "Enter", "PHRASE REPORT DEVICE MANAGEMENT"))) return r;
  pane.keys("Down");
  if (!(r = step(pane, "Enter", "Phrase Analysis"))) return r;
  type(pane, name);
  if (!wait_for_panel) return ::testing::AssertionSuccess();
  return step(pane, "Enter", "Numerical Phrase Search  Status Report");
}

// Every entry of a phrase report begins with an empty line and its rows are
// never empty, so a report cut between two entries ends with a line end and
// the whole report goes on with an empty line there.
bool ends_between_entries(const std::string& report, const std::string& complete) {
  return report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0 &&
         complete.compare(report.size(), 2, "\r\n") == 0;
}

TEST(TerminalE2E, SignalDuringAPhraseSearchLeavesNoHalfWrittenReport) {
  if (!built()) GTEST_SKIP() << "run through ctest: ZEPHRAN_BINARY_DIR is not set";

  // The report an uninterrupted search writes, for comparison.
  std::string complete;
  {
    TmuxPane pane("terminal-search-whole");
    ASSERT_TRUE(pane.copy_demo_drive());
    write_long_text(pane);
    ASSERT_TRUE(start(pane)) << "zephran or the demo drive not built, or tmux missing\n" << pane.screen();
    ASSERT_TRUE(open_last_text(pane));
    ASSERT_TRUE(start_range_search(pane, kFrom, kTo, "WHOLE"));
    ASSERT_TRUE(pane.wait_for("Press any Key to Exit", 240)) << pane.screen();
    complete = testing_support::read_host_file(pane.home() / "PHR" / "WHOLE.PHR");
    ASSERT_FALSE(complete.empty());
    pane.kill();
  }

  // The signal right behind the Enter that starts the search: the search
  // is under way, or has just ended, when it arrives.
  for (const SignalCase& c : kSignals) {
    SCOPED_TRACE(c.name);
    TmuxPane pane(std::string("terminal-search-") + c.name);
    ASSERT_TRUE(pane.copy_demo_drive());
    write_long_text(pane);
    ASSERT_TRUE(start(pane)) << pane.screen();
    const std::string settings = testing_support::read_host_file(pane.home() / "ZEPHRAN.CFG");
    ASSERT_TRUE(open_last_text(pane));
    // Looked up now: a lookup takes longer than the search.
    const std::string pid = workbench_pid(pane);
    ASSERT_FALSE(pid.empty());
    ASSERT_TRUE(start_range_search(pane, kFrom, kTo, "WHOLE", false));
    pane.set_key_pause_ms(0);
    pane.keys("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(std::stoi(pid), c.sig), 0);
    expect_clean_end(pane, c, settings);
    // Whatever reached the disk is the whole report, or its first entries.
    const fs::path report = pane.home() / "PHR" / "WHOLE.PHR";
    if (!fs::exists(report)) continue;
    const std::string partial = testing_support::read_host_file(report);
    EXPECT_EQ(complete.compare(0, partial.size(), partial), 0) << "the report is not a part of the whole one";
    if (!partial.empty() && partial.size() < complete.size()) {
      EXPECT_TRUE(ends_between_entries(partial, complete)) << "the report ends inside an entry";
    }
  }
}

}  // namespace
