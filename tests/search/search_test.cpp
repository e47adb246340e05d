// The phrase search as the user runs it: the report's exact bytes in the file
// and on the printer, the device and file choices, the pause box, failed
// writes, the closing lines, and the Search menu's prompts and boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cypher/value_sets.h"
#include "platform/testing.h"
#include "search/search.h"
#include "startup/main_menu.h"
#include "literal_walk.h"
#include "search_fixture.h"
#include "support/session.h"
#include "ui/console.h"
#include "ui/keys.h"

namespace {

using search_testing::crlf;
using search_testing::SearchSession;
using testing_support::row_text;
namespace key = ui::key;

const std::string kDashes(80, '-');

// A value header for the text T.TXT under cypher 6, given its centred line.
std::string header(const std::string& centred) {
  return "\n\n" + kDashes + "\n" + centred + "\n" + kDashes + "\n\n";
}
std::string header_for(int value, int cypher = 6) {
  const std::string line = "Phrase Value = " + std::to_string(value) + "     Cypher Number = " +
                           std::to_string(cypher) + "    Text = T.TXT";
  return header(std::string(38 - line.size() / 2, ' ') + line);
}
// An entry heading with its dot leader, spelled out.
std::string heading(const std::string& start) {
  std::string h = start;
  while (h.size() + 2 <= 77) h += " .";
  return h;
}
std::string entry(const std::string& start, const std::string& rows) {
  return "\n" + heading(start) + "\n" + rows;
}

std::vector<int> typed(const std::string& s) {
  std::vector<int> keys;
  for (char c : s) keys.push_back(static_cast<unsigned char>(c));
  return keys;
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Device "ASCII File" (one down from the Printer) and the file name.
std::vector<int> to_file(const std::string& name) {
  return std::vector<int>{key::DOWN, key::ENTER} + typed(name) + std::vector<int>{key::ENTER};
}

int64_t run_search(int first, int last, const std::vector<int>& keys) {
  platform::headless_push_keys(keys);
  int64_t r = search::phrase_search(first, last);
  EXPECT_EQ(platform::headless_keys_left(), 0u) << testing_support::screen_dump();
  return r;
}

std::string long_line() {
  std::string s;
  for (int i = 0; i < 39; ++i) s += i ? " a" : "a";
  return s + " zz yy";
}

TEST(PhraseReport, FileBytes) {
  struct Case {
    const char* name;
    std::string text;
    int first, last;
    std::string report;  // "\n" line ends
    int64_t found;
  };
  const std::vector<Case> cases = {
      {"words worth 1, 2 and 3 over the range 1 to 3", "a b c\n", 1, 3,
       header_for(1) + entry("(1) - [1]", "a\n") + header_for(2) + entry("(1) - [1]", "b\n") +
           header_for(3) + entry("(1) - [1]", "a b\n") + entry("(2) - [1]", "c\n"),
       4},
      {"a phrase over two rows of one line", long_line() + "\n", 54, 54,
       header_for(54) + entry("(1) - [1]", "a \na zz\n"), 1},
      {"a phrase over an empty line, heading on its first line", "end\n\nof it\n", 44, 44,
       header_for(44) + entry("(1) - [1]", "end \nof\n"), 1},
      {"the stretch before the first word of a later row is kept", "ab\n  , cd\n", 10, 10,
       header_for(10) + entry("(1) - [1]", "ab \n  , cd\n"), 1},
      {"a word after more than ten empty lines is reported once", "a\n" + std::string(12, '\n') + "b\n", 2, 3,
       header_for(2) + entry("(1) - [14]", "b\n") + header_for(3) + entry("(1) - [1]", "a \nb\n"), 2},
      {"a line of hyphens starts no phrase", "a\n-----\nb\n", 2, 2, header_for(2) + entry("(1) - [3]", "b\n"), 1},
      {"a value no phrase reaches writes nothing for it", "a b c\n", 5, 7,
       header_for(5) + entry("(1) - [1]", "b c\n") + header_for(6) + entry("(1) - [1]", "a b c\n"), 2},
      // "Gen" would be 26 and "Gen a" 27: the reference is no word.
      {"a labelled text names each phrase's verse", "Gen 1:1\ta\nGen 1:2\tb\n", 1, 30,
       header_for(1) + entry("(1) - [1] Gen 1:1", "a\n") + header_for(2) + entry("(1) - [2] Gen 1:2", "b\n") +
           header_for(3) + entry("(1) - [1] Gen 1:1", "a \nb\n"),
       3},
      // The verse's rows give up 8 cells to "Gen 1:1": the first ends after
      // the 35th "a", and 57 is the five last a's and zz, across the rows.
      {"a labelled verse over two rows, a phrase across them", "Gen 1:1\t" + long_line() + "\n", 57, 57,
       header_for(57) + entry("(1) - [1] Gen 1:1", "a \na a a a zz\n"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchSession s;
    s.load(c.text);
    EXPECT_EQ(run_search(c.first, c.last, to_file("OUT") + std::vector<int>{key::ENTER}), c.found);
    EXPECT_EQ(s.read_file("PHR/OUT.PHR"), crlf(c.report));
  }
}

TEST(PhraseReport, RowsOfTheLongLine) {
  // The two-row case above rests on this cut of the line.
  SearchSession s;
  s.load(long_line() + "\n");
  EXPECT_EQ(std::string(text::text_row(1).text, text::text_row(1).length), long_line().substr(0, 76));
  EXPECT_EQ(std::string(text::text_row(2).text, text::text_row(2).length), "a zz yy ");
}

TEST(PhraseReport, NoPhraseMakesNoFile) {
  SearchSession s;
  s.load("a b c\n");
  EXPECT_EQ(run_search(7, 9, to_file("NONE") + std::vector<int>{key::ENTER}), 0);
  EXPECT_FALSE(s.exists("PHR/NONE.PHR"));
  EXPECT_NE(row_text(18).find("Grand Total Found is 0"), std::string::npos);
}

TEST(PhraseReport, ExistingFile) {
  struct Case {
    const char* name;
    std::vector<int> alert_keys;  // the highlight starts on "Append to File"
    std::string file;
    int64_t result;
  };
  const std::string old = "OLD REPORT\r\n";
  const std::string report = crlf(header_for(2) + entry("(1) - [1]", "b\n"));
  const std::vector<Case> cases = {
      {"overwrite keeps only this run", {key::UP, key::ENTER, key::ENTER}, report, 1},
      {"append keeps the earlier contents in front", {key::ENTER, key::ENTER}, old + report, 1},
      {"abort leaves the file", {key::DOWN, key::ENTER}, old, search::SEARCH_CANCELLED},
      {"escape leaves the file", {key::ESC}, old, search::SEARCH_CANCELLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchSession s;
    s.load("a b c\n");
    s.write_file("PHR/OLD.PHR", old);
    EXPECT_EQ(run_search(2, 2, to_file("OLD") + c.alert_keys), c.result);
    EXPECT_EQ(s.read_file("PHR/OLD.PHR"), c.file);
  }
}

TEST(PhraseReport, AlertNamesTheFile) {
  SearchSession s;
  s.load("a b c\n");
  s.write_file("PHR/OLD.PHR", "x");
  bool seen = false;
  platform::headless_push_keys(to_file("OLD"));
  // The alert waits for a key: look at it from inside a hot key.
  static bool* flag = nullptr;
  flag = &seen;
  ui::key_state().actions.system_setup = [] {
    for (int r = 0; r < 25; ++r)
      *flag = *flag || row_text(r).find("File C:\\PHR\\OLD.PHR exists!") != std::string::npos;
  };
  platform::headless_push_keys({key::F10, key::ESC});
  EXPECT_EQ(search::phrase_search(2, 2), search::SEARCH_CANCELLED);
  EXPECT_TRUE(seen);
}

TEST(PhraseReport, AMethodBeyondTheSixteenBitTablesIsRefusedWithABox) {
  // Under hebrew-cube (tav 64000000) and hebrew-building (a word rule) the
  // walk's 16-bit sums would be wrong: a box, no file, no question asked.
  for (const char* name : {"hebrew-cube", "hebrew-building"}) {
    SCOPED_TRACE(name);
    SearchSession s;
    s.load("a b c\n");
    cypher::use_value_set(*cypher::find_builtin_value_set(name));
    static std::string* seen = nullptr;
    std::string box;
    seen = &box;
    ui::key_state().actions.system_setup = [] {
      for (int r = 0; r < 25; ++r) *seen += row_text(r) + "\n";
    };
    platform::headless_push_keys({key::F10, key::ENTER});
    EXPECT_EQ(search::phrase_search(2, 2), search::SEARCH_CANCELLED);
    EXPECT_NE(box.find("The Workbench Counts in 16 Bits:"), std::string::npos) << box;
    EXPECT_NE(box.find(std::string("zephran search --values ") + name), std::string::npos) << box;
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_FALSE(s.exists("PHR/OUT.PHR"));
    cypher::forget_value_set();
  }
}

TEST(PhraseReport, Cancelling) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  const std::vector<Case> cases = {
      {"escape at the device choice", {key::ESC}},
      {"abort request at the device choice", {key::DOWN, key::DOWN, key::ENTER}},
      {"escape at the file name", {key::DOWN, key::ENTER, 'A', key::ESC}},
      {"an empty file name", {key::DOWN, key::ENTER, key::ENTER}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchSession s;
    s.load("a b c\n");
    EXPECT_EQ(run_search(1, 3, c.keys), search::SEARCH_CANCELLED);
    EXPECT_TRUE(platform::headless_printer(0).received.empty());
  }
}

TEST(PhraseReport, DeviceChoiceIsRemembered) {
  SearchSession s;
  s.load("a b c\n");
  const uint32_t before = core::run_state().settings_changed;
  EXPECT_EQ(run_search(1, 1, to_file("ONE") + std::vector<int>{key::ENTER}), 1);
  EXPECT_EQ(core::settings().phrase_device_choice, 2);
  EXPECT_GT(core::run_state().settings_changed, before);
  // The next search starts on "ASCII File   ": Enter alone takes it.
  const uint32_t again = core::run_state().settings_changed;
  EXPECT_EQ(run_search(2, 2, std::vector<int>{key::ENTER} + typed("TWO") + std::vector<int>{key::ENTER, key::ENTER}), 1);
  EXPECT_EQ(core::run_state().settings_changed, again);
  EXPECT_TRUE(s.exists("PHR/TWO.PHR"));
}

TEST(PhraseReport, PrinterGetsTheSameText) {
  struct Case {
    const char* name;
    int line_feed;
    const char* newline;  // what the printer receives for a line end
  };
  for (const Case& c : std::vector<Case>{{"line feed on", 1, "\n\r"}, {"line feed off", 0, "\r"}}) {
    SCOPED_TRACE(c.name);
    SearchSession s;
    s.load("a b c\n");
    core::settings().line_feed = static_cast<int16_t>(c.line_feed);
    EXPECT_EQ(run_search(1, 3, {key::ENTER, key::ENTER}), 4);
    std::string expected;
    for (char ch : header_for(1) + entry("(1) - [1]", "a\n") + header_for(2) + entry("(1) - [1]", "b\n") +
                       header_for(3) + entry("(1) - [1]", "a b\n") + entry("(2) - [1]", "c\n"))
      expected += ch == '\n' ? std::string(c.newline) : std::string(1, ch);
    EXPECT_EQ(platform::headless_printer(0).received, expected);
  }
}

TEST(PhraseReport, PrinterAbortEndsTheSearch) {
  SearchSession s;
  s.load("a b c\n");
  platform::headless_printer(0).status = platform::kPrinterNotBusy;  // not selected
  // The printer box, then Abort in the retry dialog.
  EXPECT_EQ(run_search(1, 3, {key::ENTER, key::ENTER, key::ESC}), search::SEARCH_FAILED);
  EXPECT_EQ(search::search_state().last_written, 0u);
  EXPECT_TRUE(platform::headless_printer(0).received.empty());
  EXPECT_EQ(row_text(18).find("Grand Total"), std::string::npos);
}

uint64_t g_pause_at = 0;
void press_key_at(uint64_t look) {
  if (look == g_pause_at) platform::headless_key_pending(true);
}

struct PausedSession : SearchSession {
  explicit PausedSession(uint64_t at) {
    g_pause_at = at;
    search::search_state().poll_every = 1;
    search::search_state().poll_by_steps = true;
    search::search_state().before_look = press_key_at;
  }
};

TEST(PhraseReport, PauseBox) {
  struct Case {
    const char* name;
    uint64_t at;
    std::vector<int> pause_keys;  // the key pressed, then the answer
    int64_t result;
    std::string file;
    bool closing;
  };
  const std::string full = header_for(1) + entry("(1) - [1]", "a\n") + header_for(2) + entry("(1) - [1]", "b\n") +
                           header_for(3) + entry("(1) - [1]", "a b\n") + entry("(2) - [1]", "c\n");
  const std::vector<Case> cases = {
      {"escape after the first phrase keeps it in the file", 1, {'X', key::ESC}, 1,
       header_for(1) + entry("(1) - [1]", "a\n"), false},
      {"return goes on to the end", 1, {'X', key::ENTER, key::ENTER}, 4, full, true},
      {"keys other than return and escape are passed over", 3, {'X', 'Y', ' ', key::ENTER, key::ENTER}, 4, full, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PausedSession s(c.at);
    s.load("a b c\n");
    platform::headless_clear_tones();
    EXPECT_EQ(run_search(1, 3, to_file("P") + c.pause_keys), c.result);
    EXPECT_EQ(s.read_file("PHR/P.PHR"), crlf(c.file));
    EXPECT_EQ(row_text(18).find("Grand Total Found is") != std::string::npos, c.closing);
    // The pause box beeped.
    const std::vector<uint16_t>& tones = platform::headless_tones();
    ASSERT_GE(tones.size(), 2u);
    EXPECT_EQ(tones[0], 700);
    EXPECT_EQ(tones[1], 850);
  }
}

TEST(PhraseReport, PauseRestoresTheBar) {
  PausedSession s(2);
  s.load("a b c\n");
  std::string bar_before, bar_during;
  static std::string* during = nullptr;
  during = &bar_during;
  // F10 pressed in the pause box looks at row 5 (a hot key reads the next
  // key, which is the one discarded).
  ui::key_state().actions.system_setup = [] { *during = row_text(5); };
  EXPECT_EQ(run_search(1, 3, to_file("P") + std::vector<int>{key::F10, 'X', key::ENTER, key::ENTER}), 4);
  EXPECT_NE(bar_during.find("Press RETURN to Continue   ESC to ABORT"), std::string::npos);
  // At the end the label is blanked; the bar stays.
  EXPECT_EQ(testing_support::cells_text(5, 27, 26), std::string(26, ' '));
  EXPECT_EQ(testing_support::reverse_map(5).substr(14, 52), std::string(52, '#'));
}

TEST(PhraseReport, CypherChangedDuringAPauseStartsANewHeader) {
  // After the pair "a b" (the first look) F8 chooses cypher 7; the value's
  // next phrase comes under a new header with the new number.
  PausedSession s(1);
  s.load("a b c\n");
  ui::key_state().actions.select_cypher = [] { cypher::cypher_state().number = 7; };
  EXPECT_EQ(run_search(3, 3, to_file("C") + std::vector<int>{key::F8, key::ENTER, key::ENTER}), 2);
  EXPECT_EQ(s.read_file("PHR/C.PHR"),
            crlf(header_for(3) + entry("(1) - [1]", "a b\n") + header_for(3, 7) + entry("(2) - [1]", "c\n")));
}

TEST(PhraseReport, AValueSetNamedInTheHeaderAndGivenUpDuringAPause) {
  // English Ordinal gives the letters the values they have here, so only
  // the header tells them apart: giving the set up (F8) with the cypher
  // number unchanged still starts a new header.
  PausedSession s(1);
  s.load("a b c\n");
  cypher::use_value_set(*cypher::find_builtin_value_set("english-ordinal"));
  ui::key_state().actions.select_cypher = [] { cypher::forget_value_set(); };
  EXPECT_EQ(run_search(3, 3, to_file("S") + std::vector<int>{key::F8, key::ENTER, key::ENTER}), 2);
  const std::string line = "Phrase Value = 3     Value Set = english-ordinal    Text = T.TXT";
  EXPECT_EQ(s.read_file("PHR/S.PHR"), crlf(header(std::string(38 - line.size() / 2, ' ') + line) +
                                          entry("(1) - [1]", "a b\n") + header_for(3) +
                                          entry("(2) - [1]", "c\n")));
  core::options() = core::Options{};
}

TEST(PhraseReport, FailedWrites) {
  struct Case {
    const char* name;
    long bytes_taken;  // by the disk before it is full
    uint32_t written;
  };
  const std::vector<Case> cases = {
      {"the first phrase cannot be written", 0, 0},
      {"the disk fills after the first phrase", 400, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchSession s;
    s.load("a b c\n");
    platform::headless_fail_writes_after('C', c.bytes_taken);
    // The error box waits for a key.
    EXPECT_EQ(run_search(1, 3, to_file("FULL") + std::vector<int>{key::ENTER}), search::SEARCH_FAILED);
    platform::headless_fail_writes_after('C', -1);
    EXPECT_EQ(search::search_state().last_written, c.written);
    EXPECT_EQ(row_text(18).find("Grand Total"), std::string::npos);
  }
}

// A report of several megabytes goes out in pieces, one written while the
// next one fills: the file gets the literal walk's report byte for byte; a
// disk that fills in a later piece keeps exactly the bytes it took and ends
// the search with the box; a pause in the middle leaves whole entries.
TEST(PhraseReport, ReportsOfManyPieces) {
  std::string text;
  for (int i = 0; i < 1200; ++i) text += "a a a a a a a a a a\n";
  struct Case {
    const char* name;
    long bytes_taken;   // by the disk before it is full (-1: all)
    uint64_t pause_at;  // the look at which a key is pressed (0: none)
    std::vector<int> keys_after;
    bool whole;  // the whole report, and the literal walk's grand total
  };
  const std::vector<Case> cases = {
      {"every piece reaches the file", -1, 0, {key::ENTER}, true},
      {"the disk fills in the third piece", 2500000, 0, {key::ENTER}, false},
      {"the disk fills at the end of a piece", 2 << 20, 0, {key::ENTER}, false},
      {"a pause in the middle, then on to the end", -1, 30000, {'X', key::ENTER, key::ENTER}, true},
      {"a pause in the middle, then escape", -1, 30000, {'X', key::ESC}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PausedSession s(c.pause_at);
    search::search_state().poll_every = 1;
    s.load(text);
    const literal_walk::Outcome literal = literal_walk::run(1, 5, [] { return 6L; }, "T.TXT");
    const std::string full = crlf(literal.report);
    ASSERT_GT(full.size(), size_t{5} << 20);
    platform::headless_fail_writes_after('C', c.bytes_taken);
    const int64_t got = run_search(1, 5, to_file("BIG") + c.keys_after);
    platform::headless_fail_writes_after('C', -1);
    const std::string file = s.read_file("PHR/BIG.PHR");
    if (c.whole) {
      EXPECT_EQ(got, literal.grand_total);
      EXPECT_TRUE(file == full) << file.size() << " bytes against " << full.size();
      continue;
    }
    ASSERT_LT(file.size(), full.size());
    EXPECT_TRUE(file == full.substr(0, file.size()));
    if (c.bytes_taken >= 0) {
      EXPECT_EQ(got, search::SEARCH_FAILED);
      EXPECT_EQ(file.size(), static_cast<size_t>(c.bytes_taken));
      EXPECT_EQ(row_text(18).find("Grand Total"), std::string::npos);
    } else {
      // Abandoned: every phrase counted is in the file, and nothing more.
      EXPECT_GT(got, 0);
      size_t entries = 0;
      for (size_t at = file.find("\r\n("); at != std::string::npos; at = file.find("\r\n(", at + 1)) ++entries;
      EXPECT_EQ(static_cast<int64_t>(entries), got);
    }
  }
}

// A report of many pieces printed: through the recorder, to a host file in
// either line-feed mode (the port takes the pieces made behind the walk
// whole), with a pause in the middle, to a print command that is slow to
// take them, and to a print command that stops
// reading, whose pipe breaks in a later piece: the retry dialog, Abort, and
// on paper what went out before the break, with nothing out of order.
TEST(PhraseReport, PrintedReportsOfManyPieces) {
  std::string text;
  for (int i = 0; i < 1200; ++i) text += "a a a a a a a a a a\n";
  struct Case {
    const char* name;
    const char* target;  // "" the recorder, "FILE" a host file, else a command writing to the file
    int line_feed;
    uint64_t pause_at;
    std::vector<int> keys;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"the recorder", "", 1, 0, {key::ENTER, key::ENTER}, true},
      {"a host file, line feed on", "FILE", 1, 0, {key::ENTER, key::ENTER}, true},
      {"a host file, line feed off", "FILE", 0, 0, {key::ENTER, key::ENTER}, true},
      {"a host file, a pause in the middle", "FILE", 1, 30000, {key::ENTER, 'X', key::ENTER, key::ENTER}, true},
      // The port still writes a piece when the next one comes.
      {"a print command slow to start", "sleep 0.3; cat >", 1, 0, {key::ENTER, key::ENTER}, true},
      {"a command that stops reading", "head -c 2500000 >", 1, 0, {key::ENTER, key::ESC}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PausedSession s(c.pause_at);
    search::search_state().poll_every = 1;
    s.load(text);
    // Room for two buffers of a megabyte, not for two of 16: several pieces.
    platform::set_pool_budget(platform::pool_used() + (6 << 20));
    core::settings().line_feed = static_cast<int16_t>(c.line_feed);
    const std::string printed = s.host("LPT1.PRN");
    const std::string target = c.target;
    if (target == "FILE") platform::set_printer_target(0, printed);
    else if (!target.empty()) platform::set_printer_target(0, "|" + target + " '" + printed + "'");
    const literal_walk::Outcome literal = literal_walk::run(1, 5, [] { return 6L; }, "T.TXT");
    std::string full;
    for (char ch : literal.report) full += ch == '\n' ? std::string(c.line_feed ? "\n\r" : "\r") : std::string(1, ch);
    ASSERT_GT(full.size(), size_t{4} << 20);

    const int64_t got = run_search(1, 5, c.keys);
    const std::string paper = target.empty() ? platform::headless_printer(0).received : s.read_file("LPT1.PRN");
    if (c.whole) {
      EXPECT_EQ(got, literal.grand_total);
      EXPECT_TRUE(paper == full) << paper.size() << " bytes against " << full.size();
    } else {
      EXPECT_EQ(got, search::SEARCH_FAILED);
      EXPECT_EQ(paper.size(), 2500000u);
      EXPECT_TRUE(paper == full.substr(0, paper.size()));
      EXPECT_EQ(row_text(18).find("Grand Total"), std::string::npos);
    }
    platform::set_printer_target(0, "");
    platform::headless_printer(0) = platform::HeadlessPrinter{};
  }
}

TEST(PhraseReport, ReadOnlyReportFile) {
  // A report file that may not be written: the DOS error box, and the file
  // as it was, whether it was to be emptied or appended to.
  struct Case {
    const char* name;
    std::vector<int> alert_keys;
  };
  for (const Case& c : std::vector<Case>{{"overwrite", {key::UP, key::ENTER, key::ENTER}},
                                         {"append", {key::ENTER, key::ENTER}}}) {
    SCOPED_TRACE(c.name);
    SearchSession s;
    s.load("a b c\n");
    s.write_file("PHR/RO.PHR", "KEEP\r\n");
    std::filesystem::permissions(s.host("PHR/RO.PHR"), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read);
    EXPECT_EQ(run_search(1, 3, to_file("RO") + c.alert_keys), search::SEARCH_FAILED);
    EXPECT_EQ(s.read_file("PHR/RO.PHR"), "KEEP\r\n");
    EXPECT_EQ(search::search_state().last_written, 0u);
    std::filesystem::permissions(s.host("PHR/RO.PHR"), std::filesystem::perms::owner_all);
  }
}

TEST(PhraseReport, ReportDirectoryMissing) {
  SearchSession s;
  s.load("a b c\n");
  std::snprintf(core::settings().phrase_dir, sizeof core::settings().phrase_dir, "C:\\NOWHERE\\");
  EXPECT_EQ(run_search(1, 3, to_file("X") + std::vector<int>{key::ENTER}), search::SEARCH_FAILED);
  EXPECT_EQ(search::search_state().last_written, 0u);
}

TEST(PhraseReport, PanelMessages) {
  struct Case {
    const char* name;
    int first, last;
    std::vector<int> keys;
    std::string row18, row19;
  };
  const std::vector<Case> cases = {
      {"a range to a file", 1, 3, to_file("MSG"), "Search Range is From: 1  To: 3", "Saving to: MSG.PHR"},
      {"one value to the printer", 3, 3, {key::ENTER}, "Searching For: 3", "Saving to: Printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PausedSession s(1);
    s.load("a b c\n");
    static std::string* seen18 = nullptr;
    static std::string* seen19 = nullptr;
    std::string r18, r19;
    seen18 = &r18;
    seen19 = &r19;
    ui::key_state().actions.system_setup = [] {
      *seen18 = row_text(18);
      *seen19 = row_text(19);
    };
    run_search(c.first, c.last, c.keys + std::vector<int>{key::F10, 'X', key::ENTER, key::ENTER});
    EXPECT_NE(r18.find(c.row18), std::string::npos) << r18;
    EXPECT_NE(r19.find(c.row19), std::string::npos) << r19;
    // Messages are in reverse video, centred in the panel.
    const size_t at = r18.find(c.row18);
    EXPECT_EQ(testing_support::attribute_at(18, static_cast<int>(at)), 0x70);
    EXPECT_EQ(at, 14 + 26 - c.row18.size() / 2);
  }
}

TEST(PhraseReport, ClosingLines) {
  SearchSession s;
  s.load("a b c\n");
  platform::headless_clear_tones();
  EXPECT_EQ(run_search(1, 3, to_file("END") + std::vector<int>{'Q'}), 4);
  EXPECT_NE(row_text(18).find("Grand Total Found is 4"), std::string::npos);
  EXPECT_NE(row_text(19).find("Press any Key to Exit"), std::string::npos);
  EXPECT_EQ(testing_support::cells_text(10, 37, 5), "3    ");    // the last value searched
  EXPECT_EQ(testing_support::cells_text(16, 32, 5), "0    ");    // Current Found of that value
  EXPECT_EQ(testing_support::cells_text(16, 57, 7), "4      ");  // Grand Total Found
  ASSERT_FALSE(platform::headless_tones().empty());
  EXPECT_EQ(platform::headless_tones().back(), 4600);
}

// The finished search leaves on its panel the window of the last value's
// last step, as the walk that sums every window afresh does: START's and
// END's line numbers and the text from START.
TEST(PhraseReport, ClosingPanelShowsTheLastWindow) {
  struct Case {
    const char* name;
    std::string text;
    int first, last;
    uint16_t q_value = 17;  // above 32767 the word q counts as negative
  };
  const std::vector<Case> cases = {
      {"a word that counts as negative", "a q b\nc q\nd\n", 1, 4, 40000},
      {"a negative word last", "a b c\nq\n", 3, 3, 40000},
      {"one value, the last word alone above it", "c b a\nzz\n\n", 7, 7},
      {"one value, no phrase", "zz yy\nxx\n", 3, 3},
      {"the last word alone is below the value", "a b c\nd e\n\nf g h\n", 1, 3},
      {"the last word alone is above the value", "a b\n\nzz\n", 2, 5},
      {"empty lines after the last word", "c b a\nb\n\n\n\n", 4, 4},
      {"rows of hyphens and lone apostrophes", "abc\n-- --\n' '\nd a\nb\n", 5, 9},
      {"a phrase ends at the last word", "a b c\nc\n", 6, 6},
      {"no phrase at all", "zz yy\n\nxx\n", 1, 2},
  };
  // And texts of words, empty lines, hyphen rows and lines longer than a
  // row, made up at random.
  std::mt19937 rng(6110);
  std::vector<Case> all = cases;
  const char* words[] = {"a", "be", "zz", "of", "--", "'", "word", "q"};
  for (int k = 0; k < 30; ++k) {
    std::string t;
    const int lines = 1 + static_cast<int>(rng() % 12);
    for (int l = 0; l < lines; ++l) {
      const int n = static_cast<int>(rng() % 30);
      for (int w = 0; w < n; ++w) t += std::string(words[rng() % 8]) + " ";
      t += "\n";
    }
    t += "a\n";
    const int first = 1 + static_cast<int>(rng() % 60);
    // One value a third of the time (the exact search), some with q
    // counting as negative.
    const int last = k % 3 == 0 ? first : first + static_cast<int>(rng() % 20);
    all.push_back({"made up", t + (k % 5 == 0 ? "q a\n" : ""), first, last,
                   static_cast<uint16_t>(k % 5 == 0 ? 40000 : 17)});
  }
  for (const Case& c : all) {
    SCOPED_TRACE(c.name + (": " + c.text));
    SearchSession s;
    text::values().char_value['q'] = text::values().char_value['Q'] = c.q_value;
    text::values().word_char['q'] = text::values().word_char['Q'] = c.q_value;
    s.load(c.text);
    const literal_walk::Outcome expected =
        literal_walk::run(c.first, c.last, [] { return 6L; }, "T.TXT");
    ASSERT_TRUE(expected.shown);
    EXPECT_EQ(run_search(c.first, c.last, to_file("LAST") + std::vector<int>{'Q'}),
              static_cast<int64_t>(expected.grand_total));
    const text::TextBuffer& b = text::text_buffer();
    auto line_field = [&](const literal_walk::Pos& p) {
      std::string n = std::to_string(b.rows[p.row].line);
      return n + std::string(5 - n.size(), ' ');
    };
    EXPECT_EQ(testing_support::cells_text(12, 48, 5), line_field(expected.last_start));
    EXPECT_EQ(testing_support::cells_text(13, 48, 5), line_field(expected.last_end));
    const text::Row& r = b.rows[expected.last_start.row];
    const std::string from_start(r.text + expected.last_start.start, r.length - expected.last_start.start);
    EXPECT_EQ(row_text(15).find(from_start.substr(0, 10)) != std::string::npos, true) << row_text(15);
  }
}

// ---------------------------------------------------------------- the menu

TEST(SearchMenu, NeedsAWorkingText) {
  SearchSession s;
  platform::headless_clear_tones();
  for (int entry : {1, 2, 3}) {
    platform::headless_push_keys({key::ENTER});
    startup::run_menu_item(3, entry);  // the Search pull-down
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
  EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{700, 850, 700, 850, 700, 850}));
}

TEST(SearchMenu, Prompts) {
  struct Case {
    const char* name;
    int entry;
    std::vector<int> keys;
    std::string file;  // the report file made, "" for none
    std::string contents;
  };
  const std::vector<Case> cases = {
      {"exact value", 2, typed("3") + std::vector<int>{key::ENTER} + to_file("E") + std::vector<int>{key::ENTER},
       "PHR/E.PHR", header_for(3) + entry("(1) - [1]", "a b\n") + entry("(2) - [1]", "c\n")},
      {"escape at the exact value", 2, {key::ESC}, "", ""},
      {"an empty exact value", 2, {key::ENTER}, "", ""},
      {"a range", 3,
       typed("5") + std::vector<int>{key::ENTER} + typed("6") + std::vector<int>{key::ENTER} + to_file("R") +
           std::vector<int>{key::ENTER},
       "PHR/R.PHR", header_for(5) + entry("(1) - [1]", "b c\n") + header_for(6) + entry("(1) - [1]", "a b c\n")},
      {"escape at the range's end", 3, typed("5") + std::vector<int>{key::ENTER, key::ESC}, "", ""},
      {"a range that ends before it starts", 3,
       typed("5") + std::vector<int>{key::ENTER} + typed("3") + std::vector<int>{key::ENTER, key::ENTER}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchSession s;
    s.load("a b c\n");
    ui::put_text("MENU", ui::screen_offset(0, 0), 4);
    const std::string before = testing_support::screen_dump();
    platform::headless_push_keys(c.keys);
    startup::run_menu_item(3, c.entry);  // the Search pull-down
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    if (!c.file.empty()) {
      EXPECT_EQ(s.read_file(c.file), crlf(c.contents));
    }
    // Rows 0-23 come back as they were.
    EXPECT_EQ(testing_support::screen_dump(), before);
  }
}

TEST(SearchMenu, RangeErrorBox) {
  SearchSession s;
  s.load("a b c\n");
  static std::string* box = nullptr;
  std::string seen;
  box = &seen;
  ui::key_state().actions.system_setup = [] { *box = testing_support::screen_dump(); };
  platform::headless_clear_tones();
  platform::headless_push_keys(typed("5") + std::vector<int>{key::ENTER} + typed("3") +
                               std::vector<int>{key::ENTER, key::F10, key::ENTER});
  startup::run_menu_item(3, 3);  // the Search pull-down
  EXPECT_NE(seen.find("NUMERICAL RANGE ERROR"), std::string::npos);
  EXPECT_NE(seen.find("Is Not Logical."), std::string::npos);
  EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{700, 850}));
}

TEST(SearchMenu, FifthDigitLimit) {
  PausedSession s(1);
  s.load("a b c\n");
  static std::string* row = nullptr;
  std::string seen;
  row = &seen;
  ui::key_state().actions.system_setup = [] { *row = row_text(18); };
  platform::headless_push_keys(typed("10000") + std::vector<int>{key::ENTER} + to_file("BIG") +
                               std::vector<int>{key::F10, 'X', key::ESC});
  startup::run_menu_item(3, 2);  // the Search pull-down
  EXPECT_NE(seen.find("Searching For: 1000"), std::string::npos) << seen;
}

TEST(SearchMenu, FirstOccurrenceOpensBlockViewInScanMode) {
  SearchSession s;
  s.load("a b c\nthe end\n");
  // Block View opens on the first phrase worth 5 ("b c"), marked, with its
  // total on the status line; ESC leaves it.
  static std::string* seen = nullptr;
  std::string status, marked;
  seen = &status;
  static std::string* reversed = nullptr;
  reversed = &marked;
  ui::key_state().actions.system_setup = [] {
    *seen = testing_support::cells_text(1, 0, 17);
    *reversed = testing_support::reverse_map(3).substr(0, 8);
  };
  platform::headless_push_keys(typed("5") + std::vector<int>{key::ENTER, key::F10, key::ESC});
  startup::run_menu_item(3, 1);  // the Search pull-down
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_EQ(status, "[00001][00000005]");
  EXPECT_EQ(marked, "...###..");
}

}  // namespace
