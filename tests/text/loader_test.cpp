// Reading text files into stored lines: text mode, control codes, the split
// of very long lines, the ending empty line, and texts that cannot be read
// whole or at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "startup/handoff.h"
#include "text_fixture.h"
#include "ui/keys.h"

namespace {

using text_testing::TextSession;

// One table entry: the raw bytes of a file and the lines they must be stored as. The bytes are a
// std::string and not a C string, so that a case can hold a NUL; "x\0y\n" needs its explicit
// length of 4 for that.
struct LoaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // the stored lines, ending empty line included
};

std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// A line feed is stored as a blank at the end of its line, so "abc\n" gives "abc " but "abc" stays
// "abc". A piece holds 16383 characters and closes as soon as it is full. The line feed after
// exactly 16383 therefore lands alone in a new piece, " ", and 40000 characters split into 16383,
// 16383 and 7234.
std::vector<LoaderCase> loader_cases() {
  return {
      {"empty file", "", {""}},
      {"no final line feed", "abc", {"abc", ""}},
      {"line feed becomes a space", "abc\n", {"abc ", ""}},
      {"empty lines", "\n\n", {" ", " ", ""}},
      {"tab is one space", "a\tb\n", {"a b ", ""}},
      {"carriage return vanishes", "AB\rCD\n", {"ABCD ", ""}},
      {"CR LF pairs", "ab\r\ncd\r\n", {"ab ", "cd ", ""}},
      {"Ctrl-Z ends the file", std::string("one\x1Atwo\nthree\n"), {"one", ""}},
      {"NUL byte", std::string("x\0y\n", 4), {"x y ", ""}},
      {"control codes", std::string("\x01\x1b\x0c\x7f\n"), {"   \x7f ", ""}},
      {"bytes above 127 stay", "caf\xc3\xa9 \x82\xff\n", {"caf\xc3\xa9 \x82\xff ", ""}},
      {"line of exactly the piece size", repeat('q', 16383) + "\n", {repeat('q', 16383), " ", ""}},
      {"long line in two pieces", repeat('w', 16383) + "tail\n", {repeat('w', 16383), "tail ", ""}},
      {"very long line in three pieces", repeat('e', 40000),
       {repeat('e', 16383), repeat('e', 16383), repeat('e', 40000 - 2 * 16383), ""}},
  };
}

TEST(TextLoader, BytesBecomeStoredLines) {
  for (const LoaderCase& c : loader_cases()) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load(c.bytes);
    EXPECT_EQ(s.lines(), c.lines);
    EXPECT_EQ(text::text_buffer().line_count, c.lines.size());
    // Every stored line is covered by its rows, in order, and the entry at
    // row_limit is an empty row.
    const text::TextBuffer& b = text::text_buffer();
    // Gathers the text of the rows under the line each row names. Line numbers start at 1, hence
    // the - 1 when indexing.
    std::vector<std::string> joined(c.lines.size());
    for (int r = 1; r < b.row_limit; ++r) {
      // A row points into its stored line and is not ended by a NUL of its own, so the length is
      // needed to stop at the row's end.
      joined[b.rows[r].line - 1] += std::string(b.rows[r].text, b.rows[r].length);
    }
    // Wherever the rows were cut, joining them must give back the line; a character lost, doubled
    // or out of order between two rows shows here.
    EXPECT_EQ(joined, c.lines);
    EXPECT_EQ(b.rows[b.row_limit].length, 0);
  }
}

TEST(TextLoader, EmptyFileHasOneEmptyRow) {
  TextSession s;
  s.load("");
  EXPECT_EQ(text::text_buffer().line_count, 1);
  // row_limit is one past the last row, so 2 means a single row, number 1. With no text loaded it
  // is 1.
  EXPECT_EQ(text::text_buffer().row_limit, 2);
  EXPECT_EQ(text::text_row(1).length, 0);
}

TEST(TextLoader, LoadingSetsTheWorkingTextAndShowsNoLeftovers) {
  TextSession s;
  s.load("first text\n", "ONE.TXT");
  EXPECT_STREQ(core::run_state().working_text_file, "C:\\ONE.TXT");
  // The progress lines are gone once the text is in.
  EXPECT_EQ(testing_support::cells_text(4, 1, 20).find("Loading"), std::string::npos);
  EXPECT_EQ(testing_support::cells_text(5, 1, 20).find("Please"), std::string::npos);
}

TEST(TextLoader, FileThatCannotBeOpenedKeepsThePreviousText) {
  TextSession s;
  s.load("kept text\n", "KEEP.TXT");
  // The keys are queued before the call because the load reads them while it runs. How many it
  // takes is not checked here.
  platform::headless_push_keys({ui::key::ESC, ui::key::ESC, ui::key::ESC});
  EXPECT_LT(text::load_text("C:\\MISSING.TXT"), 0);
  EXPECT_STREQ(core::run_state().working_text_file, "C:\\KEEP.TXT");
  // Name and text must stay in step after a failed load: both still belong to KEEP.TXT.
  ASSERT_TRUE(text::text_loaded());
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"kept text ", ""}));
}

TEST(TextLoader, FileThatCannotBeOpenedWithNoTextLeavesNone) {
  TextSession s;
  platform::headless_push_keys({ui::key::ESC, ui::key::ESC, ui::key::ESC});
  EXPECT_LT(text::load_text("C:\\MISSING.TXT"), 0);
  EXPECT_FALSE(text::text_loaded());
  EXPECT_EQ(text::text_buffer().line_count, 1);
  // A limit of 1 makes a loop from row 1 up to row_limit run zero times, although line_count is
  // still 1.
  EXPECT_EQ(text::text_buffer().row_limit, 1);
}

TEST(TextLoader, DirectoryNamedAsTextIsRefusedWithoutHalfState) {
  TextSession s;
  s.load("kept\n", "KEEP.TXT");
  // Writing a file below SUB.TXT makes SUB.TXT a directory, so the path exists but cannot be read
  // as a text.
  s.write_file("SUB.TXT/X", "x");
  platform::headless_push_keys({ui::key::ESC, ui::key::ESC, ui::key::ESC});
  EXPECT_LT(text::load_text("C:\\SUB.TXT"), 0);
  EXPECT_STREQ(core::run_state().working_text_file, "C:\\KEEP.TXT");
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"kept ", ""}));
}

TEST(TextLoader, TooManyRowsStopsWithTheBoxAndKeepsWhatWasRead) {
  TextSession s;
  std::string many;
  // Each line takes one row, so the whole text would need 40001 rows with its ending line.
  for (int i = 0; i < 40000; ++i) many += "ab\n";
  s.write_file("MANY.TXT", many);
  platform::headless_clear_tones();
  platform::headless_push_keys({ui::key::ESC});
  // A text cut short still counts as loaded: the result is 1, not a negative number as for a file
  // that cannot be opened.
  ASSERT_EQ(text::load_text("C:\\MANY.TXT"), 1);
  const text::TextBuffer& b = text::text_buffer();
  EXPECT_LE(b.row_limit, text::kMaxRowLimit);
  // The lower bound shows that the load went on until near the limit and did not give up early.
  EXPECT_GT(b.row_limit, 32000);
  // The text still ends with its empty line, and every row number fits.
  EXPECT_STREQ(text::text_line(b.line_count), "");
  EXPECT_STREQ(text::text_line(b.line_count - 1), "ab ");
  // The last row belongs to the last line, so lines and rows stopped at the same place.
  EXPECT_EQ(text::text_row(b.row_limit - 1).line, b.line_count);
  // The box beeps.
  const std::vector<uint16_t>& tones = platform::headless_tones();
  ASSERT_GE(tones.size(), 2u);
  EXPECT_EQ(tones[0], 700);
  EXPECT_EQ(tones[1], 850);
  // The one ESC was consumed, so something did wait for a key; had no box opened, it would still
  // be queued.
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(TextLoader, LongLinesCountTheirRowsAgainstTheLimit) {
  TextSession s;
  // 400 characters of words: six rows each.
  std::string line;
  while (line.size() < 400) line += "word ";
  line += "\n";
  std::string text;
  // 7000 lines of six rows make 42000 rows, so the row limit is reached while the number of lines
  // is still far below it.
  for (int i = 0; i < 7000; ++i) text += line;
  s.write_file("WIDE.TXT", text);
  platform::headless_push_keys({ui::key::ESC});
  ASSERT_EQ(text::load_text("C:\\WIDE.TXT"), 1);
  const text::TextBuffer& b = text::text_buffer();
  EXPECT_LE(b.row_limit, text::kMaxRowLimit);
  // 7001 would be the whole text: 7000 lines and the ending empty one.
  EXPECT_LT(b.line_count, 7001);
  EXPECT_STREQ(text::text_line(b.line_count), "");
}

TEST(TextLoader, MemoryBelowAQuarterStopsAfterTheLineThatCrossedIt) {
  TextSession s;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "a line of the text that fills memory\n";
  s.write_file("BIG.TXT", text);
  // The budget leaves 100000 bytes above what is in use. The text alone is 2000 lines of 37 bytes,
  // 74000 in all, before any tables.
  platform::set_pool_budget(platform::pool_used() + 100000);
  // Read after the budget is set, so that the baseline describes the small pool and not the one
  // before it.
  core::run_state().memory_baseline = static_cast<uint32_t>(platform::pool_available());
  platform::headless_clear_tones();
  platform::headless_push_keys({ui::key::ESC});
  ASSERT_EQ(text::load_text("C:\\BIG.TXT"), 1);
  const text::TextBuffer& b = text::text_buffer();
  EXPECT_GT(b.line_count, 10);
  EXPECT_LT(b.line_count, 2001);
  EXPECT_STREQ(text::text_line(b.line_count), "");
  // The last line read is stored whole: the load stops between lines, never inside one.
  EXPECT_STREQ(text::text_line(b.line_count - 1), "a line of the text that fills memory ");
  EXPECT_FALSE(platform::headless_tones().empty());
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  text::release_text();
  // The budget outlives this test's text, so it is raised again to 256 MiB for whatever runs next.
  platform::set_pool_budget(256u << 20);
}

TEST(TextLoader, ReloadingReleasesThePreviousText) {
  TextSession s;
  s.load("one\n", "A.TXT");
  size_t used = platform::pool_used();
  s.load("two\n", "B.TXT");
  // "one\n" and "two\n" are equally long, so equal use means that nothing of the first text was
  // left behind.
  EXPECT_EQ(platform::pool_used(), used);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"two ", ""}));
  text::release_text();
  EXPECT_FALSE(text::text_loaded());
  EXPECT_EQ(text::text_buffer().line_count, 1);
  EXPECT_EQ(text::text_buffer().row_limit, 1);
}

TEST(TextLoader, DictionaryReaderOwnsItsTable) {
  TextSession s;
  s.write_file("WORDS.DIC", "alpha\nbeta\n");
  text::LineTable t = text::load_text_file("C:\\WORDS.DIC", 0);
  ASSERT_NE(t.lines, nullptr);
  EXPECT_EQ(t.line_count, 3);
  EXPECT_STREQ(t.lines[1], "alpha ");
  EXPECT_STREQ(t.lines[2], "beta ");
  EXPECT_STREQ(t.lines[3], "");
  // The table is handed to the caller and does not become the working text, so the caller must
  // release it with free_line_table.
  EXPECT_FALSE(text::text_loaded());
  text::free_line_table(t);
  EXPECT_EQ(t.lines, nullptr);
}

}  // namespace

namespace {

// Any bytes at all: a binary file loads as text whose lines hold no control
// codes, whose rows cover every line, and the views walk it to the end.
TEST(TextLoader, BinaryFileLoadsAndTheViewsWalkIt) {
  // A fixed seed gives the same four files on every run, so a failing trial can be repeated.
  std::mt19937 random(99);
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE(trial);
    TextSession s;
    std::string bytes;
    size_t size = 20000 + static_cast<size_t>(random() % 60000);
    for (size_t i = 0; i < size; ++i) {
      // Few Ctrl-Z bytes, or the file would end almost at once.
      uint8_t b = static_cast<uint8_t>(random());
      bytes += static_cast<char>(b == 26 ? 'z' : b);
    }
    s.load(bytes);
    const text::TextBuffer& b = text::text_buffer();
    for (int l = 1; l <= b.line_count; ++l) {
      std::string line = text::text_line(l);
      ASSERT_LE(line.size(), static_cast<size_t>(text::kMaxStoredLine));
      // Without the cast, bytes above 127 would count as negative where char is signed and fail
      // the check.
      for (char c : line) ASSERT_GE(static_cast<uint8_t>(c), 32);
    }
    EXPECT_STREQ(text::text_line(b.line_count), "");
    std::vector<int> keys;
    for (int i = 0; i < 60; ++i) {
      keys.push_back(i % 3 == 0 ? ui::key::PGDN : ui::key::RIGHT);
      if (i == 5) keys.push_back('+');
    }
    keys.push_back(ui::key::END);
    keys.push_back(ui::key::END);
    keys.push_back(ui::key::LEFT);
    keys.push_back('L');
    platform::headless_push_keys(keys);
    // The closing L makes Block View return 2; in Line View below, B gives 1. No key may be left
    // over after both.
    EXPECT_EQ(text::block_view(0), 2);
    platform::headless_push_keys({ui::key::END, ui::key::END, ui::key::RIGHT, ui::key::PGUP, 'B'});
    EXPECT_EQ(text::line_view(), 1);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
  }
}

}  // namespace

namespace {

TEST(SelectTextFile, ChoosingCancellingAndNothingToChoose) {
  struct SelectCase {
    const char* name;
    bool with_file;
    const char* pattern;
    std::vector<int> keys;
    // 1 when a file was loaded, -2 when the choice was cancelled, -1 when nothing matched. In the
    // last two the old text must stay.
    int result;
    const char* working_text;
  };
  const SelectCase cases[] = {
      {"a file is chosen and loaded", true, "C:\\TEXTS\\*.TXT", {ui::key::END, ui::key::ENTER}, 1,
       "C:\\TEXTS\\A.TXT"},
      {"escape cancels", true, "C:\\TEXTS\\*.TXT", {ui::key::ESC}, -2, "C:\\OLD.TXT"},
      // An empty root lists nothing at all.
      {"no file matches", false, "D:\\*.TXT", {ui::key::ESC}, -1, "C:\\OLD.TXT"},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load("old text\n", "OLD.TXT");
    s.add_drive('D');
    if (c.with_file) s.write_file("TEXTS/A.TXT", "chosen text\n");
    // Sets a pattern first, so that there is a buffer for the next line to overwrite with the
    // case's own.
    startup::set_text_file_pattern_from("C:\\TEXTS\\A.TXT");
    std::snprintf(startup::text_file_pattern(), 64, "%s", c.pattern);
    platform::headless_push_keys(c.keys);
    EXPECT_EQ(text::select_text_file(), c.result);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_STREQ(core::run_state().working_text_file, c.working_text);
    ASSERT_TRUE(text::text_loaded());
    EXPECT_EQ(s.lines()[0], c.result == 1 ? "chosen text " : "old text ");
  }
}

TEST(SelectTextFile, NextSelectionStartsWhereTheLastEnded) {
  TextSession s;
  // With no pattern kept from earlier, the selection has to start from text_dir in the settings.
  startup::discard_text_file_pattern();
  s.write_file("TEXTS/A.TXT", "chosen text\n");
  std::snprintf(core::settings().text_dir, 64, "C:\\TEXTS\\");
  platform::headless_push_keys({ui::key::END, ui::key::ENTER});
  ASSERT_EQ(text::select_text_file(), 1);
  ASSERT_NE(startup::text_file_pattern(), nullptr);
  // What is kept is the directory of the chosen file with *.*, not the file's own name.
  EXPECT_STREQ(startup::text_file_pattern(), "C:\\TEXTS\\*.*");
}

}  // namespace

namespace {

// A table read for its caller (a dictionary) is bounded by memory alone; the
// working text keeps its rows' signed line numbers and stops much sooner.
TEST(TextLoader, LineCountLimitsOfATableOfItsOwn) {
  struct LimitCase {
    int lines;
    uint32_t line_count;
    bool box;
  };
  // 70000 lines do not fit in 16 bits, so the count must be wider than that. Each count is one
  // above the lines written, for the ending empty line.
  const LimitCase cases[] = {{40000, 40001, false}, {70000, 70001, false}};
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.lines);
    TextSession s;
    std::string text;
    for (int i = 0; i < c.lines; ++i) text += "w\n";
    s.write_file("WORDS.DIC", text);
    platform::headless_clear_tones();
    if (c.box) platform::headless_push_keys({ui::key::ESC});
    text::LineTable t = text::load_text_file("C:\\WORDS.DIC", 0);
    ASSERT_NE(t.lines, nullptr);
    EXPECT_EQ(t.line_count, c.line_count);
    EXPECT_STREQ(t.lines[t.line_count], "");
    EXPECT_STREQ(t.lines[t.line_count - 1], "w ");
    EXPECT_EQ(t.stopped != 0, c.box);
    EXPECT_EQ(platform::headless_tones().empty(), !c.box);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    text::free_line_table(t);
  }
}

}  // namespace

// Block View shows the first 77 characters of a row, so a row of the shipped
// sample text that carried a 78th character other than the line's ending
// space would show a word cut short ("...and yo").
TEST(TextLoader, SampleTextRowsFitTheBlockViewWidth) {
  std::string source = __FILE__;
  source.erase(source.rfind("/tests/"));
  // The source tree is found from this file's own path, unless the environment names another.
  if (const char* dir = std::getenv("ZEPHRAN_SOURCE_DIR")) source = dir;
  std::ifstream in(source + "/data/dist/CODEXA.TXT", std::ios::binary);
  ASSERT_TRUE(in) << "sample text missing";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TextSession s;
  s.load(bytes, "CODEXA.TXT");
  const std::vector<std::string> rows = s.rows();
  // Keeps the loop below from passing on a text that loaded as next to nothing.
  ASSERT_GT(rows.size(), 40u);
  for (const std::string& row : rows) {
    // Blanks at the end do not count. For a row of blanks alone, find_last_not_of gives npos, and
    // npos + 1 wraps to 0, so the shown part is empty.
    const std::string shown = row.substr(0, row.find_last_not_of(' ') + 1);
    EXPECT_LE(shown.size(), 77u) << "row cut on screen: " << row;
  }
}
