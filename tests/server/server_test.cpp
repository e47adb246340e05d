// zephran serve without a browser: the API's answers over small texts whose
// values and phrases are worked out by hand, the paging of searches, the
// jobs, and from an HTTP client the checks of who may ask and what.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "server/api.h"
#include "server/library.h"
#include "server/made_texts.h"
#include "server/server.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Genesis 1:1, pointed, as the texts give it.
const char* const kGenesis11 = "בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ";

// Owns a temporary directory for as long as the object lives. The texts lie one level down, in
// TEXT, so that a test can put other things beside them under root (a DIC folder, a maker script)
// without those being in the served folder.
struct Folder {
  fs::path root;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "zepserve-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the writable buffer of a std::string
    // and not a literal.
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "TEXT");
  }
  ~Folder() {
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the whole test run.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path texts() const { return root / "TEXT"; }
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // when write returns. Binary mode keeps line ends and odd bytes just as the test spelled them.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(texts() / name, std::ios::binary) << bytes;
  }
};

// Words under english-ordinal: a1 b2 c3 | c3 a1.
const char* const kSmall = "X 1:1\ta b c\nX 1:2\tc a\n";

// The order of the members matters: lib's initializer calls folder.texts(), so folder must be
// built first. Destruction runs the other way, jobs, then lib, then the directory. The two files
// are written after lib is built, so the tests count on the library finding files that came later.
struct Served {
  Folder folder;
  server::Library lib;
  server::Jobs jobs;
  Served() : lib({folder.texts().string()}, server::builtin_methods()) {
    folder.write("small.txt", kSmall);
    folder.write("plain.txt", "a b\n\nc\n");
  }
};

// Puts the hits in one string that can be compared whole, order included: a hit of value 3 on one
// word starting at word 2 becomes "3@2+1 ". No hits give an empty string. The body is const, so
// "hits" must be there: a const lookup cannot add a missing key.
std::string hits_of(const json& body) {
  std::string s;
  for (const json& h : body["hits"])
    s += std::to_string(h["value"].get<uint64_t>()) + "@" + std::to_string(h["first"].get<uint32_t>()) + "+" +
         std::to_string(h["words"].get<uint32_t>()) + " ";
  return s;
}

std::string hits_of(const server::Reply& r) { return hits_of(r.body); }

TEST(ServerValue, TotalsAndLettersUnderEachMethod) {
  Served s;
  const struct {
    // The totals are sums by hand, in the order of the letters, such as 26 + 5 + 16 + 8 + 18 + 1 +
    // 14 = 88 for "Zephran". Letters foreign to a method count nothing, and an empty text is
    // answered with a total of 0, not with an error.
    const char* text;
    const char* method;
    uint64_t total;
  } cases[] = {
      {kGenesis11, "hebrew-standard", 2701},
      // The finals mem (600, twice) and tsadi (900) instead of 40 and 90.
      {kGenesis11, "hebrew-great", 2701 + 560 + 560 + 810},
      {"λόγος", "greek", 30 + 70 + 3 + 70 + 200},
      {"Zephran", "english-ordinal", 26 + 5 + 16 + 8 + 18 + 1 + 14},
      {"Zephran", "hebrew-standard", 0},
      {"", "english-ordinal", 0},
  };
  for (const auto& c : cases) {
    const server::Reply r = server::api_value(s.lib, {{"text", c.text}, {"methods", c.method}});
    // Fatal checks, because the line after them indexes into the results.
    ASSERT_EQ(r.status, 200) << c.method;
    ASSERT_EQ(r.body["results"].size(), 1u);
    EXPECT_EQ(r.body["results"][0]["total"], c.total) << c.text << " " << c.method;
  }
  // The first word's letters: bet 2, resh 200, alef 1, shin 300, yod 10, tav 400.
  const server::Reply r = server::api_value(s.lib, {{"text", kGenesis11}, {"methods", "hebrew-standard"}});
  // A reference into r.body, good only while r lives. The word comes back with its points, its
  // letters without them: 2 + 200 + 1 + 300 + 10 + 400 = 913.
  const json& w = r.body["results"][0]["words"][0];
  EXPECT_EQ(w["word"], "בְּרֵאשִׁית");
  EXPECT_EQ(w["value"], 913);
  std::string letters;
  for (const json& l : w["letters"]) letters += l["letter"].get<std::string>() + std::to_string(l["value"].get<int>()) + " ";
  EXPECT_EQ(letters, "ב2 ר200 א1 ש300 י10 ת400 ");
  // All the methods, in the order /api/methods lists them.
  const server::Reply all = server::api_value(s.lib, {{"text", "a"}, {"methods", "all"}});
  EXPECT_EQ(all.body["results"].size(), server::api_methods(s.lib).body["methods"].size());
}

// A wrong name is a 400 and too much text a 413, and each error must say in words what was wrong.
// The long text is a single byte over the bound.
TEST(ServerValue, RefusesWhatIsOverItsBounds) {
  Served s;
  const struct {
    server::Params p;
    int status;
    const char* says;
  } cases[] = {
      {{{"text", "a"}, {"methods", "no-such"}}, 400, "no method \"no-such\""},
      {{{"text", std::string(server::kMaxValueText + 1, 'a')}, {"methods", "all"}}, 413, "longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    const server::Reply r = server::api_value(s.lib, c.p);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.body["error"].get<std::string>().find(c.says), std::string::npos) << r.body.dump();
  }
  std::string many;
  // The loop runs once more than kMaxMethods, so with "greek" the list has two names too many but
  // only two different methods. An answer of 200 shows that the bound is on different methods, not
  // on names in the list.
  for (size_t i = 0; i <= server::kMaxMethods; ++i) many += "english-ordinal,";
  // The same method named again is one method.
  EXPECT_EQ(server::api_value(s.lib, {{"text", "a"}, {"methods", many + "greek"}}).status, 200);
}

// The same t and error go through each call, so a successful parse has to replace what the one
// before left in t. The first text mixes \r\n and \n, and neither may stay in a line.
TEST(ServerTexts, LabelledLinesAndTheirReferences) {
  server::SourceText t;
  std::string error;
  ASSERT_TRUE(server::parse_text("Gen 1:1\tone two\r\nGen 1:2\tthree\n", t, error));
  EXPECT_TRUE(t.labelled);
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[0], "one two");
  EXPECT_EQ(t.refs[1], "Gen 1:2");
  // Three words over two lines, counted for the whole text and not line by line.
  EXPECT_EQ(t.chunks.size(), 3u);
  // One line without a label: the text is not labelled, its tabs stay.
  ASSERT_TRUE(server::parse_text("Gen 1:1\tone\nplain line\n", t, error));
  EXPECT_FALSE(t.labelled);
  EXPECT_EQ(t.lines[0], "Gen 1:1\tone");
  // A file that is not UTF-8 is read as code page 437: 0x82 is é.
  ASSERT_TRUE(server::parse_text("caf\x82\n", t, error));
  // A lone 0x82 cannot begin a character in UTF-8, which is what sends this text to the code page.
  // The line is then held as UTF-8.
  EXPECT_EQ(t.lines[0], "café");
  EXPECT_FALSE(server::parse_text("", t, error));
  // The length is given because a string built from the bare literal would end at the zero byte,
  // and the test would parse a plain "a".
  EXPECT_FALSE(server::parse_text(std::string("a\0b", 3), t, error));
  EXPECT_EQ(error, "binary data, not a text");
}

// What counts is where a name leads, not how it looks: a link to a file inside the folder is
// listed and read, a link to one outside is not. The other entries carry a .txt name but are no
// regular files, or are hidden.
TEST(ServerTexts, OnlyTheFilesOfTheFolders) {
  Served s;
  Folder outside;
  outside.write("secret.txt", "secret words\n");
  fs::create_symlink(outside.texts() / "secret.txt", s.folder.texts() / "link_out.txt");
  fs::create_symlink(s.folder.texts() / "small.txt", s.folder.texts() / "link_in.txt");
  // Reading this device never comes to an end, so a server that opened it as a text would hang or
  // run out of memory.
  fs::create_symlink("/dev/zero", s.folder.texts() / "zero.txt");
  // Opening a fifo to read blocks until something opens it to write, and nothing here does. The
  // kind of file has to be found out without a plain blocking open.
  ASSERT_EQ(mkfifo((s.folder.texts() / "fifo.txt").c_str(), 0600), 0);
  fs::create_directories(s.folder.texts() / "folder.txt");
  s.folder.write(".hidden.txt", "a\n");
  std::string listed;
  const server::Reply texts = server::api_texts(s.lib);
  for (const json& t : texts.body["texts"]) listed += t["name"].get<std::string>() + " ";
  // The names come sorted, though the files were made in another order.
  EXPECT_EQ(listed, "link_in.txt plain.txt small.txt ");
  const struct {
    // The same entries asked for by name, since leaving them out of the list would not by itself
    // stop a request for them. An empty name is a bad request, 400; the others are answered as not
    // found.
    const char* name;
    int status;
  } refused[] = {{"../../etc/passwd", 404}, {"/etc/passwd", 404},  {"link_out.txt", 404}, {"zero.txt", 404},
                 {"fifo.txt", 404},         {"folder.txt", 404},   {".hidden.txt", 404},  {"", 400}};
  for (const auto& c : refused) {
    const server::Reply r = server::api_text(s.lib, {{"name", c.name}});
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_TRUE(r.body.contains("error")) << c.name;
    // The refusal must carry no part of a text, not even beside an error.
    EXPECT_FALSE(r.body.contains("verses")) << c.name;
  }
  EXPECT_EQ(server::api_text(s.lib, {{"name", "link_in.txt"}}).status, 200);
}

// A stand-in for zephran's text subcommand: what it lists, a book it makes,
// one it fails on, one without end and one that never answers.
const char* const kTextMaker =
    "#!/bin/sh\n"
    "case \"$2\" in\n"
    "  list) printf 'tanakh torah (Hebrew, /usr/share/x)\\n  Gen Exod\\nkjv (English, /usr/bin/bible)\\n' ;;\n"
    "  Gen) printf 'Gen 1:1\\ta b\\nGen 1:2\\tc\\n' ;;\n"
    "  kjv) while :; do echo 'Gen 1:1 abc'; done ;;\n"
    "  torah) exec sleep 30 ;;\n"
    "  *) exit 1 ;;\n"
    "esac\n";

// A shell script takes the place of the program: Library runs it to get the list and then each
// book, and the names it offers get the prefix "bible:". The script chooses by its second
// argument, the first being "text".
TEST(ServerTexts, TheBiblesZephranTextMakes) {
  Folder folder;
  const std::string maker = (folder.root / "maker").string();
  // The temporary stream is closed before the script is run. Linux refuses to execute a file that
  // is still open for writing.
  std::ofstream(maker) << kTextMaker;
  // A file made by ofstream has no execute permission, and the script is started as a program.
  fs::permissions(maker, fs::perms::owner_all);
  // Names are taken from both kinds of line: those before the bracket on an outer line, and all
  // those on an indented one. The bracket with language and path is dropped.
  EXPECT_EQ(server::parse_text_list("tanakh torah (Hebrew, /d)\n  Gen Exod\nnt (Greek, /f)\n  Matt\nkjv (English, /b)\n"),
            (std::vector<std::string>{"tanakh", "torah", "Gen", "Exod", "nt", "Matt", "kjv"}));
  // The folder is empty, so the names listed below come from the maker alone.
  server::Library lib({folder.texts().string()}, server::builtin_methods(), maker);
  std::string names;
  for (const server::TextEntry& e : lib.list()) names += e.name + " ";
  EXPECT_EQ(names, "bible:tanakh bible:torah bible:Gen bible:Exod bible:kjv ");
  int status = 0;
  std::string error;
  auto gen = lib.text("bible:Gen", status, error);
  ASSERT_NE(gen, nullptr) << error;
  EXPECT_TRUE(gen->labelled);
  EXPECT_EQ(gen->refs[1], "Gen 1:2");
  // Exod is in the list, but the script has no case for it and exits with 1, hence 422: known, but
  // not to be had. Lev is not in the list, hence 404.
  EXPECT_EQ(lib.text("bible:Exod", status, error), nullptr);
  EXPECT_EQ(status, 422);
  EXPECT_NE(error.find("could not be made"), std::string::npos) << error;
  EXPECT_EQ(lib.text("bible:Lev", status, error), nullptr);  // not listed
  EXPECT_EQ(status, 404);
  // Bounded in bytes and in time: the maker is killed.
  std::string out;
  // The kjv case prints without end and fast, so the limit of 100000 bytes is met well before the
  // 5 seconds.
  EXPECT_FALSE(server::run_program(maker, {"text", "kjv"}, 100000, 5, out, error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
  const auto started = std::chrono::steady_clock::now();
  // The script prints nothing here, so only the limit of 1 second can end it. Its exec puts sleep
  // in the place of the shell, so the process that is killed is the sleeping one, with no child
  // left behind.
  EXPECT_FALSE(server::run_program(maker, {"text", "torah"}, 100000, 1, out, error));
  EXPECT_NE(error.find("longer than 1 s"), std::string::npos) << error;
  // Wide enough for a slow machine, yet far below the 30 seconds the script would sleep if
  // run_program waited for it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // A program that cannot be started is an ordinary failure, told by the return value.
  EXPECT_FALSE(server::run_program("/nonexistent/zephran", {"text", "list"}, 100, 1, out, error));
}

TEST(ServerTexts, VersesWithTheirWordsAndValues) {
  Served s;
  const server::Reply r = server::api_text(s.lib, {{"name", "small.txt"}, {"method", "english-ordinal"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.body["labelled"].get<bool>());
  ASSERT_EQ(r.body["verses"].size(), 2u);
  EXPECT_EQ(r.body["verses"][1]["ref"], "X 1:2");
  // Words are numbered through the whole text from 0: a, b and c of the first verse are 0 to 2, so
  // this verse starts at 3. Its total is 3 + 1.
  EXPECT_EQ(r.body["verses"][1]["total"], 4);
  // [text, value, first valued word, valued words]
  EXPECT_EQ(r.body["verses"][1]["tokens"].dump(), R"([["c",3,3,1],["a",1,4,1]])");
  // An unlabelled text: its empty line is a verse without words.
  const server::Reply p = server::api_text(s.lib, {{"name", "plain.txt"}, {"method", "english-ordinal"}});
  // The line end after "c" closes the third line and does not open a fourth.
  ASSERT_EQ(p.body["verses"].size(), 3u);
  EXPECT_EQ(p.body["verses"][1]["tokens"].size(), 0u);
  EXPECT_EQ(p.body["verses"][2]["ref"], "");
}

TEST(ServerSearch, HitsByValueThenPlaceAPageAtATime) {
  Served s;
  // The parameters are taken by value, so each call adds the name and method to its own copy and
  // the table stays as it is.
  auto search = [&](server::Params p) {
    p["name"] = "small.txt";
    p["methods"] = "english-ordinal";
    return server::api_search(s.lib, p);
  };
  // Runs of a1 b2 c3 c3 a1 up to 6: 1 (a, a), 2 (b), 3 (ab, c, c), 4 (ca),
  // 5 (bc), 6 (abc, cc).
  const struct {
    // Pages count from 0. Without a scope a run may cross verse ends; "verse" keeps it inside one
    // verse, which drops 6@2+2 (the c c over the boundary); "verses" takes whole verses only, so 6
    // is the first verse and 10 is both, 6 + 4.
    server::Params p;
    // Counts the hits of all pages, 2 + 1 + 3 + 1 + 1 + 2 = 10 for the range 1-6. It stays 10 on
    // page 3, which lies past the end and is empty without being an error.
    uint64_t total;
    // In the form hits_of makes. Ties in value go by first word and then by length, as 3@2+1
    // before 3@3+1.
    const char* hits;
  } cases[] = {
      {{{"range", "1-6"}, {"size", "4"}}, 10, "1@0+1 1@4+1 2@1+1 3@0+2 "},
      {{{"range", "1-6"}, {"size", "4"}, {"page", "1"}}, 10, "3@2+1 3@3+1 4@3+2 5@1+2 "},
      {{{"range", "1-6"}, {"size", "4"}, {"page", "2"}}, 10, "6@0+3 6@2+2 "},
      {{{"range", "1-6"}, {"size", "4"}, {"page", "3"}}, 10, ""},
      {{{"value", "6"}, {"scope", "verse"}}, 1, "6@0+3 "},
      {{{"value", "6"}, {"scope", "verses"}}, 1, "6@0+3 "},
      {{{"value", "10"}, {"scope", "verses"}}, 1, "10@0+5 "},
      {{{"value", "7"}}, 1, "7@2+3 "},
      {{{"value", "99"}}, 0, ""},
  };
  for (const auto& c : cases) {
    const server::Reply r = search(c.p);
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["total"], c.total) << r.body.dump();
    EXPECT_EQ(hits_of(r), c.hits) << r.body.dump();
  }
  // A hit across the verse end, as the table shows it.
  const json h = search({{"value", "6"}}).body["hits"][1];
  EXPECT_EQ(h["line"], 1);
  EXPECT_EQ(h["word"], 3);
  EXPECT_EQ(h["ref"], "X 1:1");
  EXPECT_EQ(h["end_ref"], "X 1:2");
  EXPECT_EQ(h["phrase"], "c c");
  // Two methods: the first's hits, then the second's.
  const server::Reply two = server::api_search(
      s.lib, {{"name", "small.txt"}, {"methods", "english-ordinal,english-reverse"}, {"value", "25"}});
  // Reverse: a26 b25 c24: b alone is 25.
  EXPECT_EQ(two.body["total"], 1);
  // The whole text is only 10 under english-ordinal, so the first method gives nothing and the
  // single hit has to name the second.
  EXPECT_EQ(two.body["hits"][0]["method"], "english-reverse");
}

TEST(ServerSearch, RefusesWhatIsOverItsBounds) {
  Served s;
  std::string thirteen;
  // One method more than a search may have. The names are taken from the library so that they
  // differ, since a repeated name might count only once.
  for (size_t i = 0; i <= server::kMaxSearchMethods; ++i) thirteen += s.lib.methods()[i].name + ",";
  const struct {
    // Requests that are well formed but ask for too much get 413: a range to 100001, a page of
    // 501, too many methods. Those that make no sense get 400: a range running backwards, a value
    // of 0, value and range together, an unknown scope, no method, a number too big for 64 bits.
    server::Params p;
    int status;
  } cases[] = {
      {{{"methods", "english-ordinal"}, {"range", "1-100001"}}, 413},
      {{{"methods", "english-ordinal"}, {"value", "5"}, {"size", "501"}}, 413},
      {{{"methods", "english-ordinal"}, {"range", "9-3"}}, 400},
      {{{"methods", "english-ordinal"}, {"value", "0"}}, 400},
      {{{"methods", "english-ordinal"}, {"value", "1"}, {"range", "1-2"}}, 400},
      {{{"methods", "english-ordinal"}, {"value", "1"}, {"scope", "chapter"}}, 400},
      {{{"methods", ""}, {"value", "1"}}, 400},
      {{{"methods", thirteen}, {"value", "1"}}, 413},
      {{{"methods", "english-ordinal"}, {"value", "99999999999999999999999"}}, 400},
  };
  for (const auto& c : cases) {
    // A copy, as the rows are const and leave out the name they share.
    server::Params p = c.p;
    p["name"] = "small.txt";
    const server::Reply r = server::api_search(s.lib, p);
    EXPECT_EQ(r.status, c.status) << r.body.dump();
    EXPECT_TRUE(r.body.contains("error"));
  }
}

TEST(ServerSearch, RefusesASearchOfTooManyPhrases) {
  // 30000 words of 1: every run up to the whole text totals at most 30000,
  // about 450 million phrases; up to 20000 a third fewer.
  Served s;
  std::string ones;
  for (int i = 0; i < 30000; ++i) ones += "a ";
  s.folder.write("ones.txt", ones + "\n");
  // A range to 30000 passes the bound on ranges, which refuses 100001, so the 413 here comes from
  // the number of phrases: 30000 * 30001 / 2 = 450015000.
  const server::Params p = {{"name", "ones.txt"}, {"methods", "english-ordinal"}, {"range", "1-30000"}};
  const server::Reply r = server::api_search(s.lib, p);
  EXPECT_EQ(r.status, 413);
  EXPECT_NE(r.body["error"].get<std::string>().find("narrow the range"), std::string::npos) << r.body.dump();
  server::Params fewer = p;
  // The same text and the same upper end, but only the long runs, of which there are few. So it is
  // the count of phrases that decides, not the size of the text or of the numbers.
  fewer["range"] = "29000-30000";
  const server::Reply f = server::api_search(s.lib, fewer);
  ASSERT_EQ(f.status, 200) << f.body.dump();
  // A run of k words totals k: 30001 - k runs of each k.
  uint64_t want = 0;
  // The terms fall from 1001 to 1, so want is 1001 * 1002 / 2 = 501501.
  for (uint64_t k = 29000; k <= 30000; ++k) want += 30001 - k;
  EXPECT_EQ(f.body["total"], want);
}

// "Be" and "be" are one word, counted twice and shown as it was first written, with 2 + 5 = 7 for
// its value. Sorting by letter takes no notice of case.
TEST(ServerDictionary, OneOfEachWordSortedEitherWayAndMerged) {
  Served s;
  s.folder.write("words.txt", "Be a be c\n");
  fs::create_directories(s.folder.root / "DIC");
  std::ofstream(s.folder.root / "DIC" / "OLD.DIC", std::ios::binary) << "BE\r\nzed\r\nhello world\r\n";
  // Dictionaries are a library of their own over another folder. It needs no methods, because the
  // values are reckoned with those of the text's library.
  server::Library dics({(s.folder.root / "DIC").string()}, {});
  // An empty merge, the default, means no dictionary.
  auto words = [&](const char* sort, const char* merge = "") {
    const server::Reply r = server::api_dictionary(
        s.lib, dics, {{"name", "words.txt"}, {"method", "english-ordinal"}, {"sort", sort}, {"merge", merge}});
    std::string out;
    for (const json& w : r.body["words"])
      out += w["word"].get<std::string>() + "=" + std::to_string(w["value"].get<int>()) + "x" +
             std::to_string(w["count"].get<int>()) + " ";
    return out;
  };
  EXPECT_EQ(words("alpha"), "a=1x1 Be=7x2 c=3x1 ");
  EXPECT_EQ(words("value"), "a=1x1 c=3x1 Be=7x2 ");
  // The dictionary's words come in (a line of two words is none); a word in
  // both keeps the text's letter case. zed = 26 + 5 + 4.
  EXPECT_EQ(words("alpha", "OLD.DIC"), "a=1x1 Be=7x2 c=3x1 zed=35x0 ");
  EXPECT_EQ(server::api_dictionaries(dics).body.dump(), R"({"dictionaries":[{"name":"OLD.DIC"}]})");
  // The path leads to a file that exists, but outside the dictionaries' folder, so it is not found
  // there.
  const server::Reply missing = server::api_dictionary(s.lib, dics, {{"name", "words.txt"}, {"merge", "../TEXT/words.txt"}});
  EXPECT_EQ(missing.status, 404);
}

// Asks every 5 ms while the job is running and returns the first answer with another state, be it
// done, cancelled or failed. It gives up after 2000 tries, some 10 seconds of sleep, with a null
// value. The id must be that of a known job, as an error reply has no "state".
json wait_for(server::Jobs& jobs, const std::string& id) {
  for (int i = 0; i < 2000; ++i) {
    const server::Reply r = server::api_job(jobs, id);
    if (r.body["state"] != "running") return r.body;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

TEST(ServerJobs, SignificanceRunsAndRepeats) {
  Served s;
  // The seed is fixed because the same body is sent again below and must give the same result.
  const std::string body = R"({"name": "small.txt", "method": "english-ordinal", "range": "3-6", "copies": 50, "seed": 7})";
  const server::Reply a = server::api_start_significance(s.lib, s.jobs, body);
  // 202 and not 200: the job is only accepted, and its result has to be fetched by the id.
  ASSERT_EQ(a.status, 202) << a.body.dump();
  const json done = wait_for(s.jobs, a.body["id"]);
  ASSERT_EQ(done["state"], "done") << done.dump();
  // The 50 copies, each counted once: the plot takes the engine's totals.
  EXPECT_EQ(done["progress"]["done"], 50);
  EXPECT_EQ(done["progress"]["total"], 50);
  const json& result = done["result"];
  // The text's own hits of 3 to 6: 3, 1, 1 and 2.
  EXPECT_EQ(result["observed"], 7);
  EXPECT_EQ(result["copies"].size(), 50u);
  ASSERT_EQ(result["rows"].size(), 4u);
  EXPECT_EQ(result["rows"][0]["hits"], 3);
  for (const json& row : result["rows"]) {
    // The copies are shuffled at random, so the test holds p to its limits and not to a figure. It
    // must stay above 0 even if no copy came up to the text.
    EXPECT_GT(row["p"].get<double>(), 0.0);
    EXPECT_LE(row["p"].get<double>(), 1.0);
    EXPECT_GT(row["p_adjusted"].get<double>(), 0.0);
    EXPECT_LE(row["p_adjusted"].get<double>(), 1.0);
  }
  // The same seed gives the same copies.
  const json again = wait_for(s.jobs, server::api_start_significance(s.lib, s.jobs, body).body["id"]);
  // result refers into done, which therefore has to live until here.
  EXPECT_EQ(again["result"], result);
  // Over 1-10 a copy of the five words 1 2 3 3 1 has every one of its 15
  // phrases (the longest is 10), as the text has: each plotted total is 15.
  const json whole = wait_for(s.jobs, server::api_start_significance(s.lib, s.jobs,
      R"({"name": "small.txt", "method": "english-ordinal", "range": "1-10", "copies": 40})").body["id"]);
  ASSERT_EQ(whole["state"], "done") << whole.dump();
  EXPECT_EQ(whole["result"]["observed"], 15);
  EXPECT_EQ(whole["result"]["copies"], json(std::vector<uint64_t>(40, 15)));
  // No copy falls short of the observed 15, so p is exactly 1.
  EXPECT_EQ(whole["result"]["p"], 1.0);
  EXPECT_EQ(whole["progress"]["done"], 40);
}

TEST(ServerJobs, CancelledAndBounded) {
  Served s;
  std::string words;
  // 60000 words and 10000 copies make jobs long enough to be still running when the third is asked
  // for and when the cancelling comes.
  for (int i = 0; i < 20000; ++i) words += "abc de f ";
  s.folder.write("long.txt", words + "\n");
  const std::string body =
      R"({"name": "long.txt", "method": "english-ordinal", "range": "1-900", "copies": 10000})";
  std::string ids[2];
  // By reference, so that the loop fills ids itself.
  for (std::string& id : ids) {
    const server::Reply r = server::api_start_significance(s.lib, s.jobs, body);
    ASSERT_EQ(r.status, 202) << r.body.dump();
    id = r.body["id"];
  }
  const server::Reply third = server::api_start_significance(s.lib, s.jobs, body);
  // Two jobs may run at once. The third is refused and not queued, and the error says why.
  EXPECT_EQ(third.status, 429);
  EXPECT_NE(third.body["error"].get<std::string>().find("jobs are running"), std::string::npos);
  for (const std::string& id : ids) EXPECT_EQ(server::api_cancel_job(s.jobs, id).status, 200);
  // Cancelling is a request that the job takes up in its own time, so the state is waited for.
  // Both are cancelled before either is waited for.
  for (const std::string& id : ids) EXPECT_EQ(wait_for(s.jobs, id)["state"], "cancelled");
  EXPECT_EQ(server::api_job(s.jobs, "0123").status, 404);
  const struct {
    // These come after the two jobs have ended. With both places taken, a body could be refused
    // with 429 before its own fault was seen.
    const char* body;
    int status;
  } wrong[] = {
      {"not json", 400},
      {R"({"name": "small.txt", "method": "english-ordinal", "value": "3", "copies": 10001})", 413},
      {R"({"name": "small.txt", "method": "english-ordinal", "range": "1-1001"})", 413},
      {R"({"name": "small.txt", "method": "nothing", "value": "3"})", 400},
      {R"({"name": "../small.txt", "method": "english-ordinal", "value": "3"})", 404},
      {R"({"name": ["small.txt"], "method": "english-ordinal", "value": "3"})", 400},
  };
  for (const auto& c : wrong) EXPECT_EQ(server::api_start_significance(s.lib, s.jobs, c.body).status, c.status) << c.body;
}

// The server on a free port of 127.0.0.1, asked by an HTTP client.
struct Running {
  // Declared first and so destroyed last: the files outlast the server that reads them.
  Folder folder;
  std::unique_ptr<server::WebServer> web;
  std::thread thread;
  int port = 0;
  Running() {
    folder.write("small.txt", kSmall);
    server::ServeOptions o;
    // Port 0 lets the system pick a free one, so that tests can run side by side. The real number
    // is known only after bind.
    o.port = 0;
    o.text_folders = {folder.texts().string()};
    web = std::make_unique<server::WebServer>(o);
    std::string error;
    // The fatal ASSERT macros cannot be used in a constructor, as they return from the function.
    EXPECT_TRUE(web->bind(error)) << error;
    port = web->port();
    // serve blocks until stop is called, so it gets a thread of its own.
    thread = std::thread([this] { web->serve(); });
    httplib::Client c("127.0.0.1", port);
    // The thread may not be serving yet, so the constructor asks until an answer comes, 200 times
    // at most with 5 ms between. The tests can then send their first request at once.
    for (int i = 0; i < 200 && !c.Get("/api/methods"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Running() {
    // stop makes serve return and so lets join finish. Without the join, destroying the running
    // thread would end the program.
    web->stop();
    thread.join();
  }
  std::string self() const { return "127.0.0.1:" + std::to_string(port); }
};

TEST(ServerHttp, ThePageAndItsHeaders) {
  Running r;
  httplib::Client c("127.0.0.1", r.port);
  auto page = c.Get("/");
  // The client's result is empty when no answer came at all, and reading through it would then
  // fail, hence a fatal check before each use.
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("<script src=\"/app.js\""), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
  EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
  for (const char* file : {"/app.js", "/style.css"}) {
    auto f = c.Get(file);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->status, 200) << file;
  }
  auto api = c.Get("/api/search?name=small.txt&methods=english-ordinal&value=6");
  ASSERT_TRUE(api);
  EXPECT_EQ(json::parse(api->body)["total"], 2);
  // An absent header reads as an empty string. Without this one a browser keeps the answer from
  // scripts of other origins.
  EXPECT_EQ(api->get_header_value("Access-Control-Allow-Origin"), "");
}

TEST(ServerHttp, OnlyRequestsAddressedToItself) {
  Running r;
  httplib::Client c("127.0.0.1", r.port);
  const std::string port = std::to_string(r.port);
  const struct {
    std::string host;
    int status;
  } cases[] = {{"127.0.0.1:" + port, 200},          {"localhost:" + port, 200},   {"LOCALHOST:" + port, 200},
               {"evil.example:" + port, 421},       {"evil.example", 421},        {"127.0.0.1", 421},
               {"127.0.0.1:" + port + ".evil", 421}, {"", 421}};
  for (const auto& k : cases) {
    auto res = c.Get("/api/texts", {{"Host", k.host}});
    ASSERT_TRUE(res) << k.host;
    EXPECT_EQ(res->status, k.status) << k.host;
    if (k.status != 200) {
      // A refusal must not give away even the name of a text.
      EXPECT_EQ(res->body.find("small.txt"), std::string::npos);
      EXPECT_TRUE(json::parse(res->body).contains("error"));
    }
  }
}

TEST(ServerHttp, ChangesOnlyFromItsOwnPage) {
  Running r;
  httplib::Client c("127.0.0.1", r.port);
  const std::string body = R"({"name": "small.txt", "method": "english-ordinal", "value": "3", "copies": 2})";
  const struct {
    // A foreign or "null" origin is refused, and so is the right origin when the browser itself
    // reports the request as cross-site. text/plain is refused because a browser sends it across
    // origins without asking first. No Origin at all, as from a command line client, is accepted.
    httplib::Headers headers;
    const char* type;
    int status;
  } cases[] = {
      {{{"Origin", "http://evil.example"}}, "application/json", 403},
      {{{"Origin", "null"}}, "application/json", 403},
      {{{"Origin", "http://" + r.self()}, {"Sec-Fetch-Site", "cross-site"}}, "application/json", 403},
      {{{"Origin", "http://" + r.self()}}, "text/plain", 415},
      {{{"Origin", "http://" + r.self()}}, "application/json", 202},
      {{}, "application/json", 202},
  };
  for (const auto& k : cases) {
    auto res = c.Post("/api/significance", k.headers, body, k.type);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status) << res->body;
    // Cancelling is a change too and gets the same check of origin. The job has two copies and may
    // have ended by now, and the delete is expected to give 200 in either case.
    if (res->status == 202) {
      const std::string id = json::parse(res->body)["id"];
      auto del = c.Delete("/api/jobs/" + id, {{"Origin", "http://evil.example"}});
      ASSERT_TRUE(del);
      EXPECT_EQ(del->status, 403);
      auto ok = c.Delete("/api/jobs/" + id);
      ASSERT_TRUE(ok);
      EXPECT_EQ(ok->status, 200);
    }
  }
}

TEST(ServerHttp, RequestsAtOnceAnswerAsAlone) {
  // Texts and methods first met by requests running at once: each answer
  // must be the one the same request gets alone.
  Running r;
  std::string words;
  for (int i = 0; i < 3000; ++i) words += "abc de f ghij ";
  r.folder.write("long.txt", words + "\n");
  r.folder.write("other.txt", "X 1:1\t" + words + "\n");
  const std::vector<std::string> paths = {
      "/api/search?name=long.txt&methods=english-ordinal&range=10-40&page=3",
      "/api/search?name=other.txt&methods=english-reverse,english-ordinal&value=30&scope=verse",
      "/api/text?name=other.txt&method=english-ordinal&from=0&count=1",
      "/api/value?methods=all&text=abc",
      "/api/dictionary?name=long.txt&method=english-reverse&sort=value",
  };
  // Four requests for each path, 20 in all. The vector has its full size before the threads start
  // and each thread writes only its own element, so no lock is needed.
  std::vector<std::string> at_once(paths.size() * 4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < at_once.size(); ++i) {
    // i is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", r.port);
      auto res = c.Get(paths[i % paths.size()]);
      // A request without an answer leaves its string empty, which cannot equal a status followed
      // by a body.
      if (res) at_once[i] = std::to_string(res->status) + res->body;
    });
  }
  for (std::thread& t : threads) t.join();
  httplib::Client c("127.0.0.1", r.port);
  for (size_t i = 0; i < at_once.size(); ++i) {
    // Asked one at a time after the joins, when nothing else is running, to give the answer to
    // compare with.
    auto alone = c.Get(paths[i % paths.size()]);
    ASSERT_TRUE(alone);
    EXPECT_EQ(at_once[i], std::to_string(alone->status) + alone->body) << paths[i % paths.size()];
  }
}

TEST(ServerHttp, TextsOfEachCharacterSetAskedAtOnce) {
  // Pointed Hebrew, polytonic Greek and Latin that code page 437 lacks,
  // each converted for the first time by requests that run at once, under
  // two methods of its set. The figures by hand:
  //   Genesis 1:1 under hebrew-standard: 913 203 86 401 395 407 296 (2701);
  //     under hebrew-great 4631 (the finals 600, 600, 900); et (401) alone.
  //   "En archei ein ho logos": 55 709 58 70 373 under greek, logos alone
  //     373; under greek-ordinal logos is 11+15+3+15+18 = 62, the others
  //     18 47 20 15.
  //   "fish ox" (the fi ligature, o with macron): fish 6+9+19+8 = 42 under
  //     english-ordinal, 21+18+8+19 = 66 under english-reverse.
  Running r;
  r.folder.write("heb.txt", std::string(kGenesis11) + "\n");
  r.folder.write("greek.txt", "\xE1\xBC\x98\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 \xE1\xBC\xA6\xCE\xBD "
                              "\xE1\xBD\x81 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82\n");
  r.folder.write("latin.txt", "\xEF\xAC\x81sh \xC5\x8Dx\n");
  const struct {
    httplib::Params params;
    const char* path;
    const char* answer;  // the hits, or the total of a value
  } cases[] = {
      {{{"name", "heb.txt"}, {"methods", "hebrew-standard"}, {"value", "401"}}, "/api/search", "401@3+1 "},
      {{{"name", "heb.txt"}, {"methods", "hebrew-great"}, {"value", "4631"}}, "/api/search", "4631@0+7 "},
      {{{"name", "greek.txt"}, {"methods", "greek"}, {"value", "373"}}, "/api/search", "373@4+1 "},
      {{{"name", "greek.txt"}, {"methods", "greek-ordinal"}, {"value", "62"}}, "/api/search", "62@4+1 "},
      {{{"name", "latin.txt"}, {"methods", "english-ordinal"}, {"value", "42"}}, "/api/search", "42@0+1 "},
      {{{"name", "latin.txt"}, {"methods", "english-reverse"}, {"value", "66"}}, "/api/search", "66@0+1 "},
      {{{"text", kGenesis11}, {"methods", "hebrew-standard"}}, "/api/value", "2701"},
      {{{"text", "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82"}, {"methods", "greek"}}, "/api/value", "373"},
  };
  constexpr size_t kEach = 3;
  // Three requests for each of the eight cases, 24 in all, with one element for each thread as its
  // own.
  std::vector<std::string> got(std::size(cases) * kEach);
  std::atomic<size_t> ready{0};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] {
      const auto& k = cases[i % std::size(cases)];
      httplib::Client c("127.0.0.1", r.port);
      // Each thread counts itself in and then spins until all 24 are there. The client is built
      // before that, so that the first conversions of the texts fall together as closely as
      // possible.
      ++ready;
      while (ready.load() < got.size()) std::this_thread::yield();
      auto res = c.Get(k.path, k.params, httplib::Headers{});
      // The threads only record what they got, and the checks come after the joins. No answer
      // leaves the element empty, and a refusal is kept with its status, so that either one fails
      // the comparison and shows its cause.
      if (!res) return;
      if (res->status != 200) {
        got[i] = std::to_string(res->status) + " " + res->body;
        return;
      }
      const json body = json::parse(res->body);
      if (std::string(k.path) == "/api/value") {
        got[i] = std::to_string(body["results"][0]["total"].get<uint64_t>());
      } else {
        got[i] = hits_of(body);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < got.size(); ++i) {
    const auto& k = cases[i % std::size(cases)];
    // The parameters are kept sorted by key, so the two printed are the methods and then the name
    // or the text. Each case has at least two, which std::next relies on.
    EXPECT_EQ(got[i], k.answer) << k.path << " " << k.params.begin()->second << " " << std::next(k.params.begin())->second;
  }
}

TEST(ServerHttp, PathsAndSizesRefusedInWords) {
  Running r;
  httplib::Client c("127.0.0.1", r.port);
  const struct {
    // Climbing paths are tried plain and percent-encoded, both as the path and as the name of a
    // text. Of the two long texts, 5000 bytes is over the 4096 a value may have, while 20000 is
    // too long already as an address and gets 414.
    std::string path;
    int status;
  } cases[] = {
      {"/../../etc/passwd", 404},
      {"/%2e%2e/%2e%2e/etc/passwd", 404},
      {"/api/text?name=..%2F..%2Fetc%2Fpasswd", 404},
      {"/api/text?name=%2Fetc%2Fpasswd", 404},
      {"/api/value?methods=all&text=" + std::string(5000, 'a'), 413},
      {"/api/value?methods=all&text=" + std::string(20000, 'a'), 414},
      {"/nothing.html", 404},
  };
  for (const auto& k : cases) {
    auto res = c.Get(k.path);
    ASSERT_TRUE(res) << k.path;
    EXPECT_EQ(res->status, k.status) << k.path.substr(0, 60);
    // The first line of a usual passwd file begins this way, so finding it would mean that the
    // file had been sent.
    EXPECT_EQ(res->body.find("root:"), std::string::npos);
    // With exceptions off, a body that is not JSON gives a discarded value, and the test can print
    // what came instead of being thrown out.
    const json j = json::parse(res->body, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << res->body.substr(0, 80);
    EXPECT_FALSE(j["error"].get<std::string>().empty());
  }
  auto big = c.Post("/api/significance", std::string(100 * 1024, ' '), "application/json");
  ASSERT_TRUE(big);
  // Blanks alone are no JSON and would be a 400 if they were parsed, so 413 shows that the size is
  // checked first.
  EXPECT_EQ(big->status, 413);
  // And it goes on serving.
  auto after = c.Get("/api/methods");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

}  // namespace
