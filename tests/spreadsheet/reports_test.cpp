// The reports: exact .SPD bytes for each spacing, the overwrite question,
// the printed strips of the printer width, the Word View pages, the plain
// print, the .WV file with Overwrite / Append / Abort, and reports that
// cannot be written whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/value_sets.h"
#include "platform/testing.h"
#include "sheet_fixture.h"
#include "support/line_ends.h"
#include "support/session.h"
#include "ui/keys.h"

namespace {

using namespace sheet_testing;
namespace key = ui::key;

using support::crlf;

// Puts the middle of the text at column 38: "Page 1" has 6 characters and gets 38 - 3 = 35 blanks.
// The text may have at most 77 characters, because the subtraction is unsigned.
std::string centred(const std::string& text) { return std::string(38 - text.size() / 2, ' ') + text + "\n"; }

// A report spacing and the line breaks it adds after a row beyond the row's own: none for 0, one
// for 1, two for 2.
struct SpacingCase {
  const char* name;
  int spacing;
  std::string after_row;
};

class SpreadsheetFile : public ::testing::TestWithParam<SpacingCase> {};

// Saves the two-word sheet under a typed name and compares the whole file, so a changed blank or
// line end shows up as well as a wrong sum.
TEST_P(SpreadsheetFile, ExactBytes) {
  SheetSession session;
  ASSERT_EQ(build("ab cd"), 0);
  spreadsheet::report_state().report_spacing = GetParam().spacing;
  platform::headless_type("two");
  // ENTER accepts the typed name and the blank answers the prompt after saving. The name comes out
  // in capitals with .SPD added.
  platform::headless_push_keys({key::ENTER, ' '});
  EXPECT_EQ(spreadsheet::file_spreadsheet(), 0);
  const std::string& gap = GetParam().after_row;
  // The gap follows each row of sums, the last one included, but not the word line. The rows keep
  // the blanks that fill their cells; the word line has none at its end.
  EXPECT_EQ(session.read_file("TWO.SPD"),
            crlf("Cypher = 6  Cycle = 11\n\nab  cd\n3   7   \n" + gap + "  10  \n" + gap));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Spacings, SpreadsheetFile,
                         ::testing::Values(SpacingCase{"single", 0, ""}, SpacingCase{"double", 1, "\n"},
                                           SpacingCase{"triple", 2, "\n\n"}),
                         [](const ::testing::TestParamInfo<SpacingCase>& info) { return std::string(info.param.name); });

TEST(SpreadsheetFileSave, ExistingFileAsksFirst) {
  SheetSession session;
  ASSERT_EQ(build("ab cd"), 0);
  session.write_file("OLD.SPD", "keep me");
  // Both ways of declining must leave the file as it was: Esc at the question, and moving down to
  // the other choice.
  for (int answer : {static_cast<int>(key::ESC), static_cast<int>(key::DOWN)}) {
    platform::headless_type("old");
    std::vector<int> keys = {key::ENTER, answer};
    // DOWN only moves the highlight and needs ENTER to choose; Esc is an answer by itself.
    if (answer == key::DOWN) keys.push_back(key::ENTER);
    platform::headless_push_keys(keys);
    EXPECT_EQ(spreadsheet::file_spreadsheet(), -1);
    EXPECT_EQ(session.read_file("OLD.SPD"), "keep me");
  }
  platform::headless_type("old");
  // The first ENTER accepts the name, the second takes the highlighted choice, which is to
  // overwrite, and the blank answers the prompt after saving.
  platform::headless_push_keys({key::ENTER, key::ENTER, ' '});
  EXPECT_EQ(spreadsheet::file_spreadsheet(), 0);
  EXPECT_EQ(session.read_file("OLD.SPD").substr(0, 22), "Cypher = 6  Cycle = 11");
  // Esc at the name: nothing written.
  platform::headless_push_keys({key::ESC});
  EXPECT_EQ(spreadsheet::file_spreadsheet(), -1);
}

TEST(SpreadsheetFileSave, BuildCypherIsQuoted) {
  SheetSession session;
  cypher::cypher_state().number = 1234;
  cypher::cypher_state().cycle_text = "3 5 ";
  ASSERT_EQ(build("ab cd"), 0);
  // The cypher in force is changed between build and save. The report must still quote 1234, the
  // one the sums were made with, and not 7.
  cypher::cypher_state().number = 7;
  platform::headless_type("c");
  platform::headless_push_keys({key::ENTER, ' '});
  EXPECT_EQ(spreadsheet::file_spreadsheet(), 0);
  // 27 characters of heading, with the blank that ends the cycle text kept, and the three that
  // follow: one line end and the start of the empty line's.
  EXPECT_EQ(session.read_file("C.SPD").substr(0, 30), "Cypher = 1234  Cycle = 3 5 \r\n\r");
}

// The value set in force at the build is named instead of the cypher, even
// after it has been given up.
TEST(SpreadsheetFileSave, BuildValueSetIsNamed) {
  SheetSession session;
  cypher::use_value_set(*cypher::find_builtin_value_set("english-ordinal"));
  ASSERT_EQ(build("ab cd"), 0);
  // Given up before saving, so the name in the report can only come from what the build recorded.
  cypher::forget_value_set();
  platform::headless_type("s");
  platform::headless_push_keys({key::ENTER, ' '});
  EXPECT_EQ(spreadsheet::file_spreadsheet(), 0);
  EXPECT_EQ(session.read_file("S.SPD"), crlf("Value Set = english-ordinal\n\nab  cd\n3   7   \n\n  10  \n\n"));
  // The options are global to the process, so they are put back to their defaults for the tests
  // that follow.
  core::options() = core::Options{};
}

// A disk that fills up half-way: the DOS error box, no "saved" prompt.
TEST(SpreadsheetFileSave, WriteFailureIsReported) {
  SheetSession session;
  std::string passage;
  for (int i = 0; i < 60; ++i) passage += "word ";
  ASSERT_EQ(build(passage), 0);
  // The 60 words alone take more than 240 characters, so the limit of 100 is reached well before
  // the report is complete.
  platform::headless_fail_writes_after('C', 100);
  arm_snap();
  platform::headless_type("full");
  // A SNAP stands before each closing key, so every box that comes up is in the snapshots,
  // whichever of them carries the text looked for.
  platform::headless_push_keys({key::ENTER, SNAP, ' ', SNAP, ' ', SNAP, ' '});
  EXPECT_EQ(spreadsheet::file_spreadsheet(), -1);
  // The prompt that follows a good save must not appear, as the user would take the cut file for a
  // whole one.
  EXPECT_EQ(snapped().find("Press any Key to Continue"), std::string::npos) << snapped();
  EXPECT_NE(snapped().find("Any Key-Continue"), std::string::npos) << snapped();
  EXPECT_NE(snapped().find("Error on Drive C:"), std::string::npos) << snapped();
  // The limit is state of the platform set by this test, so -1 takes it off again before the next
  // one writes.
  platform::headless_fail_writes_after('C', -1);
}

// A sheet, the printer's right margin and the full output expected. The margin is the width of a
// strip: a wider sheet is printed as several strips, one below the other.
struct StripCase {
  const char* name;
  std::string passage;
  int margin, spacing;
  std::string printed;
};

class PrintedStrips : public ::testing::TestWithParam<StripCase> {};

// The margin and the spacing are set after the build, so one sheet could be printed in any layout
// without building it again.
TEST_P(PrintedStrips, Layout) {
  SheetSession session;
  const StripCase& c = GetParam();
  ASSERT_EQ(build(c.passage), 0);
  core::settings().right_margin = static_cast<int16_t>(c.margin);
  spreadsheet::report_state().report_spacing = c.spacing;
  // No key is queued: the printing has to run to its end without asking anything.
  platform::headless_push_keys({});
  EXPECT_EQ(spreadsheet::print_spreadsheet(), 0);
  EXPECT_EQ(printed(), c.printed);
}

// "ab ab ab ab z": W = 4; the word line ends at column 17, but the value of
// "z" (26) reaches column 18, so a strip of 17 leaves its "6" to a second one.
INSTANTIATE_TEST_SUITE_P(
    Margins, PrintedStrips,
    ::testing::Values(
        StripCase{"one_strip_single", "ab ab ab ab z", 79, 0,
                  "Cypher = 6  Cycle = 11\n\n"
                  "ab  ab  ab  ab  z\n"
                  "3   3   3   3   26  \n"
                  "  6   6   6   29  \n"
                  "    9   9   32  \n"
                  "      12  35  \n"
                  "        38  \n"
                  "\n"},
        StripCase{"last_digit_gets_its_strip", "ab ab ab ab z", 17, 1,
                  "Cypher = 6  Cycle = 11\n\n"
                  "ab  ab  ab  ab  z\n"
                  "3   3   3   3   2\n\n"
                  "  6   6   6   29 \n\n"
                  "    9   9   32  \n\n"
                  "      12  35  \n\n"
                  "        38  \n\n"
                  "\n"
                  "6  \n\n"
                  "\n"},
        // Rows whose piece is blank are left out, spacing and all.
        StripCase{"blank_pieces_left_out", "ab ab ab ab ab ab", 10, 2,
                  "Cypher = 6  Cycle = 11\n\n"
                  "ab  ab  ab\n"
                  "3   3   3 \n\n\n"
                  "  6   6   \n\n\n"
                  "    9   9 \n\n\n"
                  "      12  \n\n\n"
                  "        15\n\n\n"
                  "\n"
                  "  ab  ab  \n"
                  "  3   3   \n\n\n"
                  "6   6   6 \n\n\n"
                  "  9   9   \n\n\n"
                  "12  12  \n\n\n"
                  "  15  \n\n\n"
                  "18  \n\n\n"
                  "\n"
                  "ab\n"
                  "3   \n\n\n"
                  "\n"}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

// A key during printing pauses it. At the pause Esc gives up the rest, and ENTER goes on without
// losing or repeating a line.
TEST(PrintSpreadsheet, PauseThenEscStops) {
  SheetSession session;
  ASSERT_EQ(build("ab cd ef"), 0);
  platform::headless_key_pending(true);
  // x causes the pause, q does not end it, and Esc stops the printing. Only the heading has gone
  // out by then, and the result is still 0.
  platform::headless_push_keys({'x', 'q', key::ESC});
  EXPECT_EQ(spreadsheet::print_spreadsheet(), 0);
  EXPECT_EQ(printed(), "Cypher = 6  Cycle = 11\n\n");

  // The printer keeps all it has received, so the output of the first run is cleared before the
  // second is compared.
  platform::headless_printer(0).received.clear();
  platform::headless_key_pending(true);
  platform::headless_push_keys({'x', key::ENTER});
  EXPECT_EQ(spreadsheet::print_spreadsheet(), 0);
  EXPECT_EQ(printed(),
            "Cypher = 6  Cycle = 11\n\nab  cd  ef\n3   7   11  \n\n  10  18  \n\n    21  \n\n\n");
}

TEST(PrintSpreadsheet, PrinterAbortEndsAtOnce) {
  SheetSession session;
  ASSERT_EQ(build("ab cd"), 0);
  platform::headless_printer(0).status = 0;  // not selected
  // The printer box, then "Abort Printing".
  platform::headless_push_keys({' ', key::DOWN, key::ENTER});
  // Giving up at the printer box returns -1, unlike Esc at a pause, which returns 0.
  EXPECT_EQ(spreadsheet::print_spreadsheet(), -1);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(PrintMenu, SpacingStepsAndExit) {
  SheetSession session;
  ASSERT_EQ(build("ab cd"), 0);
  arm_snap();
  // Two DOWNs reach the spacing item each time, so the menu starts from its first item again after
  // a change. Each SNAP records the item after one step.
  platform::headless_push_keys({key::DOWN, key::DOWN, key::ENTER, SNAP, key::DOWN, key::DOWN, key::ENTER,
                                SNAP, key::DOWN, key::DOWN, key::ENTER, SNAP, key::ESC});
  spreadsheet::spreadsheet_print_menu();
  const std::string& s = snapped();
  // The spacing starts at double, so the steps show TRIPLE, SINGLE and DOUBLE. Each search starts
  // where the one before matched, which checks the order as well as the words.
  const size_t single = s.find("Change Report Spacing [ TRIPLE ]");
  EXPECT_NE(single, std::string::npos) << s;
  EXPECT_NE(s.find("Change Report Spacing [ SINGLE ]", single), std::string::npos);
  EXPECT_NE(s.find("Change Report Spacing [ DOUBLE ]", s.find("[ SINGLE ]")), std::string::npos);
  // Three steps go once round the three spacings and end at double again, the value 1.
  EXPECT_EQ(spreadsheet::report_state().report_spacing, 1);
}

// ---------------------------------------------------------------- Word View

// The Word View buffer of the whole "ab cd" sheet.
void word_view_of_two_words() {
  // ASSERT needs a function that returns void, and a failure here leaves only this helper: the
  // calling test goes on.
  ASSERT_EQ(build("ab cd"), 0);
  const spreadsheet::Spreadsheet& s = spreadsheet::sheet();
  // 8 columns, two cells of 4, make a single chunk. The count is 4: three records for the chunk,
  // namely words, values and a blank line, and one more.
  ASSERT_EQ(spreadsheet::build_word_view(s.word_line, spreadsheet::line_text(2, 0, 8), 8, 4), 4);
  // build_word_view is given only the texts and widths, so the cypher and cycle the heading quotes
  // are copied from the sheet here.
  spreadsheet::word_view_buffer().report_cypher = s.build_cypher;
  spreadsheet::word_view_buffer().report_cycle = s.build_cycle;
}

// The heading as far as the total, then the given number of empty lines, which differs by report:
// 2 in the file, 4 in the plain print.
std::string wv_header(int empty_lines) {
  return centred("Zephran Word View") + "\n" + centred("Text Segment from File \"WORK.TXT\"") + "\n" +
         centred("Cypher = 6  Cycle = 11   Text Segment Total = 10") + std::string(empty_lines, '\n');
}
// The third line is not empty but 8 blanks, as wide as the chunk.
const std::string kBody = "ab  cd  \n3   7   \n        \n";
const std::string kRule = std::string(77, '-') + "\n\n";

TEST(WordViewFile, NewOverwriteAppendAbort) {
  SheetSession session;
  word_view_of_two_words();
  const std::string report = wv_header(2) + kBody;
  platform::headless_type("wvrep");
  // The name is typed only this once; the later saves accept the name offered with ENTER.
  platform::headless_push_keys({key::ENTER, ' '});
  EXPECT_EQ(spreadsheet::file_word_view(4, "10"), 0);
  EXPECT_EQ(session.read_file("WVREP.WV"), crlf(report));

  // The name is offered again; the file exists: Append is highlighted.
  arm_snap();
  // The first SNAP catches the name being offered again, the second the question about the
  // existing file. The ENTER after it takes the highlighted Append.
  platform::headless_push_keys({SNAP, key::ENTER, SNAP, key::ENTER, ' '});
  EXPECT_EQ(spreadsheet::file_word_view(4, "10"), 0);
  // Appending puts a rule between the old report and the new one, and leaves the old text
  // unchanged.
  EXPECT_EQ(session.read_file("WVREP.WV"), crlf(report + kRule + report));
  EXPECT_NE(snapped().find("WVREP"), std::string::npos);
  EXPECT_NE(snapped().find("File WVREP.WV exists!"), std::string::npos) << snapped();

  // Abort File Save, and Esc: the file stays.
  platform::headless_push_keys({key::ENTER, key::DOWN, key::ENTER});
  EXPECT_EQ(spreadsheet::file_word_view(4, "10"), -1);
  platform::headless_push_keys({key::ENTER, key::ESC});
  EXPECT_EQ(spreadsheet::file_word_view(4, "10"), -1);
  EXPECT_EQ(session.read_file("WVREP.WV"), crlf(report + kRule + report));

  // Overwrite.
  platform::headless_push_keys({key::ENTER, key::UP, key::ENTER, ' '});
  EXPECT_EQ(spreadsheet::file_word_view(4, "10"), 0);
  EXPECT_EQ(session.read_file("WVREP.WV"), crlf(report));
}

TEST(WordViewFile, WriteFailureIsReported) {
  SheetSession session;
  word_view_of_two_words();
  // The title line alone is 30 blanks and 17 characters, so the limit of 40 already falls inside
  // the first line.
  platform::headless_fail_writes_after('C', 40);
  arm_snap();
  platform::headless_type("wvfull");
  platform::headless_push_keys({key::ENTER, SNAP, ' ', SNAP, ' ', SNAP, ' '});
  EXPECT_EQ(spreadsheet::file_word_view(4, "10"), -1);
  EXPECT_EQ(snapped().find("Press any Key to Continue"), std::string::npos) << snapped();
  platform::headless_fail_writes_after('C', -1);
}

TEST(WordViewPrint, Plain) {
  SheetSession session;
  word_view_of_two_words();
  platform::headless_push_keys({' '});
  EXPECT_EQ(spreadsheet::print_word_view_plain(4, "10"), 0);
  // The plain print has a rule before and after the report, so that reports printed one after
  // another stay apart.
  EXPECT_EQ(printed(), kRule + wv_header(4) + kBody + kRule);
}

// Pages of page_length lines: the header, the body, the footer with the page
// number on line P - 3.
std::vector<std::vector<std::string>> pages_of(const std::string& text, int page_length) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    // Every line of the text must end in a newline. Without one, find gives npos, end + 1 becomes
    // 0 and the loop would start over from the beginning.
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<std::vector<std::string>> pages;
  // The last page takes the lines that are left and may be short; the test that uses the pages
  // checks their length itself.
  for (size_t i = 0; i < lines.size(); i += static_cast<size_t>(page_length))
    pages.emplace_back(lines.begin() + i, lines.begin() + std::min(lines.size(), i + page_length));
  return pages;
}

// body_lines gives the records expected on each page, and its size the number of pages. Its
// numbers add up to three records a chunk: 30 chunks make 51 + 39 = 90.
struct PageCase {
  const char* name;
  int chunks, page_length;
  std::vector<int> body_lines;  // per page
};

class FormattedPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(FormattedPages, EveryPageFull) {
  SheetSession session;
  const PageCase& c = GetParam();
  core::settings().page_length = static_cast<int16_t>(c.page_length);
  std::string words, values;
  for (int k = 0; k < c.chunks; ++k) {
    // Each chunk is a label of 4 characters and 68 blanks, 72 columns in all. Counting from 100
    // keeps every label the same length, so each one falls at the start of its chunk.
    words += "c" + std::to_string(100 + k) + std::string(68, ' ');
    values += "v" + std::to_string(100 + k) + std::string(68, ' ');
  }
  const int count = spreadsheet::build_word_view(words, values, 72 * c.chunks, 8);
  // Three records a chunk and one more: record 0 is not part of the printed body, which is why the
  // count below starts at 1.
  ASSERT_EQ(count, 3 * c.chunks + 1);
  platform::headless_push_keys({' '});
  EXPECT_EQ(spreadsheet::print_word_view_formatted(count, "5"), 0);
  const auto pages = pages_of(printed(), c.page_length);
  ASSERT_EQ(pages.size(), c.body_lines.size());
  // Runs on across the pages, so a record lost or printed twice at a page break shifts all that
  // follow.
  int record = 1;
  for (size_t p = 0; p < pages.size(); ++p) {
    const auto& page = pages[p];
    ASSERT_EQ(page.size(), static_cast<size_t>(c.page_length)) << "page " << p + 1;
    EXPECT_EQ(page[0] + "\n", centred("Zephran Word View"));
    EXPECT_EQ(page[7], "");
    for (int i = 0; i < c.body_lines[p]; ++i, ++record) {
      const std::string& line = page[8 + i];
      // The records come in threes: words, values, blank line. Record 52, the first on the second
      // page of 66 lines, gives k = 51 / 3 = 17 and remainder 0, the words of chunk 17.
      const int k = (record - 1) / 3;
      switch ((record - 1) % 3) {
        case 0: EXPECT_EQ(line.substr(0, 4), "c" + std::to_string(100 + k)); break;
        case 1: EXPECT_EQ(line.substr(0, 4), "v" + std::to_string(100 + k)); break;
        default: EXPECT_EQ(line, std::string(72, ' ')); break;
      }
    }
    // A page with few records is filled with empty lines, so the footer stands at the same height
    // on each page.
    for (int i = 8 + c.body_lines[p]; i < c.page_length - 7; ++i) EXPECT_EQ(page[i], "") << i;
    EXPECT_EQ(page[c.page_length - 7] + "\n", centred("Zephran"));
    EXPECT_EQ(page[c.page_length - 6] + "\n", centred("\"Computer Assisted Gematria\""));
    EXPECT_EQ(page[c.page_length - 4] + "\n", centred("Page " + std::to_string(p + 1)));
    EXPECT_EQ(page[c.page_length - 3] + page[c.page_length - 2] + page[c.page_length - 1], "");
  }
  // All records have been met, since record ends one past the last: 3 * 30 + 1 = 91 for 30 chunks.
  EXPECT_EQ(record, count);
}

// The body has 15 lines fewer than the page, 8 for the heading and 7 for the footer: 51 of 66, or
// 15 of 30. 17 chunks make exactly 51 records and fill one page.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FormattedPages,
    ::testing::Values(PageCase{"two_pages", 30, 66, {51, 39}},
                      // The last record ends the page: no page of footer alone.
                      PageCase{"last_record_ends_a_page", 17, 66, {51}},
                      PageCase{"one_short_page", 2, 66, {6}},
                      PageCase{"short_pages", 12, 30, {15, 15, 6}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(WordViewPrintMenu, RemembersTheChoice) {
  SheetSession session;
  word_view_of_two_words();
  arm_snap();
  // Plain print (item 2), then the menu comes back on item 2: ENTER prints
  // again; Esc leaves.
  platform::headless_push_keys({key::DOWN, key::ENTER, ' ', key::ENTER, ' ', key::ESC});
  EXPECT_EQ(spreadsheet::word_view_print_menu(4, "10"), 0);
  // Two complete prints, each with its own rules, so two rules meet in the middle.
  EXPECT_EQ(printed(), kRule + wv_header(4) + kBody + kRule + kRule + wv_header(4) + kBody + kRule);
  EXPECT_EQ(spreadsheet::report_state().word_view_choice, 2);
}

}  // namespace

namespace {

// A spreadsheet of a text read from UTF-8 is saved in UTF-8; its layout (one
// column a character) is the one of the same text in code page 737.
TEST(SpreadsheetFileSave, TextReadFromUtf8IsSavedInUtf8) {
  SheetSession session;
  core::options().charset = core::Charset::greek;
  for (int i = 0; i < 4; ++i) {  // alpha, beta, gamma, delta: 1-4
    // 152 to 155 are the codes of the four letters in code page 737, the same bytes as \x98 to
    // \x9B in the passage below.
    text::values().char_value[152 + i] = static_cast<uint16_t>(i + 1);
    text::values().word_char[152 + i] = static_cast<uint16_t>(i + 1);
  }
  session.write_file("WORK.TXT", "\xCE\xB1\xCE\xB2 \xCE\xB3\xCE\xB4\n");
  ASSERT_EQ(text::load_text("C:\\WORK.TXT"), 1);
  // The passage is given in the code page, one byte a letter, although the file holds two bytes
  // for each. The cells are therefore 4 wide, as for "ab cd".
  ASSERT_EQ(build("\x98\x99 \x9A\x9B"), 0);
  platform::headless_type("greek");
  platform::headless_push_keys({key::ENTER, ' '});
  EXPECT_EQ(spreadsheet::file_spreadsheet(), 0);
  // The letters are turned back into UTF-8 only on the way out; the blanks between the words are
  // still counted in characters.
  EXPECT_EQ(session.read_file("GREEK.SPD"),
            crlf("Cypher = 6  Cycle = 11\n\n\xCE\xB1\xCE\xB2  \xCE\xB3\xCE\xB4\n3   7   \n\n  10  \n\n"));
  // The character set is global like the value set's options, so it is set back for the tests that
  // follow.
  core::options().charset = core::Charset::latin;
}

}  // namespace
