// Block View driven by key scripts: the cursor's word steps, paging, the
// block mark and its running total, the refusals, the view switches and the
// recompute after a value change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "spreadsheet/spreadsheet.h"
#include "support/session.h"
#include "text_fixture.h"
#include "ui/keys.h"

namespace {

using text_testing::letters;
using text_testing::reversed_text;
using text_testing::status;
using text_testing::status_of;
using text_testing::story_text;
using text_testing::TextSession;
using text_testing::attributes;
using text_testing::cells;
using text_testing::padded;
namespace key = ui::key;


// One key script and the screen it must leave behind. Text rows and screen rows count from
// different origins: the top row of the page is drawn on screen row 3, and twenty text rows fit,
// down to screen row 22. With row 26 at the top of the page, text row 45 is looked at on screen
// row 45 - 26 + 3 = 22.
struct ScriptCase {
  const char* name;
  std::vector<int> keys;  // ESC to leave is added
  std::string status;
  int screen_row;         // where the reversed text is looked at
  // The highlighted cells of that screen row as one string. On a row without a valued word the
  // cursor still covers one cell, so the number row gives "1" and the last row a single space.
  std::string reversed;
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Builds an expected total from the words themselves, one entry per occurrence: "the" stands twice
// in row 2 and must be listed twice. sum({"In", "the"}) is 23 + 33 = 56.
int sum(std::initializer_list<const char*> words) {
  int s = 0;
  for (const char* w : words) s += letters(w);
  return s;
}

// With a mark on, the total runs from the anchor word to the cursor word, and moving the cursor
// before the anchor ends the mark. A row lying wholly inside the block is reversed over its full
// width, blanks included: row 2 has 33 characters, so its case expects 44 more spaces to fill the
// 77 cells.
TEST(BlockView, KeyScripts) {
  const int row2 = sum({"and", "the", "word", "was", "with", "the", "number"});
  // The paging cases rest on a text of 45 rows shown twenty at a time. Page down moves the top
  // from row 1 to row 21, and the next one stops at 45 - 20 + 1 = 26, so that the last page is
  // still full.
  const std::vector<ScriptCase> cases = {
      {"entry puts the cursor on the first word", {}, status_of(1, letters("In")), 3, "In"},
      {"right steps to the next word", {key::RIGHT}, status_of(1, letters("the")), 3, "the"},
      {"keypad digit 6 is right", {'6', '6'}, status_of(1, letters("beginning")), 3, "beginning"},
      {"right from the last word of a row goes down", {key::RIGHT, key::RIGHT, key::RIGHT, key::RIGHT,
        key::RIGHT, key::RIGHT}, status_of(2, letters("and")), 4, "and"},
      {"a row without a valued word holds the cursor at its start",
       {key::DOWN, key::DOWN}, status_of(3, 0), 5, "1"},
      {"left on the first word stays", {key::LEFT}, status_of(1, letters("In")), 3, "In"},
      {"left from a row start goes to the previous row's last word",
       {key::DOWN, key::LEFT}, status_of(1, letters("word")), 3, "word"},
      {"down goes to the first word of the next row", {key::RIGHT, key::DOWN},
       status_of(2, letters("and")), 4, "and"},
      {"up goes to the first word of the row above", {key::DOWN, key::RIGHT, key::UP},
       status_of(1, letters("In")), 3, "In"},
      {"mark on shows the anchor word", {'+'}, status_of(1, letters("In")), 3, "In"},
      {"marked block grows word by word", {'+', key::RIGHT, key::RIGHT, key::RIGHT},
       status_of(1, sum({"In", "the", "beginning", "was"})), 3, "In the beginning was"},
      {"mark off returns to the anchor", {key::RIGHT, '+', key::RIGHT, key::RIGHT, key::RIGHT, '-'},
       status_of(1, letters("the")), 3, "the"},
      {"left inside the block takes words off", {'+', key::RIGHT, key::RIGHT, key::LEFT},
       status_of(1, sum({"In", "the"})), 3, "In the"},
      {"left past the anchor ends the mark", {key::RIGHT, '+', key::LEFT},
       status_of(1, letters("In")), 3, "In"},
      {"a second plus changes nothing", {'+', key::RIGHT, '+'}, status_of(1, sum({"In", "the"})), 3,
       "In the"},
      {"minus without a mark changes nothing", {key::RIGHT, '-'}, status_of(1, letters("the")), 3,
       "the"},
      {"a block over rows reverses the rows between", {key::DOWN, '+', key::DOWN, key::DOWN},
       status_of(4, row2 + letters("don't")), 4,
       std::string("and the word was with the number ") + std::string(44, ' ')},
      {"the block's last row is reversed up to the cursor word", {key::DOWN, '+', key::DOWN, key::DOWN},
       status_of(4, row2 + letters("don't")), 6, "don't"},
      {"up with the mark takes the rows off again", {key::DOWN, '+', key::DOWN, key::DOWN, key::UP},
       status_of(3, row2), 5, "1"},
      {"up on the anchor's row ends the mark", {key::DOWN, key::RIGHT, '+', key::UP},
       status_of(1, letters("In")), 3, "In"},
      {"page down", {key::PGDN}, status_of(21, letters("row")), 3, "row"},
      {"page down twice stops at the last page", {key::PGDN, key::PGDN, key::PGDN},
       status_of(26, letters("row")), 3, "row"},
      {"page up from the second page", {key::PGDN, key::DOWN, key::PGUP}, status_of(1, letters("In")), 3,
       "In"},
      {"page up on row 1 does nothing", {key::RIGHT, key::PGUP}, status_of(1, letters("the")), 3, "the"},
      {"end goes to the bottom of the screen", {key::END}, status_of(20, letters("row")), 22, "row"},
      {"end twice goes a page further", {key::END, key::END}, status_of(26, letters("row")), 3, "row"},
      {"end three times reaches the last row", {key::END, key::END, key::END}, status_of(45, 0), 22, " "},
      {"end on the last row of the text stays", {key::END, key::END, key::END, key::END},
       status_of(45, 0), 22, " "},
      {"home goes to the top of the screen", {key::PGDN, key::DOWN, key::DOWN, key::HOME},
       status_of(21, letters("row")), 3, "row"},
      {"home twice goes to the top of the text", {key::PGDN, key::DOWN, key::HOME, key::HOME},
       status_of(1, letters("In")), 3, "In"},
      {"down at the last row does nothing", {key::END, key::END, key::END, key::DOWN}, status_of(45, 0),
       22, " "},
      {"scrolling down one row past the screen", {key::END, key::DOWN}, status_of(21, letters("row")),
       22, "row"},
      {"scrolling up one row past the screen", {key::PGDN, key::UP}, status_of(20, letters("row")), 3,
       "row"},
      {"the marked total follows page moves", {'+', key::PGDN},
       status_of(21, 23 + 33 + 81 + 43 + 33 + 60 + row2 + 53 + 70 +
                         [] {
                           // The sum follows the text down to the new cursor word. The first six
                           // numbers are row 1, from "In" (23) to "word" (60); row2 follows, the
                           // number row adds nothing, and 53 is "don't". The sixteen turns stand
                           // for rows 5 to 20, each with "row" (56) and a part that changes with
                           // i. The 56 added last is the "row" under the cursor on row 21.
                           int s = 0;
                           for (int i = 0; i < 16; ++i) s += 56 + 3 * (i % 26 + 1) + 23;
                           return s + 56;
                         }()),
       3, "row"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a session and a load of its own. The view keeps its position from one call
    // to the next, while the scripts count their steps from the first word of row 1.
    TextSession s;
    s.load(story_text());
    std::vector<int> keys = c.keys;
    keys.push_back(key::ESC);
    // The whole script is queued before the call, because block_view reads keys in its own loop
    // and comes back only when one of them leaves the view.
    platform::headless_push_keys(keys);
    // Leaving restores nothing of the text area, so the screen still shows
    // what the last key before ESC left there.
    EXPECT_EQ(text::block_view(0), 0);
    EXPECT_EQ(status(), c.status) << testing_support::screen_dump();
    EXPECT_EQ(reversed_text(c.screen_row), c.reversed) << testing_support::screen_dump();
  }
}

// Nothing is loaded here, so the single ESC closes the box and block_view returns by itself. A
// view that opened after the box would need a second ESC.
TEST(BlockView, NoTextShowsTheBox) {
  TextSession s;
  platform::headless_clear_tones();
  platform::headless_push_keys({key::ESC});
  EXPECT_EQ(text::block_view(0), 0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_FALSE(platform::headless_tones().empty());
}

TEST(BlockView, StatusLineText) {
  TextSession s;
  s.load(story_text());
  platform::headless_push_keys({key::ESC});
  text::block_view(0);
  // The first 17 columns are left out because they hold the "[row][total]" part, which changes
  // with the cursor. The 62 cells compared run from column 17 to column 78.
  EXPECT_EQ(testing_support::row_text(1).substr(17, 62),
            std::string("                           [Block View Mode]   ENTER-Process Text   ESC to Exit")
                .substr(17));
  EXPECT_EQ(testing_support::reverse_map(1).substr(0, 79), std::string(79, '#'));
  // Rows are shown from column 1, 77 cells wide.
  EXPECT_EQ(testing_support::cells_text(3, 1, 29), "In the beginning was the word");
}

TEST(BlockView, LabelledTextShowsTheCursorsVerse) {
  TextSession s;
  s.load("Gen 1:1\tab c\nGen 1:2\td\n");
  platform::headless_push_keys({key::ESC});
  text::block_view(0);
  // The reference is no word: the cursor begins on the verse's text.
  EXPECT_EQ(testing_support::cells_text(3, 1, 12), "Gen 1:1 ab c");
  EXPECT_EQ(status(), status_of(1, letters("ab")));
  EXPECT_EQ(testing_support::row_text(1).substr(17, 10), " Gen 1:1  ");
  // A reference longer than the nine cells keeps its chapter and verse
  // whole: its book is cut short, or, without a blank, its end is shown.
  const struct {
    const char* ref;
    const char* shown;
  } longer[] = {{"2Chr 24:11", " 2Ch 24:11"}, {"Genesis 1:1", " Genes 1:1"}, {"Ps 119:176", " P 119:176"},
                {"Matthew 28:20", " Mat 28:20"}, {"Book-1234567890", " 234567890"}, {"X 1234567890", " 234567890"}};
  for (const auto& c : longer) {
    SCOPED_TRACE(c.ref);
    s.load(std::string(c.ref) + "\tab c\n");
    platform::headless_push_keys({key::ESC});
    text::block_view(0);
    EXPECT_EQ(testing_support::row_text(1).substr(17, 10), c.shown);
  }
  s.load("Gen 1:1\tab c\nGen 1:2\td\n");
  platform::headless_push_keys({key::DOWN, key::ESC});
  text::block_view(0);
  EXPECT_EQ(testing_support::row_text(1).substr(17, 10), " Gen 1:2  ");
  // An unlabelled text keeps the blanks.
  s.load("ab c\n");
  platform::headless_push_keys({key::ESC});
  text::block_view(0);
  EXPECT_EQ(testing_support::row_text(1).substr(17, 10), std::string(10, ' '));
}

// A labelled text: each verse's reference dimmed at the start of its first
// row and a blank after it, the whole reference for the book's first verse
// ("Gen 1:1", 8 cells) and the chapter and verse after it ("1:2", 4 cells);
// the verse's rows that many cells narrower (the second verse wraps after
// its 14th "word"), its second row indented as far. The cursor, the marked
// block and the total keep to the text.
TEST(BlockView, LabelledTextShowsEachVersesReferenceDimmed) {
  const std::string text = "Gen 1:1\tIn the beginning\nGen 1:2\t" + repeat("word ", 15) + "end\nGen 1:3\tand light\n";
  // In 23, the 33, beginning 81, word 60, end 23, and 19.
  const std::string book = "ddddddd.";  // "Gen 1:1 "
  const std::string verse = "ddd.";     // "1:2 ", "1:3 "
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string status;
    std::vector<std::string> maps;  // screen rows 3 to 6
  };
  const std::vector<Case> cases = {
      {"entry: the cursor on the first word, not on the reference", {}, status_of(1, 23),
       {book + "##" + std::string(67, '.'), verse + std::string(73, '.'), std::string(77, '.'),
        verse + std::string(73, '.')}},
      {"right from a verse's last word to the next verse's first", {key::RIGHT, key::RIGHT, key::RIGHT},
       status_of(2, 60),
       {book + std::string(69, '.'), verse + "####" + std::string(69, '.'), std::string(77, '.'),
        verse + std::string(73, '.')}},
      {"left back over the reference", {key::RIGHT, key::RIGHT, key::RIGHT, key::LEFT}, status_of(1, 81),
       {book + std::string(7, '.') + std::string(9, '#') + std::string(53, '.'), verse + std::string(73, '.'),
        std::string(77, '.'), verse + std::string(73, '.')}},
      {"down to the indented second row of a verse", {key::DOWN, key::DOWN}, status_of(3, 60),
       {book + std::string(69, '.'), verse + std::string(73, '.'), std::string(4, '.') + "####" + std::string(69, '.'),
        verse + std::string(73, '.')}},
      {"right from the second row's last word", {key::DOWN, key::DOWN, key::RIGHT, key::RIGHT}, status_of(4, 19),
       {book + std::string(69, '.'), verse + std::string(73, '.'), std::string(77, '.'),
        verse + "###" + std::string(70, '.')}},
      {"a block over two verses leaves the reference out", {'+', key::RIGHT, key::RIGHT, key::RIGHT},
       status_of(2, 23 + 33 + 81 + 60),
       {book + std::string(69, '#'), verse + "####" + std::string(69, '.'), std::string(77, '.'),
        verse + std::string(73, '.')}},
      {"a block over the wrapped verse", {key::DOWN, '+', key::DOWN, key::DOWN}, status_of(4, 15 * 60 + 23 + 19),
       {book + std::string(69, '.'), verse + std::string(73, '#'), std::string(4, '.') + std::string(73, '#'),
        verse + "###" + std::string(70, '.')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load(text);
    std::vector<int> keys = c.keys;
    keys.push_back(key::ESC);
    platform::headless_push_keys(keys);
    EXPECT_EQ(text::block_view(0), 0);
    EXPECT_EQ(cells(3), padded("Gen 1:1 In the beginning"));
    EXPECT_EQ(cells(4), padded("1:2 " + repeat("word ", 14)));
    EXPECT_EQ(cells(5), padded("    word end"));
    EXPECT_EQ(cells(6), padded("1:3 and light"));
    EXPECT_EQ(cells(7), padded(""));
    EXPECT_EQ(status(), c.status);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(attributes(3 + k), c.maps[static_cast<size_t>(k)]) << "screen row " << 3 + k;
  }
  // What a block hands over holds no reference.
  TextSession s;
  s.load(text);
  char* marked = text::marked_text({1, 0}, {2, 4});
  ASSERT_NE(marked, nullptr);
  EXPECT_EQ(std::string(marked), "In the beginning word");
  text::free_marked_text(marked);
}

// A reference longer than kLabelCells shows its first 20 characters; a
// line of a labelled text without one is shown as in an unlabelled text.
TEST(BlockView, LongReferencesAndLinesWithoutOne) {
  TextSession s;
  s.load("Gen 1:1\ta b\nno reference here\nA reference of thirty 1:1 long\tc d\n");
  platform::headless_push_keys({key::ESC});
  text::block_view(0);
  EXPECT_EQ(cells(3), padded("Gen 1:1 a b"));
  EXPECT_EQ(cells(4), padded("no reference here"));
  EXPECT_EQ(attributes(4), std::string(77, '.'));
  EXPECT_EQ(cells(5), padded("A reference of thirt c d"));
  EXPECT_EQ(attributes(5), std::string(20, 'd') + std::string(57, '.'));
}

// A row shows what of its verse's reference changes from the line before:
// the chapter and verse after the last blank while the part before it (the
// book) stays the same, else the whole reference; the row's text moves up
// against it.
TEST(BlockView, RowsShowThePartOfTheReferenceThatChanges) {
  struct Case {
    const char* line;
    std::string cells;  // cells 1 to 77 of the line's row
    int dimmed;         // the label's cells
  };
  const std::vector<Case> cases = {
      {"Gen 50:26\ta", "Gen 50:26 a", 9},                            // the first line
      {"Exod 1:1\tb", "Exod 1:1 b", 8},                              // a new book
      {"Exod 1:2\tc", "1:2 c", 3},                                   // the same book
      {"Exod 2:1\td", "2:1 d", 3},                                   // a new chapter of it
      {"Prologue\te", "Prologue e", 8},                              // no blank
      {"Prologue\tf", "Prologue f", 8},                              // no blank, again
      {"Exod 2:2\tg", "Exod 2:2 g", 8},                              // after a line without a book
      {"Song of Songs 1:1\th", "Song of Songs 1:1 h", 17},            // a book of three words
      {"Song of Songs 1:2\ti", "1:2 i", 3},                          //
      {"Of 1:2\tj", "Of 1:2 j", 6},                                  // the last word of that book
      {"no reference", "no reference", 0},                           // a line without one
      {"Exod 2:3\tk", "Exod 2:3 k", 8},                              // after it
      {"Exod 2:4-and-a-long-verse-part\tl", "2:4-and-a-long-verse l", 20},  // the shown part cut
      {"A reference of thirty 1:1\tm", "A reference of thirt m", 20},        // the whole one cut
      {"A reference of thirty 1:2\tn", "1:2 n", 3},
  };
  std::string text;
  for (const Case& c : cases) text += std::string(c.line) + "\n";
  TextSession s;
  s.load(text);
  platform::headless_push_keys({key::ESC});
  text::block_view(0);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.line);
    const int row = 3 + static_cast<int>(i);
    EXPECT_EQ(cells(row), padded(c.cells));
    std::string map = std::string(static_cast<size_t>(c.dimmed), 'd') + std::string(static_cast<size_t>(77 - c.dimmed), '.');
    if (i == 0) map[static_cast<size_t>(c.dimmed) + 1] = '#';  // the cursor on "a"
    EXPECT_EQ(attributes(row), map);
  }
}

// The script marks from "the" and carries the cursor to row 2 before it leaves. Leaving must drop
// the mark and take the position back to the anchor, which only a second call of block_view can
// show.
TEST(BlockView, LeavingWithTheMarkOnReopensOnTheAnchor) {
  TextSession s;
  s.load(story_text());
  platform::headless_push_keys({key::RIGHT, '+', key::RIGHT, key::DOWN, key::ESC});
  EXPECT_EQ(text::block_view(0), 0);
  EXPECT_FALSE(text::block_state().mark_on);
  platform::headless_push_keys({key::ESC});
  text::block_view(0);
  EXPECT_EQ(status(), status_of(1, letters("the")));
  EXPECT_EQ(reversed_text(3), "the");
}

TEST(BlockView, RefusalBoxes) {
  struct Refusal {
    const char* name;
    int key;
    // Chooses how the view is opened: true passes the number 23 to block_view, false passes 0 for
    // the plain view.
    bool scan;
    const char* line;
  };
  const Refusal refusals[] = {
      {"already in Block View", 'B', false, "You are Already in Block View Mode!"},
      {"Line View from Scan Mode", 'L', true, "You are Currently in \"Scan Mode\""},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    TextSession s;
    s.load(story_text());
    // The box restores the screen under it when it closes, so it is
    // checked by its beep and by the key it takes.
    platform::headless_clear_tones();
    if (r.scan) {
      // Scan Mode opens with a find of its number; 23 ("In") is found at once.
      platform::headless_push_keys({r.key, key::ESC, key::ESC});
      EXPECT_EQ(text::block_view(23), 0);
    } else {
      platform::headless_push_keys({r.key, key::ESC, key::ESC});
      EXPECT_EQ(text::block_view(0), 0);
    }
    // The three keys have one job each: the letter raises the box, the first ESC closes it and the
    // second leaves the view. A key left over would mean that the box never came.
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    const std::vector<uint16_t>& tones = platform::headless_tones();
    // Guards the index below: with fewer than two tones, size() - 2 would wrap round to a huge
    // unsigned number. Comparing the last two tones alone leaves room for others sounded earlier.
    ASSERT_GE(tones.size(), 2u);
    EXPECT_EQ(tones[tones.size() - 2], 700);
    EXPECT_EQ(tones.back(), 850);
  }
}

// An unknown key sounds the same two tones as a refusal but opens no box, so one ESC is enough to
// leave. Comparing the whole list also shows that ESC itself is silent.
TEST(BlockView, UnknownKeyBeeps) {
  TextSession s;
  s.load(story_text());
  platform::headless_clear_tones();
  platform::headless_push_keys({'Q', key::ESC});
  text::block_view(0);
  EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{700, 850}));
}

// No ESC is queued, because L itself ends the view; the result 2 tells the caller to go on in Line
// View, where ESC gives 0. The script pages to row 21 and goes down twice, so the line is 23.
// screen_line counts from 1 within the page: 23 - 21 + 1 = 3.
TEST(BlockView, LSwitchesToLineViewCarryingThePosition) {
  TextSession s;
  s.load(story_text());
  platform::headless_push_keys({key::PGDN, key::DOWN, key::DOWN, 'L'});
  EXPECT_EQ(text::block_view(0), 2);
  const text::LineViewState& l = text::line_state();
  EXPECT_EQ(l.current_line, 23);
  EXPECT_EQ(l.screen_line, 3);
  EXPECT_EQ(l.top_line, 21);
}

TEST(BlockView, LineViewPositionComesBack) {
  TextSession s;
  s.load(story_text());
  text::line_state().current_line = 30;
  text::line_state().top_line = 25;
  text::line_state().screen_line = 6;
  text::line_to_block_position();
  platform::headless_push_keys({key::ESC});
  text::block_view(0);
  EXPECT_EQ(status(), status_of(30, letters("row")));
  EXPECT_EQ(text::block_state().top_row, 25);
  EXPECT_EQ(reversed_text(8), "row");
}

TEST(BlockView, ProcessMenuChoiceIsRemembered) {
  struct MenuCase {
    const char* name;
    std::vector<int> keys;
    // The stored choice once the view is left. Escape stores 27, the code of the ESC key, which is
    // no entry of the menu.
    int choice_after;
    bool changed;
  };
  const std::vector<MenuCase> cases = {
      {"abort keeps the choice", {key::ENTER, key::DOWN, key::DOWN, key::ENTER}, 1, false},
      {"escape leaves the cancel result", {key::ENTER, key::ESC}, 27, true},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load(story_text());
    // The test compares settings_changed with its value before the script, so it does not depend
    // on what earlier changes left there.
    uint32_t changes = core::run_state().settings_changed;
    std::vector<int> keys = c.keys;
    keys.push_back(key::ESC);
    platform::headless_push_keys(keys);
    text::block_view(0);
    EXPECT_EQ(core::settings().block_view_choice, c.choice_after);
    EXPECT_EQ(core::run_state().settings_changed != changes, c.changed);
  }
  // A stored choice outside 1-3 starts the menu on "Spreadsheet" again.
  TextSession s;
  s.load(story_text());
  // This is the value the escape case stores. Two steps down from "Spreadsheet" reach the entry
  // that aborts, and the choice is 1 afterwards: the corrected start value is kept although
  // nothing was processed.
  core::settings().block_view_choice = 27;
  platform::headless_push_keys({key::ENTER, key::DOWN, key::DOWN, key::ENTER, key::ESC});
  text::block_view(0);
  EXPECT_EQ(core::settings().block_view_choice, 1);
}

// Rows are joined by one space, and a row without valued words adds neither text nor a space. The
// last case runs from row 2 to row 4, and nothing of the number row between them appears.
TEST(BlockView, MarkedTextKeepsTheBlockAndLeavesOutValuelessRows) {
  TextSession s;
  s.load(story_text());
  struct MarkCase {
    // A row counted from 1 and a column counted from 0. The end lies one past the last letter:
    // "the beginning" fills columns 3 to 15 of row 1, so its end is {1, 16}.
    text::WordPos start, end;
    std::string text;
  };
  const MarkCase cases[] = {
      {{1, 0}, {1, 2}, "In"},
      {{1, 3}, {1, 16}, "the beginning"},
      {{1, 21}, {2, 3}, "the word and"},
      {{2, 0}, {4, 5}, "and the word was with the number don't"},
  };
  for (const MarkCase& c : cases) {
    // The caller owns the returned buffer and gives it back through free_marked_text. The null
    // check comes first because a std::string must not be built from a null pointer.
    char* t = text::marked_text(c.start, c.end);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t), c.text);
    text::free_marked_text(t);
  }
}

TEST(BlockView, SetCharValueRecomputesTheTotal) {
  TextSession s;
  s.load(story_text());
  // F6's action gives the digit 9 the value 100: "1988" now holds the word
  // "9", which is inside the marked block.
  ui::key_state().actions.set_char_value = [] {
    text::values().char_value[static_cast<uint8_t>('9')] = 100;
    text::values().word_char[static_cast<uint8_t>('9')] = 100;
  };
  const int row2 = sum({"and", "the", "word", "was", "with", "the", "number"});
  // F6 is pressed with the mark still on, so the total must be built again over the whole block
  // and not only for the word under the cursor. Row 2 gives 321, the digit 100 and "don't" 53,
  // together 474.
  platform::headless_push_keys({key::DOWN, '+', key::DOWN, key::DOWN, key::F6, key::ESC});
  text::block_view(0);
  EXPECT_EQ(text::values().segment_total, row2 + 100 + letters("don't"));
}

TEST(BlockView, CypherLoadRecomputesTheTotal) {
  TextSession s;
  s.load(story_text());
  // A cypher load by F8 doubles every letter's value.
  ui::key_state().actions.select_cypher = [] {
    for (int i = 0; i < 26; ++i) {
      // Capital and small letter get the same value, so the "I" of "In" doubles like the letters
      // after it. The marked "In the" goes from 56 to 112.
      text::values().char_value['a' + i] = text::values().char_value['A' + i] =
          static_cast<uint16_t>(2 * (i + 1));
    }
    // This flag tells the view that the values were replaced. Block View sets it back to 0 once it
    // has dealt with the change, which the last check of the test confirms.
    cypher::cypher_state().cypher_changed = 1;
  };
  platform::headless_push_keys({'+', key::RIGHT, key::F8, key::ESC});
  text::block_view(0);
  EXPECT_EQ(text::values().segment_total, 2 * sum({"In", "the"}));
  EXPECT_EQ(cypher::cypher_state().cypher_changed, 0);
}

// When the hyphen starts to join words, a cursor on "known" would stand in the middle of one. It
// has to move back to the start of "well-known", whose total is 52 + 77 = 129 with no value for
// the hyphen.
TEST(BlockView, HyphenChangeKeepsTheCursorOnAWholeWord) {
  TextSession s;
  text::set_hyphen_mode(0);
  s.load("well-known words\n");
  // Hyphen OFF: "well" and "known" are words; the cursor goes to "known".
  ui::key_state().actions.select_cypher = [] { text::set_hyphen_mode(1); };
  platform::headless_push_keys({key::RIGHT, key::F8, key::ESC});
  text::block_view(0);
  EXPECT_EQ(status(), status_of(1, letters("wellknown")));
  EXPECT_EQ(reversed_text(3), "well-known");
}

}  // namespace

namespace {

TEST(BlockView, HyphenKeyTogglesAndCutsRowsAgain) {
  TextSession s;
  text::set_hyphen_mode(0);
  // With the hyphen a separator the first row ends after "well-"; once H
  // joins hyphenated words, "well-known" must start the second row whole.
  s.load(std::string(60, 'a') + " well-known " + std::string(20, 'z') + " end\n");
  // The first ESC closes the box that H opens, and the last one leaves the view. RIGHT between
  // them steps from the long word to the next one, which is on row 2 only if the rows were cut
  // again.
  platform::headless_push_keys({'H', key::ESC, key::RIGHT, key::ESC});
  text::block_view(0);
  EXPECT_EQ(text::values().hyphen_mode, 1);
  EXPECT_EQ(status(), status_of(2, letters("wellknown")));
  EXPECT_EQ(reversed_text(4), "well-known");
  // The two blanks after the sixty letters show that no "well-" was left at the end of the first
  // row.
  EXPECT_EQ(testing_support::cells_text(3, 1, 62), std::string(60, 'a') + "  ");
}

}  // namespace

namespace {

// Enter hands the marked block to the spreadsheet; after its viewer the
// block, its total and the cursor are as they were.
TEST(BlockView, SpreadsheetGetsTheMarkedBlock) {
  TextSession s;
  s.load(story_text());
  // The first ENTER opens the menu and the second takes its first entry, the spreadsheet. One ESC
  // then closes the viewer and the other leaves Block View.
  platform::headless_push_keys({'+', key::RIGHT, key::RIGHT, key::ENTER, key::ENTER, key::ESC, key::ESC});
  text::block_view(0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  ASSERT_TRUE(spreadsheet::spreadsheet_exists());
  const std::string& words = spreadsheet::sheet().word_line;
  EXPECT_NE(words.find("In"), std::string::npos);
  EXPECT_NE(words.find("beginning"), std::string::npos);
  // "was" is the word right after the block, so finding it would mean that the block was handed
  // over one word too long.
  EXPECT_EQ(words.find("was"), std::string::npos);
  EXPECT_EQ(status(), status_of(1, sum({"In", "the", "beginning"})));
  EXPECT_EQ(reversed_text(3), "In the beginning");
  EXPECT_EQ(core::settings().block_view_choice, 1);
  // The sheet outlives both the viewer and Block View, so the test releases it itself.
  spreadsheet::release_spreadsheet();
}

// A new working text releases the spreadsheet of the old one.
TEST(BlockView, LoadingATextReleasesTheSpreadsheet) {
  TextSession s;
  s.load(story_text());
  platform::headless_push_keys({'+', key::RIGHT, key::ENTER, key::ENTER, key::ESC, key::ESC});
  text::block_view(0);
  // Leaving the view does not release the sheet. This check makes sure there is one, as the last
  // line would otherwise pass without proving anything.
  ASSERT_TRUE(spreadsheet::spreadsheet_exists());
  s.load("another text\n", "B.TXT");
  EXPECT_FALSE(spreadsheet::spreadsheet_exists());
}

}  // namespace

namespace {

// What a box shows is read by a hot key pressed while it waits (F5's
// action takes a copy of the screen).
std::string g_seen;
// A plain function without captures, installed as a hot key action; it has to hand its result over
// through g_seen.
void take_screen() { g_seen = testing_support::screen_dump(); }

// The screen must be copied while the box is open, since the box puts back what was under it when
// it closes. In the last case 81 is the value of "beginning", found once, so N has no further
// segment to go to.
TEST(BlockView, BoxesShowTheirTexts) {
  struct BoxCase {
    const char* name;
    std::vector<int> keys;  // up to the box; F5, the key that closes it and ESC follow
    std::vector<std::string> lines;
  };
  const std::vector<BoxCase> cases = {
      {"controls", {key::F1},
       {"Block View Controls", "*** Block View  Navigation ***", "(Text Total Shown at Top Left)",
        "F3    -  More Help"}},
      {"already in Block View", {'B'}, {"P R O B L E M", "You are Already in Block View Mode!"}},
      {"no number yet", {'N'}, {"A Number Value has Not Yet been", "Before Performing a Search", "'F'"}},
      {"hyphen off", {'H'}, {"Hyphen Status", "Hyphen Mode is Now OFF", "Treated as several Words"}},
      {"not found", {'F', '2', key::ENTER},
       {"NO MATCHING TEXT VALUE FOUND", "Which Adds to the Requested Value"}},
      {"last segment", {'F', '8', '1', key::ENTER, 'N'},
       {"LAST TEXT SEGMENT", "There are No More Text Segments"}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load(story_text());
    ui::key_state().actions.list_assignments = take_screen;
    // Without this, a case whose F5 was never acted on could pass on the screen copied by the case
    // before it.
    g_seen.clear();
    std::vector<int> keys = c.keys;
    keys.insert(keys.end(), {key::F5, key::ESC, key::ESC});
    platform::headless_push_keys(keys);
    text::block_view(0);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    for (const std::string& line : c.lines) EXPECT_NE(g_seen.find(line), std::string::npos) << line << "\n" << g_seen;
  }
}

}  // namespace

namespace {

// Texts with nothing to step to: every key keeps the cursor on row 1's start.
TEST(BlockView, TextsWithoutValuedWords) {
  // An empty text that was loaded is not the same as no text: the view opens on it instead of
  // showing the box for a missing text.
  const char* texts[] = {"", "1988 -- 42 !!\n", "\n\n\n"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    TextSession s;
    s.load(t);
    // The keys try the steps, the mark and a search in turn. The search for 5 finds nothing and
    // opens a box, so the first ESC closes that box and the second leaves the view.
    platform::headless_push_keys({key::RIGHT, key::LEFT, key::UP, key::HOME, key::PGUP, '+', key::RIGHT,
                                  '-', 'F', '5', key::ENTER, key::ESC, key::ESC});
    EXPECT_EQ(text::block_view(0), 0);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_EQ(status(), status_of(1, 0));
    EXPECT_EQ(reversed_text(3).size(), 1u);
  }
}

}  // namespace
