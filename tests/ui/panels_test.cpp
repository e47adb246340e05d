// The phrase and dictionary panels, their fields and message lines, and the
// pause prompt of long operations.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"
#include "ui/panels.h"

using testing_support::attribute_at;
using testing_support::cells_text;
using testing_support::reverse_map;
using testing_support::row_text;
using namespace uitest;
namespace key = ui::key;

namespace {

// Draws the phrase and dictionary panels on the headless screen, writes into their fields and
// compares the cells read back with literal rows, in text and in reverse video. A field test draws
// its panel first, because the field writers fill in cells of a panel that is already up. Most
// expectations use screen columns, with the panel frame at columns 13 and 66 and 52 cells between
// them. The pause prompt is gone again when its call returns, so the spy key copies row 5 while
// the prompt waits, and the test checks that copy afterwards.
class PanelsTest : public UiTest {
 protected:
  std::vector<std::string> screens, maps;  // row 5 at each spy key
  void SetUp() override {
    UiTest::SetUp();
    // Registered after the base SetUp, which sets the spy to null and would wipe out an earlier
    // registration.
    spy() = [this] {
      screens.push_back(row_text(5));
      maps.push_back(reverse_map(5));
    };
  }
  // The 54 panel columns 13..66 of a row.
  static std::string panel(int row) { return cells_text(row, 13, 54); }
  static std::string panel_map(int row) { return reverse_map(row).substr(13, 54); }
  // Builds the expected 54 cells of a row: border, 52 blanks, border, with the text laid over
  // them. The column is a screen column, so 27 becomes offset 27 - 13 = 14. The text has to end
  // before column 66, or it overwrites the right border; an empty text gives a blank row.
  static std::string inside(const std::string& text, int column) {
    std::string s = cp({179}) + std::string(52, ' ') + cp({179});
    s.replace(column - 13, text.size(), text);
    return s;
  }
};

TEST_F(PanelsTest, PhrasePanel) {
  // The pattern holds no blanks, so a cell the panel should clear but leaves alone shows up in the
  // row comparisons.
  fill_pattern();
  auto before = snapshot();
  ui::draw_phrase_panel();
  const std::string h52 = rep(196, 52);
  EXPECT_EQ(panel(5), inside("[ Press Any Key to Pause ]", 27));
  EXPECT_EQ(panel_map(5), "." + std::string(52, '#') + ".");
  EXPECT_EQ(panel(6), cp({179}) + rep(223, 52) + cp({179}));
  EXPECT_EQ(panel(7), cp({179}) + "       Numerical Phrase Search  Status Report       " + cp({179}));
  EXPECT_EQ(panel(8), cp({179}) + h52 + cp({179}));
  for (int row : {9, 11, 14, 18, 19}) EXPECT_EQ(panel(row), inside("", 14)) << row;
  // Stops after 24 cells, columns 13 to 36, because the number field begins at column 37 and is
  // checked on its own below.
  EXPECT_EQ(panel(10).substr(0, 24), inside("Current Number:", 21).substr(0, 24));
  EXPECT_EQ(cells_text(10, 37, 3), "---");
  EXPECT_EQ(cells_text(12, 26, 21), "Starting Line Number:");
  EXPECT_EQ(cells_text(13, 26, 21), "Ending Line Number  :");
  EXPECT_EQ(cells_text(15, 16, 15), "Current Phrase:");
  EXPECT_EQ(cells_text(16, 16, 15), "Current Found =");
  EXPECT_EQ(cells_text(16, 37, 19), "Grand Total Found =");
  EXPECT_EQ(cells_text(16, 57, 7), "-------");
  EXPECT_EQ(reverse_map(16).substr(57, 7), "#######");
  EXPECT_EQ(panel(17), cp({179}) + h52 + cp({179}));
  EXPECT_EQ(panel(20), cp({192}) + h52 + cp({217}));
  for (int row = 6; row <= 20; ++row) {
    // Both sides are char: where char is signed, code 179 reads back as a negative value and would
    // not equal the int 179.
    EXPECT_EQ(cells_text(row, 13, 1)[0], row == 20 ? static_cast<char>(192) : static_cast<char>(179)) << row;
    // Rows 10 and 16 hold number fields, so they are kept out of the all-plain check.
    if (row != 10 && row != 16) {
      EXPECT_EQ(panel_map(row), std::string(54, '.')) << row;
    }
  }
  // Nothing outside rows 5-20, columns 13-66.
  auto after = snapshot();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      if (r < 5 || r > 20 || c < 13 || c > 66) {
        EXPECT_EQ(after[r * 80 + c], before[r * 80 + c]) << r << "," << c;
      }
}

TEST_F(PanelsTest, PhrasePanelNumberFields) {
  // The shown text includes the padding: 7 must appear as "7" and four blanks. CURRENT_FOUND is
  // the tightest field, since its cells 32 to 36 end right before the grand total label at column
  // 37.
  struct Case {
    ui::PanelField field;
    uint32_t n;
    int row, column;
    const char* shown;  // five cells
  } cases[] = {
      {ui::CURRENT_NUMBER, 7, 10, 37, "7    "},   {ui::CURRENT_NUMBER, 65535, 10, 37, "65535"},
      {ui::STARTING_LINE, 32767, 12, 48, "32767"}, {ui::ENDING_LINE, 12, 13, 48, "12   "},
      {ui::CURRENT_FOUND, 0, 16, 32, "0    "},    {ui::CURRENT_FOUND, 12345, 16, 32, "12345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // A fresh panel for each case keeps the digits of the previous case out of the comparison.
    ui::draw_phrase_panel();
    auto before = snapshot();
    ui::panel_number(c.field, c.n);
    EXPECT_EQ(cells_text(c.row, c.column, 5), c.shown);
    EXPECT_EQ(reverse_map(c.row).substr(c.column, 5), "#####");
    // Only the field changed; the border and the labels stay.
    auto after = snapshot();
    int changed = 0;
    for (int i = 0; i < platform::kCells; ++i) changed += after[i] != before[i];
    // An upper bound and not an exact count, because a cell rewritten with the value it already
    // had does not count as changed.
    EXPECT_LE(changed, 5);
    EXPECT_EQ(cells_text(c.row, 66, 1), cp({179}));
  }
  ui::panel_grand_total(1234567);
  EXPECT_EQ(cells_text(16, 57, 7), "1234567");
  // Written over 1234567 without redrawing the panel, so the field itself has to blank the six
  // cells behind the 3.
  ui::panel_grand_total(3);
  EXPECT_EQ(cells_text(16, 57, 7), "3      ");
  EXPECT_EQ(cells_text(16, 37, 19), "Grand Total Found =");
}

// The phrase field is 32 cells wide, columns 32 to 63. A longer phrase is cut there, which for the
// second case falls right after "created the", and a shorter or empty one is padded with reversed
// blanks.
TEST_F(PanelsTest, PhraseField) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"In the beginning", "In the beginning                "},
      {"In the beginning God created the heaven and the earth", "In the beginning God created the"},
      {"", "                                "},
  };
  for (const auto& c : cases) {
    ui::draw_phrase_panel();
    ui::panel_phrase(c.text);
    EXPECT_EQ(cells_text(15, 32, 32), c.shown);
    // Starts one column before the field and ends at column 65, so it also proves that the reverse
    // video stops at both edges.
    EXPECT_EQ(reverse_map(15).substr(31, 35), "." + std::string(32, '#') + "..");
    EXPECT_EQ(cells_text(15, 64, 3), "  " + cp({179}));
  }
}

TEST_F(PanelsTest, DictionaryPanel) {
  ui::status_panel();
  const std::string h52 = rep(196, 52);
  EXPECT_EQ(panel(6), cp({179}) + rep(223, 52) + cp({179}));
  EXPECT_EQ(panel(7), inside("Dictionary Status Report", 27));
  EXPECT_EQ(panel(8), cp({179}) + h52 + cp({179}));
  EXPECT_EQ(panel(9), inside("", 14));
  EXPECT_EQ(panel(10), inside("Lexical Sort  %--- Completed", 22));
  EXPECT_EQ(panel(11), inside("Sub-Lexical Sort %--- Completed", 26));
  EXPECT_EQ(panel(12), inside("Numerical Sort %--- Completed", 22));
  EXPECT_EQ(panel(13), inside("Sub-Numerical Sort %--- Completed", 26));
  EXPECT_EQ(panel(14), inside("", 14));
  EXPECT_EQ(panel(15), inside("Current word", 22));
  EXPECT_EQ(panel(16), inside("Total Words = ---", 22));
  EXPECT_EQ(panel(17), cp({179}) + h52 + cp({179}));
  EXPECT_EQ(panel(18), inside("", 14));
  EXPECT_EQ(panel(19), inside("Please Wait", 33));
  EXPECT_EQ(panel(20), cp({192}) + h52 + cp({217}));
  // This panel starts on row 6 and leaves row 5 blank, whereas the phrase panel puts its key hint
  // there.
  EXPECT_EQ(row_text(5), std::string(80, ' '));
  EXPECT_EQ(row_text(21), std::string(80, ' '));
}

// The column passed to status_percent is that of the first digit. On row 10 the label starts at
// column 22 and "Lexical Sort  %" takes 15 cells, which gives 37.
TEST_F(PanelsTest, DictionaryPanelFields) {
  ui::status_panel();
  struct Case {
    int row, column, percent;
    const char* line;
  } cases[] = {
      {10, 37, 5, "Lexical Sort  %5   Completed"},
      {11, 44, 100, "Sub-Lexical Sort %100 Completed"},
      {12, 38, 42, "Numerical Sort %42  Completed"},
      {13, 46, 0, "Sub-Numerical Sort %0   Completed"},
  };
  for (const auto& c : cases) {
    ui::status_percent(c.row, c.column, c.percent);
    EXPECT_NE(row_text(c.row).find(c.line), std::string::npos) << row_text(c.row);
    // Five cells from the percent sign on: the sign is plain, the three digit cells are reversed
    // and the blank before "Completed" is plain.
    EXPECT_EQ(reverse_map(c.row).substr(c.column - 1, 5), ".###.");
  }
  ui::status_word("LONGWORDLONGWORDLONGWORDLONGWORDLONG");
  // The word has 36 letters and the field 30 cells, so the last six letters are dropped.
  EXPECT_EQ(cells_text(15, 35, 30), "LONGWORDLONGWORDLONGWORDLONGWO");
  EXPECT_EQ(reverse_map(15).substr(34, 32), "." + std::string(30, '#') + ".");
  ui::status_word("AND");
  EXPECT_EQ(cells_text(15, 35, 30), "AND" + std::string(27, ' '));
  ui::status_total(65535);
  EXPECT_EQ(cells_text(16, 22, 19), "Total Words = 65535");
  // Follows 65535 in the same field, so four old digits have to be blanked.
  ui::status_total(7);
  EXPECT_EQ(cells_text(16, 22, 19), "Total Words = 7    ");
  EXPECT_EQ(reverse_map(16), std::string(80, '.'));
}

TEST_F(PanelsTest, MessageLines) {
  struct Case {
    void (*write)(const char*, int);
    int row;
    const char* text;
    int reverse;
  } cases[] = {
      {ui::status_message1, 18, "Sorting Word List", 0},
      {ui::status_message2, 19, "Scanning Text...", 1},
      {ui::status_message2, 19, "", 0},
      {ui::status_message1, 18, "Search Range is From: 100  To: 200", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Puts the default text back, so that the empty message on row 19 has a "Please Wait" to
    // erase.
    ui::status_panel();
    c.write(c.text, c.reverse);
    // The string form of centre_text pads on the left only, so the resize adds the blanks on the
    // right. "Sorting Word List" has 17 characters and gets 26 - 8 = 18 blanks before it.
    std::string expected = ui::centre_text(std::string(c.text), 52);
    expected.resize(52, ' ');
    EXPECT_EQ(cells_text(c.row, 14, 52), expected);
    EXPECT_EQ(reverse_map(c.row).substr(13, 54), "." + std::string(52, c.reverse ? '#' : '.') + ".");
    EXPECT_EQ(cells_text(c.row, 13, 1), cp({179}));
    EXPECT_EQ(cells_text(c.row, 66, 1), cp({179}));
  }
  // "Please Wait" is replaced
  ui::status_panel();
  ui::status_message2("Press Any Key to Pause Printing", 0);
  EXPECT_EQ(row_text(19).find("Please Wait"), std::string::npos);
}

TEST_F(PanelsTest, PauseCheckWithoutAKeyDrawsNothing) {
  ui::draw_phrase_panel();
  auto before = snapshot();
  EXPECT_EQ(ui::pause_check(), 0);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(platform::headless_tones().empty());
}

TEST_F(PanelsTest, PauseCheckPrompt) {
  struct Case {
    const char* name;
    // The first key is swallowed as the one that interrupted the work, whatever it is; the prompt
    // reads the rest. In the first case 'y' is no answer and is skipped, and ENTER then ends the
    // prompt.
    std::vector<int> keys;  // the key pressed during the work, then the answers
    int result;
    size_t shots;
  } cases[] = {
      {"return goes on", {'x', SPY_KEY, 'y', key::ENTER}, 0, 1},
      {"esc abandons", {'x', SPY_KEY, key::ESC}, 1, 1},
      {"esc as the pressed key is only discarded", {key::ESC, key::ENTER}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screens.clear();
    platform::headless_clear_tones();
    ui::draw_phrase_panel();
    auto before = snapshot();
    platform::headless_push_keys(c.keys);
    platform::headless_key_pending(true);
    EXPECT_EQ(ui::pause_check(), c.result);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{700, 850}));
    // The prompt has to give row 5 back as it was, key hint included.
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(screens.size(), c.shots);
    // The last case presses no spy key, so there is no shot to index.
    if (c.shots) {
      EXPECT_EQ(screens[0].substr(20, 39), "Press RETURN to Continue   ESC to ABORT");
      EXPECT_EQ(maps[0].substr(20, 39), std::string(39, '#'));
      EXPECT_EQ(screens[0].substr(13, 7), row_text(5).substr(13, 7));
    }
  }
}

}  // namespace
