// Cutting stored lines into display rows: the word-boundary rule, runs that
// have no word to cut before, and cutting again when the word table changes.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text_fixture.h"

namespace {

using text_testing::TextSession;

std::vector<std::string> cut(const std::string& line) {
  std::vector<std::string> rows;
  text::cut_line(line.c_str(), static_cast<int>(line.size()),
                 [&](int start, int length) { rows.push_back(line.substr(start, length)); });
  return rows;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct CutCase {
  const char* name;
  std::string line;
  std::vector<std::string> rows;
};

TEST(RowCutting, LinesBecomeRows) {
  text_testing::plain_letter_values();
  const std::string story =
      "In the beginning was the word and the word was with the number and the number was "
      "the word ";
  const std::vector<CutCase> cases = {
      {"short line", "a short line ", {"a short line "}},
      {"empty line", "", {""}},
      {"77 characters and the line feed's space", std::string(77, 'x') + " ",
       {std::string(77, 'x') + " "}},
      {"79 characters: the word past the width goes on", repeat("abcd ", 15) + "abcd",
       {repeat("abcd ", 15), "abcd"}},
      {"the row closes before the last completed word",
       story,
       {"In the beginning was the word and the word was with the number and the ",
        "number was the word "}},
      {"a run of equals signs", std::string(100, '='), {std::string(77, '='), std::string(23, '=')}},
      {"equals signs then words", std::string(90, '=') + " and more",
       {std::string(77, '='), std::string(13, '=') + " and more"}},
      {"a hundred digits", repeat("0123456789", 10), {repeat("0123456789", 7) + "0123456", "789" + repeat("0123456789", 2)}},
      {"a word then a long run of separators", "word" + std::string(200, '.'),
       {"word" + std::string(73, '.'), std::string(77, '.'), std::string(50, '.')}},
      {"two words too long for one row", std::string(40, 'a') + " " + std::string(50, 'b'),
       {std::string(40, 'a') + " ", std::string(50, 'b')}},
      {"a word longer than a row goes on on the next rows", std::string(200, 'q') + " tail",
       {std::string(77, 'q'), std::string(77, 'q'), std::string(46, 'q') + " tail"}},
      {"a one-letter word in the 78th column goes on", std::string(76, 'a') + " I am",
       {std::string(76, 'a') + " ", "I am"}},
      {"blanks past the width stay on the row", std::string(77, 'a') + "   next",
       {std::string(77, 'a') + "  ", " next"}},
      {"blanks then a run longer than a row", "  " + std::string(90, 'z'),
       {"  ", std::string(77, 'z'), std::string(13, 'z')}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cut(c.line), c.rows);
    EXPECT_EQ(text::count_line_rows(c.line.c_str(), static_cast<int>(c.line.size())),
              static_cast<int>(c.rows.size()));
  }
}

// Under values that give the line's letters nothing (a Latin text under a
// Greek set) the rows are cut by the blanks alone: no word is broken and no
// character passes the width.
TEST(RowCutting, LettersWithoutValuesAreCutByTheBlanks) {
  text::values() = text::ValueTables{};
  const std::vector<CutCase> cases = {
      {"a story line",
       "In the beginning was the word and the word was with the number and the number was the word ",
       {"In the beginning was the word and the word was with the number and the number ", "was the word "}},
      {"a long word", std::string(80, 'w') + " end", {std::string(77, 'w'), "www end"}},
      {"a short line", "short", {"short"}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cut(c.line), c.rows);
  }
  // Letters a to m valued only: the word rule would close the row between
  // the unvalued z and "ab"; the blanks close it before "zabn" instead.
  for (int c = 'a'; c <= 'm'; ++c) text::values().word_char[c] = text::values().char_value[c] = 1;
  const std::string line = std::string(70, 'b') + " zabn" + std::string(20, 'b');
  EXPECT_EQ(cut(line), (std::vector<std::string>{std::string(70, 'b') + " ", "zabn" + std::string(20, 'b')}));
}

// Rows that are never shown (a text read for the command line) are the word
// rule's alone: a 79-character line stays one row, a long word one row, as
// the command line's reports have always had them.
TEST(RowCutting, RowsNotShownKeepTheWordRule) {
  text_testing::plain_letter_values();
  const std::vector<CutCase> cases = {
      {"79 characters stay one row", repeat("abcd ", 15) + "abcd", {repeat("abcd ", 15) + "abcd"}},
      {"one word longer than a row stays whole", std::string(100, 'q') + " tail", {std::string(100, 'q'), " tail"}},
      {"a run of equals signs", std::string(100, '='), {std::string(79, '='), std::string(21, '=')}},
      {"a short line", "short", {"short"}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows;
    text::cut_line(c.line.c_str(), static_cast<int>(c.line.size()),
                   [&](int start, int length) { rows.push_back(c.line.substr(start, length)); }, false);
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(RowCutting, StoryExampleRowLengths) {
  text_testing::plain_letter_values();
  std::string line =
      "In the beginning was the word and the word was with the number and the number was "
      "with the word in the beginning ";
  std::vector<std::string> rows = cut(line);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 71u);
  EXPECT_EQ(rows[0].substr(67), "the ");
  EXPECT_EQ(rows[1].substr(0, 6), "number");
}

bool word_char(char c) { return text::is_word_char(static_cast<uint8_t>(c)); }

// The word rule as a walk over every character from a row's start, keeping
// the row's column, the current word's start and the last completed word's
// start: where it closes the row, or n. An indent takes its cells off the
// row.
int reference_word_cut(const char* line, int n, int row_start, int indent = 0) {
  int column = 0, word_start = row_start, last_completed = row_start;
  bool in_word = false;
  for (int i = row_start; i < n; ++i) {
    const bool word = word_char(line[i]);
    if (!word && in_word) {
      in_word = false;
      last_completed = word_start;
    } else if (word && !in_word) {
      in_word = true;
      word_start = i;
    }
    if (column > 78 - indent) {
      int cut = -1;
      if (last_completed > row_start) cut = last_completed;
      else if (!in_word) cut = i;
      else if (word_start > row_start) cut = word_start;
      if (cut > row_start) return cut;
    }
    ++column;
  }
  return n;
}

// The blanks' rule over the runs of a row: it takes every run of characters
// between blanks (with the blanks after it) that ends within 77 columns; a
// run longer than that from the row's start is cut at the 77th. An indent
// takes its cells off the 77.
int reference_blank_cut(const char* line, int n, int row_start, int indent = 0) {
  const int width = 77 - indent;
  int end = row_start;
  for (int k = row_start; k < n;) {
    int run_end = k;
    while (run_end < n && line[run_end] != ' ') ++run_end;
    if (run_end - row_start > width) break;
    while (run_end < n && line[run_end] == ' ') ++run_end;
    end = k = run_end;
  }
  return end > row_start ? end : row_start + width;
}

// The cutting the rows are checked against: a row of the word rule that
// shows whole in 77 columns and does not end between two letters, else the
// blanks' row.
template <class Emit>
void reference_cut(const char* line, int n, Emit emit, int indent = 0) {
  const int width = 77 - indent;
  if (n <= width) {
    emit(0, n);
    return;
  }
  int row_start = 0;
  for (;;) {
    int cut = reference_word_cut(line, n, row_start, indent);
    bool whole = true;
    for (int k = row_start + width; k < cut; ++k) whole = whole && line[k] == ' ';
    // The lines of these tests are ASCII: the letters are isalpha's.
    const bool splits = cut < n && std::isalpha(static_cast<unsigned char>(line[cut - 1])) &&
                        std::isalpha(static_cast<unsigned char>(line[cut]));
    if (!whole || splits) cut = reference_blank_cut(line, n, row_start, indent);
    if (cut >= n) break;
    emit(row_start, cut - row_start);
    row_start = cut;
  }
  emit(row_start, n - row_start);
}

std::vector<std::pair<int, int>> cuts(const std::string& line, bool reference, int indent = 0) {
  std::vector<std::pair<int, int>> rows;
  auto keep = [&](int start, int length) { rows.emplace_back(start, length); };
  if (reference) reference_cut(line.c_str(), static_cast<int>(line.size()), keep, indent);
  else text::cut_line(line.c_str(), static_cast<int>(line.size()), keep, true, indent);
  return rows;
}

// Random lines of every kind of piece, under both hyphen modes: the cutting
// gives the rows of the walk over every character.
TEST(RowCutting, SameRowsAsTheCharacterWalk) {
  std::mt19937 random(4302);
  const std::string pieces[] = {"a", "word", "-", "=", " ", "don't", "xxxxxxxxxxxxxxxxxxxx", ".....",
                                std::string(79, 'q'), std::string(78, 'r'), std::string(80, ','), "  "};
  // Under both hyphen modes, and with two letters left unvalued (words the
  // value tables split).
  for (int mode : {1, 0, 2}) {
    text_testing::plain_letter_values();
    text::set_hyphen_mode(mode == 0 ? 0 : 1);
    if (mode == 2) text::values().word_char['o'] = text::values().word_char['r'] = 0;
    for (int trial = 0; trial < 20000; ++trial) {
      std::string line;
      const int target = static_cast<int>(random() % (trial % 10 == 0 ? 2000 : 400));
      while (static_cast<int>(line.size()) < target) line += pieces[random() % 12];
      if (trial % 3 == 0 && !line.empty()) line.resize(random() % line.size());
      ASSERT_EQ(cuts(line, false), cuts(line, true)) << line;
    }
  }
}

// A labelled line's rows give up the cells of its reference: they are the
// rows of the walk over every character on a row that many cells narrower.
TEST(RowCutting, IndentedRowsAreTheWalksOnANarrowerRow) {
  std::mt19937 random(9176);
  const std::string pieces[] = {"a", "word", "-", "=", " ", "don't", "xxxxxxxxxxxxxxxxxxxx", ".....",
                                std::string(70, 'q'), std::string(56, 'r'), std::string(80, ','), "  "};
  text_testing::plain_letter_values();
  for (int indent : {8, 14, text::kLabelCells + 1}) {
    SCOPED_TRACE(indent);
    for (int trial = 0; trial < 5000; ++trial) {
      std::string line;
      const int target = static_cast<int>(random() % 400);
      while (static_cast<int>(line.size()) < target) line += pieces[random() % 12];
      if (trial % 3 == 0 && !line.empty()) line.resize(random() % line.size());
      ASSERT_EQ(cuts(line, false, indent), cuts(line, true, indent)) << line;
    }
  }
}

// The same rules on a row 8 cells narrower ("Gen 1:1" and its blank): 69
// cells, the word rule closing the row at its 72nd character.
TEST(RowCutting, AnIndentNarrowsTheRows) {
  text_testing::plain_letter_values();
  const std::vector<CutCase> cases = {
      {"69 characters fit", std::string(69, 'x'), {std::string(69, 'x')}},
      {"a blank past the 69th stays on the row", repeat("abcd ", 14), {repeat("abcd ", 14)}},
      {"71 characters: the word past the width goes on", repeat("abcd ", 14) + "a", {repeat("abcd ", 14), "a"}},
      {"74 characters: the row closes before the last completed word", repeat("abcd ", 14) + "abcd",
       {repeat("abcd ", 13), "abcd abcd"}},
      {"a run of equals signs", std::string(100, '='), {std::string(69, '='), std::string(31, '=')}},
      {"a word longer than the row", std::string(150, 'q') + " tail",
       {std::string(69, 'q'), std::string(69, 'q'), std::string(12, 'q') + " tail"}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows;
    text::cut_line(c.line.c_str(), static_cast<int>(c.line.size()),
                   [&](int start, int length) { rows.push_back(c.line.substr(start, length)); }, true, 8);
    EXPECT_EQ(rows, c.rows);
  }
}

// Random lines of words, separators and runs of either: the rows cover the
// line in order, none shows a character other than a blank past its 77th
// column, and one ends inside a word only where a run of 77 characters
// without a blank filled it.
TEST(RowCutting, RowsCoverTheLineAndKeepWordsWhole) {
  text_testing::plain_letter_values();
  std::mt19937 random(1234);
  const std::string pieces[] = {"a", "word", "-", "=", " ", "don't", "xxxxxxxxxxxxxxxxxxxx", "....."};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string line;
    int target = static_cast<int>(random() % 500);
    while (static_cast<int>(line.size()) < target) line += pieces[random() % 8];
    if (trial % 7 == 0) line += std::string(random() % 200, '=');
    if (trial % 11 == 0) line = std::string(random() % 150, 'z') + line;
    std::vector<int> starts, lengths;
    text::cut_line(line.c_str(), static_cast<int>(line.size()), [&](int s, int n) {
      starts.push_back(s);
      lengths.push_back(n);
    });
    SCOPED_TRACE(line);
    int at = 0;
    int longest_word = 0, run = 0;
    for (char c : line) {
      run = word_char(c) ? run + 1 : 0;
      longest_word = std::max(longest_word, run);
    }
    for (size_t k = 0; k < starts.size(); ++k) {
      ASSERT_EQ(starts[k], at);
      ASSERT_GT(lengths[k] + (line.empty() ? 1 : 0), 0);
      int end = starts[k] + lengths[k];
      const std::string row = line.substr(starts[k], lengths[k]);
      if (end < static_cast<int>(line.size()) && end > 0 && word_char(line[end - 1]) && word_char(line[end])) {
        ASSERT_EQ(lengths[k], 77) << "row " << k;
        ASSERT_EQ(row.find(' '), std::string::npos) << "row " << k;
        ASSERT_GT(longest_word + 77, 77);
      }
      if (row.size() > 77) {
        ASSERT_EQ(row.find_first_not_of(' ', 77), std::string::npos) << "row " << k;
      }
      at = end;
    }
    ASSERT_EQ(at, static_cast<int>(line.size()));
  }
}

TEST(RowCutting, BuiltRowsRecordTheirLines) {
  TextSession s;
  std::string wide;
  while (wide.size() < 200) wide += "many words here ";
  s.load("first\n" + wide + "\nlast");
  const text::TextBuffer& b = text::text_buffer();
  ASSERT_EQ(b.line_count, 4);
  std::vector<int> lines;
  for (int r = 1; r < b.row_limit; ++r) lines.push_back(b.rows[r].line);
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 2, 2, 3, 4}));
}

TEST(RowCutting, HyphenChangeCutsRowsThatWouldSplitAWord) {
  TextSession s;
  // With the hyphen a separator, the row may close after "well-"; once the
  // hyphen joins words that row would end inside "well-known".
  text::set_hyphen_mode(0);
  std::string line = std::string(60, 'a') + " well-known " + std::string(20, 'z') + " end";
  s.load(line + "\n");
  std::vector<std::string> before = s.rows();
  ASSERT_EQ(before[0], std::string(60, 'a') + " well-");
  text::set_hyphen_mode(1);
  EXPECT_TRUE(text::rows_rebuilt());
  std::vector<std::string> after = s.rows();
  EXPECT_EQ(after[0], std::string(60, 'a') + " ");
  EXPECT_EQ(after[1].substr(0, 10), "well-known");
  // Nothing to do the second time.
  EXPECT_FALSE(text::rows_rebuilt());
}

// Rows that still end at word boundaries are kept, and so are the rows a
// word longer than the width was wrapped into: they end inside that word
// under any word table.
TEST(RowCutting, WordTableChangeThatKeepsBoundariesLeavesRows) {
  for (const std::string& text : {std::string("short text - with a hyphen\n"),
                                  "a " + std::string(200, 'w') + " - tail\n"}) {
    SCOPED_TRACE(text);
    TextSession s;
    s.load(text);
    const text::Row* rows = text::text_buffer().rows;
    text::set_hyphen_mode(0);
    EXPECT_FALSE(text::rows_rebuilt());
    EXPECT_EQ(text::text_buffer().rows, rows);
  }
}

// A labelled text's rows give up the cells Block View shows each line's
// reference in: its length and a blank, a long reference at most
// kLabelCells; a line without one gives up none. The rows are the same
// when the lines are cut again, and a run without blanks that filled a
// narrower row is still a wrapped run when the word table changes.
TEST(RowCutting, LabelledLinesGiveUpTheirReferencesCells) {
  const std::string words = repeat("abcd ", 14) + "abcd";  // the line feed becomes the 75th, a blank
  const std::string labelled = "Gen 1:1\t" + words + "\n" +           // 8 cells: 69 left
                               "Gen 1:2\t" + words + "\n" +           // "1:2 ", 4 cells: 73 left
                               "Ps 119:176\t" + words + "\n" +        // a new book, 11 cells: 66 left
                               words + "\n" +                         // no reference
                               "A very long reference 1:1 more\t" + words + "\n" +  // 21 cells: 56 left
                               "Gen 1:4\t" + std::string(100, 'q') + "\n";
  const std::vector<std::string> rows = {
      repeat("abcd ", 13), "abcd abcd ",
      repeat("abcd ", 14), "abcd ",
      repeat("abcd ", 12), "abcd abcd abcd ",
      words + " ",
      repeat("abcd ", 10), repeat("abcd ", 5),
      std::string(69, 'q'), std::string(31, 'q') + " ",
      ""};
  TextSession s;
  text::set_hyphen_mode(1);
  s.load(labelled);
  EXPECT_EQ(s.rows(), rows);
  text::build_rows();
  EXPECT_EQ(s.rows(), rows);
  text::set_hyphen_mode(0);
  EXPECT_TRUE(text::word_table_changed());
  EXPECT_FALSE(text::rows_rebuilt());
  EXPECT_EQ(s.rows(), rows);
  // The same lines unlabelled: a row each.
  std::string plain;
  for (int i = 0; i < 3; ++i) plain += words + "\n";
  s.load(plain);
  EXPECT_EQ(s.rows(), (std::vector<std::string>{words + " ", words + " ", words + " ", ""}));
}

// The rows a load cuts as it stores each line, against the rows of the
// stored lines cut one by one afterwards: the text read in text mode, split
// at line feeds and after 16383 characters, control codes made blanks, each
// line cut by the character walk, and the text ended by an empty line.
struct ReferenceRow {
  int line, start, length;
  bool operator==(const ReferenceRow&) const = default;
};

std::vector<ReferenceRow> reference_rows(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\x1a') break;
    lines.back() += static_cast<uint8_t>(c) < 32 ? ' ' : c;
    if (c == '\n' || lines.back().size() == static_cast<size_t>(text::kMaxStoredLine)) lines.emplace_back();
  }
  if (!lines.back().empty()) lines.emplace_back();  // the last line had no line feed
  std::vector<ReferenceRow> rows;
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& line = lines[l];
    reference_cut(line.c_str(), static_cast<int>(line.size()), [&](int start, int length) {
      rows.push_back({static_cast<int>(l + 1), start, length});
    });
  }
  return rows;
}

std::vector<ReferenceRow> loaded_rows() {
  std::vector<ReferenceRow> rows;
  const text::TextBuffer& b = text::text_buffer();
  for (int r = 1; r < b.row_limit; ++r) {
    const text::Row& w = b.rows[r];
    rows.push_back({w.line, static_cast<int>(w.text - b.text_lines[w.line]), w.length});
  }
  return rows;
}

TEST(RowCutting, LoadCutsAsTheStoredLinesAreCut) {
  // Every kind of line, in one text that is read in more than one block:
  // the long filler words put the kinds across the block boundaries.
  const std::string kinds[] = {
      "",
      "a short line",
      std::string(77, 'x'),
      std::string(78, 'x'),
      std::string(79, 'x'),
      repeat("abcd ", 15) + "abcd",
      "In the beginning was the word and the word was with the number and the number was the word",
      std::string(100, '='),
      std::string(90, '=') + " and more",
      "word" + std::string(200, '.'),
      std::string(100, 'a') + " " + std::string(100, 'b'),
      std::string(40, 'a') + " " + std::string(50, 'b'),
      "tabs\tand\tcontrol\x01codes\x7f here",
      "carriage\r returns\r\r inside",
      repeat("well-known don't ", 30),
      std::string(16383, 'q'),
      std::string(16383, 'w') + "tail and more words after it",
      std::string(20000, 'e') + " " + repeat("end of it ", 20),
      "   ",
  };
  text_testing::plain_letter_values();
  std::string bytes;
  int filler = 0;
  // A little over two blocks: the rows of 77 characters that the long runs
  // make stay within the row numbers.
  while (bytes.size() < (2u << 20) + 100000) {
    for (const std::string& k : kinds) bytes += k + (filler % 3 == 0 ? "\r\n" : "\n");
    bytes += std::string(9000 + 977 * (filler++ % 7), 'z') + "\n";
  }
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"every kind of line, across blocks", bytes},
      {"the last line without a line feed", bytes + std::string(150, 'y') + " tail"},
      {"a Ctrl-Z ends the text", bytes.substr(0, 700000) + "\x1a" + "never read\n"},
      {"one line without a line feed", std::string(100, 'a') + " " + std::string(100, 'b')},
      {"an empty file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load(c.bytes);
    const std::vector<ReferenceRow> expected = reference_rows(c.bytes);
    EXPECT_TRUE(loaded_rows() == expected);
    EXPECT_EQ(text::text_buffer().row_limit, expected.size() + 1);
    EXPECT_EQ(text::text_row(text::text_buffer().row_limit).length, 0);
    // Cutting the stored lines again gives the same rows.
    text::build_rows();
    EXPECT_TRUE(loaded_rows() == expected);
  }
}

}  // namespace
