// The subcommands of zephran through the real binary: the phrase report
// byte for byte as the workbench writes it, the csv and json records field
// by field, texts beyond the workbench's 16-bit rows, the significance check
// on texts whose answer is known, the totals of value, and every kind of bad
// input: one line on standard error, a non-zero exit code and no file left.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "engine/significance.h"
#include "platform/testing.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "support/session.h"
#include "ui/keys.h"
#include "zephran_run.h"

namespace {

// The left operand is taken by value, so a shared argument list can be extended for one run and
// stay as it was for the next. A braced list cannot stand as an operand, which is why the callers
// spell out the vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using batch_testing::Folder;
using batch_testing::run_zephran;
using batch_testing::RunResult;

// Without ZEPHRAN_SOURCE_DIR the path is taken from "..", so the test then has to be started one
// folder below the source root.
std::string source_file(const std::string& relative) {
  const char* dir = std::getenv("ZEPHRAN_SOURCE_DIR");
  return batch_testing::slurp(std::string(dir ? dir : "..") + "/" + relative);
}

// The workbench's own phrase report of a text under the built-in cypher (or
// a value set in its character set), written to an ASCII file through the
// Search menu's device choice.
std::string workbench_report(const std::string& text, const std::string& name, int first, int last,
                             const std::string& value_set = "", core::Charset charset = core::Charset::latin) {
  // Cypher state, value set and character set outlive a call, so they are put to a known start
  // before the text is loaded; otherwise a case would inherit what the one before it chose.
  search_testing::SearchSession s;
  cypher::reset_cypher_state();
  cypher::forget_value_set();
  core::options().charset = charset;
  cypher::apply_letter_values(cypher::cypher_state().letter_values);
  if (!value_set.empty()) cypher::use_value_set(*cypher::find_builtin_value_set(value_set));
  s.load(text, name);
  // The keys are queued before the search starts, as it reads them while it runs: Down and Enter
  // choose the device, O U T and Enter name the report that is read back below as PHR/OUT.PHR.
  std::vector<int> keys = {ui::key::DOWN, ui::key::ENTER, 'O', 'U', 'T', ui::key::ENTER, ui::key::ENTER};
  platform::headless_push_keys(keys);
  // A search that finds nothing would leave no report worth comparing. This is an EXPECT because
  // googletest's ASSERT macros need a function that returns void.
  EXPECT_GT(search::phrase_search(first, last), 0);
  const std::string report = s.read_file("PHR/OUT.PHR");
  // Puts the shared state back, so that later tests in this process start without a value set and
  // with the Latin character set.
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
         // 2400 lines of seven words make 16800 words. The words a, b, c, d and e (1, 20, 13, 6
         // and 25) fall within 1-40 on their own, so there are at least 12000 entries before
         // longer phrases count.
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
    // The name passed here is also the name of the file given to the binary below. The two must
    // agree, because the report's headers carry the name of the text.
    const std::string expected = workbench_report(c.text, "CODEXA.TXT", c.first, c.last, c.value_set, c.charset);
    // Stops the case when the workbench wrote nothing, since two empty reports would compare equal
    // and prove nothing.
    ASSERT_FALSE(expected.empty());
    Folder home, files;
    const std::string range = std::to_string(c.first) + "-" + std::to_string(c.last);
    std::vector<std::string> args = {"search", "--range", range};
    if (!c.value_set.empty()) args.insert(args.end(), {"--values", c.value_set});
    RunResult r = run_zephran(args + std::vector<std::string>{files.file("CODEXA.TXT", c.text)}, "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    // Comparing inside EXPECT_TRUE makes a mismatch print the two sizes instead of two whole
    // reports.
    EXPECT_TRUE(r.out == expected) << "the reports differ; sizes " << r.out.size() << " and " << expected.size();
    // The same into a file, and from standard input (whose headers name it).
    r = run_zephran(args + std::vector<std::string>{"-o", files.at("OUT.PHR"), files.at("CODEXA.TXT")}, "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(batch_testing::slurp(files.at("OUT.PHR")) == expected);
    r = run_zephran(args + std::vector<std::string>{"-"}, c.text, home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    // The headers say stdin here instead of CODEXA.TXT, so the bytes cannot match the expected
    // report; the number of lines still must.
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
  // An empty string means that no --merge is passed, so a merge with an empty dictionary file
  // cannot be asked for through this helper.
  if (!old_dictionary.empty()) args.insert(args.end(), {"--merge", files.file("OLD.DIC", old_dictionary)});
  args.push_back(files.file("T.TXT", text));
  return run_zephran(args, "", home.path);
}

// A case of a table run on one text: its options and what it writes.
struct TextCase {
  const char* what;
  std::string text;
  // The options alone: the subcommand goes before them and the path of the text after them when
  // the command line is put together.
  std::vector<std::string> args;
  // The exact standard output. The significance test leaves it empty for a case whose figures it
  // checks piece by piece.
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
  // One word more than the 2621 of the largest total, so that this total occurs twice, starting at
  // word 1 and at word 2. One e more would make 65550, beyond 65535.
  for (int i = 0; i < 2622; ++i) text += "e ";
  Folder home, files;
  const std::string path = files.file("E.TXT", text);
  RunResult r = run_zephran({"search", "--value", "10000", "--format", "csv", path}, "", home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  // A run of 400 words can start at 2622 - 400 + 1 = 2223 places; the other 1 is the header line.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 2622 - 400 + 1);
  // rfind with position 0 tries the start of the string alone, so a result of 0 means that the
  // output begins with this text.
  EXPECT_EQ(r.out.rfind("file,line,word,words,value,phrase\n\"E.TXT\",1,1,400,10000,\"e e ", 0), 0u);
  r = run_zephran({"search", "--value", "65525", "--format", "csv", path}, "", home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(",1,1,2621,65525,"), std::string::npos);
  EXPECT_NE(r.out.find(",1,2,2621,65525,"), std::string::npos);
}

TEST(BatchSearch, SeveralFilesNameTheirs) {
  Folder home, files;
  // No --format is given, yet two texts come out as csv records, where a single text gives the
  // phrase report. The header appears once, lines and words are counted afresh in the second file,
  // and the file column holds the bare name without its folder.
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
       "file\tvalue\thits\tmean\tsd\tp\tp_bh\tp_fit\tfit\tpasses\tmethod\tshuffle\n"
       "T.TXT\t1\t50\t50.0000\t0.0000\t1\t1\t-\tfew-copies\tno\tcypher 6\twords\n"},
      {"a text of one word: every copy is the text", "cab\n",
       {"--value", "34", "--significance", "30"},
       "file\tvalue\thits\tmean\tsd\tp\tp_bh\tp_fit\tfit\tpasses\tmethod\tshuffle\n"
       "T.TXT\t34\t1\t1.0000\t0.0000\t1\t1\t-\tno-variance\tno\tcypher 6\twords\n"},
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
    // d alone is worth 6 in every copy: p 1, no variance to fit; "a d" 30
    // times is rarer in every shuffle: p 1/100, and the fitted tail's p
    // adjusted over two values is twice its own.
    const std::string head = "file,value,hits,mean,sd,p,p_bh,p_fit,fit,passes,method,shuffle\n";
    ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"T.TXT\",6,30,30.0000,0.0000,1,1,,no-variance,no,\"cypher 6\",words\n"), std::string::npos)
        << r.out;
    const size_t seven = r.out.find("\"T.TXT\",7,30,");
    ASSERT_NE(seven, std::string::npos) << r.out;
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = seven; r.out[i] != '\n'; ++i) {
      if (r.out[i] == ',') fields.push_back(std::exchange(field, ""));
      else field += r.out[i];
    }
    fields.push_back(field);
    ASSERT_EQ(fields.size(), 12u) << r.out;
    EXPECT_EQ(fields[5], "0.01");
    EXPECT_NEAR(std::stod(fields[6]) / std::stod(fields[7]), 2.0, 1e-5) << r.out;
    EXPECT_LT(std::stod(fields[7]), 0.01);
    EXPECT_EQ(fields[9], "yes");
    // The same seed gives the same figures; another seed other shuffles.
    EXPECT_EQ(run_zephran(args, "", home.path).out, r.out);
    args.insert(args.begin() + 1, {"--seed", "7"});
    const std::string other = run_zephran(args, "", home.path).out;
    EXPECT_NE(other, r.out);
    EXPECT_NE(other.find("\"T.TXT\",7,30,"), std::string::npos);
  }
}

// The rows of a csv significance report, split at the commas (no field of
// these texts holds one), the header left out.
std::vector<std::vector<std::string>> csv_rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  size_t at = out.find('\n');
  while (at != std::string::npos && at + 1 < out.size()) {
    const size_t end = out.find('\n', at + 1);
    std::vector<std::string> fields(1);
    for (size_t i = at + 1; i < end; ++i) {
      if (out[i] == ',') fields.emplace_back();
      else fields.back() += out[i];
    }
    rows.push_back(fields);
    at = end;
  }
  return rows;
}

TEST(BatchSearch, SignificanceHitsAreThePhraseWalks) {
  // The hits of each value are the phrases the search lists, over line ends,
  // with the hyphen joining or not, and in a UTF-8 Hebrew text.
  std::string latin;
  for (int i = 0; i < 60; ++i) latin += "the well-known lamb, and a lion -- 1988 keep it\nday by day; ";
  const std::string hebrew =
      "\xD7\x91\xD6\xBC\xD7\xA8\xD7\x90 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\x91\xD7\x99\xD7\xAA\n"
      "\xD7\xA1\xD7\xA4\xD7\xA8 \xD7\x99\xD7\x9C\xD7\x93 \xD7\x92\xD7\x93\xD7\x95\xD7\x9C "
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> options;
    const char* range;
  } cases[] = {
      {"built-in cypher", latin, {}, "1-300"},
      {"hyphen off", latin, {"--hyphen", "off"}, "1-300"},
      {"hebrew-standard", hebrew, {"--values", "hebrew-standard"}, "1-2000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder home, files;
    const std::string path = files.file("T.TXT", c.text);
    const RunResult phrases =
        run_zephran(std::vector<std::string>{"search", "--range", c.range, "--format", "csv"} + c.options +
                        std::vector<std::string>{path},
                    "", home.path);
    ASSERT_EQ(phrases.code, 0) << phrases.err;
    std::map<std::string, uint64_t> listed;
    for (const std::vector<std::string>& row : csv_rows(phrases.out)) ++listed[row[4]];
    ASSERT_FALSE(listed.empty());
    const RunResult sig = run_zephran(std::vector<std::string>{"search", "--range", c.range, "--significance", "5",
                                                               "--format", "csv", "--threads", "3"} +
                                          c.options + std::vector<std::string>{path},
                                      "", home.path);
    ASSERT_EQ(sig.code, 0) << sig.err;
    uint64_t values = 0;
    for (const std::vector<std::string>& row : csv_rows(sig.out)) {
      ++values;
      const auto it = listed.find(row[1]);
      EXPECT_EQ(std::stoull(row[2]), it == listed.end() ? 0 : it->second) << row[1];
    }
    EXPECT_EQ(values, std::stoull(std::string(c.range).substr(std::string(c.range).find('-') + 1)));
  }
}

// Under several methods each method's hits, copies and empirical p are
// those of its own run with the same seed; the correction counts the values
// of every method, and a method of another script is left out and said.
TEST(BatchSearch, SignificanceUnderSeveralMethods) {
  Folder home, files;
  std::string text;
  const char* words[] = {"in", "the", "beginning", "god", "created", "heaven", "and", "earth", "was", "void"};
  for (int i = 0; i < 2000; ++i) text += std::string(words[(i * 7 + i / 13) % 10]) + (i % 11 == 10 ? "\n" : " ");
  const std::string path = files.file("T.TXT", text);
  auto rows = [](const std::string& csv, const std::string& method) {
    // value,hits,mean,sd,p of the method's rows, and the adjusted p's.
    std::string kept, adjusted;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
      if (f.size() < 12 || f[10] != "\"" + method + "\"") continue;
      kept += f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5] + "\n";
      adjusted += f[6] + "\n";
    }
    return std::make_pair(kept, adjusted);
  };
  auto run = [&](const std::string& values) {
    const RunResult r = run_zephran({"search", "--values", values, "--range", "1-200", "--significance", "100",
                                     "--seed", "5", "--format", "csv", path},
                                    "", home.path);
    EXPECT_EQ(r.code, 0) << r.err;
    return r;
  };
  const RunResult both = run("english-ordinal,english-reverse,greek");
  EXPECT_NE(both.err.find("No valued words under greek: left out"), std::string::npos) << both.err;
  EXPECT_NE(both.err.find("of the 600 by it"), std::string::npos) << both.err;
  for (const char* method : {"english-ordinal", "english-reverse"}) {
    SCOPED_TRACE(method);
    const auto alone = rows(run(method).out, method);
    const auto together = rows(both.out, method);
    ASSERT_FALSE(alone.first.empty());
    EXPECT_EQ(together.first, alone.first);
    // Twice the values corrected over: no adjusted p falls.
    EXPECT_NE(together.second, alone.second);
  }
}

// A labelled text's verses are its labelled lines: the verses models shuffle
// them without a word of "lines", and a reference is never a word.
TEST(BatchSearch, SignificanceOfALabelledText) {
  Folder home, files;
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "Gen 1:" + std::to_string(i) + "\t" + (i % 2 ? "abc de f\n" : "gh i\n");
  const std::string path = files.file("L.TXT", text);
  for (const char* shuffle : {"verses", "words-in-verse"}) {
    SCOPED_TRACE(shuffle);
    const RunResult r = run_zephran({"search", "--values", "english-ordinal", "--range", "1-40", "--significance",
                                     "40", "--shuffle", shuffle, "--format", "csv", path},
                                    "", home.path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("no verse labels"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(std::string(",") + shuffle + "\n"), std::string::npos) << r.out;
    // "abc" 6, "de" 9, "f" 6, "gh" 15, "i" 9: 21 is each "abc de f" (150)
    // and each "f gh" across a verse end (150); the label's letters ("Gen",
    // 26) would add phrases of their own.
    EXPECT_NE(r.out.find("\"L.TXT\",21,300,"), std::string::npos) << r.out;
  }
}

TEST(BatchSearch, SignificanceTheSameOnOneThreadAndOnEight) {
  Folder home, files;
  std::string text;
  const char* words[] = {"in", "the", "beginning", "god", "created", "heaven", "and", "earth", "was", "void"};
  for (int i = 0; i < 3000; ++i) text += std::string(words[(i * 7 + i / 13) % 10]) + (i % 11 == 10 ? "\n" : " ");
  const std::string path = files.file("T.TXT", text);
  for (const char* shuffle : {"words", "letters", "verses", "words-in-verse"}) {
    SCOPED_TRACE(shuffle);
    std::string first;
    for (const char* threads : {"1", "8"}) {
      const RunResult r = run_zephran({"search", "--range", "1-600", "--significance", "200", "--shuffle", shuffle,
                                       "--seed", "11", "--format", "json", "--threads", threads, path},
                                      "", home.path);
      ASSERT_EQ(r.code, 0) << r.err;
      if (first.empty()) first = r.out;
      else EXPECT_EQ(r.out, first);
    }
  }
}

TEST(BatchSearch, SignificanceSaysWhatItCannot) {
  Folder home, files;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "a b c d e\n";
  const std::string path = files.file("T.TXT", text);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string err;        // the whole of standard error
    std::string in_output;  // a piece of standard output
  } cases[] = {
      {"a range too wide for 100 copies", {"--range", "1-1000", "--significance", "100"},
       "zephran search: With 100 copies the empirical p is at least 1/101: Benjamini-Hochberg at 0.05 passes a "
       "value of the 1000 by it only when 199 or more share it; one alone takes 19999 copies (the fitted p can "
       "still pass)\n",
       "\twords\n"},
      {"Bonferroni at 0.01 over 20", {"--range", "1-20", "--significance", "1000", "--correction", "bonferroni",
                                      "--alpha", "0.01"},
       "zephran search: With 1000 copies the empirical p is at least 1/1001: no value of the 20 can pass "
       "Bonferroni at 0.01 by it; that takes 1999 copies (the fitted p can still pass)\n",
       "\tp_bonferroni\t"},
      {"enough copies for a lone value", {"--range", "1-20", "--significance", "1999", "--correction", "bonferroni",
                                          "--alpha", "0.01"},
       "", "\tp_bonferroni\t"},
      {"no correction", {"--value", "5", "--significance", "19", "--correction", "none"}, "", "\tp_none\t"},
      {"no correction, too few copies", {"--value", "5", "--significance", "18", "--correction", "none"},
       "zephran search: With 18 copies the empirical p is at least 1/19: no value can reach alpha 0.05 by it; that "
       "takes 19 copies (the fitted p can still pass)\n",
       "\tp_none\t"},
      {"verses of a text without labels", {"--value", "5", "--significance", "30", "--shuffle", "verses"},
       "zephran search: T.TXT has no verse labels: each line is shuffled as a verse\n", "\tlines\n"},
      {"words in the verses of a text without labels",
       {"--value", "5", "--significance", "30", "--shuffle", "words-in-verse"},
       "zephran search: T.TXT has no verse labels: each line is shuffled as a verse\n", "\twords-in-line\n"},
      {"letters", {"--value", "5", "--significance", "30", "--shuffle", "letters"}, "", "\tletters\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_zephran(std::vector<std::string>{"search"} + c.args + std::vector<std::string>{path}, "",
                                    home.path);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find(c.in_output), std::string::npos) << r.out;
  }
}

TEST(BatchSearch, SignificanceCalibratedOnAShuffledGenesis) {
  // The Hebrew Genesis of bibledit-data with its words shuffled by the test
  // (twelve to a line) is one more copy among the copies of the words
  // model: its p-values over 1-3000 are close to uniform, and no value
  // passes. The Genesis itself, unshuffled, has values that do. (Measured:
  // a distance of 0.041 from the uniform over 2,934 values, most of it
  // because a p of "at least as many" counts the ties, about half a count's
  // chance more than a uniform p; 10 values of the Genesis itself pass.)
  const char* binary = std::getenv("ZEPHRAN_BINARY_DIR");
  if (binary == nullptr) GTEST_SKIP() << "run through ctest: the build folder is not set";
  const std::string tool = std::string(binary) + "/bin/make_bible_text";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "make_bible_text was not built";
  if (!std::filesystem::exists("/usr/share/bibledit/sources/morphhb/Gen.xml"))
    GTEST_SKIP() << "bibledit-data is not installed";
  Folder home, files;
  ASSERT_EQ(std::system(("'" + tool + "' Gen > '" + files.at("GEN.TXT") + "'").c_str()), 0);
  std::vector<std::string> words;
  {
    // The words as the program reads them: the maqaf separates them.
    std::string text = batch_testing::slurp(files.at("GEN.TXT"));
    for (size_t at = text.find("\xD6\xBE"); at != std::string::npos; at = text.find("\xD6\xBE", at))
      text.replace(at, 2, " ");
    std::string word;
    for (char ch : text + " ") {
      if (ch == ' ' || ch == '\n') {
        if (!word.empty()) words.push_back(std::exchange(word, ""));
      } else {
        word += ch;
      }
    }
  }
  ASSERT_GT(words.size(), 15000u);
  std::mt19937 random(28);
  std::shuffle(words.begin(), words.end(), random);
  std::string shuffled;
  for (size_t i = 0; i < words.size(); ++i) shuffled += words[i] + (i % 12 == 11 ? "\n" : " ");
  const struct {
    const char* file;
    std::string text;
  } cases[] = {{"SHUFFLED.TXT", shuffled}, {"GEN.TXT", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = c.text.empty() ? files.at(c.file) : files.file(c.file, c.text);
    const RunResult r = run_zephran({"search", "--values", "hebrew-standard", "--range", "1-3000",
                                     "--significance", "300", "--format", "csv", path},
                                    "", home.path);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<double> p, p_fit;
    size_t passing = 0;
    for (const std::vector<std::string>& row : csv_rows(r.out)) {
      passing += row[9] == "yes";
      if (std::stod(row[3]) < 30) continue;
      p.push_back(std::stod(row[5]));
      if (!row[7].empty()) p_fit.push_back(std::stod(row[7]));
    }
    if (!c.text.empty()) {
      ASSERT_GT(p.size(), 1000u);
      EXPECT_LT(engine::ks_uniform(p), 0.1);
      EXPECT_LT(engine::ks_uniform(p_fit), 0.1);
      EXPECT_EQ(passing, 0u);
    } else {
      EXPECT_GT(passing, 0u);
    }
  }
}

TEST(BatchSearch, SignificanceALongLineIsOneVerse) {
  // A line of 40,000 characters is stored in pieces, but it is one verse:
  // shuffling the verses of a text of that one line changes nothing, so
  // every value's copies all count what the text counts.
  std::string line;
  const char* words[] = {"a", "bc", "d", "efg", "hi"};
  for (int i = 0; line.size() < 40000; ++i) line += std::string(words[(i * 3 + i / 7) % 5]) + " ";
  Folder home, files;
  const RunResult r = run_zephran({"search", "--range", "1-200", "--significance", "40", "--shuffle", "verses",
                                   "--format", "csv", files.file("LONG.TXT", line + "\n")},
                                  "", home.path);
  ASSERT_EQ(r.code, 0) << r.err;
  size_t rows = 0;
  for (const std::vector<std::string>& row : csv_rows(r.out)) {
    ++rows;
    EXPECT_EQ(row[4], "0.0000") << row[1];
    EXPECT_EQ(row[5], "1") << row[1];
  }
  EXPECT_EQ(rows, 200u);
}

TEST(BatchSearch, SignificanceCalibratedOnHebrewOfOurOwn) {
  // Hebrew texts of our own whose order means nothing, so that each is one
  // more shuffle among its copies: everyday words drawn one by one (for the
  // words model), and words of two to six letters each drawn one by one
  // (for the letters model). Over a range where every value's copies count
  // dozens of phrases the p-values are close to uniform
  // (Kolmogorov-Smirnov distance below 0.1, as in the engine's test), and
  // no value passes the correction.
  const char* words[] = {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\x91\xD7\x99\xD7\xAA", "\xD7\xA1\xD7\xA4\xD7\xA8",
                         "\xD7\x99\xD7\x9C\xD7\x93", "\xD7\x92\xD7\x93\xD7\x95\xD7\x9C", "\xD7\xA7\xD7\x98\xD7\x9F",
                         "\xD7\xA2\xD7\x99\xD7\xA8", "\xD7\xA8\xD7\x97\xD7\x95\xD7\x91", "\xD7\x97\xD7\x9C\xD7\x95\xD7\x9F",
                         "\xD7\xA9\xD7\x95\xD7\x9C\xD7\x97\xD7\x9F", "\xD7\x9E\xD7\x99\xD7\x9D", "\xD7\x9C\xD7\x97\xD7\x9D",
                         "\xD7\x97\xD7\x91\xD7\xA8", "\xD7\xA2\xD7\x91\xD7\x95\xD7\x93\xD7\x94",
                         "\xD7\x91\xD7\x95\xD7\xA7\xD7\xA8", "\xD7\xA2\xD7\xA8\xD7\x91", "\xD7\x98\xD7\x95\xD7\x91",
                         "\xD7\x90\xD7\xA0\xD7\x99", "\xD7\x94\xD7\x95\xD7\x90", "\xD7\x94\xD7\x99\xD7\x90"};
  // The second bytes of the 22 letters (not the final forms) in UTF-8.
  const unsigned char letters[] = {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9B,
                                   0x9C, 0x9E, 0xA0, 0xA1, 0xA2, 0xA4, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA};
  std::mt19937 random(2027);
  std::string drawn_words, drawn_letters;
  for (int i = 0; i < 12000; ++i) {
    const char* end = i % 9 == 8 ? "\n" : " ";
    drawn_words += std::string(words[random() % 20]) + end;
    for (unsigned n = 2 + random() % 5; n > 0; --n) {
      drawn_letters += '\xD7';
      drawn_letters += static_cast<char>(letters[random() % 22]);
    }
    drawn_letters += end;
  }
  Folder home, files;
  const struct {
    const char* shuffle;
    std::string text;
  } cases[] = {{"words", drawn_words}, {"letters", drawn_letters}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shuffle);
    const RunResult r = run_zephran({"search", "--values", "hebrew-standard", "--range", "1000-1500",
                                     "--significance", "300", "--shuffle", c.shuffle, "--format", "csv",
                                     files.file("OURS.TXT", c.text)},
                                    "", home.path);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<double> p, p_fit;
    size_t passing = 0;
    for (const std::vector<std::string>& row : csv_rows(r.out)) {
      passing += row[9] == "yes";
      if (std::stod(row[3]) < 30) continue;
      p.push_back(std::stod(row[5]));
      if (!row[7].empty()) p_fit.push_back(std::stod(row[7]));
    }
    ASSERT_GT(p.size(), 400u);
    ASSERT_GT(p_fit.size(), 400u);
    EXPECT_LT(engine::ks_uniform(p), 0.1);
    EXPECT_LT(engine::ks_uniform(p_fit), 0.1);
    EXPECT_EQ(passing, 0u);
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
      {"an unknown book names the books", {"text", "Genesis"}, "Unknown book \"Genesis\": give tanakh, torah"},
      {"a range after a collection", {"text", "torah", "1:1"}, "The range 1:1 follows no book"},
      {"a range that is none", {"text", "Gen", "1:x"}, "is not C, C:V"},
      {"a range that ends before it starts", {"text", "Gen", "3-2"}, "is not C, C:V"},
      {"nothing asked", {"text"}, "Name what to write"},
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

// The plain word list ends its lines with CR LF, as the DOS dictionary does, while csv and json
// use LF alone. Sorted by value, "ad" and "da" are both 1 + 6 = 7 and fall back to alphabetical
// order, between a (1) and c (13).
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
  // Two words of 40000 occurrences each make 80000 together, beyond the 65535 that 16 bits count.
  // The zz added at the end shows that the text was read to its last line.
  for (int i = 0; i < 80000; ++i) text += (i % 2 ? "ab " : "Ba ");
  text += "\nzz\n";
  Folder home, files;
  const RunResult r = run_zephran({"dictionary", files.file("T.TXT", text)}, "", home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  // The order ignores case: by byte values "Ba" would come before "ab".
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
      {"no shuffles", {"search", "--value", "1", "--significance", "0", "FILES/T.TXT"},
       "\"0\" is not a number from 1 to 10000000", 2, 0},
      {"shuffles below none", {"search", "--value", "1", "--significance", "-5", "FILES/T.TXT"},
       "\"-5\" is not a number from 1 to 10000000", 2, 0},
      {"shuffles not a number", {"search", "--value", "1", "--significance", "many", "FILES/T.TXT"},
       "\"many\" is not a number from 1 to 10000000", 2, 0},
      {"too many shuffles", {"search", "--value", "1", "--significance", "10000001", "FILES/T.TXT"},
       "\"10000001\" is not a number from 1 to 10000000", 2, 0},
      {"alpha 0", {"search", "--value", "1", "--significance", "9", "--alpha", "0", "FILES/T.TXT"},
       "--alpha \"0\" is not a number above 0 and below 1", 2, 0},
      {"alpha 1", {"search", "--value", "1", "--significance", "9", "--alpha=1", "FILES/T.TXT"},
       "--alpha \"1\" is not", 2, 0},
      {"alpha above 1", {"search", "--value", "1", "--significance", "9", "--alpha", "1.5", "FILES/T.TXT"},
       "--alpha \"1.5\" is not", 2, 0},
      {"alpha below 0", {"search", "--value", "1", "--significance", "9", "--alpha", "-0.1", "FILES/T.TXT"},
       "--alpha \"-0.1\" is not", 2, 0},
      {"alpha not a number", {"search", "--value", "1", "--significance", "9", "--alpha", "nan", "FILES/T.TXT"},
       "--alpha \"nan\" is not", 2, 0},
      {"alpha with more after it", {"search", "--value", "1", "--significance", "9", "--alpha", "0.05x", "FILES/T.TXT"},
       "--alpha \"0.05x\" is not", 2, 0},
      {"an unknown shuffle", {"search", "--value", "1", "--significance", "9", "--shuffle", "chars", "FILES/T.TXT"},
       "--shuffle takes words, letters, verses or words-in-verse, not \"chars\"", 2, 0},
      {"an unknown correction", {"search", "--value", "1", "--significance", "9", "--correction", "holm", "FILES/T.TXT"},
       "--correction takes bh, bonferroni or none, not \"holm\"", 2, 0},
      {"no threads", {"search", "--value", "1", "--significance", "9", "--threads", "0", "FILES/T.TXT"},
       "threads \"0\" is not a number from 1 to 4096", 2, 0},
      {"a shuffle without the significance check", {"search", "--value", "1", "--shuffle", "words", "FILES/T.TXT"},
       "--shuffle goes with --significance", 2, 0},
      {"a text without valued words", {"search", "--value", "1", "--significance", "20", "FILES/NUM.TXT"},
       "NUM.TXT: No valued words under cypher 6", 1, 0},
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
    files.file("NUM.TXT", "1988 -- !\n");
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
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory alone is more than the address space
    // the case allows.
    if (c.memory_limit != 0) continue;
#endif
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
  // Another descriptor the caller opened, named through /dev/fd.
  const std::string other = "bash -c '" + batch_testing::zephran_binary() + " search --value 1 -o /dev/fd/3 " + input +
                            " 3>" + files.at("THREE") + " | cat > " + files.at("PIPED") + "'";
  EXPECT_EQ(std::system(other.c_str()), 0);
  EXPECT_EQ(batch_testing::slurp(files.at("THREE")), plain.out);
  EXPECT_EQ(batch_testing::slurp(files.at("PIPED")), "");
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
  // The significance check's line comes from the threads that count the
  // copies, one at a time.
  const std::string significance = "HOME=" + home.path + " " + batch_testing::zephran_binary() +
                                   " search --range 1-50 --significance 500 -o " + out + " " + input;
  ASSERT_EQ(std::system(("script -qec '" + significance + "' " + transcript + " > /dev/null 2>&1 < /dev/null").c_str()),
            0);
  const std::string counted = batch_testing::slurp(transcript);
  EXPECT_NE(counted.find("\rzephran search: T.TXT: copy "), std::string::npos) << counted;
  EXPECT_NE(counted.find(" of 500\033[K"), std::string::npos) << counted;
  EXPECT_NE(counted.find("\r\033[K"), std::string::npos) << counted;
}

// A reader that stops early (| head): the run ends without a word, by
// SIGPIPE as cat does, or with exit code 1 where the caller ignores SIGPIPE.
TEST(BatchRun, ClosedPipeEndsQuietly) {
  // An ignored SIGPIPE passes on to the shell and the program, and no shell
  // can take it back: the run starts from the default whatever an earlier
  // test in this process left.
  struct DefaultPipeSignal {
    void (*before)(int) = signal(SIGPIPE, SIG_DFL);
    ~DefaultPipeSignal() { signal(SIGPIPE, before); }
  } default_pipe_signal;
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
  for (const char* command : {"value", "search", "dictionary", "serve"}) {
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
  for (const char* command : {"  value ", "  search ", "  dictionary ", "  serve "})
    EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
  // A word that is no subcommand is refused, naming the subcommands; an
  // option that is not the manager's goes to the manager, which refuses it.
  RunResult r = run_zephran({"values"}, "", home.path);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err,
            "zephran: Unknown subcommand values: the subcommands are value, search, dictionary, methods, text and "
            "serve (see zephran --help)\n");
  r = run_zephran({"--values"}, "", home.path);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "zephran: Unknown argument --values (see zephran --help)\n");
}

}  // namespace
