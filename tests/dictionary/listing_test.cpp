// The printed word lists through the headless printer: exact pages of the
// lexical and numerical listings, the column and page rules over several
// pages, printer failure, the pause prompt and the options screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary_fixture.h"
#include "platform/platform.h"
#include "startup/main_menu.h"
#include "support/session.h"
#include "ui/keys.h"
#include "ui/panels.h"

namespace {

using dictionary_testing::DictSession;
using dictionary_testing::dos_lines;
using dictionary_testing::printed_lines;
using ui::key::DOWN;
using ui::key::ENTER;
using ui::key::ESC;

const std::string kDashes(37, '-');
const std::string kBar = "| |";

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
// A text centred in a width as the pages centre it: leading blanks only.
std::string centred(const std::string& text, int width) { return blanks(width / 2 - static_cast<int>(text.size()) / 2) + text; }
std::string left_heading(const std::string& text) {
  std::string middle = centred(text, 37);
  return middle + blanks(37 - static_cast<int>(middle.size())) + kBar;
}
std::string lexical_entry(const std::string& word, int value) {
  std::string v = std::to_string(value);
  return word + blanks(31 - static_cast<int>(word.size())) + blanks(6 - static_cast<int>(v.size())) + v + kBar;
}
std::string one_word(const std::string& word) { return word + blanks(37 - static_cast<int>(word.size())) + kBar; }

// The lines of a page around its body: title, cypher, range and footers.
std::vector<std::string> page_frame(int length, const std::string& title, const std::string& range, int number) {
  std::vector<std::string> page(static_cast<size_t>(length) + 1, " ");
  page[2] = centred(title, 80);
  page[4] = centred("Cypher = 6", 80);
  page[5] = blanks(77 - static_cast<int>(range.size())) + range;
  page[length - 6] = centred("Zephran", 80);
  page[length - 5] = centred("\"Computer Assisted Gematria\"", 80);
  page[length - 3] = centred("Page " + std::to_string(number), 80);
  return page;
}

void expect_page(const std::vector<std::string>& expected, const std::vector<std::string>& got, size_t first) {
  ASSERT_GE(got.size(), first + expected.size() - 1);
  for (size_t n = 1; n < expected.size(); ++n) EXPECT_EQ(got[first + n - 1], expected[n]) << "line " << n;
}

// Print Dictionary File with the lexical (1) or numerical (2) listing.
void print_working_dictionary(int entry) {
  std::vector<int> keys = {' '};
  for (int i = 1; i < entry; ++i) keys.push_back(DOWN);
  keys.push_back(ENTER);
  keys.push_back(ESC);
  platform::headless_push_keys(keys);
  startup::run_menu_item(4, 2);  // the Zephran pull-down
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

void print_current_text(int entry) {
  std::vector<int> keys = {' '};
  for (int i = 1; i < entry; ++i) keys.push_back(DOWN);
  keys.push_back(ENTER);
  keys.push_back(ESC);
  platform::headless_push_keys(keys);
  startup::run_menu_item(4, 3);  // the Zephran pull-down
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(Listing, LexicalPageAtTheDefaultLength) {
  DictSession session;
  session.write_file("DIC/NAMES.DIC", dos_lines({"Abel", "ark", "Babel", "Cain", "abel"}));
  std::strcpy(core::run_state().working_dictionary_file, "C:\\DIC\\NAMES.DIC");
  print_working_dictionary(1);
  std::vector<std::string> page = page_frame(66, "Lexically Sorted List", "[Abel - Cain]", 1);
  page[7] = kDashes + kBar;
  page[8] = left_heading("A");
  page[9] = kDashes + kBar;
  page[10] = lexical_entry("Abel", 20);  // "abel" is the same word and is left out
  page[11] = lexical_entry("ark", 30);
  page[12] = kDashes + kBar;
  page[13] = left_heading("B");
  page[14] = kDashes + kBar;
  page[15] = lexical_entry("Babel", 22);
  page[16] = kDashes + kBar;
  page[17] = left_heading("C");
  page[18] = kDashes + kBar;
  page[19] = lexical_entry("Cain", 27);
  const std::vector<std::string> got = printed_lines();
  EXPECT_EQ(got.size(), 66u);
  expect_page(page, got, 0);
  EXPECT_EQ(core::run_state().working_dictionary_file, std::string("C:\\DIC\\NAMES.DIC"));
  EXPECT_EQ(ui::key_state().dictionary_in_progress, 0);
}

TEST(Listing, NumericalPageAtTheDefaultLength) {
  DictSession session;
  session.load_text("ba ab c d e D\r\n");
  print_current_text(2);
  std::vector<std::string> page = page_frame(66, "Numerically Sorted List", "[3 - 5]", 1);
  page[7] = kDashes + kBar;
  page[8] = left_heading("3");
  page[9] = kDashes + kBar;
  page[10] = "ab" + blanks(17) + "ba" + blanks(16) + kBar;  // two words of a group share a line
  page[11] = one_word("c");
  page[12] = blanks(37) + kBar;  // the group is padded to three lines
  page[13] = kDashes + kBar;
  page[14] = left_heading("4");
  page[15] = kDashes + kBar;
  page[16] = one_word("d");  // D is the same word
  page[17] = blanks(37) + kBar;
  page[18] = blanks(37) + kBar;
  page[19] = kDashes + kBar;
  page[20] = left_heading("5");
  page[21] = kDashes + kBar;
  page[22] = one_word("e");
  const std::vector<std::string> got = printed_lines();
  EXPECT_EQ(got.size(), 66u);
  expect_page(page, got, 0);
}

// Sixty a-words, thirty b-words and ten c-words.
std::string many_words() {
  std::string text;
  for (char first : {'a', 'b', 'c'}) {
    const int n = first == 'a' ? 60 : (first == 'b' ? 30 : 10);
    for (int i = 0; i < n; ++i) {
      text += first;
      text += static_cast<char>('a' + i / 26);
      text += static_cast<char>('a' + i % 26);
      text += i % 10 == 9 ? "\r\n" : " ";
    }
  }
  return text;
}

// Cuts what was printed into pages of the given length.
std::vector<std::vector<std::string>> pages_of(const std::vector<std::string>& lines, int length) {
  std::vector<std::vector<std::string>> pages;
  for (size_t at = 0; at + static_cast<size_t>(length) <= lines.size(); at += static_cast<size_t>(length)) {
    std::vector<std::string> page(1, "");
    page.insert(page.end(), lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at) + length);
    pages.push_back(page);
  }
  return pages;
}

std::string left_of(const std::string& line) { return line.substr(0, std::min<size_t>(line.size(), 40)); }
std::string right_of(const std::string& line) { return line.size() > 40 ? line.substr(40) : ""; }

// A column's 37 characters on a line ("" when the line has none there).
std::string column_text(const std::vector<std::string>& page, int n, bool right) {
  const std::string& line = page[n];
  const std::string part = right ? right_of(line) : left_of(line);
  return part.substr(0, std::min<size_t>(part.size(), 37));
}

bool heading_at(const std::vector<std::string>& page, int n, bool right) {
  const std::string middle = column_text(page, n + 1, right);
  return column_text(page, n, right) == kDashes && column_text(page, n + 2, right) == kDashes &&
         !middle.empty() && middle[0] == ' ' && middle.find_first_not_of(' ') != std::string::npos;
}

// The body of every page keeps the column rules: a group's heading never
// starts within the last five body lines of a column, a right column only
// stands beside a full left column, and the footers sit on their lines.
void expect_column_rules(const std::vector<std::vector<std::string>>& pages, int length) {
  const int end = length - 7;
  for (size_t p = 0; p < pages.size(); ++p) {
    const auto& page = pages[p];
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(page[length - 6], centred("Zephran", 80));
    EXPECT_EQ(page[length - 3], centred("Page " + std::to_string(p + 1), 80));
    for (int n = 7; n < end; ++n) {
      if (!right_of(page[n]).empty()) {
        EXPECT_EQ(left_of(page[n]).size(), 40u) << n;
        EXPECT_EQ(left_of(page[n]).substr(37), kBar) << n;
      }
      for (bool right : {false, true})
        if (n + 2 < end && heading_at(page, n, right)) {
          EXPECT_LT(n + 5, end) << "a heading starts at line " << n;
        }
    }
    for (int n = end; n < length - 6; ++n) EXPECT_EQ(page[n], " ") << n;
  }
}

std::string repeated(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(Listing, LexicalColumnsAndPagesAtTheShortestLength) {
  DictSession session;
  core::settings().page_length = 40;
  session.load_text(many_words());
  print_current_text(1);
  const std::vector<std::string> lines = printed_lines();
  ASSERT_EQ(lines.size() % 40, 0u);
  const auto pages = pages_of(lines, 40);
  ASSERT_EQ(pages.size(), 3u);
  expect_column_rules(pages, 40);
  // Page 1: the a-heading, 23 entries in the left column, 26 in the right.
  EXPECT_EQ(left_of(pages[0][7]), kDashes + kBar);
  EXPECT_EQ(pages[0][10].substr(0, 3), "aaa");
  EXPECT_EQ(right_of(pages[0][7]).substr(0, 3), "aax");
  EXPECT_EQ(pages[0][5], blanks(77 - 11) + "[aaa - abw]");
  // The a-group goes on at the top of page 2 without a heading.
  EXPECT_EQ(pages[1][7].substr(0, 3), "abx");
  // Every sixth entry line gets dot leaders.
  EXPECT_EQ(left_of(pages[0][15]), "aaf" + repeated(" .", 16) + " 8| |");
  EXPECT_EQ(left_of(pages[0][14]), lexical_entry("aae", 7));
  EXPECT_EQ(left_of(pages[0][21]), "aal" + repeated(" .", 16) + "14| |");
  EXPECT_EQ(right_of(pages[0][12]).substr(0, 4), "abc ");
  EXPECT_NE(right_of(pages[0][12]).find(". ."), std::string::npos);
  // Page 2: the b-heading in the left column, the c-heading in the right.
  EXPECT_TRUE(heading_at(pages[1], 18, false));
  EXPECT_TRUE(heading_at(pages[1], 25, true));
  // Every word once.
  std::set<std::string> words;
  for (const auto& page : pages)
    for (int n = 7; n < 33; ++n)
      for (const std::string& column : {left_of(page[n]), right_of(page[n])})
        if (column.size() >= 3 && column[0] >= 'a' && column[0] <= 'c') words.insert(column.substr(0, 3));
  EXPECT_EQ(words.size(), 100u);
}

TEST(Listing, NumericalColumnsAndPagesAtTheShortestLength) {
  DictSession session;
  core::settings().page_length = 40;
  session.load_text(many_words());
  print_current_text(2);
  const std::vector<std::string> lines = printed_lines();
  ASSERT_EQ(lines.size() % 40, 0u);
  const auto pages = pages_of(lines, 40);
  ASSERT_GE(pages.size(), 2u);
  expect_column_rules(pages, 40);
  // Values rise through the pages: each range starts above the last one's end.
  int last_end = -1;
  for (const auto& page : pages) {
    int first = 0, last = 0;
    ASSERT_EQ(std::sscanf(page[5].c_str(), " [%d - %d]", &first, &last), 2) << page[5];
    EXPECT_LE(first, last);
    EXPECT_GE(first, last_end);
    last_end = last;
  }
}

TEST(Listing, APrinterFailureEndsTheListingAfterTheWholePages) {
  DictSession session;
  core::settings().page_length = 40;
  session.load_text(many_words());
  print_current_text(1);
  const std::string all = platform::headless_printer(0).received;
  const std::vector<std::string> lines = printed_lines();
  ASSERT_EQ(lines.size(), 120u);
  size_t first_page = 0;
  for (int n = 0; n < 40; ++n) first_page += lines[n].size() + 2;

  platform::headless_printer(0).received.clear();
  platform::headless_printer(0).time_out_after = static_cast<long>(first_page);
  // The retry dialog after the failing character: Abort. Then the options
  // come back and Esc leaves.
  platform::headless_push_keys({' ', ENTER, ' ', DOWN, ENTER, ESC});
  startup::run_menu_item(4, 3);  // the Zephran pull-down
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_EQ(platform::headless_printer(0).received, all.substr(0, first_page));
}

TEST(Listing, ThePausePromptDuringSortAndPrint) {
  struct Case {
    const char* name;
    std::string text;
    int answer;
    size_t lines;  // printed
  };
  const std::vector<Case> cases = {
      // Many words: the sort sees the key first.
      {"Esc while sorting", many_words(), ESC, 0},
      // One word needs no sort step: the key is seen before the first entry.
      {"Esc while printing", "word\r\n", ESC, 0},
      {"Return while printing", "word\r\n", ENTER, 66},
  };
  for (const Case& c : cases) {
    for (bool numeric : {false, true}) {
      DictSession session;
      session.load_text(c.text);
      ui::status_panel();
      dictionary::WordList list =
          dictionary::collect_words(text::text_buffer().text_lines, text::text_buffer().line_count);
      platform::headless_key_pending(true);
      platform::headless_push_keys({'x', c.answer});
      if (numeric)
        dictionary::numerical_listing(list);
      else
        dictionary::alphabetical_listing(list);
      EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
      EXPECT_EQ(printed_lines().size(), c.lines) << c.name << (numeric ? " numerical" : " lexical");
      dictionary::release_word_list(list);
    }
  }
}

bool called = false;
void mark_called() { called = true; }

TEST(Listing, CypherAndCharacterChangesAreRefusedOnTheOptionsScreen) {
  DictSession session;
  session.load_text("some words\r\n");
  called = false;
  ui::key_state().actions.select_cypher = mark_called;
  ui::key_state().actions.set_char_value = mark_called;
  // F8 and F6 each bring up the refusal box (one key), then Esc leaves.
  platform::headless_push_keys({' ', ui::key::F8, ' ', ui::key::F6, ' ', ESC});
  startup::run_menu_item(4, 3);  // the Zephran pull-down
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_FALSE(called);
  EXPECT_EQ(ui::key_state().dictionary_in_progress, 0);
}

TEST(Listing, HyphenModeOfTextAndDictionary) {
  struct Case {
    const char* name;
    bool dictionary;
    std::string expected_word;
  };
  for (const Case& c : {Case{"the text uses the mode in force", false, "known"},
                        Case{"a dictionary is read with the hyphen joining", true, "well-known"}}) {
    DictSession session;
    text::set_hyphen_mode(0);
    session.load_text("well-known\r\n");
    session.write_file("DIC/W.DIC", "well-known\r\n");
    std::strcpy(core::run_state().working_dictionary_file, "C:\\DIC\\W.DIC");
    if (c.dictionary)
      print_working_dictionary(1);
    else
      print_current_text(1);
    const std::vector<std::string> lines = printed_lines();
    ASSERT_GE(lines.size(), 11u) << c.name;
    EXPECT_EQ(lines[9].substr(0, c.expected_word.size() + 1), c.expected_word + " ") << c.name;
    EXPECT_EQ(text::values().hyphen_mode, 0) << c.name;
  }
}

TEST(Listing, NothingToListShowsNoOptions) {
  DictSession session;
  session.load_text("... 123 ' --\r\n");
  startup::run_menu_item(4, 3);  // the Zephran pull-down
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_TRUE(platform::headless_printer(0).received.empty());
}

TEST(Listing, DictionariesThatAreNoPlainWordLists) {
  struct Case {
    const char* name;
    std::string bytes;
    int boxes;                // keys for the loader's boxes
    std::string first_entry;  // printed line 10
  };
  std::string oversized;
  for (int i = 0; i < 65540; ++i) oversized += "w\r\n";
  const std::vector<Case> cases = {
      {"binary bytes", std::string("\x00\xff\x01zeta\x02\x1b[0m\x7f\x80 eta\r\n", 18), 0, lexical_entry("eta", 26)},
      {"words anywhere on a line", "  one two, three\r\n", 0, lexical_entry("one", 34)},
      {"no line end at the end", "last", 0, lexical_entry("last", 52)},
      {"too many lines: what was read is listed", oversized, 1, lexical_entry("w", 23)},
  };
  for (const Case& c : cases) {
    DictSession session;
    session.write_file("DIC/ODD.DIC", c.bytes);
    std::strcpy(core::run_state().working_dictionary_file, "C:\\DIC\\ODD.DIC");
    std::vector<int> keys(static_cast<size_t>(c.boxes), ' ');
    for (int k : std::vector<int>{' ', ENTER, ESC}) keys.push_back(k);
    platform::headless_push_keys(keys);
    startup::run_menu_item(4, 2);  // the Zephran pull-down
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
    const std::vector<std::string> lines = printed_lines();
    ASSERT_EQ(lines.size(), 66u) << c.name;
    EXPECT_EQ(lines[9], c.first_entry) << c.name;
  }
}

TEST(Listing, LongWordsAreCutInPrint) {
  DictSession session;
  const std::string twenty_five = "abcdefghijklmnopqrstuvwxy";
  // Both words are worth 325: one line of two words, cut to 19 and 18.
  session.load_text(twenty_five + " yxwvutsrqponmlkjihgfedcba\r\n");
  print_current_text(2);
  const std::vector<std::string> lines = printed_lines();
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[9], twenty_five.substr(0, 19) + std::string("yxwvutsrqponmlkjihgfedcba").substr(0, 18) + kBar);
}

}  // namespace
