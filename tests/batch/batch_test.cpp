// The subcommands of zephran through the real binary: the phrase report
// byte for byte as the workbench writes it, the csv and json records field
// by field, texts beyond the workbench's 16-bit rows, the significance check
// on texts whose answer is known, the totals of value, and every kind of bad
// input: one line on standard error, a non-zero exit code and no file left.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "platform/testing.h"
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

// csv and json are UTF-8: a file name's bytes that are no UTF-8 are
// written as \xHH; a UTF-8 name stays as it is.
TEST(BatchSearch, FileNamesInUtf8Records) {
  const struct {
    const char* what;
    std::string name;
    std::string field;  // the name's field as the record holds it
    std::vector<std::string> format;
  } cases[] = {
      {"Latin-1 in csv", "caf\xE9.txt", "\"caf\\xE9.txt\"", {"--format", "csv"}},
      {"Latin-1 in json, the backslash escaped", "caf\xE9.txt", "\"caf\\\\xE9.txt\"", {"--format", "json"}},
      {"a cut sequence and a surrogate", "a\xC3 \xED\xA0\x80", "\"a\\xC3 \\xED\\xA0\\x80\"", {"--format", "csv"}},
      {"an overlong form", "\xC0\xAF", "\"\\xC0\\xAF\"", {"--format", "csv"}},
      {"UTF-8 as it is", "caf\xC3\xA9 \xF0\x9F\x98\x80.txt", "\"caf\xC3\xA9 \xF0\x9F\x98\x80.txt\"", {"--format", "json"}},
      {"significance in csv", "caf\xE9.txt", "\"caf\\xE9.txt\"", {"--significance", "2", "--format", "csv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder home, files;
    std::vector<std::string> args = {"search", "--value", "1"};
    args.insert(args.end(), c.format.begin(), c.format.end());
    args.push_back(files.file(c.name, "a\n"));
    const RunResult r = run_zephran(args, "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(c.field + ","), std::string::npos) << r.out;
  }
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

// A file line longer than a stored line (16,383 characters) is stored in
// pieces, and a word across a piece's end counts as two, in value as in
// search; the records still count the file's lines.
TEST(BatchSearch, FileLinesAreLines) {
  // Built-in cypher: a 1, b 20, c 13.
  const std::string long_word(20000, 'a');
  const std::string first = std::string(16383, 'a'), second = std::string(20000 - 16383, 'a');
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string text;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"the line after a long one", {"search", "--value", "20", "--format", "csv"}, long_word + "\nc b\n",
       "file,line,word,words,value,phrase\n\"T.TXT\",2,2,1,20,\"b\"\n"},
      {"a word after a long one on its line", {"search", "--value", "20", "--format", "json"}, long_word + " b\n",
       "[\n{\"file\": \"T.TXT\", \"line\": 1, \"word\": 3, \"words\": 1, \"value\": 20, \"phrase\": \"b\"}\n]\n"},
      {"search splits the long word", {"search", "--value", "3617", "--format", "csv"}, long_word + "\n",
       "file,line,word,words,value,phrase\n\"T.TXT\",1,2,1,3617,\"" + second + "\"\n"},
      {"value splits it alike", {"value", "--words"}, long_word + "\n",
       "20000\t" + long_word + "\t" + first + "=16383 " + second + "=3617\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder home, files;
    std::vector<std::string> args = c.args;
    if (c.args[0] == "search") args.push_back(files.file("T.TXT", c.text));
    const RunResult r = run_zephran(args, c.args[0] == "value" ? c.text : "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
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
      // Beyond 16 bits of offsets (these ran for ever): stored in pieces of
      // 16,383 characters, 40,000 a's are three words.
      {"a run of separators longer than 16 bits count", {}, std::string(40000, ' ') + "b\n",
       "20\t" + std::string(40000, ' ') + "b\n"},
      {"a word longer than 16 bits count", {"--words", std::string(40000, 'a')}, "",
       "40000\t" + std::string(40000, 'a') + "\t" + std::string(16383, 'a') + "=16383 " + std::string(16383, 'a') +
           "=16383 " + std::string(7234, 'a') + "=7234\n"},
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

// Characters a UTF-8 text holds that the character set does not are worth
// 0: standard error says how many, once a file (once for value's texts),
// and the run still succeeds.
TEST(BatchRun, CharactersNotInTheSetAreCounted) {
  const std::string bereshit = "\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA";  // six letters
  const std::string ab = "\xD7\x90\xD7\x91";
  const std::string tail = " and count 0; --charset or --values reads another\n";
  Folder home, files;
  const std::string hebrew = files.file("H.TXT", bereshit + "\n" + ab + "\n"), latin = files.file("L.TXT", "a b\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"value under the built-in cypher", {"value", bereshit},
       "zephran value: 6 characters of the text are not in the Latin character set (code page 437)" + tail},
      {"value's texts told once", {"value", "--values", "greek", bereshit, ab},
       "zephran value: 8 characters of the texts are not in the Greek character set (code page 737)" + tail},
      {"one character", {"value", "a\xD7\x90"},
       "zephran value: 1 character of the text is not in the Latin character set (code page 437) and counts 0; "
       "--charset or --values reads another\n"},
      {"search, once for the file that has them", {"search", "--value", "1", "--format", "csv", latin, hebrew},
       "zephran search: " + hebrew + ": 8 characters are not in the Latin character set (code page 437)" + tail},
      {"dictionary", {"dictionary", hebrew},
       "zephran dictionary: " + hebrew + ": 8 characters are not in the Latin character set (code page 437)" + tail},
      {"a set that holds them: nothing said", {"value", "--values", "hebrew-standard", bereshit}, ""},
      {"a Latin text: nothing said", {"search", "--value", "1", latin}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_zephran(c.args, "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
  }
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
  EXPECT_NE(r.err.find("ZEPHRAN/ZEPHRAN.DAT: Not a cypher database"), std::string::npos) << r.err;
  // Without a home and a data folder, every place looked in is named.
  Folder bare;
  r = run_zephran({"value", "--cypher", "1", "abc"}, "", bare.path, {"ZEPHRAN_DATA=" + bare.path + "/none"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("is in none of " + bare.path + "/ZEPHRAN/ZEPHRAN.DAT, " + bare.path + "/none/ZEPHRAN.DAT"),
            std::string::npos)
      << r.err;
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
      {"a directory", {"search", "--value", "1", "FILES/"}, "Is a directory", 1, 0},
      {"a FIFO", {"search", "--value", "1", "FILES/PIPE"}, "PIPE: Is a FIFO", 1, 0},
      {"binary data", {"search", "--value", "1", "FILES/BIN.TXT"}, "BIN.TXT: Binary data", 1, 0},
      {"an empty file", {"search", "--value", "1", "FILES/EMPTY.TXT"}, "EMPTY.TXT: The text is empty", 1, 0},
      {"a range backwards", {"search", "--range", "5-1", "FILES/T.TXT"}, "\"5-1\" ends before it starts", 2, 0},
      {"a range from 0", {"search", "--range", "0-10", "FILES/T.TXT"}, "\"0-10\" leaves the values 1 to 65535", 2, 0},
      {"a range of letters", {"search", "--range", "a-b", "FILES/T.TXT"}, "\"a-b\" is not written A-B", 2, 0},
      {"a value beyond the largest", {"search", "--value", "65536", "FILES/T.TXT"}, "from 1 to 65535", 2, 0},
      {"an unknown cypher", {"search", "--cypher", "999999", "--value", "1", "FILES/T.TXT"}, "There is no cypher 999999", 1, 0},
      {"an output folder that is missing", {"search", "--value", "1", "-o", "FILES/NO/OUT.PHR", "FILES/T.TXT"},
       "No such directory", 1, 0},
      {"a full disk", {"search", "--range", "1-100", "-o", "FILES/OUT.PHR", "FILES/T.TXT"}, "OUT.PHR: File too large", 1,
       4096},
      {"a disk that fills in a later piece of the report", {"search", "--range", "1-100", "-o", "FILES/OUT.PHR", "FILES/T.TXT"},
       "OUT.PHR: File too large", 1, 1536 << 10},
      {"an unknown option", {"search", "--speed", "FILES/T.TXT"}, "Unknown option --speed", 2, 0},
      {"an unknown value set", {"value", "--values", "nosuch", "x"}, "There is no value set named \"nosuch\": it is none of the built-in sets (hebrew-standard, ", 1, 0},
      {"--cypher with --values", {"value", "--cypher", "1", "--values", "greek", "x"}, "exclude each other", 2, 0},
      {"a value set file not in the home", {"value", "--values", "mine", "x"},
       ") and " + home.path + "/ZEPHRAN holds no MINE.VAL", 1, 0},
      {"no name of a value set", {"value", "--values", "a b", "x"},
       "\"a b\": the built-in sets are hebrew-standard, hebrew-great, ", 1, 0},
      {"an option twice", {"search", "--value", "1", "--value", "2", "FILES/T.TXT"},
       "The option --value is given twice", 2, 0},
      {"a choice twice", {"value", "--hyphen", "on", "--hyphen=off", "x"}, "The option --hyphen is given twice", 2, 0},
      {"an option without its value", {"search", "FILES/T.TXT", "--value"}, "The option --value needs a value", 2, 0},
      {"a shortened option that may be two", {"search", "--val", "1", "FILES/T.TXT"},
       "The option --val may be --values or --value", 2, 0},
      {"a switch given a value", {"value", "--words=yes", "x"}, "The option --words takes no value", 2, 0},
      {"another subcommand's option", {"value", "--sort", "alpha", "x"}, "Unknown option --sort", 2, 0},
      {"a choice that is none", {"value", "--hyphen", "maybe", "x"}, "The option --hyphen takes on or off, not \"maybe\"", 2, 0},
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

// Inputs that would take all memory: refused at their first NUL while they
// are read, past the bound a text may have, or, when memory runs out first,
// with one line and exit code 1 (never an abort).
TEST(BatchBadInput, MemoryIsBounded) {
  Folder home, files;
  const std::string sparse = files.at("SPARSE.TXT");
  {
    std::ofstream(sparse) << "a b c\n";
  }
  ASSERT_EQ(truncate(sparse.c_str(), off_t{30} << 30), 0);
  std::string lines;
  for (int i = 0; i < 4 << 20; ++i) lines += "a b c d e f g\n";
  const std::string big = files.file("BIG.TXT", lines);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input_path;
    long memory_limit;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a sparse file of 30 GB", {"search", "--value", "1", sparse}, "", 0, "SPARSE.TXT: Binary data, not a text"},
      {"endless NULs on standard input", {"value", "-"}, "/dev/zero", 0, "standard input: Binary data, not a text"},
      // 64 MB of short lines, each a text, in 150 MB of address space.
      {"memory that runs out", {"value", "-"}, big, 150L << 20, "zephran value: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_zephran(c.args, "", home.path, {}, 0, c.memory_limit, c.input_path);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // An endless text without a NUL ends at the bound of 1 GiB.
  const std::string command = "yes 'a b c' | " + batch_testing::zephran_binary() + " value - 2>" + files.at("ERR");
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(batch_testing::slurp(files.at("ERR")),
            "zephran value: standard input: Larger than the 1073741824 bytes a text may take\n");
}

// -o through links: the target is replaced and the link stays; the names
// of descriptors are the descriptors, never files to replace. /dev/stdout
// is tried only on a pipe, or in a mount namespace of the test's own where
// /dev is a folder of its own.
TEST(BatchOutput, LinksAreWrittenThroughAndDescriptorsAreDescriptors) {
  Folder home, files;
  const std::string input = files.file("T.TXT", "a b c\n");
  const RunResult plain = run_zephran({"search", "--value", "1", input}, "", home.path);
  ASSERT_EQ(plain.code, 0) << plain.err;
  std::filesystem::create_directory(files.at("SUB"));
  files.file("REAL.PHR", "old\n");
  symlink("REAL.PHR", files.at("LINK.PHR").c_str());
  symlink("LINK.PHR", files.at("TWICE.PHR").c_str());
  symlink("MISSING.PHR", files.at("DANGLING.PHR").c_str());
  symlink("../REAL2.PHR", files.at("SUB/UP.PHR").c_str());
  const struct {
    const char* output;
    const char* link;    // stays a link
    const char* target;  // holds the report
  } links[] = {{"LINK.PHR", "LINK.PHR", "REAL.PHR"},
               {"TWICE.PHR", "TWICE.PHR", "REAL.PHR"},
               {"DANGLING.PHR", "DANGLING.PHR", "MISSING.PHR"},
               {"SUB/UP.PHR", "SUB/UP.PHR", "REAL2.PHR"}};
  for (const auto& c : links) {
    SCOPED_TRACE(c.output);
    const RunResult r = run_zephran({"search", "--value", "1", "-o", files.at(c.output), input}, "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(files.at(c.link)));
    EXPECT_EQ(batch_testing::slurp(files.at(c.target)), plain.out);
  }
  // Descriptors' names on a pipe.
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    const std::string command = batch_testing::zephran_binary() + " search --value 1 -o " + name + " " + input +
                                " 2>" + files.at("ERR") + " | cat > " + files.at("PIPED");
    EXPECT_EQ(std::system(command.c_str()), 0) << batch_testing::slurp(files.at("ERR"));
    EXPECT_EQ(batch_testing::slurp(files.at("PIPED")), plain.out);
  }
  // /dev/stdout with standard output a file, in a private /dev.
  const std::string state = files.at("STATE");
  const std::string inside = "mount -t tmpfs tmpfs /dev && ln -s /proc/self/fd/1 /dev/stdout && " +
                             batch_testing::zephran_binary() + " search --value 1 -o /dev/stdout " + input + " > " +
                             files.at("FILED") + " && test -L /dev/stdout && echo link > " + state;
  const std::string command = "unshare -m --propagation private sh -c '" + inside + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0 && !std::filesystem::exists(files.at("FILED"))) {
    GTEST_SKIP() << "no private mount namespace here";
  }
  EXPECT_EQ(batch_testing::slurp(state), "link\n");
  EXPECT_EQ(batch_testing::slurp(files.at("FILED")), plain.out);
}

// The output the same file as an input (by name, through a link, a hard
// link, standard output appended to standard input's file) is refused
// before anything is read; a dictionary merged into itself is not.
TEST(BatchOutput, AnInputIsNeverTheOutput) {
  Folder home, files;
  const std::string text = files.file("T.TXT", "a b c\n");
  symlink("T.TXT", files.at("SOFT.TXT").c_str());
  link(text.c_str(), files.at("HARD.TXT").c_str());
  for (const char* output : {"T.TXT", "SOFT.TXT", "HARD.TXT"}) {
    SCOPED_TRACE(output);
    for (const std::string command : {"search", "dictionary"}) {
      std::vector<std::string> args = {command, "-o", files.at(output), text};
      if (command == "search") args.insert(args.begin() + 1, {"--value", "1"});
      const RunResult r = run_zephran(args, "", home.path);
      EXPECT_EQ(r.code, 2);
      EXPECT_NE(r.err.find("is the same file as the input"), std::string::npos) << r.err;
      EXPECT_EQ(batch_testing::slurp(text), "a b c\n");
    }
  }
  // Standard output appended to the file standard input reads.
  const std::string command =
      batch_testing::zephran_binary() + " value < " + text + " >> " + text + " 2>" + files.at("ERR");
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(batch_testing::slurp(files.at("ERR")).find("Standard output is the same file as standard input"),
            std::string::npos);
  EXPECT_EQ(batch_testing::slurp(text), "a b c\n");
  // A dictionary brought up to date in place, as the workbench's "Add Text
  // to Dictionary" does. Built-in cypher: a 1, b 20, c 13, d 6.
  const std::string dictionary = files.file("D.DIC", "d\r\n");
  const RunResult r = run_zephran({"dictionary", "--merge", dictionary, "-o", dictionary, text}, "", home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(batch_testing::slurp(dictionary), "a\r\nb\r\nc\r\nd\r\n");
}

// True once the process holds a file of the folder open (its output, named
// or not), within two seconds.
bool writes_into(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int i = 0; i < 2000; ++i) {
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(fds, ignored)) {
      const std::string target = std::filesystem::read_symlink(e.path(), ignored).string();
      if (target.rfind(folder + "/", 0) == 0 && target.find("BIG.TXT") == std::string::npos) return true;
    }
    usleep(1000);
  }
  return false;
}

// A run ended by a signal while its output is half written leaves no file:
// not the output, not a scratch file, whichever signal (SIGKILL included).
TEST(BatchBadInput, AKilledRunLeavesNoFile) {
  Folder home, files;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "a b c d e f g h i j k l m n o p\n";
  const std::string input = files.file("BIG.TXT", text);
  const std::string out = files.at("OUT.PHR");
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t child = fork();
    if (child == 0) {
      freopen("/dev/null", "wb", stderr);
      execl(batch_testing::zephran_binary().c_str(), "zephran", "search", "--range", "1-5000", "-o", out.c_str(),
            input.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Once the output is under way, the run is ended as a user's kill would.
    EXPECT_TRUE(writes_into(child, files.path));
    kill(child, sig);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "the run ended before the signal came";
    EXPECT_EQ(files.names(), std::vector<std::string>{"BIG.TXT"});
  }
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

// A reader that stops early (| head): the run ends without a word, by
// SIGPIPE as cat does, or with exit code 1 where the caller ignores SIGPIPE.
TEST(BatchRun, ClosedPipeEndsQuietly) {
  Folder files;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "a b c d e f g\n";
  const std::string input = files.file("T.TXT", text), err = files.at("ERR");
  const struct {
    const char* what;
    const char* before;
    int status;
  } ways[] = {{"SIGPIPE as it comes", "", 128 + SIGPIPE}, {"SIGPIPE ignored", "trap '' PIPE; ", 1}};
  for (const auto& way : ways) {
    for (const char* format : {"phr", "csv", "json"}) {
      SCOPED_TRACE(std::string(way.what) + ", " + format);
      const std::string command = std::string("bash -c \"") + way.before + batch_testing::zephran_binary() +
                                  " search --range 1-500 --format " + format + " " + input + " 2>" + err +
                                  " | head -c 10 > /dev/null; exit \\${PIPESTATUS[0]}\"";
      const int status = std::system(command.c_str());
      EXPECT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), way.status);
      EXPECT_EQ(batch_testing::slurp(err), "");
    }
  }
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
  // The manager's help names the subcommands.
  const RunResult help = run_zephran({"--help"}, "", home.path);
  EXPECT_EQ(help.code, 0);
  for (const char* command : {"  value ", "  search ", "  dictionary "})
    EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
  // A word that is no subcommand still goes to the menu manager.
  const RunResult r = run_zephran({"values"}, "", home.path);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("values"), std::string::npos) << r.err;
}

}  // namespace
