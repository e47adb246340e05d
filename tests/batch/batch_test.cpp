// The subcommands of zephran through the real binary: the phrase report
// byte for byte as the workbench writes it, the csv and json records field
// by field, texts beyond the workbench's 16-bit rows, the significance check
// on texts whose answer is known, the totals of value, and every kind of bad
// input: one line on standard error, a non-zero exit code and no file left.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "support/session.h"
#include "ui/keys.h"
#include "zephran_run.h"

namespace {

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using batch_testing::Folder;
using batch_testing::run_zephran;
using batch_testing::RunResult;

std::string source_file(const std::string& relative) {
  const char* dir = std::getenv("ZEPHRAN_SOURCE_DIR");
  return batch_testing::slurp(std::string(dir ? dir : "..") + "/" + relative);
}

// The workbench's own phrase report of a text under the built-in cypher (or
// a value set in its character set), written to an ASCII file through the
// Search menu's device choice.
std::string workbench_report(const std::string& text, const std::string& name, int first, int last,
                             const std::string& value_set = "", core::Charset charset = core::Charset::latin) {
  search_testing::SearchSession s;
  cypher::reset_cypher_state();
  cypher::forget_value_set();
  core::options().charset = charset;
  cypher::apply_letter_values(cypher::cypher_state().letter_values);
  if (!value_set.empty()) cypher::use_value_set(*cypher::find_builtin_value_set(value_set));
  s.load(text, name);
  std::vector<int> keys = {ui::key::DOWN, ui::key::ENTER, 'O', 'U', 'T', ui::key::ENTER, ui::key::ENTER};
  platform::headless_push_keys(keys);
  EXPECT_GT(search::phrase_search(first, last), 0);
  const std::string report = s.read_file("PHR/OUT.PHR");
  cypher::forget_value_set();
  core::options().charset = core::Charset::latin;
  return report;
}

TEST(BatchSearch, PhraseReportIsTheWorkbenchs) {
  struct Case {
    const char* what;
    std::string text;
    int first, last;
    std::string value_set;
    core::Charset charset;
  };
  const std::vector<Case> cases = {
      {"the demo text over a range", source_file("data/dist/CODEXA.TXT"), 1, 400, "", core::Charset::latin},
      {"phrases over rows, lines and empty lines",
       std::string(30, 'a') + " " + std::string(60, 'b') + " cc dd\n\n\nee\n  ,, ff gg\n", 20, 90, "",
       core::Charset::latin},
      {"more phrases than one batch of entries", [] {
         std::string t;
         for (int i = 0; i < 2400; ++i) t += "a b c d e f g\n";
         return t;
       }(), 1, 40, "", core::Charset::latin},
      {"a Hebrew text in UTF-8 under a value set: the report in UTF-8",
       "\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7\xAA "
       "\xD7\x91\xD7\xA8\xD7\x90 \xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D\n",
       80, 1300, "hebrew-standard", core::Charset::hebrew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = workbench_report(c.text, "CODEXA.TXT", c.first, c.last, c.value_set, c.charset);
    ASSERT_FALSE(expected.empty());
    Folder home, files;
    const std::string range = std::to_string(c.first) + "-" + std::to_string(c.last);
    std::vector<std::string> args = {"search", "--range", range};
    if (!c.value_set.empty()) args.insert(args.end(), {"--values", c.value_set});
    RunResult r = run_zephran(args + std::vector<std::string>{files.file("CODEXA.TXT", c.text)}, "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out == expected) << "the reports differ; sizes " << r.out.size() << " and " << expected.size();
    // The same into a file, and from standard input (whose headers name it).
    r = run_zephran(args + std::vector<std::string>{"-o", files.at("OUT.PHR"), files.at("CODEXA.TXT")}, "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(batch_testing::slurp(files.at("OUT.PHR")) == expected);
    r = run_zephran(args + std::vector<std::string>{"-"}, c.text, home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), std::count(expected.begin(), expected.end(), '\n'));
    EXPECT_NE(r.out.find("Text = stdin"), std::string::npos);
  }
}

// A subcommand on one text T.TXT (and, for the dictionary, an older
// dictionary to merge): the file goes last on the command line.
RunResult run_on_text(const std::string& command, const std::vector<std::string>& options, const std::string& text,
                      const std::string& old_dictionary = "") {
  Folder home, files;
  std::vector<std::string> args = {command};
  args.insert(args.end(), options.begin(), options.end());
  if (!old_dictionary.empty()) args.insert(args.end(), {"--merge", files.file("OLD.DIC", old_dictionary)});
  args.push_back(files.file("T.TXT", text));
  return run_zephran(args, "", home.path);
}

// A case of a table run on one text: its options and what it writes.
struct TextCase {
  const char* what;
  std::string text;
  std::vector<std::string> args;
  std::string out;
};

TEST(BatchSearch, RecordsFieldByField) {
  using Case = TextCase;
  // Built-in cypher: a 1, b 20, c 13.
  const std::vector<Case> cases = {
      {"csv, phrases in value order, one over a line end", "a b\nc a\n", {"--range", "14-33", "--format", "csv"},
       "file,line,word,words,value,phrase\n"
       "\"T.TXT\",2,1,2,14,\"c a\"\n"
       "\"T.TXT\",1,2,1,20,\"b\"\n"
       "\"T.TXT\",1,1,2,21,\"a b\"\n"
       "\"T.TXT\",1,2,2,33,\"b c\"\n"},
      {"json of the same", "a b\nc a\n", {"--range", "20-21", "--format", "json"},
       "[\n{\"file\": \"T.TXT\", \"line\": 1, \"word\": 2, \"words\": 1, \"value\": 20, \"phrase\": \"b\"},\n"
       "{\"file\": \"T.TXT\", \"line\": 1, \"word\": 1, \"words\": 2, \"value\": 21, \"phrase\": \"a b\"}\n]\n"},
      {"quotes in a phrase", "a \"b\n", {"--value", "21", "--format", "csv"},
       "file,line,word,words,value,phrase\n\"T.TXT\",1,1,2,21,\"a \"\"b\"\n"},
      {"quotes and a code above 127 in json", "a \"b\x82\n", {"--value", "21", "--format", "json"},
       "[\n{\"file\": \"T.TXT\", \"line\": 1, \"word\": 1, \"words\": 2, \"value\": 21, \"phrase\": \"a \\\"b\"}\n]\n"},
      {"no phrase: an empty array", "a b\n", {"--value", "999", "--format", "json"}, "[\n]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_text("search", c.args, c.text);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(BatchSearch, ValuesBeyondTheScreensFourDigits) {
  // Built-in cypher: e 25. 400 of them make 10000; 2621 make 65525, the
  // largest such total within 65535.
  std::string text;
  for (int i = 0; i < 2622; ++i) text += "e ";
  Folder home, files;
  const std::string path = files.file("E.TXT", text);
  RunResult r = run_zephran({"search", "--value", "10000", "--format", "csv", path}, "", home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 2622 - 400 + 1);
  EXPECT_EQ(r.out.rfind("file,line,word,words,value,phrase\n\"E.TXT\",1,1,400,10000,\"e e ", 0), 0u);
  r = run_zephran({"search", "--value", "65525", "--format", "csv", path}, "", home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(",1,1,2621,65525,"), std::string::npos);
  EXPECT_NE(r.out.find(",1,2,2621,65525,"), std::string::npos);
}

TEST(BatchSearch, SeveralFilesNameTheirs) {
  Folder home, files;
  const RunResult r = run_zephran({"search", "--value", "1", files.file("A.TXT", "a\n"), files.file("B.TXT", "x a\n")},
                                  "", home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "file,line,word,words,value,phrase\n\"A.TXT\",1,1,1,1,\"a\"\n\"B.TXT\",1,2,1,1,\"a\"\n");
}

TEST(BatchSearch, NoSixteenBitRowOrLineLimit) {
  // 70000 lines of one word: more rows than the workbench holds and line
  // numbers beyond 16 bits.
  std::string text;
  for (int i = 0; i < 70000; ++i) text += "a\n";
  Folder home, files;
  const RunResult r = run_zephran({"search", "--value", "2", "--format", "csv", files.file("LONG.TXT", text)}, "",
                                  home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  size_t records = 0;
  for (char ch : r.out) records += ch == '\n';
  EXPECT_EQ(records, 1u + 69999u);
  EXPECT_NE(r.out.find("\n\"LONG.TXT\",69999,1,2,2,\"a a\"\n"), std::string::npos);
}

TEST(BatchSearch, SignificanceOfKnownTexts) {
  // Built-in cypher: a 1, d 6, e 25.
  std::string planted, ones;
  for (int i = 0; i < 30; ++i) planted += "a d e e e e e e e e\n";
  for (int i = 0; i < 50; ++i) ones += "a ";
  using Case = TextCase;
  const std::vector<Case> cases = {
      {"a value every shuffle holds as often has p = 1", ones,
       {"--value", "1", "--significance", "20"},
       "file\tvalue\thits\tmean\tsd\tp\tp_bh\nT.TXT\t1\t50\t50.0000\t0.0000\t1.000000\t1.000000\n"},
      {"a planted phrase: the smallest p the shuffles can give, adjusted over the range", planted,
       {"--range", "6-7", "--significance", "99", "--format", "csv"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder home, files;
    std::vector<std::string> args = {"search"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(files.file("T.TXT", c.text));
    const RunResult r = run_zephran(args, "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
      continue;
    }
    // d alone is worth 6 in every copy: p 1; "a d" 30 times is rarer in
    // every shuffle: p 1/100, adjusted over two values 2/100.
    const std::string head = "file,value,hits,mean,sd,p,p_bh\n";
    ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"T.TXT\",6,30,30.0000,0.0000,1.000000,1.000000\n"), std::string::npos) << r.out;
    const size_t seven = r.out.find("\"T.TXT\",7,30,");
    ASSERT_NE(seven, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(",0.010000,0.020000\n", seven), std::string::npos) << r.out;
    // The same seed gives the same figures; another seed other shuffles.
    EXPECT_EQ(run_zephran(args, "", home.path).out, r.out);
    args.insert(args.begin() + 1, {"--seed", "7"});
    const std::string other = run_zephran(args, "", home.path).out;
    EXPECT_NE(other, r.out);
    EXPECT_NE(other.find("\"T.TXT\",7,30,"), std::string::npos);
  }
}

TEST(BatchValue, Totals) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  // Built-in cypher: a 1, b 20, c 13, w 3, e 25, l 2, k 9, n 14, o 7.
  const std::vector<Case> cases = {
      {"each argument", {"a b c", "cab"}, "", "34\ta b c\n34\tcab\n"},
      {"each line of standard input", {}, "a\nb\n", "1\ta\n20\tb\n"},
      {"words with the hyphen joining", {"--words", "well-known"}, "", "79\twell-known\twell-known=79\n"},
      {"words with the hyphen apart", {"--words", "--hyphen", "off", "well-known"}, "",
       "79\twell-known\twell=32 known=47\n"},
      {"nothing but punctuation", {"1988 -- !"}, "", "0\t1988 -- !\n"},
      {"csv", {"--format", "csv", "a \"b\""}, "", "text,total\n\"a \"\"b\"\"\",21\n"},
      {"json with words", {"--format", "json", "--words", "ab"}, "",
       "[\n{\"text\": \"ab\", \"total\": 21, \"words\": [{\"word\": \"ab\", \"value\": 21}]}\n]\n"},
      {"a value set", {"--values", "english-ordinal", "abc z"}, "", "32\tabc z\n"},
      {"a Hebrew word in UTF-8, its points dropped", {"--values", "hebrew-standard", "--words", "\xD7\x91\xD6\xBC\xD7\xA8\xD7\x90"},
       "", "203\t\xD7\x91\xD7\xA8\xD7\x90\t\xD7\x91\xD7\xA8\xD7\x90=203\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder home;
    std::vector<std::string> args = {"value"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_zephran(args, c.input, home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// A labelled text: each line REFERENCE<TAB>TEXT, the reference never a word.
TEST(BatchLabels, RecordsAndEntriesNameTheirVerses) {
  using Case = TextCase;
  // Built-in cypher: a 1, b 20, c 13. Verses: "a b" (21), "c a" (14).
  const std::string text = "Gen 1:1\ta b\nGen 1:2\tc a\n";
  const std::string long_ref = std::string(196, 'R') + "10:1";
  const std::vector<Case> cases = {
      {"csv across: one phrase over the verse end", text, {"--range", "14-33", "--format", "csv"},
       "file,line,word,words,value,phrase,ref,end_ref\n"
       "\"T.TXT\",2,1,2,14,\"c a\",\"Gen 1:2\",\"Gen 1:2\"\n"
       "\"T.TXT\",1,2,1,20,\"b\",\"Gen 1:1\",\"Gen 1:1\"\n"
       "\"T.TXT\",1,1,2,21,\"a b\",\"Gen 1:1\",\"Gen 1:1\"\n"
       "\"T.TXT\",1,2,2,33,\"b c\",\"Gen 1:1\",\"Gen 1:2\"\n"},
      {"csv within verses: none over the end", text, {"--range", "14-33", "--format", "csv", "--scope", "verse"},
       "file,line,word,words,value,phrase,ref,end_ref\n"
       "\"T.TXT\",2,1,2,14,\"c a\",\"Gen 1:2\",\"Gen 1:2\"\n"
       "\"T.TXT\",1,2,1,20,\"b\",\"Gen 1:1\",\"Gen 1:1\"\n"
       "\"T.TXT\",1,1,2,21,\"a b\",\"Gen 1:1\",\"Gen 1:1\"\n"},
      {"whole verses: 14, 21 and the two together 35", text, {"--range", "1-40", "--format", "csv", "--scope", "verses"},
       "file,line,word,words,value,phrase,ref,end_ref\n"
       "\"T.TXT\",2,1,2,14,\"c a\",\"Gen 1:2\",\"Gen 1:2\"\n"
       "\"T.TXT\",1,1,2,21,\"a b\",\"Gen 1:1\",\"Gen 1:1\"\n"
       "\"T.TXT\",1,1,4,35,\"a b c a\",\"Gen 1:1\",\"Gen 1:2\"\n"},
      {"json", text, {"--value", "33", "--format", "json"},
       "[\n{\"file\": \"T.TXT\", \"line\": 1, \"word\": 2, \"words\": 2, \"value\": 33, \"phrase\": \"b c\", "
       "\"ref\": \"Gen 1:1\", \"end_ref\": \"Gen 1:2\"}\n]\n"},
      {"lines of a verse without a reference: a label line without text, a line without a TAB",
       "Gen 1:1\t\nc b\nGen 1:3\ta\n", {"--range", "1-13", "--format", "csv"},
       "file,line,word,words,value,phrase,ref,end_ref\n"
       "\"T.TXT\",3,1,1,1,\"a\",\"Gen 1:3\",\"Gen 1:3\"\n"
       "\"T.TXT\",2,1,1,13,\"c\",\"\",\"\"\n"},
      {"a TAB inside a reference: the first TAB ends it", "Gen 1:1\tb\nGen\t1:2\ta\n", {"--value", "1", "--format", "csv"},
       "file,line,word,words,value,phrase,ref,end_ref\n\"T.TXT\",2,1,1,1,\"a\",\"Gen\",\"Gen\"\n"},
      {"a reference of 200 characters, kept whole", long_ref + "\ta\n", {"--value", "1", "--format", "csv"},
       "file,line,word,words,value,phrase,ref,end_ref\n\"T.TXT\",1,1,1,1,\"a\",\"" + long_ref + "\",\"" + long_ref +
           "\"\n"},
      {"a first line that begins with a TAB: not labelled", "\ta b\nX 1\tc\n", {"--value", "20", "--format", "csv"},
       "file,line,word,words,value,phrase\n\"T.TXT\",1,2,1,20,\"b\"\n"},
      {"words with a TAB between them: no reference, not labelled", "a\tb\n", {"--value", "20", "--format", "csv"},
       "file,line,word,words,value,phrase\n\"T.TXT\",1,2,1,20,\"b\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_text("search", c.args, c.text);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }

  // The phrase report names the reference after the line number, the dot
  // leader shortened to match; a reference too long for the leader has none.
  RunResult r = run_on_text("search", {"--value", "20"}, text);
  EXPECT_EQ(r.code, 0) << r.err;
  std::string leader;
  for (int i = 0; i < 30; ++i) leader += " .";
  EXPECT_NE(r.out.find("\r\n(1) - [1] Gen 1:1" + leader + "\r\nb\r\n"), std::string::npos) << r.out;
  r = run_on_text("search", {"--value", "1"}, long_ref + "\ta\n");
  EXPECT_NE(r.out.find("\r\n(1) - [1] " + long_ref + "\r\na\r\n"), std::string::npos) << r.out;
  // Whole verses in the phrase report, each entry the verses' text.
  r = run_on_text("search", {"--value", "35", "--scope", "verses"}, text);
  EXPECT_NE(r.out.find("(1) - [1] Gen 1:1" + leader + "\r\na b \r\nc a\r\n"), std::string::npos) << r.out;
  // Within verses, the report of phrases that never cross a line end is
  // the walk's byte for byte.
  const std::string plain = "a b\nc a\n";
  EXPECT_EQ(run_on_text("search", {"--range", "14-21", "--scope", "verse"}, plain).out,
            run_on_text("search", {"--range", "14-21"}, plain).out);
  // The reference is never a word of a dictionary either.
  r = run_on_text("dictionary", {"--format", "csv"}, "Gen 1:1\tb\n");
  EXPECT_EQ(r.out, "word,value\n\"b\",20\n");
}

TEST(BatchLabels, ValueTotalsWithTheirReferences) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input, out;
  };
  const std::vector<Case> cases = {
      {"text", {}, "Gen 1:1\ta b\nGen 1:2\tc\n", "21\tGen 1:1\ta b\n13\tGen 1:2\tc\n"},
      {"csv", {"--format", "csv"}, "Gen 1:1\ta b\n", "text,total,ref\n\"a b\",21,\"Gen 1:1\"\n"},
      {"json", {"--format", "json"}, "Gen 1:1\ta\n", "[\n{\"text\": \"a\", \"total\": 1, \"ref\": \"Gen 1:1\"}\n]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder home;
    const RunResult r = run_zephran(std::vector<std::string>{"value"} + c.args, c.input, home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// How UTF-8 characters that are not plain letters are read: the maqaf,
// apostrophes, ligatures and a dropped mark between blanks.
TEST(BatchLetters, MaqafApostrophesAndLigatures) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  };
  // hebrew-standard: kaf 20, yod 10, tet 9, vav 6, bet 2; english-ordinal:
  // a 1 ... z 26; greek: delta 4.
  const std::string ki_tov = "\xD7\x9B\xD7\x99\xD6\xBE\xD7\x98\xD7\x95\xD7\x91";
  const std::vector<Case> cases = {
      {"the maqaf separates words", {"--values", "hebrew-standard", "--words", ki_tov},
       "47\t" + ki_tov + "\t\xD7\x9B\xD7\x99=30 \xD7\x98\xD7\x95\xD7\x91=17\n"},
      {"the maqaf joins them when asked", {"--values", "hebrew-standard", "--maqaf", "join", "--words", ki_tov},
       "47\t" + ki_tov + "\t" + ki_tov + "=47\n"},
      {"the right single quotation mark", {"--values", "english-ordinal", "--words", "don\xE2\x80\x99t"},
       "53\tdon't\tdon't=53\n"},
      {"the modifier apostrophe", {"--values", "english-ordinal", "--words", "don\xCA\xBCt"}, "53\tdon't\tdon't=53\n"},
      {"the Greek elision mark", {"--values", "greek", "--words", "\xCE\xB4\xE1\xBE\xBD"},
       "4\t\xCE\xB4'\t\xCE\xB4'=4\n"},
      {"the Yiddish ligatures: two vavs, vav yod, two yods",
       {"--values", "hebrew-standard", "--words", "\xD7\xB0 \xD7\xB1 \xD7\xB2"},
       "48\t\xD7\x95\xD7\x95 \xD7\x95\xD7\x99 \xD7\x99\xD7\x99\t\xD7\x95\xD7\x95=12 \xD7\x95\xD7\x99=16 "
       "\xD7\x99\xD7\x99=20\n"},
      {"ae, oe and sharp s", {"--values", "english-ordinal", "--words", "\xC3\xA6 \xC5\x93 \xC3\x9F"},
       "64\tae oe ss\tae=6 oe=20 ss=38\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder home;
    const RunResult r = run_zephran(std::vector<std::string>{"value"} + c.args, "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  // A paseq between two words (Genesis 1:10) leaves one blank in the
  // record's phrase: elohim 86, la-yabbashah 347.
  const RunResult r = run_on_text(
      "search", {"--values", "hebrew-standard", "--value", "433", "--format", "csv"},
      "\xD7\x95\xD7\x99\xD7\xA7\xD7\xA8\xD7\x90 \xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D \xD7\x80 "
      "\xD7\x9C\xD7\x99\xD7\x91\xD7\xA9\xD7\x94\n");
  EXPECT_EQ(r.out, "file,line,word,words,value,phrase\n\"T.TXT\",1,2,2,433,\"\xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D "
                   "\xD7\x9C\xD7\x99\xD7\x91\xD7\xA9\xD7\x94\"\n");
}

TEST(BatchText, BadCommandLines) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* names;  // in the one-line error
  };
  const std::vector<Case> cases = {
      {"an unknown book names the books", {"text", "Genesis"}, "unknown book \"Genesis\": give tanakh, torah"},
      {"a range after a collection", {"text", "torah", "1:1"}, "the range 1:1 follows no book"},
      {"a range that is none", {"text", "Gen", "1:x"}, "is not C, C:V"},
      {"a range that ends before it starts", {"text", "Gen", "3-2"}, "is not C, C:V"},
      {"nothing asked", {"text"}, "name what to write"},
      {"a bad --scope", {"search", "--scope", "chapter", "--value", "1", "x"}, "--scope takes across, verse or verses"},
      {"a bad --maqaf", {"value", "--maqaf", "yes", "x"}, "--maqaf takes join or split"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder home;
    const RunResult r = run_zephran(c.args, "", home.path);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  Folder home;
  const RunResult r = run_zephran({"text", "Genesis"}, "", home.path);
  for (const char* book : {" Gen ", " Mal ", " Matt ", " Rev"}) EXPECT_NE(r.err.find(book), std::string::npos) << book;
}

TEST(BatchDictionary, WordsAsTheMergeWritesThem) {
  struct Case {
    const char* what;
    std::string text;
    std::string dictionary;  // --merge, when not empty
    std::vector<std::string> args;
    std::string out;
  };
  // Built-in cypher: a 1, b 20, c 13, d 6.
  const std::vector<Case> cases = {
      {"one of each word whatever its case, in order", "b A a\n", "", {}, "A\r\nb\r\n"},
      {"a new dictionary's empty line goes, its words stay", "c a\n", "b\r\n\r\n", {}, "a\r\nb\r\nc\r\n"},
      {"a word already there takes the text's case", "Word\n", "WORD\r\n", {}, "Word\r\n"},
      {"a line starting with a blank gives nothing", "d\n", " b\r\nc\r\n", {}, "c\r\nd\r\n"},
      {"words worth nothing are left out", "' -- a\n", "", {}, "a\r\n"},
      {"no valued word: one empty line", "1988 !\n", "", {}, "\r\n"},
      {"by value, one value alphabetically", "b c ad da a\n", "", {"--sort", "value", "--format", "csv"},
       "word,value\n\"a\",1\n\"ad\",7\n\"da\",7\n\"c\",13\n\"b\",20\n"},
      {"json", "b a\n", "", {"--format", "json"}, "[\n{\"word\": \"a\", \"value\": 1},\n{\"word\": \"b\", \"value\": 20}\n]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_text("dictionary", c.args, c.text, c.dictionary);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(BatchDictionary, TextsBeyondSixteenBitWordCounts) {
  // More word occurrences than 16 bits count, in one text.
  std::string text;
  for (int i = 0; i < 80000; ++i) text += (i % 2 ? "ab " : "Ba ");
  text += "\nzz\n";
  Folder home, files;
  const RunResult r = run_zephran({"dictionary", files.file("T.TXT", text)}, "", home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "ab\r\nBa\r\nzz\r\n");
}

TEST(BatchCypher, DatabaseCypherFromTheDataFolder) {
  Folder home, data, files;
  data.file("ZEPHRAN.DAT", cypher::build_database(2));
  const std::string env = "ZEPHRAN_DATA=" + data.path;
  // Cypher 1 is the single step 1: a = 1 ... z = 26.
  RunResult r = run_zephran({"value", "--cypher", "1", "abc z"}, "", home.path, {env});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "32\tabc z\n");
  // The user's home comes first.
  std::filesystem::create_directories(home.path + "/ZEPHRAN");
  batch_testing::spill(home.path + "/ZEPHRAN/ZEPHRAN.DAT", "not a database");
  r = run_zephran({"value", "--cypher", "1", "abc"}, "", home.path, {env});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("ZEPHRAN/ZEPHRAN.DAT: not a cypher database"), std::string::npos) << r.err;
}

TEST(BatchBadInput, OneLineErrorAndNoFileLeft) {
  Folder home, data;
  data.file("ZEPHRAN.DAT", cypher::build_database(2));
  const std::string env = "ZEPHRAN_DATA=" + data.path;
  struct Case {
    const char* what;
    std::vector<std::string> args;  // FILES/ stands for the case's folder
    std::string error;              // a piece of the one line
    int code;
    long file_limit;
  };
  const std::vector<Case> cases = {
      {"a missing file", {"search", "--value", "1", "FILES/NONE.TXT"}, "NONE.TXT: No such file or directory", 1, 0},
      {"a directory", {"search", "--value", "1", "FILES/"}, "is a directory", 1, 0},
      {"a FIFO", {"search", "--value", "1", "FILES/PIPE"}, "PIPE: is a FIFO", 1, 0},
      {"binary data", {"search", "--value", "1", "FILES/BIN.TXT"}, "BIN.TXT: binary data", 1, 0},
      {"an empty file", {"search", "--value", "1", "FILES/EMPTY.TXT"}, "EMPTY.TXT: the text is empty", 1, 0},
      {"a range backwards", {"search", "--range", "5-1", "FILES/T.TXT"}, "\"5-1\" ends before it starts", 2, 0},
      {"a range from 0", {"search", "--range", "0-10", "FILES/T.TXT"}, "\"0-10\" leaves the values 1 to 65535", 2, 0},
      {"a range of letters", {"search", "--range", "a-b", "FILES/T.TXT"}, "\"a-b\" is not written A-B", 2, 0},
      {"a value beyond the largest", {"search", "--value", "65536", "FILES/T.TXT"}, "from 1 to 65535", 2, 0},
      {"an unknown cypher", {"search", "--cypher", "999999", "--value", "1", "FILES/T.TXT"}, "there is no cypher 999999", 1, 0},
      {"an output folder that is missing", {"search", "--value", "1", "-o", "FILES/NO/OUT.PHR", "FILES/T.TXT"},
       "No such directory", 1, 0},
      {"a full disk", {"search", "--range", "1-100", "-o", "FILES/OUT.PHR", "FILES/T.TXT"}, "OUT.PHR: File too large", 1,
       4096},
      {"a disk that fills in a later piece of the report", {"search", "--range", "1-100", "-o", "FILES/OUT.PHR", "FILES/T.TXT"},
       "OUT.PHR: File too large", 1, 1536 << 10},
      {"an unknown option", {"search", "--speed", "FILES/T.TXT"}, "unknown option --speed", 2, 0},
      {"an unknown value set", {"value", "--values", "nosuch", "x"}, "--values nosuch: Value Set File", 1, 0},
      {"--cypher with --values", {"value", "--cypher", "1", "--values", "greek", "x"}, "exclude each other", 2, 0},
      {"a dictionary to merge that is missing", {"dictionary", "--merge", "FILES/NO.DIC", "FILES/T.TXT"},
       "NO.DIC: No such file or directory", 1, 0},
      {"a dictionary written to a missing folder", {"dictionary", "-o", "FILES/NO/NEW.DIC", "FILES/T.TXT"},
       "No such directory", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder files;
    std::string text;
    for (int i = 0; i < 400; ++i) text += "a b c d e f g\n";
    files.file("T.TXT", text);
    files.file("BIN.TXT", std::string("ab\0cd\n", 6));
    files.file("EMPTY.TXT", "");
    mkfifo(files.at("PIPE").c_str(), 0600);
    const std::vector<std::string> before = files.names();
    std::vector<std::string> args;
    for (std::string a : c.args) {
      if (a.rfind("FILES/", 0) == 0) a = files.path + a.substr(5);
      args.push_back(a);
    }
    const RunResult r = run_zephran(args, "", home.path, {env}, c.file_limit);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("zephran ", 0), 0u) << r.err;
    EXPECT_EQ(files.names(), before);
  }
}

TEST(BatchBadInput, AKilledRunLeavesNoFile) {
  Folder home, files;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "a b c d e f g h i j k l m n o p\n";
  const std::string input = files.file("BIG.TXT", text);
  const std::string out = files.at("OUT.PHR");
  const pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "wb", stderr);
    execl(batch_testing::zephran_binary().c_str(), "zephran", "search", "--range", "1-5000", "-o", out.c_str(),
          input.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Once the scratch file is there, the run is ended as a user's kill would.
  for (int i = 0; i < 2000 && files.names().size() < 2; ++i) usleep(1000);
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(files.names(), std::vector<std::string>{"BIG.TXT"});
}

TEST(BatchRun, ProgressLineOnlyOnATerminal) {
  Folder home, files;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "a b c d e f g\n";
  const std::string input = files.file("T.TXT", text), out = files.at("OUT.PHR");
  // Standard error a file: nothing but errors go there.
  RunResult r = run_zephran({"search", "--range", "1-50", "-o", out, input}, "", home.path);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  // Standard error a terminal (script(1) gives the run one): the progress
  // line comes and is wiped at the end.
  const std::string command =
      "HOME=" + home.path + " " + batch_testing::zephran_binary() + " search --range 1-50 -o " + out + " " + input;
  const std::string transcript = files.at("TYPESCRIPT");
  const std::string line = "script -qec '" + command + "' " + transcript + " > /dev/null 2>&1 < /dev/null";
  ASSERT_EQ(std::system(line.c_str()), 0);
  const std::string seen = batch_testing::slurp(transcript);
  EXPECT_NE(seen.find("\rzephran search: T.TXT: value "), std::string::npos) << seen;
  EXPECT_NE(seen.find("\r\033[K"), std::string::npos) << seen;
}

TEST(BatchRun, HelpVersionAndTheManagerUntouched) {
  Folder home;
  for (const char* command : {"value", "search", "dictionary"}) {
    SCOPED_TRACE(command);
    RunResult r = run_zephran({command, "--help"}, "", home.path);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind(std::string("Usage: zephran ") + command, 0), 0u) << r.out;
    r = run_zephran({command, "--version"}, "", home.path);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "zephran 1.11\n");
  }
  // A word that is no subcommand still goes to the menu manager.
  const RunResult r = run_zephran({"values"}, "", home.path);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("values"), std::string::npos) << r.err;
}

}  // namespace
