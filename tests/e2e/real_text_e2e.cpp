// The real zepword on real Hebrew and Greek texts, made at run time by
// make_bible_text from the bibledit-data package (skipped when it is not
// installed): Genesis 1:1 under Hebrew Standard totals 2701 marked whole and
// in Line View, pointed or not; the exact search for 2701 over Genesis finds
// that verse's seven words; the range search over Genesis reports the same
// phrases whether the text is UTF-8 or code page 862; a Greek verse with
// and without its accents totals the same under Isopsephy; a Greek word list
// prints alpha to omega, each word once whatever its letter case.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_pane.h"

namespace fs = std::filesystem;

namespace {

using testing_support::capture;
using testing_support::read_host_file;
using testing_support::shell_quote;

constexpr const char* kHebrewSource = "/usr/share/bibledit/sources/morphhb/Gen.xml";
constexpr const char* kGreekSource = "/usr/share/bibledit/databases/sblgnt.sqlite";

fs::path tool() { return fs::path(testing_support::binary_dir()) / "bin" / "make_bible_text"; }

// What make_bible_text writes for these arguments.
std::string bible_text(const std::string& arguments) {
  return capture(shell_quote(tool().string()) + " " + arguments + " 2>/dev/null");
}

// The skip message when the real texts cannot be made, or "".
std::string missing(const char* source) {
  if (!fs::exists(tool())) return "make_bible_text was not built (libxml2 or sqlite3 missing)";
  if (!fs::exists(source)) return std::string("bibledit-data is not installed (no ") + source + ")";
  return "";
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

class RealTextPane : public testing_support::TmuxPane {
 public:
  explicit RealTextPane(const char* name) : TmuxPane(name) {}

  // The demo drive with the character set and value set chosen in the
  // options file, and these texts in its text directory.
  bool start(const char* charset, const char* values,
             const std::vector<std::pair<std::string, std::string>>& texts) {
    if (!copy_demo_drive()) return false;
    write_file(home() / "ZEPHRAN.OPT", std::string("charset=") + charset + "\nvalues=" + values + "\n");
    for (const auto& [name, bytes] : texts) write_file(home() / "TEXT" / name, bytes);
    return start_zepword("ZEPTALK 1.11");
  }

  // Select a Text File, the last file of the list, Block View on it.
  void open_last_text(const char* name) {
    ASSERT_TRUE(wait_for("Select a Text File")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for(name)) << screen();
    keys("End");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keys("Enter");
    ASSERT_TRUE(wait_for("[Block View Mode]", 30)) << screen();
  }

  // From Block View to the menu, then the Search menu's entry (1-3).
  void search_entry(int entry) {
    keys("Escape");
    ASSERT_TRUE(wait_for("Display Current Text")) << screen();
    keys("Right");
    keys("Right");
    ASSERT_TRUE(wait_for("Locate Phrases by Number Range")) << screen();
    for (int i = 1; i < entry; ++i) keys("Down");
    keys("Enter");
  }

  void type(const std::string& digits) {
    for (char c : digits) keys(std::string(1, c));
    keys("Enter");
  }

  // A range search from `first` to `last` into the phrase file `name`, and
  // the report it wrote. The report device choice remembers the file once
  // it has been chosen.
  std::string range_search(const std::string& first, const std::string& last, const std::string& name,
                           bool file_remembered = false) {
    search_entry(3);
    if (!wait_for("Enter Starting Value:")) return "no range prompt:\n" + screen();
    type(first);
    if (!wait_for("Enter Ending Value:")) return "no end prompt:\n" + screen();
    type(last);
    if (!wait_for("PHRASE REPORT DEVICE MANAGEMENT")) return "no device choice:\n" + screen();
    if (!file_remembered) keys("Down");
    keys("Enter");
    if (!wait_for("(without file extension):")) return "no file name prompt:\n" + screen();
    type(name);
    if (!wait_for("Press any Key to Exit", 120)) return "search did not end:\n" + screen();
    return read_host_file(home() / "PHR" / (name + ".PHR"));
  }
};

TEST(RealTextE2E, GenesisOneOneTotals2701MarkedWholeAndPointedOrNot) {
  const std::string why = missing(kHebrewSource);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string pointed = bible_text("Gen 1:1");
  const std::string unpointed = bible_text("-u Gen 1:1");
  ASSERT_NE(pointed, unpointed) << "the points were not dropped";
  RealTextPane pane("realtext-2701");
  ASSERT_TRUE(pane.start("hebrew", "hebrew-standard", {{"ZGEN11.TXT", pointed + unpointed}}))
      << "zepword or the demo drive not built, or tmux missing";
  pane.open_last_text("ZGEN11.TXT");
  if (HasFatalFailure()) return;

  // The first word alone, then the block marked over all seven.
  ASSERT_TRUE(pane.wait_status("[00001][00000913]")) << pane.screen();
  pane.keys("+");
  for (int i = 0; i < 6; ++i) pane.keys("Right");
  EXPECT_TRUE(pane.wait_status("[00001][00002701]")) << pane.screen();
  pane.keys("-");

  // Line View: the pointed line and the unpointed one alike.
  pane.keys("l");
  ASSERT_TRUE(pane.wait_for("[Line View Mode]")) << pane.screen();
  EXPECT_TRUE(pane.wait_status("[00001][00002701]")) << pane.screen();
  pane.keys("Down");
  EXPECT_TRUE(pane.wait_status("[00002][00002701]")) << pane.screen();
}

// Genesis 1:1-3 as zephran text writes it, labelled: each verse reads from
// the right, so its reference stands at the row's right end, dimmed, a
// blank from the verse's first word, which the cursor begins on (913): the
// whole of it for the book's first verse, the chapter and verse alone for
// the next two.
TEST(RealTextE2E, LabelledHebrewVersesShowTheirReferencesAtTheRight) {
  if (!fs::exists(kHebrewSource)) GTEST_SKIP() << "bibledit-data is not installed";
  const std::string zephran = shell_quote((fs::path(testing_support::binary_dir()) / "bin" / "zephran").string());
  const std::string verses = capture(zephran + " text Gen 1:1-3 --labels --unpointed");
  ASSERT_EQ(verses.rfind("Gen 1:1\t", 0), 0u) << verses;
  RealTextPane pane("realtext-labels");
  ASSERT_TRUE(pane.start("hebrew", "hebrew-standard", {{"ZLABEL.TXT", verses}}))
      << "zepword or the demo drive not built, or tmux missing";
  pane.open_last_text("ZLABEL.TXT");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pane.wait_status("[00001][00000913]")) << pane.screen();
  const std::string bar = "\xE2\x94\x82";  // the frame's right edge
  for (int verse = 1; verse <= 3; ++verse) {
    const std::string line = pane.line(2 + verse);
    const std::string end = std::string(verse == 1 ? " Gen " : " ") + "1:" + std::to_string(verse) + bar;
    ASSERT_GE(line.size(), end.size()) << pane.screen();
    EXPECT_EQ(line.substr(line.size() - end.size()), end) << pane.screen();
    // The verse's last word is at the left, against the blanks before it.
    EXPECT_EQ(line.substr(bar.size(), 1), " ") << pane.screen();
  }
  const std::string styled = pane.styled();
  EXPECT_TRUE(std::regex_search(styled, std::regex("\033\\[2mGen 1:1\033\\[0m"))) << styled;
  EXPECT_TRUE(std::regex_search(styled, std::regex("\033\\[2m1:2\033\\[0m"))) << styled;
}

// The whole labelled Tanakh, 23,213 verses, fits Block View's rows: the end
// of the text is its last verse, 2 Chronicles 36:23, its chapter and verse
// at the right end of its first row and its last words on the row below.
TEST(RealTextE2E, TheLabelledTanakhLoadsWhole) {
  if (!fs::exists(kHebrewSource)) GTEST_SKIP() << "bibledit-data is not installed";
  const std::string zephran = shell_quote((fs::path(testing_support::binary_dir()) / "bin" / "zephran").string());
  const std::string verses = capture(zephran + " text tanakh --labels --unpointed");
  ASSERT_EQ(std::count(verses.begin(), verses.end(), '\n'), 23213) << verses.substr(0, 200);
  ASSERT_NE(verses.find("\n2Chr 36:23\t"), std::string::npos);
  RealTextPane pane("realtext-tanakh");
  ASSERT_TRUE(pane.start("hebrew", "hebrew-standard", {{"ZTANAKH.TXT", verses}}))
      << "zepword or the demo drive not built, or tmux missing";
  pane.open_last_text("ZTANAKH.TXT");
  if (HasFatalFailure()) return;
  EXPECT_EQ(pane.screen().find("too large"), std::string::npos) << pane.screen();
  pane.keys("End");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pane.keys("End");
  ASSERT_TRUE(pane.wait_for(" 36:23\xE2\x94\x82", 20)) << pane.screen();
  // The verse's and the text's last word, "and let him go up" (vav yod
  // ayin lamed), read from the right after the colon that ends the verse.
  EXPECT_TRUE(pane.wait_for("\xE2\x94\x82:\xD7\x9C\xD7\xA2\xD7\x99\xD7\x95 ")) << pane.screen();
}

TEST(RealTextE2E, ExactSearchFor2701FindsTheFirstVerse) {
  const std::string why = missing(kHebrewSource);
  if (!why.empty()) GTEST_SKIP() << why;
  RealTextPane pane("realtext-exact");
  ASSERT_TRUE(pane.start("hebrew", "hebrew-standard", {{"ZGEN.TXT", bible_text("Gen")}}))
      << "zepword or the demo drive not built, or tmux missing";
  pane.open_last_text("ZGEN.TXT");
  if (HasFatalFailure()) return;

  // A range of the one value 2701: the first phrase found is the seven words
  // of Genesis 1:1, from the first row's first word to its last.
  const std::string report = pane.range_search("2701", "2701", "EXACT");
  ASSERT_NE(report.find("Phrase Value = 2701     Value Set = hebrew-standard    Text = ZGEN.TXT"),
            std::string::npos)
      << report.substr(0, 2000);
  const std::string first_verse = "\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA \xD7\x91\xD7\xA8\xD7\x90 "
                                  "\xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D \xD7\x90\xD7\xAA "
                                  "\xD7\x94\xD7\xA9\xD7\x9E\xD7\x99\xD7\x9D \xD7\x95\xD7\x90\xD7\xAA "
                                  "\xD7\x94\xD7\x90\xD7\xA8\xD7\xA5";  // the seven words, unpointed
  const size_t entry = report.find("(1) - [1]");
  ASSERT_NE(entry, std::string::npos) << report.substr(0, 2000);
  EXPECT_NE(report.find(first_verse, entry), std::string::npos) << report.substr(0, 2000);
  EXPECT_LT(report.find(first_verse, entry), report.find("(2) - [", entry)) << report.substr(0, 2000);
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Locate Text Phrases by Numerical Value")) << pane.screen();

  // Locate Phrase by Exact Number: Block View in Scan Mode stops on the
  // same seven words, their total on row 1.
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Enter", 10)) << pane.screen();
  pane.type("2701");
  EXPECT_TRUE(pane.wait_status("[00001][00002701]", 30)) << pane.screen();
}

TEST(RealTextE2E, RangeSearchIsTheSameOverUtf8AndCodePage862) {
  const std::string why = missing(kHebrewSource);
  if (!why.empty()) GTEST_SKIP() << why;
  if (capture("command -v iconv").empty()) GTEST_SKIP() << "iconv is not installed";
  const std::string utf8 = bible_text("Gen 1-10");
  ASSERT_FALSE(utf8.empty());
  // The code page 862 copy: unpointed, the maqaf in its cell (that of the
  // peseta sign, which iconv writes there) and sof pasuq as the colon, the
  // paseq dropped with a blank beside it, as the loader reads them.
  std::string plain = bible_text("-u Gen 1-10");
  plain = replace_all(plain, "\xD6\xBE", "\xE2\x82\xA7");
  plain = replace_all(plain, "\xD7\x83", ":");
  plain = replace_all(plain, " \xD7\x80 ", " ");
  plain = replace_all(plain, "\xD7\x80", "");
  RealTextPane pane("realtext-862");
  const fs::path scratch = pane.dir() / "plain.txt";
  write_file(scratch, plain);
  const std::string cp862 = capture("iconv -f UTF-8 -t CP862 " + shell_quote(scratch.string()));
  ASSERT_FALSE(cp862.empty()) << "iconv could not write code page 862";

  ASSERT_TRUE(pane.start("hebrew", "hebrew-standard", {{"ZGEN.TXT", utf8}, {"ZGEN862.TXT", cp862}}))
      << "zepword or the demo drive not built, or tmux missing";
  pane.open_last_text("ZGEN862.TXT");
  if (HasFatalFailure()) return;
  const std::string from_862 = pane.range_search("1000", "1100", "R862");
  ASSERT_NE(from_862.find("Value Set = hebrew-standard"), std::string::npos) << from_862.substr(0, 2000);
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Locate Text Phrases by Numerical Value")) << pane.screen();

  // The same search over the UTF-8 text (the list's last but one).
  pane.keys("Left");
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ZGEN862.TXT")) << pane.screen();
  pane.keys("End");
  pane.keys("Up");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("[Block View Mode]", 30)) << pane.screen();
  const std::string from_utf8 = pane.range_search("1000", "1100", "RUTF8", true);

  // The UTF-8 text's report is UTF-8; the other one, read as code page 862,
  // says the same with the other file name.
  const fs::path report_862 = pane.home() / "PHR" / "R862.PHR";
  const std::string as_utf8 = capture("iconv -f CP862 -t UTF-8 " + shell_quote(report_862.string()));
  ASSERT_FALSE(from_utf8.empty());
  EXPECT_GT(std::count(from_utf8.begin(), from_utf8.end(), '\n'), 100) << from_utf8.substr(0, 2000);
  // (The value headers are centred, so the shorter name moves them by a
  // blank or two.)
  const std::regex header_lead("\n +Phrase Value = ");
  const std::string unified = std::regex_replace(
      replace_all(replace_all(as_utf8, "Text = ZGEN862.TXT", "Text = ZGEN.TXT"), "\xE2\x82\xA7", "\xD6\xBE"),
      header_lead, "\nPhrase Value = ");
  EXPECT_EQ(unified, std::regex_replace(from_utf8, header_lead, "\nPhrase Value = "));
}

// The Torah as zephran text writes it, labelled, searched by the real
// zephran: Genesis 1:1 under Hebrew Standard is 2701, its record names its
// verse; within verses no phrase crosses a verse end; the paseq of Genesis
// 1:10 leaves one blank; Genesis 1:1-2:3 counts 469 words with the maqaf
// apart and 391 with it joining.
TEST(RealTextE2E, LabelledTorahFromZephranText) {
  if (!fs::exists(kHebrewSource)) GTEST_SKIP() << "bibledit-data is not installed";
  const std::string zephran = shell_quote((fs::path(testing_support::binary_dir()) / "bin" / "zephran").string());
  testing_support::TmuxPane scratch("labelled-torah");
  const fs::path torah = scratch.dir() / "torah.txt", creation = scratch.dir() / "creation.txt";
  capture(zephran + " text torah --labels --unpointed -o " + shell_quote(torah.string()));
  const std::string text = read_host_file(torah);
  ASSERT_EQ(text.rfind("Gen 1:1\t\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA ", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("\nDeut 34:12\t"), std::string::npos);

  auto search = [&](const std::string& options) {
    return capture(zephran + " search --values hebrew-standard --format csv " + options + " " +
                   shell_quote(torah.string()));
  };
  // Each record's first and last references, and whether any differ.
  const std::regex refs(",\"([^\"]*)\",\"([^\"]*)\"$");
  auto crossing = [&](const std::string& csv) {
    int records = 0, crossed = 0;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "file,line,word,words,value,phrase,ref,end_ref");
    while (std::getline(lines, line)) {
      std::smatch m;
      EXPECT_TRUE(std::regex_search(line, m, refs)) << line;
      ++records;
      if (m[1] != m[2]) ++crossed;
    }
    return std::pair<int, int>{records, crossed};
  };
  const std::string across = search("--value 2701");
  EXPECT_NE(across.find("\n\"torah.txt\",1,1,7,2701,\"\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA "
                        "\xD7\x91\xD7\xA8\xD7\x90 \xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D \xD7\x90\xD7\xAA "
                        "\xD7\x94\xD7\xA9\xD7\x9E\xD7\x99\xD7\x9D \xD7\x95\xD7\x90\xD7\xAA "
                        "\xD7\x94\xD7\x90\xD7\xA8\xD7\xA5\",\"Gen 1:1\",\"Gen 1:1\"\n"),
            std::string::npos)
      << across.substr(0, 400);
  const auto [all, crossed] = crossing(across);
  EXPECT_GT(crossed, 0);
  const auto [within, crossed_within] = crossing(search("--value 2701 --scope verse"));
  EXPECT_EQ(crossed_within, 0);
  EXPECT_GT(within, 0);
  EXPECT_EQ(within, all - crossed);

  // Genesis 1:10: "elohim | la-yabbashah", 86 + 347.
  EXPECT_NE(search("--value 433").find(",10,2,2,433,\"\xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D "
                                       "\xD7\x9C\xD7\x99\xD7\x91\xD7\xA9\xD7\x94\",\"Gen 1:10\",\"Gen 1:10\""),
            std::string::npos);

  capture(zephran + " text Gen 1:1-2:3 -o " + shell_quote(creation.string()));
  for (const auto& [maqaf, words] : {std::pair<const char*, long>{"split", 469}, {"join", 391}}) {
    const std::string json = capture(zephran + " value --values hebrew-standard --words --format json --maqaf " +
                                     maqaf + " - < " + shell_quote(creation.string()));
    long n = 0;
    for (size_t at = json.find("\"word\":"); at != std::string::npos; at = json.find("\"word\":", at + 1)) ++n;
    EXPECT_EQ(n, words) << maqaf;
  }
}

// zephran text reads each Bible of the machine: the King James Version
// through the bible program, the Greek New Testament from its table, and
// says which it holds.
TEST(RealTextE2E, ZephranTextOfEachSource) {
  const std::string zephran = shell_quote((fs::path(testing_support::binary_dir()) / "bin" / "zephran").string());
  const bool english = fs::exists("/usr/bin/bible"), greek = fs::exists(kGreekSource);
  if (!english && !greek) GTEST_SKIP() << "neither bible-kjv nor bibledit-data is installed";
  const std::string list = capture(zephran + " text list");
  if (english) {
    EXPECT_NE(list.find("kjv (English"), std::string::npos) << list;
    const std::string kjv = capture(zephran + " text kjv --labels");
    EXPECT_EQ(kjv.rfind("Gen 1:1\tIn the beginning God created the heaven and the earth.\n", 0), 0u)
        << kjv.substr(0, 200);
    EXPECT_NE(kjv.find("\nPs 119:1\tBlessed are the undefiled in the way"), std::string::npos);
    EXPECT_NE(kjv.find("\nRev 22:21\tThe grace of our Lord Jesus Christ be with you all. Amen.\n"), std::string::npos);
    EXPECT_EQ(std::count(kjv.begin(), kjv.end(), '\n'), 31102);
  }
  if (greek) {
    EXPECT_NE(list.find("nt (Greek"), std::string::npos) << list;
    // Matthew 1:1 without its accents, and John 1:1-2 as two lines.
    EXPECT_EQ(capture(zephran + " text Matt 1:1 --labels --unpointed"),
              "Matt 1:1\t\xCE\x92\xCE\xB9\xCE\xB2\xCE\xBB\xCE\xBF\xCF\x82 \xCE\xB3\xCE\xB5\xCE\xBD\xCE\xB5\xCF\x83\xCE\xB5"
              "\xCF\x89\xCF\x82 \xCE\x99\xCE\xB7\xCF\x83\xCE\xBF\xCF\x85 \xCF\x87\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xBF"
              "\xCF\x85 \xCF\x85\xCE\xB9\xCE\xBF\xCF\x85 \xCE\x94\xCE\xB1\xCF\x85\xCE\xB9\xCE\xB4 \xCF\x85\xCE\xB9\xCE\xBF"
              "\xCF\x85 \xCE\x91\xCE\xB2\xCF\x81\xCE\xB1\xCE\xB1\xCE\xBC\n");
    const std::string john = capture(zephran + " text John 1:1-2 --labels");
    EXPECT_EQ(std::count(john.begin(), john.end(), '\n'), 2) << john;
    EXPECT_EQ(john.rfind("John 1:1\t", 0), 0u) << john;
  }
}

TEST(RealTextE2E, GreekVerseWithAndWithoutAccentsUnderIsopsephy) {
  const std::string why = missing(kGreekSource);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string accented = bible_text("Matt 1:1");
  const std::string plain = bible_text("-u Matt 1:1");
  ASSERT_NE(accented, plain);
  RealTextPane pane("realtext-greek");
  ASSERT_TRUE(pane.start("greek", "greek", {{"ZMATT.TXT", accented + plain}}))
      << "zepword or the demo drive not built, or tmux missing";
  pane.open_last_text("ZMATT.TXT");
  if (HasFatalFailure()) return;
  pane.keys("l");
  ASSERT_TRUE(pane.wait_for("[Line View Mode]")) << pane.screen();
  // Biblos geneseos Iesou christou huiou Dauid huiou Abraam.
  EXPECT_TRUE(pane.wait_status("[00001][00006274]")) << pane.screen();
  pane.keys("Down");
  EXPECT_TRUE(pane.wait_status("[00002][00006274]")) << pane.screen();
}

TEST(RealTextE2E, GreekWordListPrintedAlphaToOmega) {
  const std::string why = missing(kGreekSource);
  if (!why.empty()) GTEST_SKIP() << why;
  if (capture("command -v iconv").empty()) GTEST_SKIP() << "iconv is not installed";
  RealTextPane pane("realtext-list");
  ASSERT_TRUE(pane.copy_demo_drive()) << "the demo drive is not built";
  write_file(pane.home() / "ZEPHRAN.OPT", "charset=greek\nvalues=greek\n");
  // John 1:1-2: "En" starts verse 1 with a capital and comes again small.
  write_file(pane.home() / "TEXT" / "ZJOHN.TXT", bible_text("John 1:1-2"));
  const fs::path paper = pane.dir() / "paper.prn";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11", {{"ZEPHRAN_LPT1", paper.string()}}))
      << "zepword not built or tmux missing";
  pane.open_last_text("ZJOHN.TXT");
  if (HasFatalFailure()) return;
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();
  // Zephran menu, Print Current Text, the lexical listing to LPT1.
  for (int i = 0; i < 3; ++i) pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Print Current Text")) << pane.screen();
  pane.keys("Down");
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Press any Key to Continue...")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("ZEPHRAN DICTIONARY OPTIONS")) << pane.screen();
  pane.keys("Enter");
  std::string printed;
  for (int i = 0; i < 300 && printed.find("Page 1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    printed = read_host_file(paper);
  }
  ASSERT_NE(printed.find("Page 1"), std::string::npos) << pane.screen();

  // The page in code page 737, read as UTF-8: the headings are the capitals
  // alpha to omega (the capital "En" under epsilon, not before alpha), each
  // word once with its Isopsephy value.
  const std::string page = capture("iconv -f CP737 -t UTF-8 " + shell_quote(paper.string()));
  EXPECT_NE(page.find("Value Set = greek"), std::string::npos) << page;
  std::string headings;
  const std::regex heading("^ {18}(\\S+) {18}\\| \\|$");
  std::istringstream lines(page);
  std::string line;
  while (std::getline(lines, line)) {
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());  // the printer's line feeds
    std::smatch m;
    if (std::regex_match(line, m, heading)) headings += m[1].str();
  }
  EXPECT_EQ(headings, "ΑΕΗΘΚΛΟΠΤ") << page;
  for (const char* entry : {"αρχη                              709", "Εν                                 55",
                            "θεος                              284", "ουτος                            1040"})
    EXPECT_NE(page.find(entry), std::string::npos) << entry << "\n" << page;
  EXPECT_EQ(page.find("εν    "), std::string::npos) << "the small form is the same word";
}

}  // namespace
