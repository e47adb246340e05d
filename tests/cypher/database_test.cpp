// Loading cyphers from ZEPHRAN.DAT: where the file is found, good loads,
// the failure boxes, and databases that are corrupt in every way the
// reader checks (each must end with the built-in cypher, never stale values).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher_fixture.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

using cypher::StepList;
using cyphertest::CypherTest;
using cyphertest::SHOT;
using cyphertest::shots;

// Numbers 1 {1}, 2 {3}, 3 {11}, 4 {3 5}; records of group 1 at 532, of
// group 2 at 535; 537 bytes.
std::string small_database() {
  // Each inner list is one group, holding cycles of equal length, and numbers run on from one
  // group to the next. That makes {3 5} number 4 and the highest number 4.
  return cypher::build_database_from({{{1}, {3}, {11}}, {{3, 5}}});
}
// Offsets of the first two group entries, which follow the 12-byte header and are 20 bytes apart.
// The corrupt cases below add field offsets to them.
constexpr size_t GROUP1 = 12, GROUP2 = 32;

// Overwrites four bytes, lowest first. The cast to unsigned makes shifting a negative value well
// defined, so -8 is stored as F8 FF FF FF. The string must already reach past those bytes, as
// nothing here lengthens it.
void put32(std::string& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
void put16(std::string& b, size_t at, int16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The values cypher 1 gives: a step of 1 walks the alphabet in order.
const int16_t ALPHABET[26] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};

// Each order string lists the letters by rising value. The steps are added in turn, wrapping at
// 26: for {3 5}, A is followed by D (3 on), I (5 on) and L (3 on), giving 1, 2, 3 and 4.
TEST_F(CypherTest, GoodLoadsSetValuesTextsAndTables) {
  install_database(small_database());
  struct Case {
    int32_t number;
    const char* order;
    const char* cycle;
    const char* iteration;
  };
  const Case cases[] = {
      {1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "1 ", "1"},
      {3, "ALWHSDOZKVGRCNYJUFQBMXITEP", "11 ", "11"},
      {4, "ADILQTYBGJORWZEHMPUXCFKNSV", "3 5 ", "80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    uint32_t changed = core::run_state().settings_changed;
    // Cleared in every case so that the 1 expected below comes from this load and not from the one
    // before.
    cypher::cypher_state().cypher_changed = 0;
    EXPECT_EQ(cypher::load_cypher(c.number), 0);
    const cypher::CypherState& st = cypher::cypher_state();
    EXPECT_EQ(st.number, c.number);
    EXPECT_EQ(core::settings().cypher_number, c.number);
    EXPECT_EQ(st.highest_number, 4);
    EXPECT_EQ(st.cycle_text, c.cycle);
    EXPECT_EQ(st.iteration_text, c.iteration);
    EXPECT_EQ(st.database_path, "C:\\ZEPHRAN\\ZEPHRAN.DAT");
    EXPECT_EQ(st.cypher_changed, 1);
    EXPECT_GT(core::run_state().settings_changed, changed);
    for (int i = 0; i < 26; ++i) {
      int letter = c.order[i] - 'A';
      EXPECT_EQ(st.letter_values[letter], i + 1);
      EXPECT_EQ(text::values().char_value['A' + letter], i + 1);
      // Both letter cases must carry the same value.
      EXPECT_EQ(text::values().char_value['a' + letter], i + 1);
    }
  }
  EXPECT_TRUE(shots().empty());
}

// A load rebuilds the single-character values even when the requested number is already current,
// which is why number 1 is loaded twice.
TEST_F(CypherTest, LoadingClearsSingleCharacterValues) {
  install_database(small_database());
  // With this mode at 0 the hyphen must lose its word-character mark in the load, while the
  // apostrophe keeps its own.
  text::values().hyphen_mode = 0;
  for (int32_t n : {1, 1}) {  // the current cypher too
    text::values().char_value['#'] = text::values().word_char['#'] = 9;
    text::values().char_value['-'] = 4;
    ASSERT_EQ(cypher::load_cypher(n), 0);
    EXPECT_EQ(text::values().char_value['#'], 0);
    EXPECT_EQ(text::values().word_char['#'], 0);
    EXPECT_EQ(text::values().char_value['-'], 0);
    EXPECT_EQ(text::values().word_char['-'], 0);
    EXPECT_EQ(text::values().word_char['\''], 1);
  }
}

TEST_F(CypherTest, TrailingBytesAfterTheRecordsDoNotMatter) {
  // A megabyte of filler follows the last record. The records are reached through their stored
  // offsets, so the length of the file must not be taken as a sign of damage.
  install_database(small_database() + std::string(1 << 20, '\xA5'));
  EXPECT_EQ(cypher::load_cypher(4), 0);
  EXPECT_EQ(cypher::cypher_state().cycle_text, "3 5 ");
  EXPECT_TRUE(shots().empty());
}

// Each case leaves out the place that won in the one before, so the next place in the search order
// has to be found. The PATH values also hold a missing folder, an empty entry and a trailing
// backslash, which must neither stop the search nor double the separator.
TEST_F(CypherTest, DatabaseIsFoundInCurrentDirectoryAlongPathThenHome) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // relative to C:'s root
    const char* path_variable;
    const char* found_at;
  };
  const Case cases[] = {
      {"current directory first", {"ZEPHRAN.DAT", "DATA/ZEPHRAN.DAT", "ZEPHRAN/ZEPHRAN.DAT"}, "C:\\DATA",
       "ZEPHRAN.DAT"},
      {"along PATH before home", {"DATA/ZEPHRAN.DAT", "ZEPHRAN/ZEPHRAN.DAT"}, "C:\\NOPE;;C:\\DATA\\",
       "C:\\DATA\\ZEPHRAN.DAT"},
      {"home directory last", {"ZEPHRAN/ZEPHRAN.DAT"}, "C:\\NOPE;C:\\DATA", "C:\\ZEPHRAN\\ZEPHRAN.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::Session s;
    SetUp();
    for (const std::string& f : c.files) s.write_file(f, small_database());
    platform::headless_set_environment("PATH", c.path_variable);
    EXPECT_EQ(cypher::load_cypher(4), 0);
    EXPECT_EQ(cypher::cypher_state().database_path, c.found_at);
    EXPECT_TRUE(shots().empty());
  }
}

TEST_F(CypherTest, RememberedPlaceThatLostTheFileIsSearchedAfresh) {
  session.write_file("DATA/ZEPHRAN.DAT", small_database());
  platform::headless_set_environment("PATH", "C:\\DATA");
  // This load makes the folder on PATH the remembered place. Its file is then removed, so the next
  // load has to search again and reach the home directory.
  ASSERT_EQ(cypher::load_cypher(1), 0);
  ASSERT_EQ(cypher::cypher_state().database_path, "C:\\DATA\\ZEPHRAN.DAT");
  platform::remove_file("C:\\DATA\\ZEPHRAN.DAT");
  install_database(small_database());
  EXPECT_EQ(cypher::load_cypher(2), 0);
  EXPECT_EQ(cypher::cypher_state().database_path, "C:\\ZEPHRAN\\ZEPHRAN.DAT");
}

TEST_F(CypherTest, MissingDatabaseGivesBuiltInCypherAndItsBox) {
  install_database(small_database());
  // Loading cypher 1 first puts other letter values in force, so that the built-in ones found
  // later must come from the failed load.
  ASSERT_EQ(cypher::load_cypher(1), 0);
  platform::remove_file("C:\\ZEPHRAN\\ZEPHRAN.DAT");
  platform::headless_push_keys({SHOT, ui::key::ENTER});
  EXPECT_EQ(cypher::load_cypher(2), -1);
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_TRUE(shots()[0].has("File is missing!")) << shots()[0].dump();
  EXPECT_TRUE(shots()[0].has("Environmental Search Path"));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_EQ(values(), builtin());
  EXPECT_EQ(cypher::cypher_state().number, 6);
  EXPECT_EQ(core::settings().cypher_number, 6);
  // The fallback's cycle text has no trailing blank, whereas a cycle read from the database ends
  // in one. This tells the two sources apart even though both are cypher 6.
  EXPECT_EQ(cypher::cypher_state().cycle_text, "11");
  EXPECT_EQ(cypher::cypher_state().iteration_text, "11");
  EXPECT_EQ(cypher::cypher_state().database_path, "ZEPHRAN.DAT");
  // B is reached after 19 steps of 11 from A: 209 leaves 1 when divided by 26, so B is the
  // twentieth letter.
  EXPECT_EQ(text::values().char_value['B'], 20);
  EXPECT_FALSE(platform::headless_tones().empty()) << "the box beeps";
}

TEST_F(CypherTest, FirstStartFailsSilently) {
  // On a first start no box may wait for a key, so none is queued here.
  core::run_state().first_start = 1;
  // The first pass has no file at all, the second a file whose first four bytes, the revision, are
  // wrong. Only the second may set revision_mismatch.
  for (bool present : {false, true}) {
    if (present) install_database("\x7C\x14\x8E\x3F" + small_database().substr(4));
    EXPECT_EQ(cypher::load_cypher(3), -1);
    EXPECT_EQ(values(), builtin());
    EXPECT_EQ(cypher::cypher_state().revision_mismatch, present ? 1 : 0);
  }
  EXPECT_TRUE(shots().empty());
}

// Unlike a missing or corrupt database, a number that is too high leaves the loaded cypher in
// force. 5 is the first number past the highest, 4. The changed mark is still set although nothing
// was replaced.
TEST_F(CypherTest, NumberAboveTheHighestKeepsTheCurrentCypher) {
  install_database(small_database());
  ASSERT_EQ(cypher::load_cypher(1), 0);
  for (int32_t n : {5, 999999}) {
    SCOPED_TRACE(n);
    shots().clear();
    cypher::cypher_state().cypher_changed = 0;
    platform::headless_push_keys({SHOT, ui::key::ENTER});
    EXPECT_EQ(cypher::load_cypher(n), -1);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_TRUE(shots()[0].has("Request Exceeds Maximum Number"));
    EXPECT_TRUE(shots()[0].has("of Cyphers Availiable!"));
    EXPECT_EQ(cypher::cypher_state().number, 1);
    EXPECT_EQ(values(), std::vector<int16_t>(ALPHABET, ALPHABET + 26));
    EXPECT_EQ(cypher::cypher_state().cypher_changed, 1);
  }
}

TEST_F(CypherTest, StoredNumberBelowOneFallsBackToSix) {
  // The small database stops at 4, so a fuller one is needed for the fallback number 6 to exist.
  install_database(cypher::build_database(2));
  // The last entry is the smallest 32-bit integer, written as a subtraction because 2147483648
  // does not fit in an int.
  for (int32_t n : {0, -1, -2147483647 - 1}) {
    SCOPED_TRACE(n);
    ASSERT_EQ(cypher::load_cypher(1), 0);
    EXPECT_EQ(cypher::load_cypher(n), 0);
    EXPECT_EQ(cypher::cypher_state().number, 6);
    EXPECT_EQ(values(), builtin());
    // The trailing blank shows that cypher 6 was read from the database and is not the built-in
    // fallback.
    EXPECT_EQ(cypher::cypher_state().cycle_text, "11 ");
  }
  EXPECT_TRUE(shots().empty());
}

TEST_F(CypherTest, BuiltDatabaseHoldsTheBuiltInCypherAtSixAndThreeFiveAtIterationEighty) {
  install_database(cypher::build_database(2));
  ASSERT_EQ(cypher::load_cypher(6), 0);
  EXPECT_EQ(values(), builtin());
  EXPECT_EQ(cypher::cypher_state().iteration_text, "11");
  std::vector<StepList> pairs = cypher::full_cycles(2);
  // The twelve one-step cycles take numbers 1 to 12, so a pair's number is 13 plus its index. Were
  // {3, 5} not among the pairs, this would be one above the highest number and the load below
  // would fail.
  int32_t three_five = 12 + 1 + static_cast<int32_t>(std::find(pairs.begin(), pairs.end(), StepList{3, 5}) - pairs.begin());
  ASSERT_EQ(cypher::load_cypher(three_five), 0);
  EXPECT_EQ(cypher::cypher_state().iteration_text, "80");
  EXPECT_EQ(cypher::cypher_state().cycle_text, "3 5 ");
  const cypher::CypherState& st = cypher::cypher_state();
  EXPECT_EQ(st.letter_values['A' - 'A'], 1);
  EXPECT_EQ(st.letter_values['D' - 'A'], 2);
  EXPECT_EQ(st.letter_values['I' - 'A'], 3);
  EXPECT_EQ(st.letter_values['L' - 'A'], 4);
  EXPECT_EQ(st.letter_values['V' - 'A'], 26);
  EXPECT_EQ(st.highest_number, 12 + static_cast<int32_t>(pairs.size()));
}

// Number is chosen so that the load meets the damage: 3 lies in group 1 and 4 in group 2. Spoil is
// a plain function pointer, so its lambdas cannot capture anything.
struct CorruptCase {
  const char* name;
  int32_t number;
  void (*spoil)(std::string& db);
};

TEST_F(CypherTest, CorruptDatabasesGiveTheBuiltInCypherAndTheRevisionBox) {
  // Byte 534 is the record of number 3, and bytes 535 and 536 are that of number 4, which is why a
  // cut to 536 bytes is tried with number 4.
  const CorruptCase cases[] = {
      {"revision close to 1.11", 3, [](std::string& b) { b[0] = '\x7C'; }},
      {"revision as a double", 3, [](std::string& b) { b = std::string("\xC3\xF5\x28\x5C\x8F\xC2\xF1\x3F", 8) + b.substr(8); }},
      {"empty file", 3, [](std::string& b) { b.clear(); }},
      {"three bytes", 3, [](std::string& b) { b.resize(3); }},
      {"header only", 3, [](std::string& b) { b.resize(12); }},
      {"cut in the group table", 3, [](std::string& b) { b.resize(300); }},
      {"cut in the records", 4, [](std::string& b) { b.resize(536); }},
      {"binary noise", 3, [](std::string& b) {
         // Starts at 4 to leave the revision intact, so that the noise gets past that check and
         // meets the later ones.
         for (size_t i = 4; i < b.size(); ++i) b[i] = static_cast<char>(i * 37 + 11);
       }},
      {"no cyphers at all", 3, [](std::string& b) { put32(b, 4, 0); }},
      {"group table past the end", 3, [](std::string& b) { put32(b, 8, 100000); }},
      {"group table before the header's end", 3, [](std::string& b) { put32(b, 8, 4); }},
      {"step count above the record", 3, [](std::string& b) { put16(b, GROUP1 + 8, 2); }},
      {"step count of zero", 3, [](std::string& b) { put16(b, GROUP1 + 8, 0); }},
      {"record size 0", 3, [](std::string& b) { put16(b, GROUP1 + 14, 0); }},
      {"record size 33", 3, [](std::string& b) { put16(b, GROUP1 + 14, 33); }},
      {"negative record size", 3, [](std::string& b) { put16(b, GROUP1 + 14, -2); }},
      {"record offset past the end", 4, [](std::string& b) { put32(b, GROUP2 + 16, 100000); }},
      {"negative record offset", 4, [](std::string& b) { put32(b, GROUP2 + 16, -8); }},
      {"number no group covers", 4, [](std::string& b) {
         // Group 2 no longer covers 4, but the highest number still admits it, so the request is
         // not refused as too high and the search through the groups must come up empty.
         put32(b, GROUP2, 6);
         put32(b, GROUP2 + 4, 6);
         put32(b, 4, 7);
       }},
      {"huge count, number in no group", 4, [](std::string& b) {
         // The largest 32-bit signed value, so adding one to it in a range check would overflow.
         put32(b, 4, 2147483647);
         put32(b, GROUP2, 5);
         put32(b, GROUP2 + 4, 2147483646);
       }},
      {"step value above 25", 3, [](std::string& b) { b[534] = '\xF8'; }},
      {"cycle shorter than its group", 4, [](std::string& b) { b[535] = '\x18'; b[536] = 0; }},
  };
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::Session s;
    SetUp();
    s.write_file("ZEPHRAN/ZEPHRAN.DAT", small_database());
    // A good load comes first, so that values left over from cypher 1 would show up in the
    // comparison with the built-in ones.
    ASSERT_EQ(cypher::load_cypher(1), 0);
    std::string db = small_database();
    c.spoil(db);
    s.write_file("ZEPHRAN/ZEPHRAN.DAT", db);
    cypher::cypher_state().cypher_changed = 0;
    platform::headless_push_keys({SHOT, ui::key::ENTER});
    EXPECT_EQ(cypher::load_cypher(c.number), -1);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_TRUE(shots()[0].has("is either Corrupted")) << shots()[0].dump();
    EXPECT_TRUE(shots()[0].has("Your Cypher Database \"ZEPHRAN.DAT\""));
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_EQ(values(), builtin()) << "no stale values";
    EXPECT_EQ(text::values().char_value['B'], 20);
    EXPECT_EQ(cypher::cypher_state().number, 6);
    EXPECT_EQ(cypher::cypher_state().cycle_text, "11");
    EXPECT_EQ(cypher::cypher_state().cypher_changed, 1);
  }
}

TEST_F(CypherTest, NextAndPreviousCypher) {
  install_database(small_database());
  ASSERT_EQ(cypher::load_cypher(1), 0);
  cypher::cypher_state().cypher_changed = 0;
  // Stepping back from cypher 1 is no error: it returns 0 and loads nothing, so no changed mark
  // appears. Stepping past the highest number, further down, returns -1 and shows a box.
  EXPECT_EQ(cypher::previous_cypher(), 0) << "nothing before cypher 1";
  EXPECT_EQ(cypher::cypher_state().cypher_changed, 0) << "nothing loaded";
  EXPECT_EQ(cypher::next_cypher(), 0);
  EXPECT_EQ(cypher::cypher_state().number, 2);
  EXPECT_EQ(cypher::cypher_state().cycle_text, "3 ");
  EXPECT_EQ(cypher::next_cypher(), 0);
  EXPECT_EQ(cypher::next_cypher(), 0);
  EXPECT_EQ(cypher::cypher_state().number, 4);
  platform::headless_push_keys({SHOT, ui::key::ENTER});
  EXPECT_EQ(cypher::next_cypher(), -1);
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_TRUE(shots()[0].has("Request Exceeds Maximum Number"));
  // The refused step must not move the number, or the step back that follows would not arrive at
  // 3.
  EXPECT_EQ(cypher::cypher_state().number, 4);
  EXPECT_EQ(cypher::previous_cypher(), 0);
  EXPECT_EQ(cypher::cypher_state().number, 3);
  // Number 3 here is the cycle {11}, the same one the built-in cypher uses.
  EXPECT_EQ(values(), builtin());
}

}  // namespace
