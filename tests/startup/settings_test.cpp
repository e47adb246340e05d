// ZEPHRAN.CFG: the byte layout, reading a missing, older, short, oversized
// or foreign file, and a save that fails without harming the old file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "startup/main_menu.h"
#include "startup/settings.h"
#include "support/session.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace {

using testing_support::Session;
// Session file calls take this path relative to the root of drive C; the program under test sees
// the same file as C:\ZEPHRAN\ZEPHRAN.CFG.
constexpr const char* CFG = "ZEPHRAN/ZEPHRAN.CFG";

// Joins two bytes, low byte first, into a signed word: FF FF gives -1. The uint8_t casts stop a
// byte of 0x80 or more from sign-extending over its neighbour. There is no bounds check, so at + 1
// must lie inside b.
int16_t word_at(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
// Starts at the highest byte and shifts it up as lower ones join, so 06 00 00 00 gives 6. The sum
// is kept unsigned so that the shifts cannot overflow a signed value; at + 3 must lie inside b.
int32_t dword_at(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return static_cast<int32_t>(v);
}
// Stops at the first zero byte, which hides the padding behind a directory name. A field without a
// terminator would run on into the next one.
std::string dir_at(const std::string& b, size_t at) { return std::string(b.c_str() + at); }

// The screen while a box waits: F5 runs its action inside the box's key
// wait, the next key closes the box.
std::vector<std::string>& shots() {
  // Kept in a function static because take_shot runs as a key action without arguments. It
  // outlives each test, so watch_boxes must empty it first.
  static std::vector<std::string> s;
  return s;
}
// Joins the 25 rows with a newline after each, so a phrase that wraps from one row to the next is
// not found by box_said.
void take_shot() {
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += testing_support::row_text(r) + "\n";
  shots().push_back(screen);
}
// Call this before the code that shows the boxes. Each expected box gets a pair of keys: F5 runs
// take_shot while the box is still up, then ENTER closes it. With fewer boxes than count, the
// spare keys stay in the queue, which is why some tests check headless_keys_left.
void watch_boxes(int count) {
  shots().clear();
  ui::key_state().actions.list_assignments = take_shot;
  for (int i = 0; i < count; ++i) platform::headless_push_keys({ui::key::F5, ui::key::ENTER});
}
// Looks through the shots of all boxes since the last watch_boxes; it does not tell which box held
// the text.
bool box_said(const std::string& text) {
  for (const std::string& s : shots())
    if (s.find(text) != std::string::npos) return true;
  return false;
}

void start_session() {
  std::strcpy(core::run_state().home_directory, "C:\\ZEPHRAN\\");
}


// One number in the record. A size of 4 or 2 is read as signed; any other size is read as a single
// unsigned byte.
struct FieldCase {
  size_t offset;
  int size;
  int32_t value;
};

// Pins the layout: 4 version characters, six words at 4-15, a dword at 16-19, six directories of
// 64 bytes at 20-403, six words at 404-415 and two single bytes, 418 in all. Moving a field would
// make existing files unreadable.
TEST(SettingsBytes, DefaultRecordFieldByField) {
  core::Settings s;
  const std::string b = core::settings_bytes(s);
  ASSERT_EQ(b.size(), 418u);
  EXPECT_EQ(b.substr(0, 4), "1.11");
  const FieldCase fields[] = {
      {4, 2, 66}, {6, 2, 79}, {8, 2, 0},   {10, 2, 1},  {12, 2, 1},  {14, 2, 1},  {16, 4, 6},
      {404, 2, 1}, {406, 2, 0}, {408, 2, 1}, {410, 2, 0}, {412, 2, 1}, {414, 2, 1}, {416, 1, 0},
      {417, 1, 1},
  };
  for (const FieldCase& f : fields) {
    const int32_t got = f.size == 4 ? dword_at(b, f.offset) : f.size == 2 ? word_at(b, f.offset)
                                                                         : static_cast<uint8_t>(b[f.offset]);
    EXPECT_EQ(got, f.value) << "offset " << f.offset;
  }
  // The directories span 20 to 20 + 6 * 64 = 404. By default they are empty, and the padding must
  // be zero as well, not just the first byte.
  for (size_t at = 20; at < 404; ++at) EXPECT_EQ(b[at], 0) << "offset " << at;
}

// The values show byte order and sign: 0x1234 must be stored as 34 12, and -2 in the dword as FE
// FF FF FF.
TEST(SettingsBytes, LittleEndianAndBackAgain) {
  core::Settings s;
  s.page_length = 0x1234;
  s.right_margin = -1;
  s.cypher_number = -2;
  std::strcpy(s.text_dir, "C:\\TEXTS\\");
  std::strcpy(s.editor_dir, "D:\\EDIT");
  s.display_memory[1] = 7;
  s.display_memory[3] = -7;
  s.slow_screen = 1;
  s.phrase_device_choice = 3;
  const std::string b = core::settings_bytes(s);
  EXPECT_EQ(static_cast<uint8_t>(b[4]), 0x34);
  EXPECT_EQ(static_cast<uint8_t>(b[5]), 0x12);
  EXPECT_EQ(b.substr(16, 4), std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(dir_at(b, 276), "C:\\TEXTS\\");
  EXPECT_EQ(dir_at(b, 340), "D:\\EDIT");

  core::Settings back{};
  // Fills the target with a pattern first, so that a stored field the reader forgets to set would
  // differ when the record is written out again. The cast to void* marks the raw overwrite of a
  // class object as intended.
  std::memset(static_cast<void*>(&back), 0x55, sizeof back);
  char version[5];
  core::settings_from_bytes(b, back, version);
  EXPECT_STREQ(version, "1.11");
  EXPECT_EQ(core::settings_bytes(back), b);
}

// A field is taken only if the buffer holds all of it. page_length (4-5) and phrase_dir (148-211)
// fit into 300 bytes; editor_dir starts at 340 and block_view_choice at 412, so they keep what the
// caller had.
TEST(SettingsBytes, ShortBufferLeavesLaterFieldsAlone) {
  core::Settings source;
  source.page_length = 40;
  std::strcpy(source.phrase_dir, "C:\\PHR");
  std::strcpy(source.editor_dir, "C:\\NEWED");
  const std::string b = core::settings_bytes(source).substr(0, 300);

  core::Settings s;
  // Both presets differ from the source record, so an unwanted overwrite would show.
  std::strcpy(s.editor_dir, "C:\\OLDED");
  s.block_view_choice = 3;
  char version[5];
  core::settings_from_bytes(b, s, version);
  EXPECT_EQ(s.page_length, 40);
  EXPECT_STREQ(s.phrase_dir, "C:\\PHR");
  // 300 bytes end inside text_dir (276-339): it and every later field stay.
  EXPECT_STREQ(s.text_dir, "");
  EXPECT_STREQ(s.editor_dir, "C:\\OLDED");
  EXPECT_EQ(s.block_view_choice, 3);
}

TEST(SettingsBytes, UnterminatedDirectoryIsCutAt63) {
  std::string b = core::settings_bytes(core::Settings{});
  // Overwrites all six directories up to byte 403 without leaving one zero. The reader must put a
  // terminator in the last byte of each 64-byte field, leaving 63 characters, or strlen would run
  // through the neighbours.
  std::memset(b.data() + 20, 'X', 64 * 6);
  core::Settings s;
  char version[5];
  core::settings_from_bytes(b, s, version);
  for (const char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    EXPECT_EQ(std::strlen(d), 63u);
}

TEST(LoadSettings, MissingFileIsBuiltWithDefaults) {
  Session session;
  start_session();
  watch_boxes(1);
  startup::load_settings();
  EXPECT_TRUE(box_said("File is missing!"));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  const std::string b = session.read_file(CFG);
  ASSERT_EQ(b.size(), 418u);
  EXPECT_EQ(b.substr(0, 4), "1.11");
  const FieldCase fields[] = {{4, 2, 66},  {6, 2, 79},  {8, 2, 0},   {10, 2, 1},  {12, 2, 1},  {14, 2, 1},
                              {16, 4, 6},  {404, 2, 1}, {406, 2, 0}, {408, 2, 1}, {410, 2, 0}, {412, 2, 1},
                              {414, 2, 1}, {416, 1, 0}, {417, 1, 1}};
  for (const FieldCase& f : fields) {
    const int32_t got = f.size == 4 ? dword_at(b, f.offset) : f.size == 2 ? word_at(b, f.offset)
                                                                         : static_cast<uint8_t>(b[f.offset]);
    EXPECT_EQ(got, f.value) << "offset " << f.offset;
  }
  for (size_t at : {20, 84, 148, 212, 276, 340}) EXPECT_EQ(dir_at(b, at), "C:\\ZEPHRAN\\") << at;
  EXPECT_EQ(startup::menu_lists().list[6][1].label, startup::SOUND_ON_TEXT);
}

// A file with another version is converted rather than thrown away. Page length, sound and cypher
// number go back to their defaults, while line_feed, which reset_settings does not touch,
// survives. A directory stays if it is usable: C:\TEXTS exists, C:\GONE does not.
TEST(LoadSettings, OlderVersionKeepsWhatStillWorks) {
  Session session;
  start_session();
  platform::make_directory("C:\\TEXTS");
  core::Settings old;
  old.page_length = 50;
  old.line_feed = 0;
  old.sound_on = 0;
  old.cypher_number = 9;
  std::strcpy(old.text_dir, "C:\\TEXTS\\");
  std::strcpy(old.phrase_dir, "C:\\GONE\\");
  session.write_file(CFG, core::settings_bytes(old, "1.10"));
  watch_boxes(1);
  startup::load_settings();
  EXPECT_TRUE(box_said("is NOT Compatible With This"));
  const std::string b = session.read_file(CFG);
  ASSERT_EQ(b.size(), 418u);
  EXPECT_EQ(b.substr(0, 4), "1.11");
  EXPECT_EQ(word_at(b, 4), 66);
  EXPECT_EQ(word_at(b, 10), 0) << "line feed is kept";
  EXPECT_EQ(word_at(b, 12), 1) << "sound back on";
  EXPECT_EQ(dword_at(b, 16), 6);
  EXPECT_EQ(dir_at(b, 276), "C:\\TEXTS\\");
  EXPECT_EQ(dir_at(b, 148), "C:\\ZEPHRAN\\") << "a directory that no longer works is replaced";
  EXPECT_EQ(dir_at(b, 20), "C:\\ZEPHRAN\\") << "an empty directory is replaced";
}

// Flag values as stored in the file, what they become after loading, and the menu texts that must
// go with them.
struct FlagCase {
  const char* name;
  int16_t sound, hyphen;
  int16_t sound_after, hyphen_after;
  const char* sound_text;
  const char* hyphen_text;
};

TEST(LoadSettings, FlagsAreNormalised) {
  const FlagCase cases[] = {
      {"both on", 1, 1, 1, 1, startup::SOUND_ON_TEXT, startup::HYPHEN_ON_TEXT},
      {"both off", 0, 0, 0, 0, startup::SOUND_OFF_TEXT, startup::HYPHEN_OFF_TEXT},
      {"sound 5 means on", 5, 1, 1, 1, startup::SOUND_ON_TEXT, startup::HYPHEN_ON_TEXT},
      {"hyphen 2 means off", 1, 2, 1, 0, startup::SOUND_ON_TEXT, startup::HYPHEN_OFF_TEXT},
      {"negative values", -1, -1, 1, 0, startup::SOUND_ON_TEXT, startup::HYPHEN_OFF_TEXT},
  };
  for (const FlagCase& c : cases) {
    Session session;
    start_session();
    core::Settings s;
    s.sound_on = c.sound;
    s.hyphen_mode = c.hyphen;
    session.write_file(CFG, core::settings_bytes(s));
    startup::load_settings();
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name << ": no box";
    EXPECT_EQ(core::settings().sound_on, c.sound_after) << c.name;
    EXPECT_EQ(core::settings().hyphen_mode, c.hyphen_after) << c.name;
    EXPECT_EQ(text::values().hyphen_mode, c.hyphen_after) << c.name;
    EXPECT_EQ(text::values().word_char[static_cast<uint8_t>('-')], c.hyphen_after) << c.name;
    EXPECT_EQ(startup::menu_lists().list[6][1].label, c.sound_text) << c.name;
    EXPECT_EQ(startup::menu_lists().list[5][1].label, c.hyphen_text) << c.name;
    core::settings_change();
    startup::save_settings();
    EXPECT_EQ(word_at(session.read_file(CFG), 12), c.sound_after) << c.name;
  }
}

struct OddFileCase {
  const char* name;
  std::string bytes;
  bool rebuilt;  // the "NOT Compatible" box and a new file
};

TEST(LoadSettings, ShortOversizedAndForeignFiles) {
  core::Settings s;
  s.page_length = 44;
  std::strcpy(s.editor_dir, "C:\\ED");
  const std::string good = core::settings_bytes(s);
  std::string binary(418, '\0');
  // Yields the bytes 11, 48, 85, 122 and so on, which cannot be mistaken for the version text.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  // The version decides. The 300-byte and the oversized file still begin with 1.11 and are
  // accepted, with the surplus ignored; "1.1" is one character too short to be a version.
  const OddFileCase cases[] = {
      {"300 bytes", good.substr(0, 300), false},
      {"oversized", good + std::string(5000, '\xFF'), false},
      {"binary", binary, true},
      {"empty", "", true},
      {"three bytes", "1.1", true},
  };
  for (const OddFileCase& c : cases) {
    Session session;
    start_session();
    session.write_file(CFG, c.bytes);
    watch_boxes(1);
    startup::load_settings();
    EXPECT_EQ(box_said("is NOT Compatible With This"), c.rebuilt) << c.name;
    if (!c.rebuilt) {
      EXPECT_EQ(core::settings().page_length, 44) << c.name;
      // editor_dir occupies 340-403, so the file must have at least 404 bytes to supply it. A
      // current but short file leaves it empty; the home directory is not filled in here.
      EXPECT_STREQ(core::settings().editor_dir, c.bytes.size() >= 404 ? "C:\\ED" : "") << c.name;
    } else {
      const std::string b = session.read_file(CFG);
      EXPECT_EQ(b.size(), 418u) << c.name;
      EXPECT_EQ(b.substr(0, 4), "1.11") << c.name;
    }
  }
}

TEST(SaveSettings, NothingChangedWritesNothing) {
  Session session;
  start_session();
  startup::save_settings();
  EXPECT_FALSE(session.exists(CFG));
}

TEST(SaveSettings, ReadOnlyFileIsRefusedAndKept) {
  Session session;
  start_session();
  const std::string old = core::settings_bytes(core::Settings{});
  session.write_file(CFG, old);
  std::filesystem::permissions(session.host(CFG), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
  // Makes sure the host permissions show up as the DOS read-only attribute; otherwise the refusal
  // below would prove nothing.
  ASSERT_NE(platform::file_attributes("C:\\ZEPHRAN\\ZEPHRAN.CFG") & platform::kReadOnly, 0);
  core::settings().page_length = 99;
  core::settings_change();
  watch_boxes(1);
  startup::save_settings();
  EXPECT_EQ(shots().size(), 1u);
  EXPECT_TRUE(box_said("ZEPHRAN SYSTEM ERROR"));
  EXPECT_EQ(session.read_file(CFG), old);
}

TEST(SaveSettings, FullDiskLeavesTheOldFileWhole) {
  Session session;
  start_session();
  const std::string old = core::settings_bytes(core::Settings{});
  session.write_file(CFG, old);
  // The limit of 100 bytes is below the 418 of a record, so the write breaks off midway. Neither a
  // torn settings file nor a leftover ZEPHRAN.NEW may remain.
  platform::headless_fail_writes_after('C', 100);
  core::settings().page_length = 99;
  core::settings_change();
  watch_boxes(1);
  startup::save_settings();
  EXPECT_EQ(shots().size(), 1u);
  EXPECT_TRUE(box_said("Error on Drive C:")) << (shots().empty() ? "" : shots()[0]);
  EXPECT_EQ(session.read_file(CFG), old);
  EXPECT_FALSE(session.exists("ZEPHRAN/ZEPHRAN.NEW"));
}

TEST(SaveSettings, ReplacesAnExistingFile) {
  Session session;
  start_session();
  session.write_file(CFG, std::string(418, 'x'));
  core::settings().page_length = 99;
  core::settings_change();
  startup::save_settings();
  const std::string b = session.read_file(CFG);
  ASSERT_EQ(b.size(), 418u);
  EXPECT_EQ(word_at(b, 4), 99);
  EXPECT_FALSE(session.exists("ZEPHRAN/ZEPHRAN.NEW"));
}

// A nonzero full replaces even a usable directory; replaced is the expected return value.
struct ResetCase {
  const char* name;
  const char* field;
  int full;
  const char* after;
  int replaced;
};

TEST(ResetDirectory, FullEmptyAndUnusable) {
  const ResetCase cases[] = {
      {"full replaces a good one", "C:\\TEXTS", 1, "C:\\ZEPHRAN\\", 1},
      {"kept when usable", "C:\\TEXTS", 0, "C:\\TEXTS", 0},
      {"empty", "", 0, "C:\\ZEPHRAN\\", 1},
      {"missing directory", "C:\\NOPE", 0, "C:\\ZEPHRAN\\", 1},
  };
  for (const ResetCase& c : cases) {
    Session session;
    start_session();
    platform::make_directory("C:\\TEXTS");
    char field[64];
    std::memset(field, 'Z', sizeof field);
    std::strcpy(field, c.field);
    EXPECT_EQ(startup::reset_directory(field, c.full), c.replaced) << c.name;
    EXPECT_STREQ(field, c.after) << c.name;
    if (c.replaced) {
      for (size_t i = std::strlen(c.after); i < 64; ++i) ASSERT_EQ(field[i], 0) << c.name << " byte " << i;
    }
  }
}

// Also checks the side effects: the menu goes back to item 2, sub 1, and settings_changed grows,
// so that a later save writes the file.
TEST(ResetSettings, TouchesOnlyItsFields) {
  Session session;
  start_session();
  core::Settings& s = core::settings();
  s.line_feed = 0;
  s.block_view_choice = 3;
  s.slow_screen = 1;
  s.page_length = 40;
  s.display_memory[1] = 9;
  core::run_state().menu_position = {5, 3};
  const uint32_t before = core::run_state().settings_changed;
  startup::reset_settings(1);
  EXPECT_EQ(s.page_length, 66);
  EXPECT_EQ(s.line_feed, 0);
  EXPECT_EQ(s.block_view_choice, 3);
  EXPECT_EQ(s.slow_screen, 1);
  EXPECT_EQ(s.display_memory[1], 9);
  EXPECT_EQ(core::run_state().menu_position.item, 2);
  EXPECT_EQ(core::run_state().menu_position.sub, 1);
  EXPECT_GT(core::run_state().settings_changed, before);
}

struct MemoryCase {
  size_t budget;
  size_t used;
  bool low;
};

// Memory is low when under 10% of the baseline is left, or when the rest is below a fixed floor.
// With 20000 and 10500 used, 9500 remain: 47%, yet low. 15000 left is enough.
TEST(MemoryLow, TenPercentAndTheFixedFloor) {
  const MemoryCase cases[] = {
      {1000000, 0, false},
      {1000000, 890000, false},  // 11% left
      {1000000, 905000, true},   // 9.5% left
      {100000, 85000, false},    // 15000 left, 15%
      {100000, 91000, true},     // 9000 left: below the floor
      {20000, 10500, true},      // 9500 left, though 47%
  };
  for (const MemoryCase& c : cases) {
    Session session;
    platform::set_pool_budget(c.budget);
    // The baseline must be taken before the reservation, since the percentage is measured against
    // it.
    core::run_state().memory_baseline = static_cast<uint32_t>(platform::pool_available());
    ASSERT_TRUE(platform::pool_reserve(c.used));
    EXPECT_EQ(core::memory_low(), c.low) << c.budget << " / " << c.used;
    platform::pool_release(c.used);
  }
}

}  // namespace

namespace {

struct RangeCase {
  const char* name;
  size_t offset;
  int size;
  int32_t stored;
  int32_t loaded;
};

// Pairs around the limits show what is accepted: page length 132 but not 133, margin 10 but not 9,
// port 2 but not 3. A bad value falls back alone.
TEST(LoadSettings, ValuesNoScreenCanSetFallBackToDefaults) {
  const RangeCase cases[] = {
      {"page length 0", 4, 2, 0, 66},         {"page length 40", 4, 2, 40, 40},
      {"page length 132", 4, 2, 132, 132},    {"page length 133", 4, 2, 133, 66},
      {"margin 9", 6, 2, 9, 79},              {"margin 10", 6, 2, 10, 10},
      {"margin -5", 6, 2, -5, 79},            {"port 2", 8, 2, 2, 2},
      {"port 3", 8, 2, 3, 0},                 {"port -1", 8, 2, -1, 0},
      {"block view choice 0", 412, 2, 0, 1},  {"block view choice 3", 412, 2, 3, 3},
      {"line view choice 9", 414, 2, 9, 1},   {"speed 1", 416, 1, 1, 1},
      {"speed 7", 416, 1, 7, 0},              {"phrase device 4", 417, 1, 4, 1},
      {"phrase device 2", 417, 1, 2, 2},
  };
  for (const RangeCase& c : cases) {
    Session session;
    start_session();
    std::string b = core::settings_bytes(core::Settings{});
    // Patches the low byte, then the high byte for words: -5 becomes FB FF.
    b[c.offset] = static_cast<char>(c.stored & 0xFF);
    if (c.size == 2) b[c.offset + 1] = static_cast<char>((c.stored >> 8) & 0xFF);
    session.write_file(CFG, b);
    startup::load_settings();
    const core::Settings& s = core::settings();
    const int32_t got = c.offset == 4     ? s.page_length
                        : c.offset == 6   ? s.right_margin
                        : c.offset == 8   ? s.printer_port
                        : c.offset == 412 ? s.block_view_choice
                        : c.offset == 414 ? s.line_view_choice
                        : c.offset == 416 ? s.slow_screen
                                          : s.phrase_device_choice;
    EXPECT_EQ(got, c.loaded) << c.name;
    // Bad values are repaired without a box; the file does not count as incompatible.
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
  }
}

}  // namespace
