// Value sets: the built-in sets on words of their alphabets, the reader of
// users' set files (good and bad lines), what applying a set does to the
// value tables, keeping the choice in the options, and the screens.
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/value_sets.h"
#include "cypher_fixture.h"
#include "platform/testing.h"
#include "startup/main_menu.h"
#include "engine/text/charset.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

using core::Charset;
using cyphertest::CypherTest;
using cyphertest::SHOT;
using cyphertest::shots;

// A text centred in the cypher box's 55 columns, blank-filled.
std::string centred55(const std::string& s) {
  // The 27 characters of "Value Set = Hebrew Standard" start after 27 - 13 = 14 blanks. The resize
  // fills the line to 55 or cuts a longer one.
  int lead = 27 - static_cast<int>(s.size()) / 2;
  std::string out = std::string(lead > 0 ? lead : 0, ' ') + s;
  out.resize(55, ' ');
  return out;
}

// Starts each test with no value set in use and with default options, and leaves things that way,
// since both live outside the fixture and would carry over into the next test.
class ValueSetTest : public CypherTest {
 protected:
  void SetUp() override {
    CypherTest::SetUp();
    cypher::forget_value_set();
    core::options() = core::Options{};
  }
  void TearDown() override {
    // The set and the options are cleared while the base fixture is still up, the reverse of the
    // order in SetUp().
    cypher::forget_value_set();
    core::options() = core::Options{};
    CypherTest::TearDown();
  }

  // The total of a UTF-8 word under the tables, after the loader's
  // conversion into the character set.
  static uint32_t total(const std::string& utf8, Charset charset) {
    // The text has to be converted into the same character set the tables were filled for, because
    // the tables are indexed by character code. If nothing was converted, the bytes are used as
    // they are.
    const text::Utf8Conversion c = text::convert_utf8(utf8.data(), utf8.size(), charset);
    const std::string codes = c.converted ? c.bytes : utf8;
    uint32_t sum = 0;
    // The loop variable is unsigned, so a code such as 0x80 indexes entry 128 and not a negative
    // one. God in english-ordinal adds up 7 + 15 + 4 = 26.
    for (unsigned char ch : codes) sum += text::values().char_value[ch];
    return sum;
  }
  static const cypher::ValueSet& builtin(const char* name) {
    const cypher::ValueSet* s = cypher::find_builtin_value_set(name);
    // A function that returns a value cannot use ASSERT, so a missing name is recorded here and
    // the empty static set gives the caller a reference that stays valid.
    EXPECT_NE(s, nullptr) << name;
    static const cypher::ValueSet none;
    return s ? *s : none;
  }
};

TEST_F(ValueSetTest, BuiltInSetsValueWordsOfTheirAlphabets) {
  struct Case {
    const char* set;
    Charset charset;
    const char* word;
    uint32_t value;
  };
  // The totals can be worked out by hand. In hebrew-standard the first word is 2 + 200 + 1 + 300 +
  // 10 + 400 = 913, and the pointed spelling must give the same. In english-standard Zoë is 800 +
  // 60 + 5 = 865, the last letter counting as e.
  const Case cases[] = {
      {"hebrew-standard", Charset::hebrew, "בראשית", 913},
      {"hebrew-standard", Charset::hebrew, "בְּרֵאשִׁ֖ית", 913},  // pointed, with a cantillation mark
      {"hebrew-standard", Charset::hebrew, "הארץ", 296},         // final tsadi as tsadi
      {"hebrew-standard", Charset::hebrew, "ﬁאלהים", 86},        // a Latin ligature counts nothing
      {"hebrew-great", Charset::hebrew, "הארץ", 1106},           // final tsadi 900
      {"hebrew-great", Charset::hebrew, "אלהים", 646},           // final mem 600
      {"hebrew-ordinal", Charset::hebrew, "אלהים", 41},
      {"hebrew-reduced", Charset::hebrew, "תורה", 17},
      {"hebrew-reduced", Charset::hebrew, "אלהים", 14},
      {"atbash", Charset::hebrew, "אלהים", 560},
      {"greek", Charset::greek, "Ἰησοῦς", 888},
      {"greek", Charset::greek, "λόγος", 373},
      {"greek", Charset::greek, "ΛΟΓΟΣ", 373},
      {"english-ordinal", Charset::latin, "God", 26},
      {"english-reduction", Charset::latin, "God", 17},
      {"english-reverse", Charset::latin, "God", 55},
      {"sumerian", Charset::latin, "God", 156},
      {"english-standard", Charset::latin, "God", 71},
      {"english-standard", Charset::latin, "Zoë", 865},  // an accented letter takes its letter's value
      {"english-ordinal", Charset::hebrew, "God", 26},    // code page 862 holds the Latin letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.word);
    // Without a table argument the set goes into the run's own tables, which are the ones total()
    // reads. Each case replaces the set of the case before.
    cypher::apply_value_set(builtin(c.set), c.charset);
    EXPECT_EQ(total(c.word, c.charset), c.value);
  }
}

TEST_F(ValueSetTest, ApplyingASetReplacesTheCypherAndKeepsApostropheAndHyphenRules) {
  text::values().char_value[static_cast<uint8_t>('#')] = 7;  // a hand assignment made before
  text::values().word_char[static_cast<uint8_t>('#')] = 7;
  for (int hyphen : {0, 1}) {
    SCOPED_TRACE(hyphen);
    // The hyphen mode is set first because applying the set writes the hyphen's word entry from
    // it.
    text::set_hyphen_mode(hyphen);
    cypher::apply_value_set(builtin("hebrew-standard"), Charset::hebrew);
    const text::ValueTables& t = text::values();
    EXPECT_EQ(t.char_value[static_cast<uint8_t>('A')], 0) << "Latin letters are not of the set";
    EXPECT_EQ(t.word_char[static_cast<uint8_t>('A')], 0);
    EXPECT_EQ(t.char_value[static_cast<uint8_t>('#')], 0) << "hand assignments are cleared";
    EXPECT_EQ(t.char_value[128], 1) << "alef";
    EXPECT_EQ(t.char_value[138], 20) << "final kaf";
    EXPECT_EQ(t.char_value[154], 400) << "tav";
    // A letter of the set needs a word entry as well as a value, since the two tables are filled
    // separately.
    EXPECT_NE(t.word_char[154], 0);
    EXPECT_EQ(t.char_value[static_cast<uint8_t>('\'')], 0);
    EXPECT_EQ(t.word_char[static_cast<uint8_t>('\'')], 1);
    EXPECT_EQ(t.word_char[static_cast<uint8_t>('-')], hyphen);
  }
  // Puts the mode at 1 whatever the last pass of the loop used.
  text::set_hyphen_mode(1);
}

TEST_F(ValueSetTest, PlacementCountsTheLettersACharacterSetLacks) {
  struct Case {
    const char* set;
    Charset charset;
    int placed, not_placed;
  };
  // In each row placed and not_placed add up to the number of entries in the set: 30 for greek, 27
  // for hebrew-standard, 26 for english-ordinal. The 27 are the 22 Hebrew letters and the 5 final
  // forms.
  const Case cases[] = {
      // The Greek set holds digamma, stigma, koppa (two forms) and sampi.
      {"greek", Charset::greek, 30, 0},
      {"hebrew-standard", Charset::hebrew, 27, 0},
      {"hebrew-standard", Charset::latin, 0, 27},
      {"english-ordinal", Charset::greek, 26, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    const cypher::Placement p = cypher::value_set_placement(builtin(c.set), c.charset);
    EXPECT_EQ(p.placed, c.placed);
    EXPECT_EQ(p.not_placed, c.not_placed);
  }
}

TEST_F(ValueSetTest, SetFileLines) {
  using F = cypher::SetFault;
  // One file and what its reading must report. The line counts from 1 and includes empty lines and
  // comments. It is 0 when there is no fault or when the fault concerns the file as a whole, such
  // as empty or too large.
  struct Case {
    const char* name;
    std::string bytes;
    F fault;
    int line;
    size_t entries;
  };
  // Some rows mark exact borders: 100,000,000 is the highest value taken, and leading zeros do not
  // make a value too long. A # opens a comment at the start of a line or after a blank, yet "# 5"
  // gives the # itself a value. The binary row passes its length of 10, as the zero byte would
  // otherwise end the string early.
  const Case cases[] = {
      {"good", "A 1\nב 2\nΓ 3\n", F::none, 0, 3},
      {"blanks, tabs, CR LF, empty lines, BOM", "\xEF\xBB\xBF  A\t 1 \r\n\r\n\nB 002\n", F::none, 0, 2},
      {"decomposed accent is one character", "e\xCC\x81 5\n", F::none, 0, 1},
      {"value 999 and 0", "A 999\nB 0\n", F::none, 0, 2},
      {"no final line end", "A 1", F::none, 0, 1},
      {"empty file", "", F::empty, 0, 0},
      {"only blanks", "  \n\n", F::empty, 0, 0},
      {"no value", "A 1\nB\n", F::bad_line, 2, 0},
      {"two characters", "AB 1\n", F::bad_line, 1, 0},
      {"a word after the value", "A 1 x\n", F::bad_line, 1, 0},
      {"a negative value", "A -1\n", F::bad_line, 1, 0},
      {"value first", "1 A\n", F::bad_line, 1, 0},
      {"value over 100,000,000", "A 1\nB 2\nC 100000001\n", F::value_too_large, 3, 0},
      {"long value", "A 00000000000000000000012\n", F::none, 0, 1},
      {"huge value", "A 99999999999999999999\n", F::value_too_large, 1, 0},
      {"duplicate", "A 1\nB 2\nA 3\n", F::duplicate, 3, 0},
      {"the other case is no duplicate", "A 1\na 2\n", F::none, 0, 2},
      {"unknown character", "A 1\n\xE4\xB8\x80 5\n", F::unknown_character, 2, 0},
      {"a mark alone", "\xCC\x81 5\n", F::unknown_character, 1, 0},
      {"apostrophe", "' 5\n", F::reserved_character, 1, 0},
      {"hyphen", "- 5\n", F::reserved_character, 1, 0},
      {"broken UTF-8", "A 1\n\xD7 5\n", F::not_utf8, 2, 0},
      {"over-long form", "\xC0\xC1 5\n", F::not_utf8, 1, 0},
      {"lone surrogate", "\xED\xA0\x80 5\n", F::not_utf8, 1, 0},
      {"binary", std::string("A 1\n\0\x01\x02 3\n", 10), F::not_utf8, 2, 0},
      {"oversized", std::string(cypher::kMaxSetFileSize + 1, '\n'), F::too_large, 0, 0},
      {"comments", "# my own set\nA 1  # alef\n\n#B 2\n  # C 3\n", F::none, 0, 1},
      {"a line valuing the #", "# 5\n", F::none, 0, 1},
      {"a value of 100,000,000", "A 100000000\n", F::none, 0, 1},
      {"a ten-digit value", "A 1000000000\n", F::value_too_large, 1, 0},
      {"a comment without a blank is part of the line", "A 1#x\n", F::bad_line, 1, 0},
      {"base alone", "base hebrew-standard\n", F::none, 0, 27},
      {"base and a changed letter", "base hebrew-standard\n\xD7\x90 1000\n", F::none, 0, 27},
      {"base and a new letter", "A 1\nbase greek\n", F::none, 0, 31},
      {"base naming no method", "A 1\nbase hebrew\n", F::bad_base, 2, 0},
      {"base without a name", "base\n", F::bad_line, 1, 0},
      {"base twice", "base atbash\n\nbase albam\n", F::repeated, 3, 0},
      {"rule naming no rule", "\nrule square\nA 1\n", F::bad_rule, 2, 0},
      {"rule twice", "rule building\nrule none\nA 1\n", F::repeated, 2, 0},
      {"a rule without letters", "rule building\n", F::empty, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cypher::SetRead r = cypher::parse_value_set(c.bytes, "MINE");
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.line, c.line);
    // With a base the count includes the base's letters. A line for a letter the base already has
    // changes it and leaves 27, while a letter new to greek makes 30 + 1 = 31, even when its line
    // comes before the base line.
    EXPECT_EQ(r.set.entries.size(), c.entries) << "a faulty set keeps nothing";
  }
  // A duplicate is reported at the later line, 3, while the message also names the line that gave
  // the character first. The read result must therefore carry both.
  const cypher::SetRead dup = cypher::parse_value_set("A 1\nB 2\nA 3\n", "MINE");
  EXPECT_EQ(cypher::value_set_fault_lines(dup, "MINE"),
            (std::vector<std::string>{"Value Set File \"MINE.VAL\"", "Line 3: Character Given on Line 1"}));
  const cypher::SetRead big = cypher::parse_value_set("A 1\nC 100000001\n", "MINE");
  // Index 0 is the title with the file's name, and index 1 is the line that describes the fault.
  EXPECT_EQ(cypher::value_set_fault_lines(big, "MINE")[1], "Line 2: Value Over 100,000,000");
}

TEST_F(ValueSetTest, ASetFileStartsFromABuiltInMethodWithItsOwnRule) {
  // Hebrew Great with alef 1000 and the building rule.
  const cypher::SetRead r =
      cypher::parse_value_set("# mine\nbase hebrew-great\nrule building\n\xD7\x90 1000 # alef\n", "MINE");
  ASSERT_EQ(r.fault, cypher::SetFault::none);
  EXPECT_EQ(r.set.base, "hebrew-great");
  EXPECT_EQ(r.set.rule, engine::WordRule::building);
  // The file's line for alef replaces the base's entry in its place, so there are still 27 entries
  // and alef is still the first.
  ASSERT_EQ(r.set.entries.size(), 27u);
  EXPECT_EQ(r.set.entries[0].character, U'\u05D0');
  EXPECT_EQ(r.set.entries[0].value, 1000u);
  EXPECT_EQ(r.set.entries[1].value, 2u) << "bet as the base has it";
  // A final form stands right after its ordinary letter. Kaf and final kaf are entries 10 and 11,
  // lamed is 12 and mem 13, which puts final mem at 14.
  EXPECT_EQ(r.set.entries[14].character, U'\u05DD');
  EXPECT_EQ(r.set.entries[14].value, 600u) << "final mem of the great method";
  // Every value here is below 65,536, the largest being 1000, so it is the rule alone that makes
  // the answer false.
  EXPECT_FALSE(cypher::set_fits_16_bits(r.set)) << "a rule";
  // The base's rule unless the file gives one.
  const cypher::SetRead digit = cypher::parse_value_set("base hebrew-integral-reduced\n", "MINE");
  EXPECT_EQ(digit.set.rule, engine::WordRule::digit_root);
  // Writing "rule none" is different from giving no rule: it switches off the rule that would have
  // come from the base.
  const cypher::SetRead plain = cypher::parse_value_set("base hebrew-integral-reduced\nrule none\n", "MINE");
  EXPECT_EQ(plain.set.rule, engine::WordRule::none);
  // The words of the faults, with their lines.
  const struct {
    const char* bytes;
    const char* line;
  } faults[] = {
      {"A 1\nbase hebrew\n", "Line 2: base Names No Built-in Method"},
      {"A 1\n\nrule square\n", "Line 3: rule Names No Word Rule"},
      {"base atbash\nbase albam\n", "Line 2: Given Before on Line 1"},
  };
  for (const auto& f : faults)
    EXPECT_EQ(cypher::value_set_fault_lines(cypher::parse_value_set(f.bytes, "MINE"), "MINE")[1], f.line);
}

TEST_F(ValueSetTest, ValuesBeyond16BitsKeepTheirLowBitsInTheWorkbenchTables) {
  // The three values lie around the 16-bit limit: 65535 fits, 65536 leaves 0 and 65537 leaves 1
  // when only the low 16 bits are kept.
  const cypher::SetRead r = cypher::parse_value_set("A 65536\nB 65537\nC 65535\n", "BIG");
  ASSERT_EQ(r.fault, cypher::SetFault::none);
  EXPECT_FALSE(cypher::set_fits_16_bits(r.set));
  cypher::apply_value_set(r.set, Charset::latin);
  const text::ValueTables& t = text::values();
  EXPECT_EQ(t.char_value[static_cast<uint8_t>('A')], 0);
  // The word entry must not be taken from the shortened value. With 0 there, A would no longer
  // count as a letter in a word.
  EXPECT_NE(t.word_char[static_cast<uint8_t>('A')], 0) << "still a letter of the set";
  EXPECT_EQ(t.char_value[static_cast<uint8_t>('B')], 1);
  EXPECT_EQ(t.char_value[static_cast<uint8_t>('C')], 65535);
  // The batch mode's table holds them whole.
  const engine::LetterTable whole = cypher::letters_of_set(r.set, Charset::latin, true);
  // The file values only the capital A, so this also shows that the small letter takes the value
  // of its other case in this table.
  EXPECT_EQ(whole.value[static_cast<uint8_t>('a')], 65536u);
  EXPECT_EQ(whole.value[static_cast<uint8_t>('B')], 65537u);
}

TEST_F(ValueSetTest, UsersSetFileGivesBothCasesAndAccentedLetters) {
  // Both cases of A have lines with different values, B has a line for one case only, and alpha is
  // given as a small letter. This lets the checks tell a character's own line from a value
  // borrowed from another form.
  const cypher::SetRead r = cypher::parse_value_set("A 10\na 11\nB 20\nα 1\n", "MINE");
  ASSERT_EQ(r.fault, cypher::SetFault::none);
  cypher::apply_value_set(r.set, Charset::latin);
  const text::ValueTables& t = text::values();
  EXPECT_EQ(t.char_value[static_cast<uint8_t>('A')], 10);
  EXPECT_EQ(t.char_value[static_cast<uint8_t>('a')], 11) << "its own line wins";
  EXPECT_EQ(t.char_value[static_cast<uint8_t>('b')], 20) << "the other case";
  // The accented small letter follows the small a with 11 and not the capital with 10, so the case
  // is kept when the accent is dropped.
  EXPECT_EQ(t.char_value[0x84], 11) << "a umlaut takes a's value";
  EXPECT_EQ(t.char_value[0xE0], 1) << "code page 437 holds alpha";
  EXPECT_EQ(t.char_value[static_cast<uint8_t>('C')], 0);
  // The same set is applied again for another character set. It is placed afresh, and 0x80 now
  // stands for capital alpha.
  cypher::apply_value_set(r.set, Charset::greek);
  EXPECT_EQ(text::values().char_value[0x80], 1) << "capital alpha takes alpha's value";
  EXPECT_EQ(text::values().char_value[0xE1], 1) << "alpha with tonos";
}

TEST_F(ValueSetTest, FindingSetsByName) {
  session.write_file("ZEPHRAN/MINE.VAL", "A 5\n");
  // A file with a duplicate line, so that the lookup finds the file but reports the fault from
  // reading it.
  session.write_file("ZEPHRAN/BAD.VAL", "A 5\nA 6\n");
  struct Case {
    const char* name;
    cypher::SetFault fault;
    const char* set_name;
  };
  // Built-in names match in either case. Other names are put in capitals and may carry the .VAL
  // ending. A name that is well formed but has no file still comes back as OTHER, while paths,
  // drives, other endings, an 11-character name and an empty one are refused with no name at all.
  const Case cases[] = {
      {"hebrew-standard", cypher::SetFault::none, "hebrew-standard"},
      {"Hebrew-Standard", cypher::SetFault::none, "hebrew-standard"},
      {"mine", cypher::SetFault::none, "MINE"},
      {"MINE.VAL", cypher::SetFault::none, "MINE"},
      {"bad", cypher::SetFault::duplicate, "BAD"},
      {"other", cypher::SetFault::not_found, "OTHER"},
      {"MINE.TXT", cypher::SetFault::bad_name, ""},
      {"..\\MINE", cypher::SetFault::bad_name, ""},
      {"C:MINE", cypher::SetFault::bad_name, ""},
      {"toolongname", cypher::SetFault::bad_name, ""},
      {"", cypher::SetFault::bad_name, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cypher::SetRead r = cypher::find_value_set(c.name);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.set.name, c.set_name);
  }
  EXPECT_EQ(cypher::find_value_set("mine").set.entries.size(), 1u);
}

TEST_F(ValueSetTest, TheChoiceIsKeptInTheOptionsAndACypherLoadEndsIt) {
  // Two cyphers are enough here: 1 and 2 can be loaded, and 9 is above the highest and gets
  // refused.
  install_database(cypher::build_database_from({{{1}, {3}}}));
  ASSERT_EQ(cypher::load_cypher(1), 0);
  const uint32_t before = core::run_state().options_changed;
  // The character set is chosen before the set is used, because use_value_set takes no character
  // set of its own and alef is expected at 128 later on.
  core::options().charset = Charset::hebrew;
  cypher::use_value_set(builtin("hebrew-standard"));
  EXPECT_EQ(core::options().value_set, "hebrew-standard");
  EXPECT_GT(core::run_state().options_changed, before);
  // The text passed in applies when a cypher's letters are in use, where %ld takes the number.
  // With a value set in use the label names the set.
  EXPECT_EQ(cypher::cypher_label("Cypher = %ld"), "Value Set = hebrew-standard");
  EXPECT_EQ(text::values().char_value[static_cast<uint8_t>('A')], 0);

  // Loading a cypher goes back to its letters.
  ASSERT_EQ(cypher::load_cypher(2), 0);
  // Loading a cypher must undo the choice in three places: the set in use, the name kept in the
  // options and the tables. A value left at 128 would still count as alef.
  EXPECT_EQ(cypher::current_value_set(), nullptr);
  EXPECT_EQ(core::options().value_set, "");
  EXPECT_EQ(text::values().char_value[static_cast<uint8_t>('A')], 1);
  EXPECT_EQ(text::values().char_value[128], 0);
  EXPECT_EQ(cypher::cypher_label("Cypher = %ld"), "Cypher = 2");

  // A refused number leaves the set in use.
  cypher::use_value_set(builtin("hebrew-standard"));
  // The refusal opens a box that waits for a key, so ENTER has to be queued before the call.
  platform::headless_push_keys({ui::key::ENTER});
  EXPECT_EQ(cypher::load_cypher(9), -1);
  EXPECT_EQ(core::options().value_set, "hebrew-standard");

  // Previous at cypher 1 loads nothing but still ends the set.
  ASSERT_EQ(cypher::load_cypher(1), 0);
  cypher::use_value_set(builtin("hebrew-standard"));
  // The return value 0 means success although the number stays at 1. The letters of cypher 1 have
  // to be written back into the tables, which is why A is 1 again below.
  EXPECT_EQ(cypher::previous_cypher(), 0);
  EXPECT_EQ(cypher::current_value_set(), nullptr);
  EXPECT_EQ(text::values().char_value[static_cast<uint8_t>('A')], 1);
}

TEST_F(ValueSetTest, HandAssignmentsCountOnTopOfASet) {
  core::options().charset = Charset::hebrew;
  cypher::use_value_set(builtin("hebrew-standard"));
  // By code: 58 (the colon, as sof pasuq is read) = 5, confirmed.
  platform::headless_push_keys({ui::key::DOWN, ui::key::ENTER, '5', '8', ui::key::ENTER, '5', ui::key::ENTER,
                                ui::key::ENTER, ui::key::ESC, ui::key::ESC});
  cypher::set_char_value();
  EXPECT_EQ(text::values().char_value[static_cast<uint8_t>(':')], 5);
  EXPECT_EQ(text::values().char_value[0x80], 1) << "the set's letters stay";
  EXPECT_EQ(core::options().value_set, "hebrew-standard");
  // The word's 913 and the 5 just given to the colon. The sum goes over every code that has a
  // value, whether or not the set holds it.
  EXPECT_EQ(total("בראשית:", Charset::hebrew), 918u);
}

TEST_F(ValueSetTest, StartUpRestoresTheSetOrSaysWhyNot) {
  // The first line is good and the second is over the limit. A set read only in part would give A
  // 5, but a faulty file must not be used at all.
  session.write_file("ZEPHRAN/MINE.VAL", "A 5\nB 100000001\n");
  cypher::restore_value_set("english-ordinal", false);
  EXPECT_EQ(core::options().value_set, "english-ordinal");
  EXPECT_EQ(text::values().char_value[static_cast<uint8_t>('B')], 2);

  cypher::forget_value_set();
  // Forgetting the set is followed by writing the cypher's letters back, so that B goes from 2 to
  // 20 before the faulty file is tried. The check of B at the end then shows that the tables were
  // left with the cypher's values.
  cypher::apply_letter_values(cypher::cypher_state().letter_values);
  platform::headless_push_keys({SHOT, ui::key::ENTER});
  cypher::restore_value_set("MINE", false);
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_TRUE(shots()[0].has("Line 2: Value Over 100,000,000")) << shots()[0].dump();
  EXPECT_TRUE(shots()[0].has("The Value Set is Not Used"));
  // The name is dropped from the options as well, so a set that could not be read is not kept as
  // the choice.
  EXPECT_EQ(core::options().value_set, "");
  EXPECT_EQ(text::values().char_value[static_cast<uint8_t>('B')], 20) << "the built-in cypher's B";

  // No key is queued, and the count of shots stays at 1: with true as the second argument a
  // missing file is passed over without a box.
  cypher::restore_value_set("GONE", true);  // a first start shows nothing
  EXPECT_EQ(shots().size(), 1u);
  EXPECT_EQ(core::options().value_set, "");
}

TEST_F(ValueSetTest, SelectAValueSetFromTheCypherMenu) {
  core::options().charset = Charset::hebrew;
  fill_pattern();
  const std::vector<uint16_t> before = screen();
  // The second entry (Hebrew Standard), then the set's box.
  platform::headless_push_keys({SHOT, ui::key::DOWN, ui::key::ENTER, SHOT, ui::key::ENTER});
  startup::run_menu_item(5, 5);  // the Cypher pull-down
  ASSERT_EQ(shots().size(), 2u);
  EXPECT_TRUE(shots()[0].has("Hebrew Standard               hebrew-standard")) << shots()[0].dump();
  EXPECT_TRUE(shots()[0].has("A Value Set File of Your Own")) << shots()[0].dump();
  const cyphertest::Shot& box = shots()[1];
  EXPECT_EQ(box.text(7, 11, 55), centred55("Value Set = Hebrew Standard")) << box.dump();
  EXPECT_EQ(box.text(8, 11, 55), centred55("Short Name = hebrew-standard"));
  EXPECT_EQ(box.text(9, 11, 55), centred55("Character Set = Hebrew"));
  EXPECT_EQ(box.text(10, 11, 55), centred55("Letters Valued = 27   Not in this Character Set = 0"));
  // Entries fill the grid downwards, six to a column and ten screen columns apart: entry i, from
  // 0, is at row 12 + i % 6 and column 14 + 10 * (i / 6). Kaf is entry 10, so row 16 and column
  // 24. Tav is entry 26, so row 14 and column 54.
  EXPECT_EQ(box.text(12, 14, 9), "[\x80 = 001]") << "alef";
  EXPECT_EQ(box.text(13, 14, 9), "[\x81 = 002]") << "bet";
  EXPECT_EQ(box.text(16, 24, 9), "[\x8B = 020]") << "kaf";
  EXPECT_EQ(box.text(17, 24, 9), "[\x8A = 020]") << "final kaf after kaf";
  EXPECT_EQ(box.text(14, 54, 9), "[\x9A = 400]") << "tav";
  EXPECT_EQ(box.attribute(12, 14), 0x70);
  EXPECT_EQ(core::options().value_set, "hebrew-standard");
  EXPECT_EQ(text::values().char_value[0x80], 1);
  EXPECT_EQ(screen(), before) << "rows 0-23 restored";
  EXPECT_EQ(platform::headless_keys_left(), 0u);

  // Show Current Cypher (F7's box) now shows the set too; the first entry
  // of the menu goes back to the cypher's values.
  platform::headless_push_keys({SHOT, ui::key::ENTER});
  cypher::show_current_cypher();
  EXPECT_TRUE(shots().back().has("Short Name = hebrew-standard"));
  // The list opens on the entry in use, which is the second, so a single Up reaches the first.
  // Choosing it ends the set and opens the cypher's own box.
  platform::headless_push_keys({ui::key::UP, ui::key::ENTER, SHOT, ui::key::ENTER});
  cypher::select_value_set_dialog();
  EXPECT_TRUE(shots().back().has("Cypher Number = 6")) << shots().back().dump();
  EXPECT_EQ(core::options().value_set, "");
  EXPECT_EQ(text::values().char_value[static_cast<uint8_t>('A')], 1);
}

TEST_F(ValueSetTest, TheOtherMethodsOfAScriptAreListedAPageAtATime) {
  core::options().charset = Charset::hebrew;
  // The seventh entry, More Hebrew Methods; its second, hebrew-square.
  platform::headless_push_keys({ui::key::DOWN, ui::key::DOWN, ui::key::DOWN, ui::key::DOWN, ui::key::DOWN,
                                ui::key::DOWN, SHOT, ui::key::ENTER, SHOT, ui::key::DOWN, ui::key::ENTER, SHOT,
                                ui::key::ENTER});
  cypher::select_value_set_dialog();
  ASSERT_EQ(shots().size(), 3u);
  EXPECT_TRUE(shots()[0].has("Greek Isopsephy               greek")) << shots()[0].dump();
  EXPECT_TRUE(shots()[0].has("More Hebrew Methods ...")) << shots()[0].dump();
  EXPECT_TRUE(shots()[0].has("More English Methods ...")) << shots()[0].dump();
  EXPECT_TRUE(shots()[1].has("MORE HEBREW METHODS")) << shots()[1].dump();
  EXPECT_TRUE(shots()[1].has("Hebrew Integral Reduced       hebrew-integral-reduced")) << shots()[1].dump();
  EXPECT_EQ(core::options().value_set, "hebrew-square");
  // Tav 160000 does not fit three digits: thousands.
  EXPECT_EQ(shots()[2].text(14, 54, 9), "[\x9A= 160k]") << shots()[2].dump();
  EXPECT_EQ(shots()[2].text(13, 34, 9), "[\x8E= 1600]") << "mem: five digits";
  EXPECT_EQ(platform::headless_keys_left(), 0u);

  // The list opens on the entry that holds the set in use; its second page
  // through the entry after the sixteenth; the last of the second page.
  platform::headless_push_keys({SHOT, ui::key::ENTER, ui::key::UP, ui::key::UP, ui::key::ENTER, SHOT,
                                ui::key::UP, ui::key::ENTER, SHOT, ui::key::ENTER});
  cypher::select_value_set_dialog();
  // Shots add up over both calls: the first three are from above, 3 is the main list, 4 the second
  // page and 5 the box of the set.
  ASSERT_EQ(shots().size(), 6u);
  EXPECT_TRUE(shots()[4].has("albam")) << shots()[4].dump();
  EXPECT_FALSE(shots()[4].has("hebrew-square")) << shots()[4].dump();
  EXPECT_EQ(core::options().value_set, "ofanim");
  EXPECT_TRUE(shots()[5].has("Value Set = Ofanim")) << shots()[5].dump();
}

TEST_F(ValueSetTest, ShowCurrentCypherNamesTheWordRule) {
  core::options().charset = Charset::hebrew;
  cypher::use_value_set(*cypher::find_builtin_value_set("hebrew-integral-reduced"));
  platform::headless_push_keys({SHOT, ui::key::ENTER});
  cypher::show_current_cypher();
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_EQ(shots()[0].text(8, 11, 55), centred55("Short Name = hebrew-integral-reduced")) << shots()[0].dump();
  // The rule shares the line with the character set, so the grid still begins at row 12 as it does
  // for a set without a rule.
  EXPECT_EQ(shots()[0].text(9, 11, 55), centred55("Character Set = Hebrew   Word Rule = digit-root"));
  EXPECT_EQ(shots()[0].text(12, 14, 9), "[\x80 = 001]");
}

TEST_F(ValueSetTest, WordViewsHeaderKeepsTheLongestNameOnTheLine) {
  // The six blanks before the ending shrink to two here, so the blanks passed in do not fix the
  // gap.
  EXPECT_EQ(cypher::word_view_header_text("12", 6, "greek", "      ENTER to Exit"),
            "[ Word View ]  Line Value = 12  Values = greek  ENTER to Exit");
  // 4294967295 is the highest 32-bit value and so the widest number. Even with single blanks the
  // full line would take 13 + 1 + 23 + 1 + 34 + 1 + 13 = 86 columns, so the name has to be cut as
  // well.
  const std::string longest =
      cypher::word_view_header_text("4294967295", 6, "english-reverse-reduction", "      ENTER to Exit");
  EXPECT_LE(longest.size(), 80u) << longest;
  // Searching backwards from position 0 can match only at the start, so this is a test of the
  // prefix. It leaves open how much of the name is kept after "reverse".
  EXPECT_EQ(longest.rfind("[ Word View ] Line Value = 4294967295 Values = english-reverse", 0), 0u) << longest;
  EXPECT_EQ(longest.substr(longest.size() - 14), " ENTER to Exit");
  // This one fills the line exactly with double blanks: 13 + 2 + 16 + 2 + 34 + 2 + 11 = 80.
  // Nothing may be cut at that length.
  const std::string fits = cypher::word_view_header_text("376", 6, "english-reverse-reduction", "    ESC to Exit");
  EXPECT_EQ(fits, "[ Word View ]  Line Value = 376  Values = english-reverse-reduction  ESC to Exit");
}

TEST_F(ValueSetTest, ShowCurrentCypherPagesThroughALongSet) {
  std::string file;
  // 26 letters and the 9 digits 0 to 8 make 35 entries. A page holds 5 columns of 6, or 30, so 5
  // are left for a second page.
  for (char c = 'A'; c <= 'Z'; ++c) file += std::string(1, c) + " " + std::to_string(c - 'A' + 1) + "\n";
  for (char c = '0'; c <= '8'; ++c) file += std::string(1, c) + " " + std::to_string(100 + c - '0') + "\n";
  const cypher::SetRead r = cypher::parse_value_set(file, "LONG");
  ASSERT_EQ(r.fault, cypher::SetFault::none);
  cypher::use_value_set(r.set);
  // One ENTER for each page: the first turns to the second page and the next closes the box.
  platform::headless_push_keys({SHOT, ui::key::ENTER, SHOT, ui::key::ENTER});
  cypher::show_current_cypher();
  ASSERT_EQ(shots().size(), 2u);
  EXPECT_EQ(shots()[0].text(19, 11, 55), centred55("Press Any Key for More")) << shots()[0].dump();
  EXPECT_EQ(shots()[0].text(12, 14, 9), "[A = 001]");
  // Entry 29 counted from 0 is the digit 3 and takes the last cell, at row 17 and column 54. The
  // digit 4 then opens the next page at the first cell.
  EXPECT_EQ(shots()[0].text(17, 54, 9), "[3 = 103]") << "the thirtieth entry";
  EXPECT_EQ(shots()[1].text(12, 14, 9), "[4 = 104]") << shots()[1].dump();
  EXPECT_EQ(shots()[1].text(16, 14, 9), "[8 = 108]");
  // The second page must wipe the cells it does not fill, or entries of the first page would still
  // show there.
  EXPECT_EQ(shots()[1].text(17, 14, 9), "         ") << "the rest of the page is blank";
  EXPECT_EQ(shots()[1].text(19, 11, 55), centred55("Press Any Key to Return"));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST_F(ValueSetTest, ASetWithoutLettersInTheCharacterSetIsUsedWithANote) {
  // The options are at their defaults here, which the note shows to mean the Latin character set,
  // and that set has none of the 27 Hebrew letters. The choice is kept all the same, as the option
  // checked at the end shows.
  platform::headless_push_keys({ui::key::DOWN, ui::key::ENTER, SHOT, ui::key::ENTER, ui::key::ENTER});
  cypher::select_value_set_dialog();
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_TRUE(shots()[0].has("are in the Latin Character Set.")) << shots()[0].dump();
  EXPECT_EQ(core::options().value_set, "hebrew-standard");
}

TEST_F(ValueSetTest, AUsersFileFromTheHomeDirectory) {
  session.write_file("ZEPHRAN/MINE.VAL", "A 100\n");
  // The second line gives two characters where one is allowed, so the file is listed but cannot be
  // used.
  session.write_file("ZEPHRAN/BAD.VAL", "A 100\nZZ 3\n");
  // The last entry (Up wraps there), the file list (the parent entry, then
  // the files), BAD.VAL: its box, the menu again on the same entry,
  // MINE.VAL.
  platform::headless_push_keys({ui::key::UP, ui::key::ENTER, ui::key::DOWN, ui::key::ENTER, SHOT, ui::key::ENTER,
                                ui::key::ENTER, ui::key::DOWN, ui::key::DOWN, ui::key::ENTER, SHOT,
                                ui::key::ENTER});
  cypher::select_value_set_dialog();
  ASSERT_EQ(shots().size(), 2u);
  EXPECT_TRUE(shots()[0].has("Line 2: Not a Character and a Value")) << shots()[0].dump();
  EXPECT_TRUE(shots()[1].has("Value Set = MINE.VAL")) << shots()[1].dump();
  // The options keep the name without its ending, while the box shows it with .VAL.
  EXPECT_EQ(core::options().value_set, "MINE");
  EXPECT_EQ(text::values().char_value[static_cast<uint8_t>('a')], 100);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

}  // namespace
