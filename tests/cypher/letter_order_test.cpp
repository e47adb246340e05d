// The pure steps of a cypher: letter orders, the texts shown for a cycle,
// the 5-bit records, the hand-over to the value tables, and the builder's
// choice and numbering of cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cypher/cypher.h"
#include "cypher_fixture.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

using cypher::StepList;
using cyphertest::CypherTest;

// One row of the table. A null order means that the letter order is not compared for these steps.
// The iteration text reads the steps as a number in base 25 whose digits run from 1 to 25, with
// commas at the thousands: 3 5 gives 3 * 25 + 5 = 80, and 1 25 25 gives (1 * 25 + 25) * 25 + 25 =
// 1,275.
struct OrderCase {
  StepList steps;
  const char* order;
  const char* cycle;
  const char* iteration;
};

TEST(LetterOrder, OrdersAndTextsOfCycles) {
  const OrderCase cases[] = {
      {{11}, "ALWHSDOZKVGRCNYJUFQBMXITEP", "11 ", "11"},
      {{1}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "1 ", "1"},
      {{25}, "AZYXWVUTSRQPONMLKJIHGFEDCB", "25 ", "25"},
      {{3, 5}, "ADILQTYBGJORWZEHMPUXCFKNSV", "3 5 ", "80"},
      {{1, 25, 25}, nullptr, "1 25 25 ", "1,275"},
      {{1, 1, 1, 1, 1}, nullptr, "1 1 1 1 1 ", "406,901"},
      {{25, 25, 25, 25, 25}, nullptr, "25 25 25 25 25 ", "10,172,525"},
      {{2, 3, 0, 7}, nullptr, "2 3 ", "53"},  // a 0 ends the cycle
      {{}, nullptr, "", "0"},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.cycle);
    if (c.order) {
      EXPECT_EQ(cypher::letter_order(c.steps, static_cast<int>(c.steps.size())), c.order);
      int16_t v[26] = {};
      cypher::build_letter_order(c.steps, static_cast<int>(c.steps.size()), v);
      // The values are the inverse of the order string: the letter at index i must hold i + 1. For
      // step 11, L stands second and so holds 2.
      for (int i = 0; i < 26; ++i) EXPECT_EQ(v[c.order[i] - 'A'], i + 1) << c.order[i];
    }
    EXPECT_EQ(cypher::cycle_text_of(c.steps), c.cycle);
    EXPECT_EQ(cypher::iteration_text_of(c.steps), c.iteration);
  }
}

TEST(LetterOrder, StepElevenIsTheBuiltInCypher) {
  int16_t v[26] = {};
  cypher::build_letter_order({11}, 1, v);
  EXPECT_TRUE(std::equal(v, v + 26, cypher::BUILTIN_VALUES));
  EXPECT_EQ(cypher::BUILTIN_VALUES['P' - 'A'], 26);
}

TEST(LetterOrder, RevisitedLetterKeepsLaterPlaceAndUnvisitedKeepsOldValue) {
  // The step 13 only ever visits A and N.
  int16_t v[26];
  // A different old value for each letter, 100 for A up to 125 for Z, shows which letters the walk
  // left alone.
  for (int i = 0; i < 26; ++i) v[i] = 100 + i;
  // Adding 13 and wrapping after Z goes back and forth between two letters. A takes the odd places
  // up to 25 and N the even ones up to 26, and the last visit is the one that stays.
  cypher::build_letter_order({13}, 1, v);
  EXPECT_EQ(v['A' - 'A'], 25);
  EXPECT_EQ(v['N' - 'A'], 26);
  EXPECT_EQ(v['B' - 'A'], 101);
  EXPECT_EQ(v['Z' - 'A'], 125);
}

TEST(StepRecords, FiveBitValuesMostSignificantBitFirst) {
  struct Case {
    StepList steps;
    int size;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {{11}, 1, {0x58}},
      {{3, 5}, 2, {0x19, 0x40}},
      {{25, 1, 31, 7}, 2, {0xC8, 0x7E}},  // the fourth value does not fit
      {{1, 2, 3, 4, 5, 6, 7, 8}, 5, {0x08, 0x86, 0x42, 0x98, 0xE8}},
  };
  for (const Case& c : cases) {
    // The values run on across byte borders and zero bits fill the end: 3 and 5 are 00011 00101,
    // which packs to 00011001 01000000, or 0x19 0x40.
    std::vector<uint8_t> packed = cypher::pack_steps(c.steps, c.size);
    EXPECT_EQ(packed, c.bytes) << cypher::cycle_text_of(c.steps);
    // Two bytes hold 16 / 5 = 3 whole values, so of 25, 1, 31, 7 the first three come back and the
    // 7 is lost. The list read back has 32 places whatever was asked for, with zeros after the
    // last value.
    int fits = std::min<int>(static_cast<int>(c.steps.size()), c.size * 8 / 5);
    StepList back = cypher::unpack_steps(c.bytes.data(), c.size, fits);
    ASSERT_EQ(back.size(), 32u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(back[i], i < fits ? c.steps[i] : 0) << i;
  }
  // Asking for more values than the record holds reads zeros, not memory
  // beyond it.
  uint8_t one = 0xFF;
  // The first five bits of 0xFF give 31. The second value has three bits left, 111, and two zeros
  // for the missing ones: 11100 is 28.
  StepList s = cypher::unpack_steps(&one, 1, 3);
  EXPECT_EQ(s[0], 31);
  EXPECT_EQ(s[1], 28);
  EXPECT_EQ(s[2], 0);
}

TEST_F(CypherTest, ApplyingLetterValuesClearsEveryOtherCharacter) {
  for (int hyphen = 0; hyphen <= 1; ++hyphen) {
    SCOPED_TRACE(hyphen);
    text::ValueTables& t = text::values();
    // The mode has to be set before the values are applied, because applying them is what writes
    // the hyphen's word entry.
    t.hyphen_mode = static_cast<int16_t>(hyphen);
    t.char_value['#'] = t.word_char['#'] = 7;
    t.char_value[200] = t.word_char[200] = 3;
    cypher::apply_letter_values(cypher::BUILTIN_VALUES);
    for (int c = 0; c < 256; ++c) {
      bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (letter) {
        // Clearing bit 32 folds a small letter onto its capital, so both cases index the same
        // value.
        int16_t v = cypher::BUILTIN_VALUES[(c & ~32) - 'A'];
        EXPECT_EQ(t.char_value[c], v) << c;
        EXPECT_EQ(t.word_char[c], v) << c;
      } else {
        EXPECT_EQ(t.char_value[c], 0) << c;
        int word = c == '\'' ? 1 : c == '-' ? hyphen : 0;
        EXPECT_EQ(t.word_char[c], word) << c;
      }
    }
  }
}

// Every step list of the length, checked the slow way through letter_order.
std::vector<StepList> brute_force_cycles(int k) {
  std::vector<StepList> out;
  // Starts at all ones and counts upwards with the last step moving fastest, which yields the
  // lists in rising iteration order. full_cycles must match that order as well as the contents.
  // Four steps make 25 to the 4th, or 390,625 lists.
  StepList s(k, 1);
  for (;;) {
    std::string order = cypher::letter_order(s, k);
    std::set<char> letters(order.begin(), order.end());
    bool minimal = true;
    for (int p = 1; p < k && minimal; ++p) {
      // Only a divisor of k can be the length of a part that fills the list by repeating. {3, 5,
      // 3, 5} is dropped at p = 2, as it is the cypher of {3, 5}.
      if (k % p) continue;
      bool repeats = true;
      for (int i = p; i < k; ++i) repeats = repeats && s[i] == s[i - p];
      minimal = !repeats;
    }
    if (letters.size() == 26 && minimal) out.push_back(s);
    // Carries like an odometer: {1, 25} becomes {2, 1}. When every place was 25, i falls below 0
    // and the count is over.
    int i = k - 1;
    while (i >= 0 && s[i] == 25) s[i--] = 1;
    if (i < 0) break;
    ++s[i];
  }
  return out;
}

TEST(DatabaseBuilder, CyclesOfOneToFourStepsAreAllFullCyclesInIterationOrder) {
  const std::vector<StepList> singles = cypher::full_cycles(1);
  std::vector<int> steps;
  for (const StepList& s : singles) steps.push_back(s[0]);
  // A single step reaches all 26 letters when it shares no factor with 26, which rules out the
  // even steps and 13.
  EXPECT_EQ(steps, (std::vector<int>{1, 3, 5, 7, 9, 11, 15, 17, 19, 21, 23, 25}));
  for (int k = 2; k <= 4; ++k) {
    SCOPED_TRACE(k);
    std::vector<StepList> found = cypher::full_cycles(k);
    EXPECT_EQ(found, brute_force_cycles(k));
    EXPECT_FALSE(found.empty());
  }
  // A repeated single step is the single step's cypher, not a new one.
  std::vector<StepList> pairs = cypher::full_cycles(2);
  EXPECT_EQ(std::count(pairs.begin(), pairs.end(), StepList{11, 11}), 0);
  EXPECT_EQ(std::count(pairs.begin(), pairs.end(), StepList{3, 5}), 1);
  EXPECT_TRUE(cypher::full_cycles(0).empty());
}

int32_t get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  // Builds the number from the highest byte down, as the lowest is stored first. The cast to
  // uint8_t keeps a byte above 0x7F from spreading its sign over the rest.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return static_cast<int32_t>(v);
}
int16_t get16(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

TEST(DatabaseBuilder, LayoutGroupsCyclesByLengthAndNumbersThemInOrder) {
  const std::string db = cypher::build_database(4);
  EXPECT_EQ(db.substr(0, 4), std::string("\x7B\x14\x8E\x3F"));
  EXPECT_EQ(get32(db, 8), 12);
  int32_t next = 1;
  // Where the first step record must start: after the 12 leading bytes and 26 group entries of 20
  // bytes each, at 532. From here end moves past each group's records.
  size_t end = 12 + 26 * 20;
  for (int k = 1; k <= 26; ++k) {
    SCOPED_TRACE(k);
    size_t g = 12 + (k - 1) * 20;
    int32_t first = get32(db, g), last = get32(db, g + 4);
    int16_t record = get16(db, g + 14);
    EXPECT_EQ(get16(db, g + 8), k);
    // A record must have room for k values of 5 bits: four steps need 20 bits, so at least 3
    // bytes.
    EXPECT_GE(record * 8, 5 * k);
    EXPECT_LE(record, 32);
    if (k > 4) {
      EXPECT_LT(last, first) << "an empty group covers nothing";
      continue;
    }
    std::vector<StepList> cycles = cypher::full_cycles(k);
    EXPECT_EQ(first, next);
    EXPECT_EQ(last, next + static_cast<int32_t>(cycles.size()) - 1);
    EXPECT_EQ(static_cast<size_t>(get32(db, g + 16)), end);
    for (size_t i = 0; i < cycles.size(); ++i) {
      StepList s = cypher::unpack_steps(reinterpret_cast<const uint8_t*>(db.data()) + end + i * record,
                                        record, k);
      // Unpacking gives 32 places, so the list is cut to its k steps before it is compared.
      EXPECT_EQ(StepList(s.begin(), s.begin() + k), cycles[i]);
    }
    end += cycles.size() * record;
    next = last + 1;
  }
  EXPECT_EQ(get32(db, 4), next) << "one more than the highest number";
  EXPECT_EQ(db.size(), end);
}

}  // namespace
