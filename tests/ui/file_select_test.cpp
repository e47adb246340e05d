// The file selection manager on the Session's drives: list order and the
// entry texts, paging, the highlight moves, walking into directories and
// back, the refusals (too many files, no room, unreadable directories,
// over-long paths), and full_path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"
#include "ui/console.h"
#include "ui/file_select.h"
#include "ui/keys.h"

namespace {

using testing_support::cells_text;
using testing_support::row_text;
namespace key = ui::key;

// Expected tones of one refusal box. Tests compare the whole recorded tone list with this, so a
// second beep fails them as well as a missing one.
const std::vector<uint16_t> kBeep = {700, 850};

// Screens seen from inside read_key: F2 runs the help action, which keeps a
// copy of the whole screen.
struct Snapshot {
  // The topic that the help action was called with; the screen tests read only the cells.
  std::string topic;
  std::vector<uint16_t> cells;
  std::string row(int r) const {
    std::string s;
    // A cell holds its character in the low byte and its attribute in the high byte, so the mask
    // drops the colours and leaves 80 plain characters a row.
    for (int c = 0; c < 80; ++c) s += static_cast<char>(cells[r * 80 + c] & 0xFF);
    return s;
  }
  std::string text(int r, int column, int n) const { return row(r).substr(column, n); }
  // The whole attribute byte must equal REVERSE; a cell that merely shares some of its bits does
  // not count as highlighted.
  bool reversed(int r, int column) const { return (cells[r * 80 + column] >> 8) == ui::REVERSE; }
};
// A function-local static, because the help action gets nothing but a topic and has no way to
// reach the fixture. It outlives each test, so SetUp empties it.
std::vector<Snapshot>& snapshots() {
  static std::vector<Snapshot> shots;
  return shots;
}
// Runs while select_file is still waiting for a key. It has to copy the cells, since closing the
// list or a box puts the old screen contents back before the test can look.
void record_screen(const char* topic) {
  const uint16_t* cells = platform::screen_cells();
  snapshots().push_back(Snapshot{topic, std::vector<uint16_t>(cells, cells + platform::kCells)});
}

// Cell k (1-64) of the page.
int cell_row(int k) { return 5 + (k - 1) % 16; }
// Cells run down sixteen rows before moving one column right, and the columns are 19 apart. Cell
// 17 is at row 5, column 20, and cell 64 at row 20, column 58.
int cell_column(int k) { return 1 + 19 * ((k - 1) / 16); }

// The one highlighted cell of a snapshot's page, 0 when none.
int highlighted_cell(const Snapshot& shot) {
  int found = 0;
  for (int k = 1; k <= 64; ++k) {
    // Only the first character of each cell is probed. A second highlighted cell records a failure
    // but the scan goes on, so the last one found is returned.
    if (shot.reversed(cell_row(k), cell_column(k))) {
      EXPECT_EQ(found, 0) << "two cells highlighted";
      found = k;
    }
  }
  return found;
}
// The 17 characters are one blank, the name padded with blanks, and "<DIR>" for a directory. An
// unused cell reads as 17 blanks.
std::string cell_text(const Snapshot& shot, int k) { return shot.text(cell_row(k), cell_column(k), 17); }

// Drives select_file from a scripted key queue. The keys are queued before the call because the
// call returns only once the selection has ended, so anything to be seen in between must be
// captured by an F2 in the script.
class FileSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    // Snapshots, key actions and tones are global to the process, so leftovers from an earlier
    // test would otherwise be counted in this one.
    snapshots().clear();
    ui::key_state().actions = ui::HotKeyActions{};
    ui::key_state().actions.help = record_screen;
    platform::headless_clear_tones();
  }
  void TearDown() override {
    // The list stays allocated after select_file returns, as selected_file_path reads from it. It
    // is released here, while the session member still exists, so that no test inherits it.
    ui::release_file_list();
    ui::key_state().actions = ui::HotKeyActions{};
  }
  // A failing ASSERT inside a helper leaves only the helper; the test itself goes on with the
  // directory missing.
  void make_dir(const std::string& dos) { ASSERT_EQ(platform::make_directory(dos), 0) << dos; }
  // Files NAME0001.TXT ... in a directory of drive C: (relative host path).
  void make_files(const std::string& directory, int count, const char* format = "F%04d.TXT") {
    // Numbering starts at 1, and a count of 0 makes no files, which the single-entry highlight
    // case relies on. The formatted name has to fit 20 bytes with its terminator.
    for (int i = 1; i <= count; ++i) {
      char name[20];
      std::snprintf(name, sizeof name, format, i);
      session.write_file(directory + "/" + name, "x");
    }
  }
  // Returns 0 for a chosen file, -1 when nothing is listed or there are too many entries, and -2
  // for Esc or a refusal box. The pattern may have at most 63 characters, as it is copied into a
  // 64-byte buffer that select_file may rewrite with the completed pattern.
  int select(const char* pattern, std::vector<int> keys) {
    std::strcpy(buffer, pattern);
    platform::headless_push_keys(keys);
    int result = ui::select_file(buffer);
    // Each scripted key must be used up. A key left over means that the selection ended earlier
    // than the script assumed, and it would be read by the next select in the same test.
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    return result;
  }
  std::string chosen() {
    char path[64];
    return ui::selected_file_path(path);
  }
  testing_support::Session session;
  char buffer[64] = {};
};

// Directories come before files whatever their letters, with ".." at the very front. Z.DOC fails
// the filter, while the directories are shown although they do not match it.
TEST_F(FileSelect, DirectoriesFirstThenFilesBothSorted) {
  make_dir("C:\\TEXTS");
  make_dir("C:\\TEXTS\\B");
  make_dir("C:\\TEXTS\\A");
  session.write_file("TEXTS/Y.TXT", "y");
  session.write_file("TEXTS/X.TXT", "x");
  session.write_file("TEXTS/XA.TXT", "x");
  session.write_file("TEXTS/Z.DOC", "z");
  // Host names in lower case are listed as DOS names; names that are no
  // 8.3 names are not listed at all.
  session.write_file("TEXTS/w.txt", "w");
  session.write_file("TEXTS/TOOLONGNAME.TXT", "t");
  session.write_file("TEXTS/two.dots.txt", "t");
  EXPECT_EQ(select("C:\\TEXTS\\*.TXT", {key::F2, key::ESC}), -2);
  ASSERT_EQ(snapshots().size(), 1u);
  const Snapshot& shot = snapshots()[0];
  const char* expected[] = {"\x20..        <DIR> ", " A         <DIR> ", " B         <DIR> ", " W.TXT           ",
                            " X.TXT           ", " XA.TXT          ", " Y.TXT           "};
  // The expected order puts X.TXT ahead of XA.TXT, so a name sorts before a longer one that begins
  // with it.
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(cell_text(shot, k), expected[k - 1]) << k;
  EXPECT_EQ(cell_text(shot, 8), std::string(17, ' '));
  EXPECT_EQ(highlighted_cell(shot), 1);
  EXPECT_STREQ(buffer, "C:\\TEXTS\\*.TXT");
}

TEST_F(FileSelect, SelectionScreenFrame) {
  // Row 24 lies below the frame and must come through the selection screen unchanged.
  std::string before = row_text(24);
  session.write_file("A.TXT", "a");
  EXPECT_EQ(select("*.TXT", {key::F2, key::ESC}), -2);
  ASSERT_EQ(snapshots().size(), 1u);
  const Snapshot& shot = snapshots()[0];
  // Builds an 80-column row: two border characters around 77 fill characters, then a blank,
  // because the frame is 79 columns wide.
  auto line = [](uint8_t left, uint8_t fill, uint8_t right) {
    return std::string(1, left) + std::string(77, fill) + std::string(1, right) + " ";
  };
  EXPECT_EQ(shot.row(0), line(213, 205, 184));
  EXPECT_EQ(shot.row(1), "\xB3                        Zephran File  Selection Menu                         \xB3 ");
  EXPECT_EQ(shot.row(2), line(195, 196, 180));
  // The label takes columns 0 to 15, so the pattern starts at column 16, where other tests read
  // it. It is shown completed: "*.TXT" was passed and "C:\*.TXT" appears.
  EXPECT_EQ(shot.row(3), "\xB3   DIRECTORY = " + std::string("C:\\*.TXT") + std::string(54, ' ') + "\xB3 ");
  EXPECT_EQ(shot.row(4), line(195, 196, 180));
  // Takes columns 0, 78 and 79 of each list row: the two borders and the blank to their right.
  for (int r = 5; r <= 20; ++r) EXPECT_EQ(shot.row(r).substr(0, 1) + shot.row(r).substr(78), "\xB3\xB3 ") << r;
  EXPECT_EQ(shot.row(21), line(195, 196, 180));
  EXPECT_EQ(shot.row(22), "\xB3           ESC-EXIT/CANCEL         ENTER-Select Text File/Directory          \xB3 ");
  EXPECT_EQ(shot.row(23), "\xD4" + std::string(14, '\xCD') + " Use Cursor Keys and HOME/END/PGUP/PGDN to Navigate " +
                              std::string(11, '\xCD') + "\xBE ");
  EXPECT_EQ(shot.row(24), before);
  // A root directory has no ".." entry, so its first directory takes cell 1. ZEPHRAN is already on
  // the session's drive C:, which is why root listings in these tests count one entry more than
  // they create.
  EXPECT_EQ(cell_text(shot, 1), " ZEPHRAN   <DIR> ");
  EXPECT_EQ(cell_text(shot, 2), " A.TXT           ");
}

TEST_F(FileSelect, ChoosingAFileGivesItsPathAndRestoresTheScreen) {
  // Puts known text where the list will be drawn, so the comparison afterwards covers more than
  // blank cells.
  ui::put_text("under the list", ui::screen_offset(7, 3), 14);
  std::vector<uint16_t> before(platform::screen_cells(), platform::screen_cells() + platform::kCells);
  make_dir("C:\\TEXTS");
  session.write_file("TEXTS/ONE.TXT", "1");
  session.write_file("TEXTS/TWO.TXT", "2");
  // The list is "..", ONE.TXT, TWO.TXT, so two Downs reach the third entry. The lower-case pattern
  // comes back in capitals in the buffer.
  EXPECT_EQ(select("c:\\texts\\*.txt", {key::DOWN, key::DOWN, key::ENTER}), 0);
  EXPECT_EQ(chosen(), "C:\\TEXTS\\TWO.TXT");
  EXPECT_STREQ(buffer, "C:\\TEXTS\\*.TXT");
  std::vector<uint16_t> after(platform::screen_cells(), platform::screen_cells() + platform::kCells);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(platform::headless_tones().empty());
}

TEST_F(FileSelect, SelectedPathEmptyWithoutAChoice) {
  session.write_file("A.TXT", "a");
  EXPECT_EQ(select("C:\\*.TXT", {key::ESC}), -2);
  // After Esc the list still exists but holds no choice; after the release below there is no list
  // at all. The path must be empty in both states.
  EXPECT_EQ(chosen(), "");
  ui::release_file_list();
  EXPECT_EQ(chosen(), "");
}

TEST_F(FileSelect, WalkingIntoADirectoryAndBackKeepsTheFilter) {
  make_dir("C:\\TEXTS");
  make_dir("C:\\TEXTS\\OLD");
  session.write_file("TEXTS/OLD/A.TXT", "a");
  session.write_file("TEXTS/OLD/B.DOC", "b");
  session.write_file("ROOT.TXT", "r");
  // C:\*.TXT lists TEXTS and ZEPHRAN, then ROOT.TXT; TEXTS lists .. and OLD.
  EXPECT_EQ(select("C:\\*.TXT", {key::ENTER, key::F2, key::DOWN, key::ENTER, key::F2, key::DOWN, key::ENTER}), 0);
  ASSERT_EQ(snapshots().size(), 2u);
  // The compared text takes in the blank after the pattern, which shows that nothing of a longer
  // pattern remains behind it.
  EXPECT_EQ(snapshots()[0].text(3, 16, 15), "C:\\TEXTS\\*.TXT ");
  EXPECT_EQ(cell_text(snapshots()[0], 1), " ..        <DIR> ");
  EXPECT_EQ(cell_text(snapshots()[0], 2), " OLD       <DIR> ");
  EXPECT_EQ(snapshots()[1].text(3, 16, 19), "C:\\TEXTS\\OLD\\*.TXT ");
  EXPECT_EQ(cell_text(snapshots()[1], 2), " A.TXT           ");
  EXPECT_EQ(cell_text(snapshots()[1], 3), std::string(17, ' '));
  EXPECT_EQ(chosen(), "C:\\TEXTS\\OLD\\A.TXT");
  // The buffer follows the walk and ends with the directory last listed, still with the original
  // filter, not with the chosen file.
  EXPECT_STREQ(buffer, "C:\\TEXTS\\OLD\\*.TXT");
}

TEST_F(FileSelect, ParentEntryListsTheDirectoryAbove) {
  make_dir("C:\\TEXTS");
  session.write_file("TEXTS/IN.TXT", "i");
  session.write_file("UP.TXT", "u");
  // The highlight starts on "..", so Enter at once goes up to the root.
  EXPECT_EQ(select("C:\\TEXTS\\*.TXT", {key::ENTER, key::F2, key::ESC}), -2);
  ASSERT_EQ(snapshots().size(), 1u);
  const Snapshot& shot = snapshots()[0];
  EXPECT_EQ(shot.text(3, 16, 9), "C:\\*.TXT ");
  EXPECT_EQ(cell_text(shot, 1), " TEXTS     <DIR> ");
  EXPECT_EQ(cell_text(shot, 2), " ZEPHRAN   <DIR> ");
  EXPECT_EQ(cell_text(shot, 3), " UP.TXT          ");
  EXPECT_STREQ(buffer, "C:\\*.TXT");
}

// Subdirectories alone are enough to open the list; the result -2 comes from Esc, not from an
// empty listing.
TEST_F(FileSelect, DirectoriesWithoutMatchingFilesAreListedAlone) {
  make_dir("C:\\TEXTS");
  make_dir("C:\\TEXTS\\SUB");
  session.write_file("TEXTS/A.DOC", "a");
  EXPECT_EQ(select("C:\\TEXTS\\*.TXT", {key::F2, key::ESC}), -2);
  ASSERT_EQ(snapshots().size(), 1u);
  EXPECT_EQ(cell_text(snapshots()[0], 2), " SUB       <DIR> ");
  EXPECT_EQ(cell_text(snapshots()[0], 3), std::string(17, ' '));
}

TEST_F(FileSelect, NothingToListGivesMinusOneQuietly) {
  // A fresh second drive is needed here: its root has no ".." and no directories, whereas the root
  // of C: always lists ZEPHRAN and so is never empty.
  session.add_drive('D');
  std::string before = row_text(12);
  // An empty root directory, then one whose only file does not match.
  EXPECT_EQ(select("D:\\*.*", {}), -1);
  ui::release_file_list();
  platform::Stream* note = platform::open_stream("D:\\NOTE.DOC", "w");
  ASSERT_NE(note, nullptr);
  platform::close_stream(note);
  EXPECT_EQ(select("D:\\*.TXT", {}), -1);
  EXPECT_TRUE(platform::headless_tones().empty());
  EXPECT_EQ(row_text(12), before);
  EXPECT_STREQ(buffer, "D:\\*.TXT");
}

// Pages step by 64 entries, but the last page is moved back so that it is full. File n is entry n
// + 1, after "..". With 129 files there are 130 entries: Page Down shows entry 65 (F0064), then
// the last page from entry 67 (F0066). Page Up goes back 64 to entry 3 (F0002), and then stops at
// entry 1.
TEST_F(FileSelect, PagingKeepsTheLastSixtyFourEntriesOnTheLastPage) {
  struct Shot {
    const char* first_cell;
    int highlighted;
  };
  struct Case {
    const char* name;
    int files;  // plus ".." in the directory; cases in rising order
    std::vector<int> keys;
    std::vector<Shot> shots;  // one for each F2
  };
  // The first End moves the highlight to the last cell of the page shown and a second one goes to
  // the last page, with the highlight on cell 1. Home works the same way towards the first page.
  // With 100 files the last page starts at entry 38 of 101, which is F0037.
  const Case cases[] = {
      {"ExactlyOnePage", 63, {key::PGDN, key::F2, key::END, key::END, key::F2}, {{" ..", 1}, {" ..", 1}}},
      {"OneMore", 64, {key::PGDN, key::F2, key::PGDN, key::F2, key::PGUP, key::F2},
       {{" F0001", 1}, {" F0001", 1}, {" ..", 1}}},
      {"KeypadDigits", 64, {'3', key::F2, '9', key::F2}, {{" F0001", 1}, {" ..", 1}}},
      {"EndTwiceShowsLastPage", 100, {key::END, key::F2, '1', key::F2}, {{" ..", 64}, {" F0037", 1}}},
      {"HomeTwiceShowsFirstPage", 100, {key::PGDN, key::DOWN, key::HOME, key::F2, '7', key::F2},
       {{" F0037", 1}, {" ..", 1}}},
      {"ThreePages", 129, {key::PGDN, key::F2, key::PGDN, key::F2, key::PGUP, key::F2, key::PGUP, key::F2},
       {{" F0064", 1}, {" F0066", 1}, {" F0002", 1}, {" ..", 1}}},
  };
  make_dir("C:\\LIST");
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files are only added and never removed between cases, which is why the counts must rise. The
    // ASSERT below stops the test if a case asks for fewer than already exist.
    for (; made < c.files; ++made) {
      char name[32];
      std::snprintf(name, sizeof name, "LIST/F%04d.TXT", made + 1);
      session.write_file(name, "x");
    }
    ASSERT_EQ(made, c.files);
    // SetUp runs once for the whole table, so each case has to drop the shots of the one before.
    snapshots().clear();
    std::vector<int> keys = c.keys;
    keys.push_back(key::ESC);
    EXPECT_EQ(select("C:\\LIST\\*.TXT", keys), -2);
    ASSERT_EQ(snapshots().size(), c.shots.size());
    for (size_t i = 0; i < c.shots.size(); ++i) {
      std::string first = cell_text(snapshots()[i], 1);
      // Compares only as many characters as the case gives, so the table need not spell out the
      // padding and the extension.
      EXPECT_EQ(first.substr(0, std::strlen(c.shots[i].first_cell)), c.shots[i].first_cell) << "snapshot " << i;
      EXPECT_EQ(highlighted_cell(snapshots()[i]), c.shots[i].highlighted) << "snapshot " << i;
    }
    ui::release_file_list();
  }
}

// With ".." there are 100 entries, so the last page holds entries 37 to 100, which are F0036 to
// F0099.
TEST_F(FileSelect, LastPageIsFullAndEndsWithTheLastEntry) {
  make_dir("C:\\LIST");
  make_files("LIST", 99);
  EXPECT_EQ(select("C:\\LIST\\*.TXT", {key::PGDN, key::F2, key::ESC}), -2);
  ASSERT_EQ(snapshots().size(), 1u);
  EXPECT_EQ(cell_text(snapshots()[0], 1).substr(0, 6), " F0036");
  EXPECT_EQ(cell_text(snapshots()[0], 64).substr(0, 6), " F0099");
}

// One start-to-end walk of the highlight within a single page: the keys start from cell 1 and must
// end on the given cell.
struct MoveCase {
  const char* name;
  // Counts ".." too, and stays at 64 or below so that no second page exists.
  int entries;  // filled cells of the page
  std::vector<int> keys;
  int cell;
};

class HighlightMoves : public FileSelect, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(HighlightMoves, KeysMoveTheHighlight) {
  const MoveCase& c = GetParam();
  make_dir("C:\\LIST");
  make_files("LIST", c.entries - 1);  // ".." is the first entry
  std::vector<int> keys = c.keys;
  keys.push_back(key::F2);
  keys.push_back(key::ESC);
  EXPECT_EQ(select("C:\\LIST\\*.TXT", keys), -2);
  ASSERT_EQ(snapshots().size(), 1u);
  EXPECT_EQ(highlighted_cell(snapshots()[0]), c.cell);
  // The first cell must still be "..", so the keys moved the highlight and not the page.
  EXPECT_EQ(cell_text(snapshots()[0], 1).substr(0, 3), " ..");
}

std::vector<int> repeat(int code, int n) { return std::vector<int>(n, code); }
// Takes the vector by value, so the appended keys go into a copy and calls can be nested around
// repeat.
std::vector<int> then(std::vector<int> keys, std::initializer_list<int> more) {
  keys.insert(keys.end(), more);
  return keys;
}

// Right adds 16 and Left takes 16 away, wrapping within the same row: from cell 50 Right gives 2,
// and from cell 5 Left gives 53. If the target is empty, Right goes to the last filled cell (5 to
// 20 with 20 entries), or to cell 1 when already there. Left goes to cell 1 (from 5), or to the
// last filled cell when it starts on 1. Digits stand in for the keypad arrows.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighlightMoves,
    ::testing::Values(
        MoveCase{"DownOne", 20, {key::DOWN}, 2},
        MoveCase{"DownDigit", 20, {'2', '2'}, 3},
        MoveCase{"DownFromLastFilledWrapsToFirst", 20, repeat(key::DOWN, 20), 1},
        MoveCase{"DownFromCell64WrapsToFirst", 64, repeat(key::DOWN, 64), 1},
        MoveCase{"UpFromFirstOnFullPage", 64, {key::UP}, 64},
        MoveCase{"UpFromFirstToLastFilled", 20, {'8'}, 20},
        MoveCase{"UpOne", 20, {key::DOWN, key::DOWN, key::UP}, 2},
        MoveCase{"RightOneColumn", 20, {key::RIGHT}, 17},
        MoveCase{"RightIntoEmptyCellGoesToLastFilled", 20, then(repeat(key::DOWN, 4), {key::RIGHT}), 20},
        MoveCase{"RightFromLastFilledToFirst", 20, then(repeat(key::DOWN, 19), {'6'}), 1},
        MoveCase{"RightFromLastColumnWraps", 64, then(repeat(key::DOWN, 49), {key::RIGHT}), 2},
        MoveCase{"LeftFromFirstToLastFilled", 20, {key::LEFT}, 20},
        MoveCase{"LeftOneColumn", 20, {key::RIGHT, '4'}, 1},
        MoveCase{"LeftWrapsIntoEmptyCellGoesToFirst", 20, then(repeat(key::DOWN, 4), {key::LEFT}), 1},
        MoveCase{"LeftWrapsToLastColumn", 64, then(repeat(key::DOWN, 4), {key::LEFT}), 53},
        MoveCase{"EndToLastFilled", 20, {key::END}, 20},
        MoveCase{"HomeToFirst", 20, {key::DOWN, key::DOWN, '7'}, 1},
        MoveCase{"OtherKeysIgnored", 20, {key::DOWN, 'X', key::F3, key::TAB, key::DEL}, 2},
        MoveCase{"SingleEntry", 1, {key::DOWN, key::RIGHT, key::UP, key::LEFT}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSelect, HelpTopicIsSelectingFiles) {
  std::vector<std::string> topics;
  // The lambda captures nothing, so it reaches the local vector through this static pointer. The
  // pointer is set before the keys run, and TearDown removes the action once the vector is gone.
  static std::vector<std::string>* seen = nullptr;
  seen = &topics;
  ui::key_state().actions.help = [](const char* topic) { seen->push_back(topic); };
  session.write_file("A.TXT", "a");
  EXPECT_EQ(select("C:\\*.TXT", {key::F1, key::ESC}), -2);
  EXPECT_EQ(topics, std::vector<std::string>{"Selecting Files"});
}

TEST_F(FileSelect, TooManyFilesDialog) {
  // 1001 files plus the ZEPHRAN directory make the total of 1002 that the dialog reports, so
  // directories count towards the limit.
  make_files(".", 1001, "N%04d");
  EXPECT_EQ(select("C:\\*.*", {key::F2, key::ENTER}), -1);
  ASSERT_EQ(snapshots().size(), 1u);
  std::string screen;
  // The rows are joined with line ends, so a searched text must stand within one row and cannot
  // match across two.
  for (int r = 0; r < 25; ++r) screen += snapshots()[0].row(r) + "\n";
  EXPECT_NE(screen.find("FILE MANAGER ERROR!"), std::string::npos) << screen;
  EXPECT_NE(screen.find("TOO MANY FILES!!"), std::string::npos) << screen;
  EXPECT_NE(screen.find("MAX=1000   TOTAL=1002"), std::string::npos) << screen;
  EXPECT_NE(screen.find("PRESS ENTER"), std::string::npos) << screen;
}

TEST_F(FileSelect, ExactlyOneThousandEntriesAreListed) {
  // With ZEPHRAN this is exactly 1000 entries, the largest list accepted. The second End brings up
  // the last page, whose cell 64 is the final file.
  make_files(".", 999, "N%04d");
  EXPECT_EQ(select("C:\\*.*", {key::END, key::END, key::F2, key::ESC}), -2);
  ASSERT_EQ(snapshots().size(), 1u);
  EXPECT_EQ(cell_text(snapshots()[0], 64).substr(0, 6), " N0999");
}

TEST_F(FileSelect, NamesBeyondThePoolAreRefusedAsTooManyFiles) {
  // Each file is kept with its directory: 43 bytes a name here, so of 400
  // of them only 380 (after "..") fit the 16383 bytes of the pool. The user
  // is told so, not left to read "File Not Found!" from the caller.
  make_dir("C:\\AAAAAAAA");
  make_dir("C:\\AAAAAAAA\\BBBBBBBB");
  make_dir("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC");
  // The directory with its backslash has 30 characters, the name 12 and the terminator 1, giving
  // 43. 380 files take 16340 bytes and leave 43 for ".."; a 381st would use up all 16383.
  make_files("AAAAAAAA/BBBBBBBB/CCCCCCCC", 400, "FILE%04d.TXT");
  EXPECT_EQ(select("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\*.TXT", {key::F2, key::ENTER}), -1);
  ASSERT_EQ(snapshots().size(), 1u);
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += snapshots()[0].row(r) + "\n";
  EXPECT_NE(screen.find("TOO MANY FILES!!"), std::string::npos) << screen;
  // Both figures include "..": 380 files fit out of 400. The limit shown is thus the one reached
  // here, not the fixed 1000.
  EXPECT_NE(screen.find("MAX=381   TOTAL=401"), std::string::npos) << screen;
  ui::release_file_list();
  // 300 fit.
  for (int i = 301; i <= 400; ++i) {
    char name[20];
    std::snprintf(name, sizeof name, "FILE%04d.TXT", i);
    ASSERT_EQ(platform::remove_file(std::string("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\") + name), 0);
  }
  // End, End: the last page; End again: its last cell.
  EXPECT_EQ(select("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\*.TXT", {key::END, key::END, key::END, key::ENTER}), 0);
  EXPECT_EQ(chosen(), "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\FILE0300.TXT");
}

TEST_F(FileSelect, UnreadableDirectoryShowsTheErrorBox) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* message;
  };
  // The drive letter is mapped, but to a host directory that does not exist. That sets "not ready"
  // apart from Q:, which is not mapped at all.
  platform::map_drive('F', session.host("NO-SUCH-DIRECTORY"));
  const Case cases[] = {
      {"MissingDirectory", "C:\\MISSING\\*.TXT", "Directory Path Not Found"},
      {"UnmappedDrive", "Q:\\*.*", "Invalid Disk Drive Code"},
      {"DriveNotReady", "F:\\*.*", "Drive Not Ready"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shots and tones are cleared for each case, because the checks below expect exactly one of
    // each box and beep.
    snapshots().clear();
    platform::headless_clear_tones();
    std::vector<uint16_t> before(platform::screen_cells(), platform::screen_cells() + platform::kCells);
    EXPECT_EQ(select(c.pattern, {key::F2, ' '}), -2);
    ASSERT_EQ(snapshots().size(), 1u);
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += snapshots()[0].row(r) + "\n";
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_EQ(platform::headless_tones(), kBeep);
    std::vector<uint16_t> after(platform::screen_cells(), platform::screen_cells() + platform::kCells);
    // The space closes the box, and the box must have put back every cell it covered, attributes
    // included.
    EXPECT_EQ(after, before);
    ui::release_file_list();
  }
}

TEST_F(FileSelect, MemoryShortIsRefusedWithABox) {
  session.write_file("A.TXT", "a");
  // The budget is set relative to what is already in use, so only 20000 further bytes are left,
  // too few for the list.
  platform::set_pool_budget(platform::pool_used() + 20000);
  EXPECT_EQ(select("C:\\*.TXT", {key::F2, ' '}), -2);
  ASSERT_EQ(snapshots().size(), 1u);
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += snapshots()[0].row(r) + "\n";
  EXPECT_NE(screen.find("Available Memory Exceeded"), std::string::npos) << screen;
}

TEST_F(FileSelect, ReleasedListGivesItsMemoryBack) {
  session.write_file("A.TXT", "a");
  size_t before = platform::pool_used();
  EXPECT_EQ(select("C:\\*.TXT", {key::DOWN, key::ENTER}), 0);
  // The choice alone does not free the list: its memory must still be held here, since the path is
  // read from it next.
  EXPECT_GT(platform::pool_used(), before);
  EXPECT_EQ(chosen(), "C:\\A.TXT");
  ui::release_file_list();
  EXPECT_EQ(platform::pool_used(), before);
}

TEST_F(FileSelect, OverlongDirectoryIsRefusedAndThePageStays) {
  // C:\ and six directories of 8 characters: 56, then "\*.TXT": 62. One
  // level deeper does not fit the 63 characters of a pattern.
  std::string dos = "C:";
  for (int i = 0; i < 6; ++i) {
    dos += "\\DIRECTO" + std::to_string(i);
    make_dir(dos);
  }
  make_dir(dos + "\\DEEPER");
  session.write_file("DIRECTO0/DIRECTO1/DIRECTO2/DIRECTO3/DIRECTO4/DIRECTO5/A.TXT", "a");
  std::string pattern = dos + "\\*.TXT";
  ASSERT_EQ(pattern.size(), 62u);
  // Enter on DEEPER: a box; the page is still there (F2), Esc cancels.
  EXPECT_EQ(select(pattern.c_str(), {key::DOWN, key::ENTER, key::F2, ' ', key::F2, key::ESC}), -2);
  // The first shot shows the box and the second the page after the space closed it.
  ASSERT_EQ(snapshots().size(), 2u);
  std::string box;
  for (int r = 0; r < 25; ++r) box += snapshots()[0].row(r) + "\n";
  EXPECT_NE(box.find("Path Too Long!"), std::string::npos) << box;
  EXPECT_EQ(cell_text(snapshots()[1], 2), " DEEPER    <DIR> ");
  EXPECT_EQ(highlighted_cell(snapshots()[1]), 2);
  // The refused step must leave the caller's pattern as it was, still naming the directory that
  // the page shows.
  EXPECT_EQ(std::string(buffer), pattern);
  EXPECT_EQ(platform::headless_tones(), kBeep);
}

// The entries are "..", LONGNAME.TXT and S.TXT. After the box is closed the highlight is still on
// LONGNAME.TXT, so a single Down reaches S.TXT, whose path is 56 + 1 + 5 = 62 characters.
TEST_F(FileSelect, OverlongFilePathIsRefused) {
  std::string dos = "C:";
  for (int i = 0; i < 6; ++i) {
    dos += "\\DIRECTO" + std::to_string(i);
    make_dir(dos);
  }
  std::string dir = "DIRECTO0/DIRECTO1/DIRECTO2/DIRECTO3/DIRECTO4/DIRECTO5/";
  session.write_file(dir + "LONGNAME.TXT", "l");
  session.write_file(dir + "S.TXT", "s");
  std::string pattern = dos + "\\*.*";
  ASSERT_EQ(pattern.size(), 60u);
  // LONGNAME.TXT would make 69 characters: refused; S.TXT (62) is taken.
  EXPECT_EQ(select(pattern.c_str(), {key::DOWN, key::ENTER, ' ', key::DOWN, key::ENTER}), 0);
  EXPECT_EQ(chosen(), dos + "\\S.TXT");
  EXPECT_EQ(platform::headless_tones(), kBeep);
}

TEST_F(FileSelect, PatternCompletedBeyondSixtyThreeIsRefused) {
  std::string dos = "C:";
  for (int i = 0; i < 6; ++i) {
    dos += "\\DIRECTO" + std::to_string(i);
    make_dir(dos);
  }
  ASSERT_EQ(platform::change_directory(dos), 0);
  // The name completes to C:\, the 53 characters of the current directory,
  // a backslash and its own 12: 69.
  EXPECT_EQ(select("ABCDEFGH.TXT", {' '}), -2);
  EXPECT_EQ(platform::headless_tones(), kBeep);
  // A pattern that cannot be completed stays in the buffer exactly as it was passed in.
  EXPECT_STREQ(buffer, "ABCDEFGH.TXT");
}

TEST(FullPath, CompletesPatterns) {
  testing_support::Session session;
  ASSERT_EQ(platform::make_directory("C:\\WORK"), 0);
  session.add_drive('D');
  struct Case {
    const char* pattern;
    const char* current;  // current directory of C:
    const char* result;
  };
  // Only a bare name or an empty pattern uses the current directory; a pattern with a directory
  // part starts at the root even without a leading backslash. A missing name becomes "*.*",
  // doubled backslashes become one, and the last part is cut to 12 characters, so ABCDEFGHIJKLMNOP
  // ends at L.
  const Case cases[] = {
      {"TEXTS\\*.TXT", "C:\\", "C:\\TEXTS\\*.TXT"},
      {"TEXTS\\*.TXT", "C:\\WORK", "C:\\TEXTS\\*.TXT"},
      {"\\A\\B", "C:\\WORK", "C:\\A\\B"},
      {"D:", "C:\\", "D:\\*.*"},
      {"D:*.DIC", "C:\\", "D:\\*.DIC"},
      {"d:\\x\\", "C:\\", "D:\\X\\*.*"},
      {"*.DIC", "C:\\WORK", "C:\\WORK\\*.DIC"},
      {"*.DIC", "C:\\", "C:\\*.DIC"},
      {"", "C:\\WORK", "C:\\WORK\\*.*"},
      {"c:texts\\*.txt", "C:\\", "C:\\TEXTS\\*.TXT"},
      {"C:\\\\TEXTS\\\\*.TXT", "C:\\", "C:\\TEXTS\\*.TXT"},
      {"\\", "C:\\WORK", "C:\\*.*"},
      {"TEXTS\\ABCDEFGHIJKLMNOP", "C:\\", "C:\\TEXTS\\ABCDEFGHIJKL"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(platform::change_directory(c.current), 0);
    EXPECT_EQ(ui::full_path(std::string(c.pattern)), c.result) << c.pattern << " in " << c.current;
    char destination[64];
    // The buffer is filled with a non-zero character so that a terminator the call fails to write
    // cannot be there by chance.
    std::memset(destination, 'q', sizeof destination);
    ui::full_path(destination, c.pattern);
    EXPECT_STREQ(destination, c.result);
  }
}

TEST(FullPath, CurrentDriveDecides) {
  testing_support::Session session;
  session.add_drive('D');
  // Drives are numbered from 0 for A:, so 3 selects D:.
  ASSERT_EQ(platform::set_current_drive(3), 0);
  EXPECT_EQ(ui::full_path(std::string("*.TXT")), "D:\\*.TXT");
  EXPECT_EQ(ui::full_path(std::string("\\X\\*.TXT")), "D:\\X\\*.TXT");
  EXPECT_EQ(ui::full_path(std::string("X\\*.TXT")), "D:\\X\\*.TXT");
  EXPECT_EQ(ui::full_path(std::string("C:*.TXT")), "C:\\*.TXT");
}

TEST(FullPath, BufferFormLeavesOverlongResultEmpty) {
  testing_support::Session session;
  std::string pattern = "\\" + std::string(55, 'A') + "\\*.TXT";  // 62, completes to 64
  char destination[64];
  std::memset(destination, 'q', sizeof destination);
  ui::full_path(destination, pattern.c_str());
  EXPECT_STREQ(destination, "");
  // The string form has no limit and returns all 64 characters; only the buffer form gives up, as
  // a 64-byte buffer has no room left for the terminator.
  EXPECT_EQ(ui::full_path(pattern).size(), 64u);
  // One character less: 61 completes to 63, which with the terminator fills the buffer exactly.
  // The 54-character directory part is not cut, unlike an overlong last part.
  std::string fits = "\\" + std::string(54, 'A') + "\\*.TXT";
  ui::full_path(destination, fits.c_str());
  EXPECT_EQ(std::string(destination), "C:" + fits);
}

}  // namespace
