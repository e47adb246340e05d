// The whole program started on damaged files of every kind it reads: the
// settings, the cypher database, the help file, the hand-off file and the
// text it names. Each case starts ZEPWORD, leaves every box and view with
// Esc and exits through the Exit menu: the program must end normally, the
// user's files must be as they were (a damaged settings file is replaced by
// a whole record), and a file that cannot be used must have shown its box.
#include <climits>
#include <functional>

#include "badinput_fixture.h"
#include "startup/settings.h"

namespace {

using badinput::good_help;
using badinput::Machine;
constexpr const char* CFG = "ZEPHRAN/ZEPHRAN.CFG";
constexpr const char* DAT = "ZEPHRAN/ZEPHRAN.DAT";
constexpr const char* HLP = "ZEPHRAN/ZEPHRAN.HLP";
constexpr const char* HANDOFF = "ZEPHRAN/ZEPTALK.$$$";

core::Settings configured() {
  core::Settings s;
  for (char* dir : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    std::strcpy(dir, "C:\\ZEPHRAN\\");
  return s;
}
std::string good_settings() { return core::settings_bytes(configured()); }

// The record on disk after the run: whole, of this revision, every field in
// a range the setup screens can give and every directory terminated.
void expect_sound_settings_file(const std::string& bytes, const std::string& name) {
  ASSERT_EQ(bytes.size(), static_cast<size_t>(core::SETTINGS_FILE_SIZE)) << name;
  core::Settings s;
  char version[5];
  core::settings_from_bytes(bytes, s, version);
  EXPECT_STREQ(version, core::REVISION) << name;
  EXPECT_TRUE(s.page_length >= 40 && s.page_length <= 132) << name << " " << s.page_length;
  EXPECT_TRUE(s.right_margin >= 10 && s.right_margin <= 999) << name << " " << s.right_margin;
  EXPECT_TRUE(s.printer_port >= 0 && s.printer_port <= 2) << name;
  EXPECT_TRUE(s.sound_on == 0 || s.sound_on == 1) << name;
  EXPECT_TRUE(s.hyphen_mode == 0 || s.hyphen_mode == 1) << name;
  EXPECT_GE(s.cypher_number, 1) << name;
  EXPECT_TRUE(s.block_view_choice >= 1 && s.block_view_choice <= 3) << name;
  EXPECT_TRUE(s.line_view_choice >= 1 && s.line_view_choice <= 3) << name;
  EXPECT_LE(s.slow_screen, 1) << name;
  EXPECT_TRUE(s.phrase_device_choice >= 1 && s.phrase_device_choice <= 3) << name;
  for (const char* dir : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    EXPECT_NE(std::memchr(dir, 0, 64), nullptr) << name;
}

struct FileCase {
  std::string name;
  std::string file;      // relative to C:
  std::string bytes;
  bool handoff = false;  // started for a returning edit
  bool box = true;       // the damage is reported
  std::vector<int> first_keys = {};
};

void run_case(const FileCase& c) {
  SCOPED_TRACE(c.name);
  Machine m;
  m.session.write_file(CFG, good_settings());
  m.session.write_file(DAT, cypher::build_database(2));
  m.session.write_file(HLP, good_help());
  m.session.write_file(c.file, c.bytes);
  const badinput::Run r = badinput::run_program(c.handoff, c.first_keys);
  EXPECT_TRUE(r.exited) << testing_support::screen_dump();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(!r.problem().empty(), c.box) << r.problem();
  EXPECT_EQ(badinput::beeped(), c.box) << "a problem box beeps";
  if (c.file == CFG) {
    expect_sound_settings_file(m.session.read_file(CFG), c.name);
  } else if (c.file != HANDOFF) {
    EXPECT_EQ(m.session.read_file(c.file), c.bytes) << "the program changed a file it only reads";
    expect_sound_settings_file(m.session.read_file(CFG), c.name);
  }
  EXPECT_FALSE(m.session.exists(HANDOFF)) << "a hand-off file outlived the run";
  EXPECT_FALSE(m.session.exists("ZEPHRAN/ZEPHRAN.NEW")) << "the settings save left its work file";
}

TEST(DamagedSettingsFile, ProgramRunsAndEndsWithAWholeRecord) {
  const std::string good = good_settings();
  core::Settings wild = configured();
  wild.page_length = -1;
  wild.right_margin = 32767;
  wild.printer_port = 99;
  wild.line_feed = 7;
  wild.sound_on = -3;
  wild.hyphen_mode = 9;
  wild.cypher_number = -5;
  wild.display_memory[0] = 999;
  wild.display_memory[2] = -7;
  wild.block_view_choice = 77;
  wild.line_view_choice = -1;
  wild.slow_screen = 200;
  wild.phrase_device_choice = 0;
  core::Settings other_item = configured();
  other_item.display_memory[0] = 2;  // the Select bar item
  other_item.display_memory[2] = 0;
  core::Settings past_choices = configured();
  past_choices.display_memory[2] = 856;
  std::string unterminated = good;
  for (int field = 0; field < 6; ++field) std::memset(&unterminated[20 + 64 * field], 'Z', 64);
  const std::vector<FileCase> cases = {
      {"0 bytes", CFG, ""},
      {"1 byte", CFG, "1"},
      {"cut inside the directories", CFG, good.substr(0, 100), false, false},
      {"every field out of range", CFG, core::settings_bytes(wild), false, false},
      {"directories without terminators", CFG, unterminated, false, false},
      // Esc must still lead from the first pull-down to Exit.
      {"Display memory on another bar item", CFG, core::settings_bytes(other_item), false, false},
      {"Display memory past the Display choices", CFG, core::settings_bytes(past_choices), false, false},
      {"binary noise", CFG, badinput::binary_noise(418, 1)},
      {"oversized", CFG, good + badinput::binary_noise(100000, 2), false, false},
      {"UTF-8 text", CFG, std::string(50, ' ') + "\xc3\xa9\xe2\x94\x80 r\xc3\xa9glages\n", true},
  };
  for (const FileCase& c : cases) run_case(c);
}

TEST(DamagedCypherDatabase, BuiltInCypherTakesOverAndTheFileIsKept) {
  const std::string good = cypher::build_database(3);
  const std::vector<FileCase> cases = {
      {"0 bytes", DAT, ""},
      {"binary noise", DAT, badinput::binary_noise(3000, 3)},
      {"truncated", DAT, good.substr(0, good.size() / 2)},
      {"header only", DAT, good.substr(0, cypher::HEADER_SIZE)},
      {"oversized", DAT, good + std::string(1 << 20, '\xFF'), false, false},
  };
  for (const FileCase& c : cases) run_case(c);
}

TEST(DamagedHelpFile, ProgramRunsWithoutHelpAndTheFileIsKept) {
  const std::string good = good_help();
  // F1 on the menu bar asks for help on the Display item.
  const std::vector<int> f1 = {ui::key::F1, ui::key::ESC};
  const std::vector<FileCase> cases = {
      {"as built", HLP, good, false, false, f1},
      {"0 bytes", HLP, "", false, true, f1},
      {"binary noise", HLP, badinput::binary_noise(5000, 4), false, true, f1},
      {"truncated", HLP, good.substr(0, good.size() - 20), false, true, f1},
      {"index cut", HLP, good.substr(0, 30), false, true, f1},
      {"oversized", HLP, good + badinput::binary_noise(1 << 20, 5), false, false, f1},
  };
  for (const FileCase& c : cases) run_case(c);
}

TEST(DamagedHandoffFile, ProgramStartsOnItsMenuOrTheText) {
  const std::vector<FileCase> cases = {
      {"binary noise", HANDOFF, badinput::binary_noise(200, 6), true, true},
      {"oversized", HANDOFF, "C:\\TEXTS\\A.TXT" + std::string(100000, 'A'), true, true},
      {"path too long", HANDOFF, "C:\\" + std::string(70, 'D') + "\\A.TXT", true, true},
      {"names a missing text", HANDOFF, "C:\\NOWHERE\\GONE.TXT\r\n", true, true},
      {"names a directory", HANDOFF, "C:\\ZEPHRAN", true, true},
      {"empty", HANDOFF, "", true, false},
  };
  for (const FileCase& c : cases) run_case(c);
}

TEST(UnusualHandedOffText, LoadsIntoBlockViewAndIsLeftAsItWas) {
  struct OddText {
    std::string name;
    std::string bytes;
    std::string first;  // the first stored line, when it is not the file's own
  };
  const std::vector<OddText> texts = {
      {"NUL bytes", std::string("In the\0beginning\n\0\0\0\nwas the word\n", 33), ""},
      {"bytes above 127", "\x80\x81\xfe\xff words \xe9t\xe9 \xb0\xb1\xb2\n\xcd\xcd\xcd\n", ""},
      // Read in code page 437; the dash and the face it lacks are squares
      // (the box that counts them takes a key).
      {"UTF-8", "\xc3\xa9t\xc3\xa9 \xe2\x80\x94 na\xc3\xafve \xf0\x9f\x98\x80 text\n",
       "\x82t\x82 \xfe na\x8bve \xfe text"},
      {"one line of 100000 characters", std::string(100000, 'w'), ""},
      {"carriage returns only", "first\rsecond\rthird\r", ""},
      {"Ctrl-Z in the middle", "before\n\x1a" "after\n", ""},
  };
  for (const auto& [name, bytes, converted] : texts) {
    FileCase c{name, "TEXTS/ODD.TXT", bytes, true, false};
    SCOPED_TRACE(name);
    Machine m;
    m.session.write_file(CFG, good_settings());
    m.session.write_file(DAT, cypher::build_database(2));
    m.session.write_file(HLP, good_help());
    m.session.write_file(c.file, c.bytes);
    m.session.write_file(HANDOFF, "C:\\TEXTS\\ODD.TXT");
    const badinput::Run r = badinput::run_program(true);
    EXPECT_TRUE(r.exited) << testing_support::screen_dump();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(m.session.read_file(c.file), c.bytes);
    EXPECT_FALSE(m.session.exists(HANDOFF));
    // The text is the working text, its first line as the file has it.
    ASSERT_TRUE(text::text_loaded());
    EXPECT_STREQ(core::run_state().working_text_file, "C:\\TEXTS\\ODD.TXT");
    const std::string first = !converted.empty() ? converted
        : bytes.substr(0, std::min(bytes.find_first_of(std::string("\n\r\0\x1a", 4)), size_t{200}));
    EXPECT_EQ(std::string(text::text_line(1)).substr(0, first.size()), first);
  }
}

}  // namespace

namespace {

// A settings file may name a cypher the database does not hold (a smaller
// database installed later, a damaged number). The program says so and
// still starts with a working cypher, and does not keep the number that
// cannot be loaded, which would bring the same box at every start.
TEST(SettingsNamingNoCypher, StartsWithTheBuiltInCypher) {
  for (int32_t stored : {1000, 0x5A5A5A5A, INT32_MAX}) {
    SCOPED_TRACE(stored);
    Machine m;
    // A new process starts with empty value tables.
    text::values() = text::ValueTables{};
    core::Settings s = configured();
    s.cypher_number = stored;
    m.session.write_file(CFG, core::settings_bytes(s));
    m.session.write_file(DAT, cypher::build_database(2));
    m.session.write_file(HLP, good_help());
    const badinput::Run r = badinput::run_program(false);
    EXPECT_TRUE(r.exited);
    EXPECT_NE(r.problem().find("Request Exceeds Maximum Number"), std::string::npos) << r.problem();
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      EXPECT_EQ(text::values().char_value[static_cast<uint8_t>(letter)], cypher::BUILTIN_VALUES[letter - 'A'])
          << letter;
    EXPECT_EQ(cypher::cypher_state().number, cypher::BUILTIN_NUMBER);
    core::Settings saved;
    char version[5];
    core::settings_from_bytes(m.session.read_file(CFG), saved, version);
    EXPECT_EQ(saved.cypher_number, cypher::BUILTIN_NUMBER);
  }
}

}  // namespace
