// Outside files the workbench opens while it runs: texts and dictionaries of
// every kind of content, files that vanish or change between the listing
// and the opening, a read-only directory, a full disk (the headless file
// layer's failing writes, and a real 64 KB file system where the machine
// lets the test mount one) and a printer that stops answering half-way.
// The answer is the system's box; nothing of the user's is lost.
#include <cstdlib>
#include <filesystem>

#include "badinput_fixture.h"
#include "platform/testing.h"
#include "support/small_file_system.h"
#include "cypher/cypher.h"
#include "startup/settings.h"

namespace {

using badinput::Machine;
namespace fs = std::filesystem;

std::string lines_of_words(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "WORD" + std::to_string(i) + "\n";
  return s;
}

const std::vector<std::pair<std::string, std::string>>& odd_contents() {
  static const std::vector<std::pair<std::string, std::string>> cases = {
      {"NUL bytes", std::string("alpha\0beta\n\0\0\ngamma delta\n", 25)},
      {"bytes above 127", "\x80\x81\xfe\xff alpha \xe9t\xe9 \xb0\xb1\n\xcd\xcd\xcd beta\n"},
      {"UTF-8", "\xc3\xa9t\xc3\xa9 \xe2\x80\x94 na\xc3\xafve \xf0\x9f\x98\x80 alpha\n"},
      {"binary noise", badinput::binary_noise(20000, 7)},
      {"a word of 500 letters", std::string(500, 'Q') + " alpha\n"},
      {"a line of 40000 characters", std::string(40000, 'x') + "\nalpha\n"},
      {"only line ends", std::string(3000, '\n')},
  };
  return cases;
}

TEST(OddText, LoadsAndBlockViewOpensWithoutAProblem) {
  for (const auto& [name, bytes] : odd_contents()) {
    SCOPED_TRACE(name);
    Machine m;
    m.home();
    m.session.write_file("TEXTS/ODD.TXT", bytes);
    int loaded = 0;
    badinput::Run r = badinput::run_keys({}, [&] { loaded = text::load_text("C:\\TEXTS\\ODD.TXT"); });
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(r.problem(), "");
    ASSERT_TRUE(text::text_loaded());
    r = badinput::run_keys({ui::key::END, ui::key::PGDN, '+', ui::key::RIGHT, ui::key::ESC},
                           [] { text::block_view(0); });
    EXPECT_FALSE(r.ran_out);
    EXPECT_EQ(m.session.read_file("TEXTS/ODD.TXT"), bytes);
  }
}

// A merge either writes the text's words into the dictionary or leaves the
// file exactly as it was; the work file never stays behind.
TEST(OddDictionary, LoadsAndTakesAMergeOrIsLeftAsItWas) {
  char line1[] = "zebra alpha";
  char ending[] = "";
  char* lines[] = {nullptr, line1, ending};
  for (const auto& [name, bytes] : odd_contents()) {
    SCOPED_TRACE(name);
    Machine m;
    m.home();
    m.session.write_file("WORDS/ODD.DIC", bytes);
    int loaded = 0;
    badinput::Run r = badinput::run_keys({}, [&] { loaded = dictionary::load_dictionary("C:\\WORDS\\ODD.DIC"); });
    EXPECT_EQ(loaded, 1) << r.problem();
    int merged = -1;
    r = badinput::run_keys({ui::key::ENTER, ui::key::ENTER},
                           [&] { merged = dictionary::merge_text_into_dictionary("C:\\WORDS\\ODD.DIC", lines, 2); });
    const std::string after = m.session.read_file("WORDS/ODD.DIC");
    if (merged == 0) {
      EXPECT_NE(after.find("zebra"), std::string::npos) << after.substr(0, 200);
    } else {
      EXPECT_NE(r.problem(), "");
      EXPECT_EQ(after, bytes);
    }
    EXPECT_FALSE(m.session.exists("WORDS/DICTWRK.$$$"));
  }
}

// The file picker lists the texts; the chosen one is taken away (or turned
// into a directory) before Enter opens it. The hot key F5 runs while the
// list waits, as another program on the machine would act at that moment.
std::string& vanishing_host() {
  static std::string path;
  return path;
}
struct VanishCase {
  const char* name;
  void (*act)();
};

TEST(FileGoneBeforeOpening, BoxAndThePreviousTextStays) {
  const std::vector<VanishCase> cases = {
      {"deleted", [] { fs::remove(vanishing_host()); }},
      {"replaced by a directory",
       [] {
         fs::remove(vanishing_host());
         fs::create_directory(vanishing_host());
       }},
      {"its directory removed", [] { fs::remove_all(fs::path(vanishing_host()).parent_path()); }},
  };
  for (const VanishCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.home();
    std::strcpy(core::settings().text_dir, "C:\\TEXTS\\");
    m.session.write_file("KEEP/FIRST.TXT", "the first text\n");
    m.session.write_file("TEXTS/GOES.TXT", "a text that will vanish\n");
    ASSERT_GT(text::load_text("C:\\KEEP\\FIRST.TXT"), 0);
    vanishing_host() = m.session.host("TEXTS/GOES.TXT");
    ui::key_state().actions.list_assignments = c.act;
    int result = 0;
    const badinput::Run r =
        badinput::run_keys({ui::key::DOWN, ui::key::F5, ui::key::ENTER}, [&] { result = text::select_text_file(); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(r.problem(), "") << "the failed opening is reported";
    EXPECT_STREQ(core::run_state().working_text_file, "C:\\KEEP\\FIRST.TXT");
    ASSERT_TRUE(text::text_loaded());
    EXPECT_EQ(std::string(text::text_line(1)).substr(0, 14), "the first text");
    EXPECT_EQ(m.session.read_file("KEEP/FIRST.TXT"), "the first text\n");
  }
}

// ---------------------------------------------------------------- reports

void build_sheet() {
  cypher::apply_letter_values(cypher::BUILTIN_VALUES);
  ASSERT_EQ(spreadsheet::build_only("IN THE BEGINNING WAS THE WORD AND THE WORD WAS WITH THE NUMBER"), 0);
}

// Files a spreadsheet report as REPORT.SPD into the spreadsheet directory
// (answering yes when it asks to overwrite).
badinput::Run file_report(int* result) {
  std::vector<int> keys;
  for (char c : std::string("REPORT")) keys.push_back(c);
  keys.push_back(ui::key::ENTER);
  keys.push_back(ui::key::ENTER);
  return badinput::run_keys(keys, [=] { *result = spreadsheet::file_spreadsheet(); });
}

TEST(FullDisk, ReportAndSettingsFailWithTheirBoxAndKeepTheOldFiles) {
  Machine m;
  m.home();
  for (char* dir : {core::settings().spreadsheet_dir, core::settings().text_dir})
    std::strcpy(dir, "C:\\ZEPHRAN\\");
  build_sheet();
  const std::string old_cfg = core::settings_bytes(core::settings());
  m.session.write_file("ZEPHRAN/ZEPHRAN.CFG", old_cfg);

  platform::headless_fail_writes_after('C', 40);
  int result = 0;
  badinput::Run r = file_report(&result);
  EXPECT_EQ(result, -1);
  EXPECT_NE(r.problem(), "");

  core::settings().page_length = 50;
  core::run_state().settings_changed = 1;
  r = badinput::run_keys({}, [] { startup::save_settings(); });
  EXPECT_NE(r.problem(), "");
  EXPECT_EQ(m.session.read_file("ZEPHRAN/ZEPHRAN.CFG"), old_cfg);
  EXPECT_FALSE(m.session.exists("ZEPHRAN/ZEPHRAN.NEW"));

  // Room again: the same report goes through.
  platform::headless_fail_writes_after('C', -1);
  r = file_report(&result);
  EXPECT_EQ(result, 0) << r.problem();
  EXPECT_NE(m.session.read_file("ZEPHRAN/REPORT.SPD").find("BEGINNING"), std::string::npos);
}

// Each report is sent to a printer that stops answering after 120 bytes:
// the printer box comes up, Retry finds it still silent, Abort ends the
// report, and with the printer back the same report prints whole.
struct PrintCase {
  const char* name;
  std::vector<int> before;  // keys up to the first byte sent
  void (*print)();
  const char* expected;     // a text the whole report holds
};

TEST(PrinterStopsHalfWay, RetryAndAbortBoxThenTheProgramGoesOn) {
  const std::vector<PrintCase> cases = {
      {"spreadsheet", {}, [] { spreadsheet::print_spreadsheet(); }, "BEGINNING"},
      {"character assignments", {ui::key::ENTER, ui::key::ENTER}, [] { cypher::print_char_assignments(); }, "A"},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.home();
    build_sheet();
    platform::headless_printer(0).time_out_after = 120;
    std::vector<int> keys = c.before;
    keys.insert(keys.end(), {ui::key::ENTER, ui::key::DOWN, ui::key::ENTER});
    badinput::Run r = badinput::run_keys(keys, c.print);
    EXPECT_NE(r.problem().find("PRINTER PROBLEM"), std::string::npos) << testing_support::screen_dump();
    EXPECT_EQ(platform::headless_printer(0).received.size(), 120u);
    EXPECT_FALSE(r.ran_out);

    platform::headless_printer(0) = platform::HeadlessPrinter{};
    keys = c.before;
    keys.push_back(ui::key::ENTER);
    r = badinput::run_keys(keys, c.print);
    EXPECT_EQ(r.problem(), "");
    EXPECT_GT(platform::headless_printer(0).received.size(), 120u);
    EXPECT_NE(platform::headless_printer(0).received.find(c.expected), std::string::npos);
  }
}

// ---------------------------------------------------------------- real file systems

using support::SmallFileSystem;

void write_host(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
std::string read_host(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

TEST(RealFullDisk, MergeReportAndSettingsKeepTheUsersFiles) {
  SmallFileSystem small("64k");
  if (!small.mounted) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  Machine m;
  m.home();
  platform::map_drive('D', small.dir);
  const std::string dictionary = lines_of_words(2000);  // about 16 KB
  write_host(small.dir + "/WORDS.DIC", dictionary);
  const std::string cfg = core::settings_bytes(core::settings());
  write_host(small.dir + "/ZEPHRAN.CFG", cfg);
  // Fill the rest of the file system, all but a few blocks.
  {
    FILE* f = std::fopen((small.dir + "/FILLER.BIN").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string block(1024, 'F');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }

  std::vector<std::string> text_lines;
  for (int i = 0; i < 500; ++i) text_lines.push_back("NEWWORD" + std::to_string(i) + " ANOTHER" + std::to_string(i));
  std::vector<char*> lines = {nullptr};
  for (std::string& l : text_lines) lines.push_back(l.data());
  char ending[] = "";
  lines.push_back(ending);
  int merged = 0;
  badinput::Run r = badinput::run_keys({ui::key::ENTER, ui::key::ENTER}, [&] {
    merged = dictionary::merge_text_into_dictionary("D:\\WORDS.DIC", lines.data(), static_cast<uint16_t>(lines.size() - 1));
  });
  EXPECT_EQ(merged, -1);
  EXPECT_NE(r.problem(), "");
  EXPECT_EQ(read_host(small.dir + "/WORDS.DIC"), dictionary);
  EXPECT_FALSE(fs::exists(small.dir + "/DICTWRK.$$$"));

  std::strcpy(core::settings().spreadsheet_dir, "D:\\");
  build_sheet();
  int result = 0;
  r = file_report(&result);
  EXPECT_EQ(result, -1);
  EXPECT_NE(r.problem(), "");

  std::strcpy(core::run_state().home_directory, "D:\\");
  core::settings().page_length = 50;
  core::run_state().settings_changed = 1;
  r = badinput::run_keys({}, [] { startup::save_settings(); });
  EXPECT_EQ(read_host(small.dir + "/ZEPHRAN.CFG"), cfg);
  EXPECT_FALSE(fs::exists(small.dir + "/ZEPHRAN.NEW"));
  platform::unmap_drive('D');
}

TEST(ReadOnlyDirectory, WritesAreRefusedWithTheirBoxAndNothingChanges) {
  SmallFileSystem small("256k");
  if (!small.mounted) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  const std::string dictionary = lines_of_words(50);
  const core::Settings defaults;
  const std::string cfg = core::settings_bytes(defaults);
  write_host(small.dir + "/WORDS.DIC", dictionary);
  write_host(small.dir + "/ZEPHRAN.CFG", cfg);
  if (!small.read_only()) GTEST_SKIP() << "remounting read-only is not permitted here";
  Machine m;
  m.home();
  platform::map_drive('D', small.dir);

  char line1[] = "zebra alpha";
  char ending[] = "";
  char* lines[] = {nullptr, line1, ending};
  int merged = 0;
  badinput::Run r = badinput::run_keys({ui::key::ENTER, ui::key::ENTER},
                                       [&] { merged = dictionary::merge_text_into_dictionary("D:\\WORDS.DIC", lines, 2); });
  EXPECT_EQ(merged, -1);
  EXPECT_NE(r.problem(), "");
  EXPECT_EQ(read_host(small.dir + "/WORDS.DIC"), dictionary);

  std::strcpy(core::settings().spreadsheet_dir, "D:\\");
  build_sheet();
  int result = 0;
  r = file_report(&result);
  EXPECT_EQ(result, -1);
  EXPECT_NE(r.problem(), "");
  EXPECT_FALSE(fs::exists(small.dir + "/REPORT.SPD"));

  std::strcpy(core::run_state().home_directory, "D:\\");
  core::run_state().settings_changed = 1;
  r = badinput::run_keys({}, [] { startup::save_settings(); });
  EXPECT_NE(r.problem(), "");
  EXPECT_EQ(read_host(small.dir + "/ZEPHRAN.CFG"), cfg);
  platform::unmap_drive('D');
}

}  // namespace

namespace {

// A text directory as other programs leave it: names in UTF-8, with blanks,
// longer than 8.3, hidden, with several dots, and hundreds of texts. The
// picker lists what DOS could name, scrolls to the end and opens the last.
TEST(OddDirectory, PickerListsDosNamesAndOpensTheLast) {
  Machine m;
  m.home();
  std::strcpy(core::settings().text_dir, "C:\\TEXTS\\");
  for (const char* odd : {"\xc3\x89T\xc3\x89.TXT", "a b.txt", "verylongname.txt", ".hidden", "x.y.z", "NAME.TOOLONG",
                          "\x01\x02.TXT"})
    m.session.write_file(std::string("TEXTS/") + odd, "odd\n");
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "TEXTS/F%03d.TXT", i);
    m.session.write_file(name, "text number " + std::to_string(i) + "\n");
  }
  int result = 0;
  const badinput::Run r = badinput::run_keys({ui::key::END, ui::key::ENTER}, [&] { result = text::select_text_file(); });
  ASSERT_EQ(result, 1) << r.problem();
  const std::string chosen = core::run_state().working_text_file;
  EXPECT_EQ(chosen.substr(0, 9), "C:\\TEXTS\\");
  EXPECT_TRUE(platform::valid_dos_name(chosen.substr(9))) << chosen;
  for (const std::string& screen : r.screens) {
    EXPECT_EQ(screen.find("verylongname"), std::string::npos);
    EXPECT_EQ(screen.find("a b.txt"), std::string::npos);
  }
}

}  // namespace
