// zephran under methods through the real binary: value under several
// methods at once against the values worked by hand and against single
// runs, --explain, the methods listing, search under several methods as the
// single searches one after another, the engine's reports against the
// phrase walk's for a method both can count, values beyond 16 bits, and the
// bad command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "zephran_run.h"

namespace {

using batch_testing::Folder;
using batch_testing::run_zephran;
using batch_testing::RunResult;

// Genesis 1:1-3 without points, and a line long enough to take three rows.
const std::string kGenesis =
    "בראשית ברא אלהים את השמים ואת הארץ\n"
    "והארץ היתה תהו ובהו וחשך על פני תהום ורוח אלהים מרחפת על פני המים\n"
    "ויאמר אלהים יהי אור ויהי אור\n"
    "בראשית ברא אלהים את השמים ואת הארץ בראשית ברא אלהים את השמים ואת הארץ בראשית ברא אלהים את השמים ואת "
    "הארץ\n";

// Runs the binary with the input last and optional, so that most calls can leave it out;
// run_zephran itself takes the input before the home folder.
RunResult zephran(const std::vector<std::string>& args, const std::string& home, const std::string& input = "") {
  return run_zephran(args, input, home);
}

TEST(BatchMethods, ValueUnderSeveralMethodsOneLineEach) {
  Folder home;
  // Worked by hand: ש300 ל30 ו6 ם40 (great: final mem 600; building 300,
  // 330, 336, 376; atbash ב2 כ20 פ80 י10).
  const RunResult r = zephran({"value", "--values", "hebrew-standard,hebrew-great,hebrew-building,atbash", "שלום"},
                              home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  // Several methods put their name in front of the total, one line per method in the order of the
  // list, and the text comes last.
  EXPECT_EQ(r.out,
            "hebrew-standard\t376\tשלום\nhebrew-great\t936\tשלום\nhebrew-building\t1342\tשלום\natbash\t112\tשלום\n");
  // Revelation 13:18: χ600 ξ60 ϛ6, the stigma valued in the Greek set.
  EXPECT_EQ(zephran({"value", "--values", "greek", "χξϛ"}, home.path).out, "666\tχξϛ\n");
  // The capitals total the same as the small letters, and the text comes back in the case it was
  // given.
  EXPECT_EQ(zephran({"value", "--values", "greek", "ΧΞϚ"}, home.path).out, "666\tΧΞϚ\n");
  // One method with a rule or values beyond 16 bits keeps the one-method
  // form, counted in 64 bits: ש27000000 ל27000 ו216 ם64000.
  EXPECT_EQ(zephran({"value", "--values", "hebrew-cube", "שלום"}, home.path).out, "27091216\tשלום\n");
  // The rule works on the word's total, not on its letters: 376 squared is 141376.
  EXPECT_EQ(zephran({"value", "--values", "hebrew-square-word", "שלום"}, home.path).out, "141376\tשלום\n");
  // A script's methods, and the text shown as given under each.
  const RunResult greek = zephran({"value", "--values", "all-greek,english-ordinal", "Jesus Ἰησοῦς"}, home.path);
  // all-greek stands for three methods here, and the english one follows in list order. Letters of
  // the other script add nothing: the Greek word alone gives 10+8+200+70+400+200 = 888, and the
  // Latin one 10+5+19+21+19 = 74.
  EXPECT_EQ(greek.out,
            "greek\t888\tJesus Ἰησοῦς\ngreek-ordinal\t87\tJesus Ἰησοῦς\ngreek-reduced\t24\tJesus Ἰησοῦς\n"
            "english-ordinal\t74\tJesus Ἰησοῦς\n");
  // csv and json carry the method; each text under each method.
  EXPECT_EQ(zephran({"value", "--format", "csv", "--values", "english-ordinal,sumerian", "ab", "gematria"}, home.path)
                .out,
            "method,text,total\n\"english-ordinal\",\"ab\",3\n\"sumerian\",\"ab\",18\n"
            "\"english-ordinal\",\"gematria\",74\n\"sumerian\",\"gematria\",444\n");
  // With --words each record also carries its words and their values. Reversed, a is 26 and b is
  // 25, hence 51.
  EXPECT_EQ(zephran({"value", "--format", "json", "--words", "--values", "english-ordinal,english-reverse", "ab"},
                    home.path)
                .out,
            "[\n{\"method\": \"english-ordinal\", \"text\": \"ab\", \"total\": 3, \"words\": [{\"word\": \"ab\", "
            "\"value\": 3}]},\n{\"method\": \"english-reverse\", \"text\": \"ab\", \"total\": 51, \"words\": "
            "[{\"word\": \"ab\", \"value\": 51}]}\n]\n");
}

TEST(BatchMethods, SeveralMethodsAtOnceAreTheSingleRuns) {
  Folder home;
  // The text goes in through standard input here and as an argument in the single runs below, so
  // both ways of giving a text have to agree.
  const RunResult all = zephran({"value", "--values", "all"}, home.path, kGenesis);
  ASSERT_EQ(all.code, 0) << all.err;
  const RunResult list = zephran({"methods"}, home.path);
  std::vector<std::string> names;
  // The name is what stands before the first space of a listing line. The step past the line feed
  // relies on the last line having one too; it then lands on the end of the output and stops the
  // loop.
  for (size_t at = 0; at < list.out.size();) {
    const size_t end = list.out.find('\n', at);
    names.push_back(list.out.substr(at, list.out.find(' ', at) - at));
    at = end + 1;
  }
  // The expected output is built from these names, so a listing that is cut short or grown stops
  // the test here, before 39 runs for each of the four lines.
  ASSERT_EQ(names.size(), 39u);
  std::string expected;
  std::vector<std::string> lines;
  for (size_t at = 0; at < kGenesis.size();) {
    const size_t end = kGenesis.find('\n', at);
    lines.push_back(kGenesis.substr(at, end - at));
    at = end + 1;
  }
  // Lines are the outer loop and methods the inner one: a line appears under all 39 methods before
  // the next line begins, which makes 156 lines in all.
  for (const std::string& line : lines) {
    for (const std::string& name : names) {
      // The total of the run alone (which shows the text in the method's
      // own character set).
      const RunResult one = zephran({"value", "--values", name, line}, home.path);
      // Only the digits before the first tab are taken from the single run; the name and the
      // original line are put round them.
      expected += name + '\t' + one.out.substr(0, one.out.find('\t')) + '\t' + line + '\n';
    }
  }
  EXPECT_EQ(all.out, expected);
}

TEST(BatchMethods, ExplainGivesEachLetterAndTheRulesSteps) {
  Folder home;
  const RunResult r =
      zephran({"value", "--explain", "--values", "hebrew-building,hebrew-integral-reduced", "שלום אחד"}, home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  // The total above the words is the sum of the word results after their rule: 1342+23 = 1365, and
  // 7+4 = 11. Reducing the whole text at once would give another number, since 11 would become 2.
  EXPECT_EQ(r.out,
            "hebrew-building\t1365\tשלום אחד\n"
            "  שלום = ש300 ל30 ו6 ם40; building: 300+330+336+376 = 1342\n"
            "  אחד = א1 ח8 ד4; building: 1+9+13 = 23\n"
            "hebrew-integral-reduced\t11\tשלום אחד\n"
            "  שלום = ש300 ל30 ו6 ם40; 300+30+6+40 = 376, 3+7+6 = 16, 1+6 = 7\n"
            "  אחד = א1 ח8 ד4; 1+8+4 = 13, 1+3 = 4\n");
  // Under the built-in cypher: a 1, b 20, c 13 (the workbench's 16 bits).
  EXPECT_EQ(zephran({"value", "--explain", "a bc"}, home.path).out, "34\ta bc\n  a = a1; 1 = 1\n  bc = b20 c13; 20+13 = 33\n");
  // One method keeps the one-method line above its words.
  EXPECT_EQ(zephran({"value", "--explain", "--values", "english-ordinal", "ab"}, home.path).out,
            "3\tab\n  ab = a1 b2; 1+2 = 3\n");
}

TEST(BatchMethods, TheMethodsListingAndOneMethod) {
  Folder home;
  const RunResult list = zephran({"methods"}, home.path);
  EXPECT_EQ(list.code, 0);
  // rfind with position 0 can match only at the very start, so this checks that the listing opens
  // with this line and its column widths.
  EXPECT_EQ(list.out.rfind("hebrew-standard            Hebrew   Hebrew Standard\n", 0), 0u) << list.out;
  EXPECT_NE(list.out.find("hebrew-building            Hebrew   Hebrew Building (rule building)\n"), std::string::npos);
  EXPECT_NE(list.out.find("greek                      Greek    Greek Isopsephy\n"), std::string::npos);
  const RunResult one = zephran({"methods", "hebrew-great"}, home.path);
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.out.rfind("hebrew-great: Hebrew Great (Hebrew)\n", 0), 0u) << one.out;
  EXPECT_NE(one.out.find("Word rule: none"), std::string::npos);
  // The line feed in front ties the match to the start of a row. Final mem has 600 under this
  // method, against the 40 it has in the standard one.
  EXPECT_NE(one.out.find("\nם\tU+05DD\t600\n"), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("\nת\tU+05EA\t400\n"), std::string::npos);
  // A user's file: its base, rule and changed letter.
  std::filesystem::create_directories(home.path + "/ZEPHRAN");
  // The file is written in capitals and asked for below as "mine". It changes one letter of its
  // base and adds a word rule, so the checks can tell inherited values from changed ones.
  batch_testing::spill(home.path + "/ZEPHRAN/MINE.VAL", "# mine\nbase english-ordinal\nrule add-one\nA 100\n");
  const RunResult mine = zephran({"methods", "mine"}, home.path);
  EXPECT_EQ(mine.code, 0) << mine.err;
  EXPECT_NE(mine.out.find("Starts from: english-ordinal\n"), std::string::npos) << mine.out;
  EXPECT_NE(mine.out.find("Word rule: add-one"), std::string::npos);
  // A has the file's own value, while B keeps the 2 of english-ordinal.
  EXPECT_NE(mine.out.find("\nA\tU+0041\t100\nB\tU+0042\t2\n"), std::string::npos);
  // The small letters take the values of the capitals: 100+2 = 102, and add-one makes 103 for the
  // one word.
  EXPECT_EQ(zephran({"value", "--values", "mine", "ab"}, home.path).out, "103\tab\n");
}

// The name stands in the text on its own, not as a part of a longer name.
bool has_name(const std::string& text, const std::string& name) {
  // A hyphen counts as part of a name, so "greek" is not found inside "greek-ordinal". The cast is
  // needed because isalnum is undefined for negative values, which the bytes of UTF-8 text can be
  // where char is signed.
  auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  // A hit inside a longer name does not end the search; it goes on one byte further, as the name
  // may stand alone later in the text.
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const bool before = at > 0 && part(text[at - 1]);
    const bool after = at + name.size() < text.size() && part(text[at + name.size()]);
    if (!before && !after) return true;
  }
  return false;
}

TEST(BatchMethods, EveryMethodIsDescribedInTheManPageAndTheHelp) {
  Folder home;
  const RunResult list = zephran({"methods"}, home.path);
  const char* dir = std::getenv("ZEPHRAN_SOURCE_DIR");
  // Without the variable the sources are looked for one folder above the working directory.
  const std::string source = dir ? dir : "..";
  std::string man = batch_testing::slurp(source + "/packaging/zephran.1");
  // The manual page writes a hyphen as a backslash and a hyphen, so a name such as hebrew-great
  // would not be found in its raw form. After a replacement the search resumes at the plain
  // hyphen, which cannot match again.
  for (size_t at = man.find("\\-"); at != std::string::npos; at = man.find("\\-", at)) man.replace(at, 2, "-");
  const std::string help = batch_testing::slurp(source + "/data/help/MENUS.TXT");
  // An empty text stops the test at once, instead of reporting each name as absent.
  ASSERT_FALSE(man.empty() || help.empty());
  size_t methods = 0;
  for (size_t at = 0; at < list.out.size(); at = list.out.find('\n', at) + 1) {
    const std::string name = list.out.substr(at, list.out.find(' ', at) - at);
    ++methods;
    EXPECT_TRUE(has_name(man, name)) << name << " in zephran(1)";
    EXPECT_TRUE(has_name(help, name)) << name << " in the help";
  }
  // The count shows that the loop went over the whole listing; with an empty one the checks above
  // would pass without looking at a name.
  EXPECT_EQ(methods, 39u);
}

TEST(BatchMethods, SearchUnderSeveralMethodsIsEachSearchInTurn) {
  Folder home, files;
  const std::string text = files.file("GEN.TXT", kGenesis);
  const std::vector<std::string> methods = {"hebrew-standard", "hebrew-great", "hebrew-building", "albam"};
  std::string joined;
  for (const std::string& m : methods) joined += (joined.empty() ? "" : ",") + m;
  for (const char* format : {"phr", "csv", "json"}) {
    SCOPED_TRACE(format);
    const RunResult several =
        zephran({"search", "--values", joined, "--range", "1-1200", "--format", format, text}, home.path);
    ASSERT_EQ(several.code, 0) << several.err;
    // The expected output begins with what is written once for all methods: the csv header with
    // its added method column, or the opening bracket of the json array. A phr report has no such
    // common start.
    std::string expected = std::string(format) == "csv" ? "method,file,line,word,words,value,phrase\n"
                           : std::string(format) == "json" ? "[\n"
                                                           : "";
    size_t records = 0;
    for (const std::string& m : methods) {
      const RunResult one = zephran({"search", "--values", m, "--range", "1-1200", "--format", format, text}, home.path);
      ASSERT_EQ(one.code, 0) << one.err;
      // An empty single search would add nothing to compare, so the range has to give each method
      // some output.
      ASSERT_FALSE(one.out.empty());
      if (std::string(format) == "phr") {
        // phr reports are joined unchanged, one complete report after another.
        expected += one.out;
      } else if (std::string(format) == "csv") {
        // Each record with the method before it.
        for (size_t at = one.out.find('\n') + 1; at < one.out.size();) {
          const size_t end = one.out.find('\n', at);
          expected += "\"" + m + "\"," + one.out.substr(at, end + 1 - at);
          at = end + 1;
        }
      } else {
        // Index 2 is past the opening bracket and its line feed. Braces mark the ends of a record,
        // which holds as long as no phrase contains one; the searched text has only Hebrew words.
        for (size_t at = 2; at < one.out.size();) {
          const size_t end = one.out.find('}', at);
          if (end == std::string::npos) break;
          const size_t open = one.out.find('{', at);
          // The counter runs on across the methods, so the comma also comes between the last
          // record of one and the first of the next. A record {"file": ...} becomes {"method":
          // "albam", "file": ...}; the length end - open takes in the closing brace.
          expected += std::string(records++ == 0 ? "" : ",\n") + "{\"method\": \"" + m + "\", " +
                      one.out.substr(open + 1, end - open);
          at = end + 1;
        }
      }
    }
    if (std::string(format) == "json") expected += "\n]\n";
    EXPECT_EQ(several.out, expected);
  }
}

TEST(BatchMethods, TheEnginesReportsAreThePhraseWalks) {
  // Two user's sets alike but for a letter the text lacks: STD the walk
  // counts, WID (a Latin A beyond 16 bits) the engine.
  Folder home, files;
  std::filesystem::create_directories(home.path + "/ZEPHRAN");
  batch_testing::spill(home.path + "/ZEPHRAN/STD.VAL", "base hebrew-standard\n");
  batch_testing::spill(home.path + "/ZEPHRAN/WID.VAL", "base hebrew-standard\nA 70000\n");
  const std::string text = files.file("GEN.TXT", kGenesis);
  for (const char* format : {"phr", "csv", "json"}) {
    SCOPED_TRACE(format);
    const RunResult walk =
        zephran({"search", "--values", "std", "--range", "1-3000", "--format", format, text}, home.path);
    const RunResult engine =
        zephran({"search", "--values", "wid", "--range", "1-3000", "--format", format, text}, home.path);
    ASSERT_EQ(walk.code, 0) << walk.err;
    ASSERT_EQ(engine.code, 0) << engine.err;
    std::string renamed = engine.out;
    // The reports name their value set, which is the one difference allowed. "Value Set = " is 12
    // characters long, so the three after it are the name, and STD has the same length as WID,
    // which leaves the layout as it was.
    for (size_t at = renamed.find("Value Set = WID"); at != std::string::npos; at = renamed.find("Value Set = WID", at))
      renamed.replace(at + 12, 3, "STD");
    // Two empty or nearly empty reports would also be equal, so the walk's has to be of some size.
    EXPECT_GT(walk.out.size(), 1000u);
    EXPECT_EQ(renamed, walk.out);
  }
}

TEST(BatchMethods, TheArchaicGreekLettersAreReadValuedAndWrittenBack) {
  Folder home, files;
  // χ600 ξ60 ϛ6; ϡ900 alone.
  const std::string text = files.file("REV.TXT", "χξϛ ϡ\n");
  const RunResult r =
      zephran({"search", "--values", "greek", "--value", "666", "--format", "csv", text}, home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  // The second word is worth 900 and both together 1566, so the first word is the single match.
  EXPECT_EQ(r.out, "file,line,word,words,value,phrase\n\"REV.TXT\",1,1,1,666,\"χξϛ\"\n");
  const RunResult phr = zephran({"search", "--values", "greek", "--value", "900", text}, home.path);
  EXPECT_NE(phr.out.find("ϡ"), std::string::npos) << phr.out;
  // These three bytes are the UTF-8 form of a filled square, which must not stand where the
  // archaic letter belongs.
  EXPECT_EQ(phr.out.find("\xE2\x96\xA0"), std::string::npos) << "no placeholder";
}

TEST(BatchMethods, ValuesBeyondSixteenBits) {
  Folder home, files;
  const std::string text = files.file("T.TXT", "שלום עולם\nשלום\n");
  // ש27000000 ל27000 ו216 ם64000 = 27091216; ע343000 ו216 ל27000 ם64000.
  const RunResult r = zephran({"search", "--values", "hebrew-cube", "--value", "27091216", "--format", "csv", text},
                              home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "file,line,word,words,value,phrase\n\"T.TXT\",1,1,1,27091216,\"שלום\"\n\"T.TXT\",2,1,1,27091216,"
            "\"שלום\"\n");
  const RunResult two = zephran(
      {"search", "--values", "hebrew-cube", "--value", "27525432", "--format", "json", text}, home.path);
  EXPECT_EQ(two.out,
            "[\n{\"file\": \"T.TXT\", \"line\": 1, \"word\": 1, \"words\": 2, \"value\": 27525432, \"phrase\": \"שלום "
            "עולם\"},\n{\"file\": \"T.TXT\", \"line\": 1, \"word\": 2, \"words\": 2, \"value\": 27525432, "
            "\"phrase\": \"עולם שלום\"}\n]\n");
}

TEST(BatchMethods, PhrasesBeyondSixteenBitsUnderAnyMethod) {
  // Two hundred words of tav (400): the runs of 175 words total 70000, 26
  // of them; under the phrase walk's 16 bits no phrase reaches it.
  Folder home, files;
  std::string tavs;
  for (int i = 0; i < 200; ++i) tavs += "ת ";
  const std::string text = files.file("T.TXT", tavs + "\n");
  const RunResult r = zephran({"search", "--values", "hebrew-standard", "--value", "70000", "--format", "csv", text},
                              home.path);
  EXPECT_EQ(r.code, 0) << r.err;
  // A run of 175 words can start at words 1 to 200-175+1 = 26, which with the header makes 27 line
  // feeds. The message shows 200 bytes at most, as each record repeats 175 words.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 27) << r.out.substr(0, 200);
  // The last possible start is word 26, whose run ends exactly at word 200.
  EXPECT_NE(r.out.find("\n\"T.TXT\",1,26,175,70000,\"ת ת"), std::string::npos);
}

TEST(BatchMethods, BadCommandLines) {
  Folder home, files;
  const std::string text = files.file("T.TXT", "שלום\n");
  // The error is a fragment that has to occur in the message, not all of it. The codes fall in two
  // groups: 1 for value set names that are unknown or empty, 2 for options, values and
  // combinations that are refused.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string error;
    int code;
  };
  // The numbers lie beyond the limits in different ways: 70000 and 070000 are above 65535, the
  // second with a leading zero that its message repeats as typed, and 9223372036854775808 is 2^63,
  // one more than a signed 64-bit number holds.
  const std::vector<Case> cases = {
      {"an unknown name lists the names", {"value", "--values", "hebrew", "x"},
       "none of the built-in sets (hebrew-standard, hebrew-great,", 1},
      {"an unknown name in a list", {"value", "--values", "greek,nosuch", "x"}, "There is no value set named \"nosuch\"", 1},
      {"an empty name in a list", {"value", "--values", "greek,,atbash", "x"}, "holds an empty name", 1},
      {"an unknown method to print", {"methods", "nosuch"}, "none of the built-in sets (hebrew-standard,", 1},
      {"two methods to print", {"methods", "greek", "atbash"}, "Name one method", 2},
      {"--explain with csv", {"value", "--explain", "--format", "csv", "x"}, "The option --explain writes text", 2},
      {"several methods and a dictionary", {"dictionary", "--values", "all", text}, "Several methods are for", 2},
      {"a dictionary under a method beyond 16 bits", {"dictionary", "--values", "hebrew-building", text},
       "A dictionary holds the workbench's 16-bit word values", 2},
      {"a value beyond 16 bits in a phr report", {"search", "--values", "hebrew-cube", "--value", "70000", text},
       "A phr report holds values up to 65535", 2},
      {"a value beyond 16 bits without a method", {"search", "--value", "70000", text},
       "The value \"70000\" is not a number from 1 to 65535", 2},
      {"a range beyond 16 bits without a method", {"search", "--range", "1-070000", text},
       "The range \"1-070000\" leaves the values 1 to 65535", 2},
      {"a range too wide for the engine",
       {"search", "--values", "hebrew-cube", "--format", "csv", "--range", "1-100000000", text}, "spans at most", 2},
      {"a value beyond 2^62", {"search", "--values", "hebrew-cube", "--value", "9223372036854775808", text},
       "is not a number from 1 to", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = zephran(c.args, home.path);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    // One line feed means one message of one line: no usage text after it and no second error.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // A refused command writes nothing to standard output, so a caller that pipes it gets no
    // partial result.
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
