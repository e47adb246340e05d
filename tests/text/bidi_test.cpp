// Hebrew rows drawn right to left: the visual order of a row, the exact
// cells Block View and Line View draw, and the highlight that stays on the
// letters it marks while the text keeps its reading order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "text/bidi.h"
#include "engine/text/charset.h"
#include "text/working_text.h"
#include "text_fixture.h"
#include "ui/keys.h"

namespace {

using text_testing::TextSession;
namespace key = ui::key;

// Alef .. vav of code page 862.
const char A = '\x80', B = '\x81', G = '\x82', D = '\x83', H = '\x84', V = '\x85';

std::string visual(const std::string& codes, core::Charset set, bool per_word = false) {
  core::options().charset = set;
  int16_t order[80];
  uint8_t shown[80];
  std::string out = codes;
  if (text::visual_order(codes.data(), static_cast<int>(codes.size()), per_word, order, shown)) {
    for (size_t i = 0; i < codes.size(); ++i) out[i] = static_cast<char>(shown[i]);
  }
  core::options().charset = core::Charset::latin;
  return out;
}

TEST(RightToLeft, VisualOrderOfARow) {
  struct Case {
    const char* name;
    std::string logical;
    std::string shown;
    bool per_word;
  };
  const Case cases[] = {
      {"Hebrew words read from the right", {A, B, ' ', G, D, H, ' ', V}, {V, ' ', H, D, G, ' ', B, A}, false},
      {"the verse's colon ends at the left", {A, B, ' ', G, ':'}, {':', G, ' ', B, A}, false},
      {"numbers keep their own order", {A, ' ', '1', '2', ' ', B}, {B, ' ', '1', '2', ' ', A}, false},
      {"a bracket turns round", {A, ' ', '(', B, ')'}, {'(', B, ')', ' ', A}, false},
      {"a Latin row stays as it is", "In the beginning", "In the beginning", false},
      {"words in columns each read on their own", {A, B, ' ', ' ', G, D, ' '}, {B, A, ' ', ' ', D, G, ' '},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visual(c.logical, core::Charset::hebrew, c.per_word), c.shown);
  }
  // Only the Hebrew set reorders: the same codes are Latin letters in 437.
  const std::string codes = {A, B, ' ', G};
  EXPECT_EQ(visual(codes, core::Charset::latin), codes);
  EXPECT_EQ(visual(codes, core::Charset::greek), codes);
}

struct HebrewText : TextSession {
  HebrewText() {
    core::options().charset = core::Charset::hebrew;
    for (int code = 128; code <= 154; ++code) {
      text::values().char_value[code] = static_cast<uint16_t>(code - 127);
      text::values().word_char[code] = static_cast<uint16_t>(code - 127);
    }
  }
  ~HebrewText() { core::options().charset = core::Charset::latin; }
};

// Row r's cells from column 1 on, and its reverse map there.
std::string cells(int row, int n) { return testing_support::cells_text(row, 1, n); }
std::string reversed(int row, int n) { return testing_support::reverse_map(row).substr(1, static_cast<size_t>(n)); }
// The last n of the 77 cells a row is drawn in (columns 1 to 77).
std::string right_cells(int row, int n) { return testing_support::cells_text(row, 78 - n, n); }
std::string right_reversed(int row, int n) {
  return testing_support::reverse_map(row).substr(static_cast<size_t>(78 - n), static_cast<size_t>(n));
}

TEST(RightToLeft, BlockViewCellsAndHighlightFollowTheLetters) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string map;     // reverse map of the row's first 8 cells
    int32_t total;       // the status line's total
  };
  // Logical "אב גדה ו" is shown "ו הדג בא".
  const Case cases[] = {
      {"the cursor on the first word, at the right", {}, "......##", 1 + 2},
      {"right moves the cursor to the left", {key::RIGHT}, "..###...", 3 + 4 + 5},
      {"a block of the first two words", {'+', key::RIGHT}, "..######", 3 + 12},
      {"the last word, at the left", {key::RIGHT, key::RIGHT}, "#.......", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HebrewText s;
    s.load(std::string{A, B, ' ', G, D, H, ' ', V, '\n'} + "second line\n");
    std::vector<int> keys = c.keys;
    keys.push_back(key::ESC);
    platform::headless_push_keys(keys);
    EXPECT_EQ(text::block_view(0), 0);
    // A right-to-left row begins at the right edge of the view; the space
    // that ended the line, its last character, is the first blank left of
    // its text, and no blank stands in column 1 before the text.
    EXPECT_EQ(right_cells(3, 9), (std::string{' ', V, ' ', H, D, G, ' ', B, A}));
    EXPECT_EQ(right_reversed(3, 9), "." + c.map);
    EXPECT_EQ(cells(3, 68), std::string(68, ' '));
    EXPECT_EQ(reversed(3, 68), std::string(68, '.'));
    EXPECT_EQ(text_testing::status(), text_testing::status_of(1, c.total));
    // A Latin row of the same text is drawn as it is.
    EXPECT_EQ(cells(4, 11), "second line");
    // The text keeps its reading order.
    EXPECT_EQ(std::string(text::text_line(1)), (std::string{A, B, ' ', G, D, H, ' ', V, ' '}));
  }
}

TEST(RightToLeft, LineViewShowsTheLineFromTheRight) {
  HebrewText s;
  s.load(std::string{A, B, ' ', G, '\n', D, '\n'});
  platform::headless_push_keys({key::ESC});
  text::line_view();
  EXPECT_EQ(right_cells(3, 5), (std::string{' ', G, ' ', B, A}));
  EXPECT_EQ(cells(3, 72), std::string(72, ' '));
  EXPECT_EQ(reversed(3, 77), std::string(77, '#'));  // the current line, all of it
  EXPECT_EQ(right_cells(4, 2), (std::string{' ', D}));
}

// In Line View too the reference of a Hebrew line stands at its right end.
TEST(RightToLeft, LineViewPutsTheReferenceWhereTheLineBegins) {
  HebrewText s;
  s.load("Gen 1:1\t" + std::string{A, B, ' ', G, '\n'});
  platform::headless_push_keys({key::ESC});
  text::line_view();
  EXPECT_EQ(cells(3, 77), (std::string(64, ' ') + std::string{' ', G, ' ', B, A} + " Gen 1:1"));
  EXPECT_EQ(text_testing::attributes(3), std::string(69, '#') + ".ddddddd");
}

// A labelled Hebrew verse reads from the right, so its reference stands at
// the right end, where its reader begins: the text ends a blank before it,
// and the verse's second row keeps the same cells free there. A Latin verse
// of the same text keeps its reference at the left. The verses after the
// book's first show their chapter and verse alone.
TEST(RightToLeft, BlockViewPutsTheReferenceWhereTheRowBegins) {
  std::string wrapped;
  for (int i = 0; i < 20; ++i) wrapped += std::string{A, B, G, ' '};
  const std::string text = "Gen 1:1\t" + std::string{A, B, ' ', G, D, H, ' ', V} +
                           "\nGen 1:2\tsecond line\nGen 1:3\t" + wrapped + "\n";
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string map;  // screen row 3's attributes
    int32_t total;
  };
  const std::string label = ".ddddddd";
  const Case cases[] = {
      {"the cursor on the first word, next to the reference", {}, std::string(67, '.') + "##" + label, 1 + 2},
      {"right moves the cursor to the left", {key::RIGHT}, std::string(63, '.') + "###" + std::string(3, '.') + label,
       3 + 4 + 5},
  };
  // Row 1: the 9 characters against the 69th column (the line feed's blank
  // first), a blank, "Gen 1:1". The verse of 20 words "ABG" beside "1:3"
  // (73 cells) gives its first row 18 of them and the next 2; each row shows
  // its blanks after the text at its left.
  std::string reversed_words;
  for (int i = 0; i < 18; ++i) reversed_words += (i ? " " : "") + std::string{G, B, A};
  const std::string row1 = std::string(60, ' ') + std::string{' ', V, ' ', H, D, G, ' ', B, A} + " Gen 1:1";
  const std::string row3 = "  " + reversed_words + " 1:3";
  const std::string row4 = std::string(66, ' ') + std::string{G, B, A, ' ', G, B, A} + std::string(4, ' ');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HebrewText s;
    s.load(text);
    std::vector<int> keys = c.keys;
    keys.push_back(key::ESC);
    platform::headless_push_keys(keys);
    EXPECT_EQ(text::block_view(0), 0);
    EXPECT_EQ(cells(3, 77), row1);
    EXPECT_EQ(text_testing::attributes(3), c.map);
    EXPECT_EQ(cells(4, 77), text_testing::padded("1:2 second line"));
    EXPECT_EQ(text_testing::attributes(4), "ddd" + std::string(74, '.'));
    EXPECT_EQ(cells(5, 77), row3);
    EXPECT_EQ(text_testing::attributes(5), std::string(74, '.') + "ddd");
    EXPECT_EQ(cells(6, 77), row4);
    EXPECT_EQ(text_testing::attributes(6), std::string(77, '.'));
    EXPECT_EQ(text_testing::status(), text_testing::status_of(1, c.total));
  }
}

}  // namespace
