// Printing through the printer layer: the bytes a port receives, the status
// boxes in their order of precedence, Retry and Abort, failing targets, and
// the printer setup screens with their limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "devices/printer.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"
#include "ui/keys.h"

namespace {

using K = std::vector<int>;
// Each test queues a script of keystrokes, prepares a headless port or points it at a file or
// command, and then calls the printer functions, which use up the keys as their boxes appear. The
// F10 key in a script runs a hook that copies the screen into a shared list and may then change
// the printer while the box is still open. Afterwards a test compares the return value, the bytes
// that arrived and the recorded screens. Keys must be queued before the call, and a count of zero
// keys left shows that no expected box or dialog was skipped. SetUp empties the shared lists and
// installs the hooks.
constexpr int SHOT = ui::key::F10;  // the spy key: records the screen, then the window reads on

// A copy of the 80 by 25 text screen, so later drawing does not change it. Each cell holds the
// character in its low byte and the colour attribute in its high byte: 0x7041 is an 'A' with
// attribute 0x70.
struct Shot {
  std::vector<uint16_t> cells;
  // Row r starts at cell r * 80, so row 4 starts at cell 320. Nothing checks the range: r must be
  // 0 to 24 and the shot must hold a full screen.
  std::string row(int r) const {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(cells[r * 80 + c] & 0xFF);
    return s;
  }
  // Gives the topmost row that holds the text, or -1. Text that wraps over two rows is not found,
  // and callers must rule out -1 before they index with the result.
  int find_row(const std::string& text) const {
    for (int r = 0; r < 25; ++r)
      if (row(r).find(text) != std::string::npos) return r;
    return -1;
  }
  bool has(const std::string& text) const { return find_row(text) >= 0; }
  uint8_t attribute(int r, int c) const { return static_cast<uint8_t>(cells[r * 80 + c] >> 8); }
  std::string dump() const {
    std::string s;
    for (int r = 0; r < 25; ++r) s += row(r) + "\n";
    return s;
  }
};

// Held in a function so that the hook set in SetUp, a lambda without captures, can reach it. The
// list outlives a test, which is why SetUp clears it.
std::vector<Shot>& shots() {
  static std::vector<Shot> s;
  return s;
}
// Extra action that the screen hook runs after its copy is taken. An empty function means there is
// nothing to do.
std::function<void()>& on_shot() {
  static std::function<void()> f;
  return f;
}
std::vector<std::string>& topics() {
  static std::vector<std::string> t;
  return t;
}

// The session member is built before SetUp runs. Tests that loop over a table open another Session
// and call SetUp again for each row, so shots and hooks of one row do not leak into the next.
class PrinterTest : public ::testing::Test {
 protected:
  testing_support::Session session;
  void SetUp() override {
    // The reset must come before the hooks are set, because it replaces the whole key state,
    // actions included.
    ui::key_state() = ui::KeyState{};
    shots().clear();
    topics().clear();
    on_shot() = nullptr;
    ui::key_state().actions.system_setup = [] {
      const uint16_t* cells = platform::screen_cells();
      // The copy comes before on_shot, so a shot shows the screen as it was before the action
      // changed the printer.
      shots().push_back(Shot{std::vector<uint16_t>(cells, cells + platform::kCells)});
      if (on_shot()) on_shot()();
    };
    ui::key_state().actions.help = [](const char* topic) { topics().push_back(topic); };
  }
  void TearDown() override {
    // Drops a test's own action, so it cannot run during a later test.
    on_shot() = nullptr;
    ui::key_state() = ui::KeyState{};
  }
  static platform::HeadlessPrinter& lpt(int n) { return platform::headless_printer(n); }
};

// The status of a printer that can print: both bits are set and no problem bit is.
constexpr uint8_t READY = platform::kPrinterSelected | platform::kPrinterNotBusy;

// The setup screens read from the queue, so the keys go in first, and the list must include the
// Esc that leaves the setup menu.
void run_setup(const K& keys) {
  platform::headless_push_keys(keys);
  devices::printer_setup();
}

TEST_F(PrinterTest, NewlineFollowsTheLineFeedOption) {
  struct Case {
    int16_t line_feed;
    const char* text;
    std::string bytes;
  };
  // The expected bytes are split into two literals because a hex escape takes in all hex digits
  // that follow: "\x0DB" would be read as one escape, not as a carriage return and a 'B'.
  const Case cases[] = {
      {1, "A\nB", "A\x0A\x0D" "B"},
      {0, "A\nB", "A\x0D" "B"},
      {1, "\n\n", "\x0A\x0D\x0A\x0D"},
      {0, "", ""},
  };
  for (const Case& c : cases) {
    testing_support::Session s;
    // Called by hand because the framework runs SetUp once per test, not once per table row.
    SetUp();
    core::settings().line_feed = c.line_feed;
    EXPECT_EQ(devices::print_text(c.text), 1);
    EXPECT_EQ(lpt(0).received, c.bytes) << c.line_feed;
    EXPECT_TRUE(shots().empty());
  }
}

TEST_F(PrinterTest, PrintsOnTheChosenPortAndMendsAPortOutOfRange) {
  // Ports count from 0. The values 3, -1 and 77 lie outside 0 to 2; they print on port 0, and the
  // setting itself is changed to 0.
  const struct {
    int16_t port;
    int receiving;
    int16_t afterwards;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 0, 0}, {-1, 0, 0}, {77, 0, 0}};
  for (const auto& c : cases) {
    testing_support::Session s;
    SetUp();
    core::settings().printer_port = c.port;
    EXPECT_EQ(devices::print_text("xy"), 1);
    // Looks at all three ports, so bytes that also went to a wrong port fail the test.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(lpt(p).received, p == c.receiving ? "xy" : "") << c.port;
    EXPECT_EQ(core::settings().printer_port, c.afterwards);
  }
}

// One printer status with the lines its box must show and the problem line that the retry dialog
// must show afterwards.
struct StatusCase {
  const char* name;
  uint8_t status;
  std::vector<std::string> box;
  const char* problem;
};

TEST_F(PrinterTest, StatusBoxesInOrderThenRetryDialogThenAbort) {
  using namespace platform;
  // Each row also sets the problem bits of the rows below it, so the box that appears proves the
  // precedence. "Out of paper" also carries time-out and I/O error, yet the paper box must win.
  const StatusCase cases[] = {
      {"not selected", kPrinterOutOfPaper | kPrinterTimeOut | kPrinterIoError,
       {"PRINTER PROBLEM", "Printer Indicates that it", "is NOT in the SELECT Mode", "Please Correct"},
       "Printer is Not in SELECT Mode"},
      {"out of paper", kPrinterSelected | kPrinterOutOfPaper | kPrinterTimeOut | kPrinterIoError,
       {"Printer Indicates that it is", "Out of Paper", "Or", "Off Line"},
       "Printer is Out of Paper or Off Line"},
      {"timed out", kPrinterSelected | kPrinterTimeOut | kPrinterIoError,
       {"Has Timed Out on an Attempt", "to Print"}, "Printer has Timed Out"},
      {"I/O error", kPrinterSelected | kPrinterIoError, {"Has an Undetermined", "I/O Error"},
       "Printer has an I/O Error"},
  };
  // The dialog starts on Retry, so Abort needs one step down. Esc must give the same result.
  const K answers[] = {{ui::key::DOWN, ui::key::ENTER}, {ui::key::ESC}};  // Abort, Esc
  for (const StatusCase& c : cases) {
    for (const K& answer : answers) {
      SCOPED_TRACE(c.name);
      testing_support::Session s;
      SetUp();
      lpt(0).status = c.status;
      // Look at the status box, close it, look at the dialog, then answer: five keys in all with
      // Abort, four with Esc.
      K keys = {SHOT, ui::key::ENTER, SHOT};
      keys.insert(keys.end(), answer.begin(), answer.end());
      platform::headless_push_keys(keys);
      EXPECT_EQ(devices::print_text("Hello\n"), 0);
      // An ASSERT, because the lines below index both shots and must not run if one is missing.
      ASSERT_EQ(shots().size(), 2u);
      for (const std::string& line : c.box) EXPECT_TRUE(shots()[0].has(line)) << line << "\n" << shots()[0].dump();
      EXPECT_TRUE(shots()[1].has("RETRY PRINTING") || shots()[1].has("Retry Printing"));
      EXPECT_TRUE(shots()[1].has("Abort Printing"));
      EXPECT_TRUE(shots()[1].has(c.problem)) << shots()[1].dump();
      // The status is checked before the first character goes out, so an aborted print leaves the
      // port empty.
      EXPECT_EQ(lpt(0).received, "");
      EXPECT_EQ(platform::headless_keys_left(), 0u);
    }
  }
}

TEST_F(PrinterTest, PrinterReadyAnswersWithoutBoxWhenAllIsWell) {
  // The acknowledge bit is extra to the two ready bits and must not count as a problem.
  lpt(0).status = READY | platform::kPrinterAcknowledge;
  EXPECT_EQ(devices::printer_ready(), 1);
  EXPECT_TRUE(shots().empty());
}

TEST_F(PrinterTest, RetryAfterTheUserFixedThePrinterPrintsEverything) {
  lpt(0).status = platform::kPrinterSelected | platform::kPrinterOutOfPaper;
  core::settings().line_feed = 1;
  // While the box is up the user puts paper in.
  on_shot() = [] { lpt(0).status = READY; };
  // The first key runs the repair above, the first Enter closes the box, and the second takes
  // Retry. The status is then good, so the print goes through with no second box.
  platform::headless_push_keys({SHOT, ui::key::ENTER, ui::key::ENTER});
  EXPECT_EQ(devices::print_text("A\nB"), 1);
  EXPECT_EQ(lpt(0).received, "A\x0A\x0D" "B");
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST_F(PrinterTest, RetryWithoutFixingShowsTheBoxAgain) {
  lpt(0).status = platform::kPrinterSelected | platform::kPrinterOutOfPaper;
  // Box, Retry, box again, Esc at the second dialog. The single shot is taken at the second box,
  // so it proves that the Retry checked the status anew.
  platform::headless_push_keys({ui::key::ENTER, ui::key::ENTER, SHOT, ui::key::ENTER, ui::key::ESC});
  EXPECT_EQ(devices::print_text("A"), 0);
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_TRUE(shots()[0].has("Out of Paper"));
}

TEST_F(PrinterTest, SendThatTimesOutAfterAGoodStatusAsksWithAnEmptyProblemLine) {
  // The port takes two bytes and fails on the third, while its status still reads as ready.
  lpt(0).time_out_after = 2;
  platform::headless_push_keys({SHOT, ui::key::DOWN, ui::key::ENTER});
  EXPECT_EQ(devices::print_text("ABCD"), 0);
  EXPECT_EQ(lpt(0).received, "AB") << "what was sent stays sent";
  ASSERT_EQ(shots().size(), 1u) << "no status box before the dialog";
  const Shot& s = shots()[0];
  // The problem line stands two rows below the title. The search is case-sensitive, and the row is
  // found from the title, so the box may move without breaking the test.
  int title = s.find_row("PRINTER PROBLEM");
  ASSERT_GE(title, 0) << s.dump();
  EXPECT_EQ(s.row(title + 2).find("Printer"), std::string::npos) << "empty problem line\n" << s.dump();
  EXPECT_TRUE(s.has("Abort Printing"));
}

TEST_F(PrinterTest, FailingTargetIsReportedNotLost) {
  // The target stops taking bytes half-way: the user sees the problem
  // instead of a report that claims to be printed.
  lpt(0).time_out_after = 3;
  // The value -1 lifts the limit while the dialog is open, so the Retry can succeed.
  on_shot() = [] { lpt(0).time_out_after = -1; };
  platform::headless_push_keys({SHOT, ui::key::ENTER});
  EXPECT_EQ(devices::print_text("ABCDEF"), 1);
  // A, B and C went out before the failure. The Retry goes on from D, so no character is doubled
  // or lost.
  EXPECT_EQ(lpt(0).received, "ABCDEF") << "Retry resent the failed character";
}

TEST_F(PrinterTest, EndOfReportTellsWhetherTheTargetTookEverything) {
  struct Case {
    const char* name;
    std::string target;
    int delivered;
    size_t boxes;
  };
  // The last two values are the result of end_printing and the number of boxes it shows. The count
  // also decides whether keys are queued.
  const Case cases[] = {
      {"file", session.host("OUT.PRN"), 1, 0},
      {"command that takes it", "|cat >/dev/null", 1, 0},
      // A print command that read everything and then failed: no send could
      // have noticed, so the end of the report must.
      {"command that fails", "|cat >/dev/null; exit 3", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shots().clear();
    platform::set_printer_target(0, c.target);
    // The keys lie in the queue during print_text, which must leave them alone: the failure shows
    // up at end_printing. One Enter is enough, as this box is not followed by a retry dialog.
    if (c.boxes) platform::headless_push_keys({SHOT, ui::key::ENTER});
    EXPECT_EQ(devices::print_text("Report line\n"), 1);
    EXPECT_EQ(devices::end_printing(), c.delivered);
    ASSERT_EQ(shots().size(), c.boxes);
    if (c.boxes) {
      EXPECT_TRUE(shots()[0].has("PRINTER PROBLEM"));
      EXPECT_TRUE(shots()[0].has("I/O Error")) << shots()[0].dump();
    }
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
  // The later cases go to other targets, so the file still holds the first case's report. The
  // newline arrives as line feed, then carriage return.
  EXPECT_EQ(session.read_file("OUT.PRN"), "Report line\n\r");
}

// A real target that stops taking the bytes (a print command that no longer
// reads) or breaks the pipe: printing goes in buffers, yet the retry dialog
// comes at once when a buffer does not go out, and the status check of the
// Retry shows the time-out box before the dialog names the problem. Abort
// ends the report and the command; the end of the report then has nothing
// left to report.
TEST_F(PrinterTest, StalledOrBrokenTargetShowsItsBoxesAndAbortEndsTheReport) {
  // A short time-out keeps the test from waiting long on commands that sleep for 30 seconds.
  platform::set_printer_time_out(100);
  // Grown to at least 2,097,152 bytes, far more than a pipe normally holds, so a command that does
  // not read must make the sending stall.
  std::string text;
  while (text.size() < (2u << 20)) text += "A line of the report\n";
  // The first command keeps the pipe open without reading, so writes block; the second ends at
  // once, so the pipe breaks. Both must lead to the same three screens.
  const char* commands[] = {"|exec sleep 30", "|exit 0"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    shots().clear();
    platform::set_printer_target(0, command);
    // The dialog (Retry), the time-out box, the dialog again (Abort).
    platform::headless_push_keys({SHOT, ui::key::ENTER, SHOT, ui::key::ENTER, SHOT, ui::key::DOWN, ui::key::ENTER});
    // The first failure comes from a send and goes straight to the dialog. Retry then checks the
    // status, which is why the time-out box comes second and the dialog with its problem line
    // third.
    EXPECT_EQ(devices::print_text(text.c_str()), 0);
    ASSERT_EQ(shots().size(), 3u);
    const int title = shots()[0].find_row("PRINTER PROBLEM");
    ASSERT_GE(title, 0) << shots()[0].dump();
    EXPECT_EQ(shots()[0].row(title + 2).find("Printer"), std::string::npos) << shots()[0].dump();
    EXPECT_TRUE(shots()[0].has("Abort Printing"));
    EXPECT_TRUE(shots()[1].has("Has Timed Out on an Attempt")) << shots()[1].dump();
    EXPECT_TRUE(shots()[2].has("Printer has Timed Out")) << shots()[2].dump();
    EXPECT_EQ(devices::end_printing(), 1);
    EXPECT_EQ(shots().size(), 3u) << "no box at the end of an aborted report";
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
}

// A print command that takes the whole report but never ends: the end of the
// report shows the time-out box and the dialog; Retry waits once more, Abort
// gives up with the report unprinted.
TEST_F(PrinterTest, PrintCommandThatNeverEndsTimesOutAtTheEndOfTheReport) {
  platform::set_printer_time_out(100);
  platform::set_printer_target(0, "|cat >/dev/null; exec sleep 30");
  // Printed before keys are queued: the command takes the report, so this step must succeed
  // without a dialog.
  EXPECT_EQ(devices::print_text("Report line\n"), 1);
  // Two rounds of box and dialog. The first is recorded and ends in Retry; the second is answered
  // without shots and ends in Abort, so two shots are expected.
  platform::headless_push_keys({SHOT, ui::key::ENTER, SHOT, ui::key::ENTER,    // box, Retry
                                ui::key::ENTER, ui::key::DOWN, ui::key::ENTER});  // box, Abort
  EXPECT_EQ(devices::end_printing(), 0);
  ASSERT_EQ(shots().size(), 2u);
  EXPECT_TRUE(shots()[0].has("Has Timed Out on an Attempt")) << shots()[0].dump();
  EXPECT_TRUE(shots()[1].has("Printer has Timed Out")) << shots()[1].dump();
  EXPECT_TRUE(shots()[1].has("Retry Printing"));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// The bytes a file target gets are those the port was sent, with the
// line-feed rule: lines of every length (none, one character, runs of line
// ends, lines longer than the port copies at a time), over several pieces
// and more than the port's buffer.
TEST_F(PrinterTest, FileTargetGetsEveryByteWithTheLineFeedRule) {
  std::string text;
  for (int i = 0; text.size() < 700000; ++i) {
    text += std::string(static_cast<size_t>(i * 7 % 101), static_cast<char>('a' + i % 26));
    text += i % 13 == 0 ? "\n\n\n" : "\n";
  }
  for (const int16_t line_feed : {1, 0}) {
    SCOPED_TRACE(line_feed);
    std::string want;
    // Works out the expected bytes one character at a time, apart from the printer code under
    // test.
    for (char c : text) {
      if (c != '\n') want += c;
      else want += line_feed ? "\x0A\x0D" : "\x0D";
    }
    // Empties what the pass before left in the file, so both settings start alike.
    session.write_file("OUT.PRN", "");
    platform::set_printer_target(0, session.host("OUT.PRN"));
    core::settings().line_feed = line_feed;
    EXPECT_EQ(devices::print_text(text.c_str()), 1);
    // A second, short print before the end shows that text from separate calls arrives in order.
    EXPECT_EQ(devices::print_text("end\n"), 1);
    EXPECT_EQ(devices::end_printing(), 1);
    const std::string got = session.read_file("OUT.PRN");
    // "end" and its newline add five bytes with the line feed and four without.
    EXPECT_EQ(got.size(), want.size() + (line_feed ? 5 : 4));
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of some 700,000
    // characters.
    EXPECT_TRUE(got == want + (line_feed ? "end\x0A\x0D" : "end\x0D"));
    EXPECT_TRUE(shots().empty());
  }
}

TEST_F(PrinterTest, FailedDeliveryOfThePrintTestShowsNoCompletionBox) {
  platform::set_printer_target(0, "|cat >/dev/null; exit 1");
  // Line-feed screen, test: the I/O error box instead of the completion box.
  run_setup({ui::key::DOWN, ui::key::DOWN, ui::key::DOWN, ui::key::ENTER, ui::key::ENTER, SHOT, ui::key::ENTER,
             ui::key::ESC, ui::key::ESC});
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_TRUE(shots()[0].has("Has an Undetermined")) << shots()[0].dump();
  EXPECT_FALSE(shots()[0].has("PRINT TEST COMPLETE"));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// --------------------------------------------------------------- setup

TEST_F(PrinterTest, RightMarginAcceptsTenAndMore) {
  // A refused entry keeps the old margin of 79: a single digit is too small, while 10 and 999 are
  // taken. An empty entry and Esc keep it too.
  const struct {
    K typed;
    int16_t margin;
  } cases[] = {
      {{'9'}, 79},
      {{'1', '0'}, 10},
      {{'9', '9', '9'}, 999},
      {{'1', '3', '2'}, 132},
      {{}, 79},
      {{ui::key::ESC}, 79},
  };
  for (const auto& c : cases) {
    testing_support::Session s;
    SetUp();
    K keys = {ui::key::DOWN, ui::key::ENTER, SHOT};
    keys.insert(keys.end(), c.typed.begin(), c.typed.end());
    // Esc ends the entry by itself, so an Enter after it would reach the setup menu instead.
    if (c.typed != K{ui::key::ESC}) keys.push_back(ui::key::ENTER);
    keys.push_back(ui::key::ESC);
    uint32_t changed = core::run_state().settings_changed;
    run_setup(keys);
    EXPECT_EQ(core::settings().right_margin, c.margin);
    // The change counter must rise in all cases, even when the margin stays at 79.
    EXPECT_GT(core::run_state().settings_changed, changed);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0].row(4).substr(1, 27), "Margin Currently Set at: 79");
    EXPECT_EQ(shots()[0].row(6).substr(1, 18), "Enter New Margin: ");
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
}

TEST_F(PrinterTest, PageLengthAcceptsFortyToOneHundredThirtyTwo) {
  // Both limits belong to the range: 40 and 132 are taken, while 39, 133 and 0 leave the length at
  // 66.
  const struct {
    K typed;
    int16_t length;
  } cases[] = {
      {{'3', '9'}, 66}, {{'4', '0'}, 40}, {{'1', '3', '2'}, 132}, {{'1', '3', '3'}, 66}, {{'0'}, 66},
  };
  for (const auto& c : cases) {
    testing_support::Session s;
    SetUp();
    K keys = {ui::key::DOWN, ui::key::DOWN, ui::key::ENTER, SHOT};
    keys.insert(keys.end(), c.typed.begin(), c.typed.end());
    keys.push_back(ui::key::ENTER);
    keys.push_back(ui::key::ESC);
    run_setup(keys);
    EXPECT_EQ(core::settings().page_length, c.length);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0].row(4).substr(1, 18), "[min=40] [max=132]");
    EXPECT_EQ(shots()[0].row(6).substr(1, 20), "Currently Set at: 66");
    EXPECT_EQ(shots()[0].row(9).substr(1, 23), "Enter New Page length: ");
  }
}

TEST_F(PrinterTest, PortDialogStartsOnTheCurrentPort) {
  core::settings().printer_port = 1;
  // Port screen, look, choose LPT3, look again, leave it, leave the setup.
  run_setup({ui::key::ENTER, SHOT, ui::key::DOWN, ui::key::ENTER, SHOT, ui::key::ESC, ui::key::ESC});
  ASSERT_EQ(shots().size(), 2u);
  const Shot& first = shots()[0];
  EXPECT_TRUE(first.has("Currently Active Port is LPT2:")) << first.dump();
  int lpt2 = first.find_row("Printer Port LPT2:       ");
  ASSERT_GE(lpt2, 0);
  int column = static_cast<int>(first.row(lpt2).find("Printer Port LPT2:"));
  EXPECT_EQ(first.attribute(lpt2, column), 0x70) << "highlighted";
  // The row above must look different, or a menu highlighted as a whole would pass.
  EXPECT_NE(first.attribute(lpt2 - 1, column), 0x70);
  EXPECT_TRUE(shots()[1].has("Currently Active Port is LPT3:")) << "the title follows the choice";
  EXPECT_EQ(core::settings().printer_port, 2);
}

TEST_F(PrinterTest, LineFeedScreenTogglesAndTests) {
  core::settings().line_feed = 1;
  // Line-feed screen (fourth item), toggle, look, test print, look at the
  // completion box, close it, leave.
  run_setup({ui::key::DOWN, ui::key::DOWN, ui::key::DOWN, ui::key::ENTER, ui::key::DOWN, ui::key::ENTER,
             SHOT, ui::key::UP, ui::key::ENTER, SHOT, ui::key::ENTER, ui::key::ESC, ui::key::ESC});
  EXPECT_EQ(core::settings().line_feed, 0);
  ASSERT_EQ(shots().size(), 2u);
  EXPECT_TRUE(shots()[0].has("Printer Line Feed is OFF")) << shots()[0].dump();
  EXPECT_TRUE(shots()[0].has("Current Printer Port is LPT1:"));
  EXPECT_TRUE(shots()[1].has("PRINT TEST COMPLETE")) << shots()[1].dump();
  EXPECT_TRUE(shots()[1].has("Is Correct and No Change is Needed"));
  // With the line feed off, lines end in a bare carriage return. The literal is split because the
  // 'A' of "And" would otherwise join the hex escape.
  EXPECT_EQ(lpt(0).received, "This is Line One      (LF is OFF)\x0D" "And this is Line Two\x0D");
}

TEST_F(PrinterTest, AbortedPrintTestShowsNoCompletionBox) {
  // With no bits set the printer counts as not selected, so the status box comes before the retry
  // dialog.
  lpt(0).status = 0;  // switched off
  // Line-feed screen, test: the status box, the retry dialog (Abort), leave.
  run_setup({ui::key::DOWN, ui::key::DOWN, ui::key::DOWN, ui::key::ENTER, ui::key::ENTER, ui::key::ENTER,
             ui::key::DOWN, ui::key::ENTER, SHOT, ui::key::ESC, ui::key::ESC});
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_FALSE(shots()[0].has("PRINT TEST COMPLETE"));
  // After Abort the line-feed screen is back, which is where this shot is taken.
  EXPECT_TRUE(shots()[0].has("Test Printer for LF Requirement")) << shots()[0].dump();
  EXPECT_EQ(lpt(0).received, "");
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST_F(PrinterTest, LineFeedHelpAndSetupHighlightStays) {
  // Two steps down on the line-feed screen reach its help item. The help hook just records the
  // topic, so no key is needed to close a help window.
  run_setup({ui::key::DOWN, ui::key::DOWN, ui::key::DOWN, ui::key::ENTER, ui::key::DOWN, ui::key::DOWN,
             ui::key::ENTER, ui::key::ESC, SHOT, ui::key::ESC});
  EXPECT_EQ(topics(), std::vector<std::string>{"Printer Line Feed Requirement"});
  ASSERT_EQ(shots().size(), 1u);
  const Shot& s = shots()[0];
  int row = s.find_row("Set Printer Line Feed Option");
  ASSERT_GE(row, 0) << s.dump();
  int column = static_cast<int>(s.row(row).find("Set Printer Line Feed Option"));
  EXPECT_EQ(s.attribute(row, column), 0x70) << "the last choice stays highlighted";
}

}  // namespace
