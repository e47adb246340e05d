// The built-in methods against words valued by hand from each method's
// definition (the letter values written out in the comments), the word
// rules on their own, valuing UTF-8 with its per-letter breakdown, and a
// method's letter table for the codes of a character set.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/methods.h"

namespace {

struct Worked {
  const char* method;
  const char* word;
  uint64_t value;
};

// Worked by hand. Letters: ש shin, ל lamed, ו vav, ם final mem, א alef,
// ח het, ד dalet, י yod, ה he, מ mem.
const Worked kWorked[] = {
    // standard: ש300 ל30 ו6 ם40; א1 ח8 ד4; י10 ה5 ו6 ה5; מ40 ש300 י10 ח8
    {"hebrew-standard", "שלום", 376}, {"hebrew-standard", "אחד", 13},
    {"hebrew-standard", "יהוה", 26}, {"hebrew-standard", "משיח", 358},
    // great: final mem 600
    {"hebrew-great", "שלום", 936}, {"hebrew-great", "אחד", 13}, {"hebrew-great", "משיח", 358},
    // ordinal: ש21 ל12 ו6 ם13; מ13 ש21 י10 ח8
    {"hebrew-ordinal", "שלום", 52}, {"hebrew-ordinal", "אחד", 13}, {"hebrew-ordinal", "יהוה", 26},
    {"hebrew-ordinal", "משיח", 52},
    // reduced: ש3 ל3 ו6 ם4; י1
    {"hebrew-reduced", "שלום", 16}, {"hebrew-reduced", "יהוה", 17}, {"hebrew-reduced", "משיח", 16},
    // atbash: ש→ב2 ל→כ20 ו→פ80 מ→י10; א→ת400 ח→ס60 ד→ק100; י→מ40 ה→צ90
    {"atbash", "שלום", 112}, {"atbash", "אחד", 560}, {"atbash", "יהוה", 300}, {"atbash", "משיח", 112},
    // integral reduced: 376 → 16 → 7; 13 → 4; 26 → 8; 358 → 16 → 7
    {"hebrew-integral-reduced", "שלום", 7}, {"hebrew-integral-reduced", "אחד", 4},
    {"hebrew-integral-reduced", "יהוה", 8}, {"hebrew-integral-reduced", "משיח", 7},
    // square: 90000+900+36+1600; 1+64+16; 100+25+36+25
    {"hebrew-square", "שלום", 92536}, {"hebrew-square", "אחד", 81}, {"hebrew-square", "יהוה", 186},
    {"hebrew-square", "משיח", 91764},
    // cube: 27000000+27000+216+64000; 1+512+64; 1000+125+216+125
    {"hebrew-cube", "שלום", 27091216}, {"hebrew-cube", "אחד", 577}, {"hebrew-cube", "יהוה", 1466},
    {"hebrew-cube", "משיח", 27065512},
    // triangular: ש1095 ל105 ו21 מ145; א1 ח36 ד10; י55 ה15
    {"hebrew-triangular", "שלום", 1366}, {"hebrew-triangular", "אחד", 47}, {"hebrew-triangular", "יהוה", 106},
    {"hebrew-triangular", "משיח", 1331},
    // full: שין360 למד74 ואו13 מם80; אלף111 חית418 דלת434; יוד20 הא6
    {"hebrew-full", "שלום", 527}, {"hebrew-full", "אחד", 963}, {"hebrew-full", "יהוה", 45},
    {"hebrew-full", "משיח", 878},
    // the fillings: הי15 ויו22 / הי15 ואו13 / הא6 ואו13 / הה10 וו12
    {"hebrew-full-72", "יהוה", 72}, {"hebrew-full-63", "יהוה", 63}, {"hebrew-full-45", "יהוה", 45},
    {"hebrew-full-52", "יהוה", 52}, {"hebrew-full-72", "שלום", 536}, {"hebrew-full-52", "שלום", 526},
    {"hebrew-full-72", "אחד", 963},
    // hidden: ין60 מד44 או7 ם40; לף110 ית410 לת430; וד10 א1
    {"hebrew-hidden", "שלום", 151}, {"hebrew-hidden", "אחד", 950}, {"hebrew-hidden", "יהוה", 19},
    {"hebrew-hidden", "משיח", 520},
    // number names: שלש מאות 1077, שלשים 680, ששה 605, ארבעים 323; אחד 13,
    // שמנה 395, ארבעה 278; עשרה 575, חמשה 353
    {"hebrew-number-name", "שלום", 2685}, {"hebrew-number-name", "אחד", 686},
    {"hebrew-number-name", "יהוה", 1886}, {"hebrew-number-name", "משיח", 2370},
    {"hebrew-add-letters", "שלום", 380}, {"hebrew-add-letters", "אחד", 16},
    {"hebrew-add-one", "שלום", 377}, {"hebrew-add-one", "יהוה", 27},
    // building: 300, 330, 336, 376; 1, 9, 13; 10, 15, 21, 26
    {"hebrew-building", "שלום", 1342}, {"hebrew-building", "אחד", 23}, {"hebrew-building", "יהוה", 72},
    {"hebrew-building", "משיח", 1088},
    // positional: 1x300 2x30 3x6 4x40; 1x1 2x8 3x4
    {"hebrew-positional", "שלום", 538}, {"hebrew-positional", "אחד", 29}, {"hebrew-positional", "משיח", 702},
    {"hebrew-square-word", "שלום", 141376}, {"hebrew-square-word", "אחד", 169},
    {"hebrew-square-word", "משיח", 128164},
    // albam: ש→י10 ל→א1 ו→פ80 מ→ב2; א→ל30 ח→ק100 ד→ס60; י→ש300 ה→ע70
    {"albam", "שלום", 93}, {"albam", "אחד", 190}, {"albam", "יהוה", 520}, {"albam", "משיח", 412},
    // achbi: ש→מ40 ל→ת400 ו6 מ→ש300; א→כ20 ח→ד4 ד→ח8; י→ב2 ה→ז7
    {"achbi", "שלום", 746}, {"achbi", "אחד", 32}, {"achbi", "יהוה", 22}, {"achbi", "משיח", 346},
    // atbach: ש→ר200 ל→ע70 ו→ד4 מ→ס60; א→ט9 ח→ב2 ד→ו6; י→צ90 ה5
    {"atbach", "שלום", 334}, {"atbach", "אחד", 17}, {"atbach", "יהוה", 104}, {"atbach", "משיח", 352},
    // avgad: ש→ת400 ל→מ40 ו→ז7 מ→נ50; א→ב2 ח→ט9 ד→ה5
    {"avgad", "שלום", 497}, {"avgad", "אחד", 16}, {"avgad", "יהוה", 39}, {"avgad", "משיח", 479},
    // avgad reversed: ש→ר200 ל→כ20 ו→ה5 מ→ל30; א→ת400 ח→ז7 ד→ג3
    {"avgad-reverse", "שלום", 255}, {"avgad-reverse", "אחד", 410}, {"avgad-reverse", "יהוה", 22},
    {"avgad-reverse", "משיח", 246},
    // ayak bakar: ש→ג3 ל→ש300 ו→ס60, final mem of וסם → ו6; א→י10 ח→פ80
    // ד→מ40; י→ק100 ה→נ50; מ→ת400
    {"ayak-bakar", "שלום", 369}, {"ayak-bakar", "אחד", 130}, {"ayak-bakar", "יהוה", 260},
    {"ayak-bakar", "משיח", 583},
    // nun becomes final kaf (500), final kaf becomes he (5), qof becomes alef
    {"ayak-bakar", "נך", 505}, {"ayak-bakar", "ק", 1},
    // achas beta: ש→ז7 ל→ק100 ו→מ40 מ→ר200; א→ח8 ח→ס60 ד→כ20; י→פ80 ה→ל30
    {"achas-beta", "שלום", 347}, {"achas-beta", "אחד", 88}, {"achas-beta", "יהוה", 180},
    {"achas-beta", "משיח", 347}, {"achas-beta", "ת", 400},
    // ofanim: שין→ן50 למד→ד4 ואו→ו6 מם→ם40; אלף→ף80 חית→ת400 דלת→ת400
    {"ofanim", "שלום", 100}, {"ofanim", "אחד", 880}, {"ofanim", "יהוה", 12}, {"ofanim", "משיח", 494},
    // Points and accents are passed over: שָׁלוֹם is שלום.
    {"hebrew-standard", "שָׁלוֹם", 376},
    // Greek: Ι10 η8 σ200 ο70 υ400 ς200; ordinal ι9 η7 σ18 ο15 υ20 ς18;
    // reduced 1 8 2 7 4 2; χ600 ξ60 ϛ6
    {"greek", "Ἰησοῦς", 888}, {"greek-ordinal", "Ἰησοῦς", 87}, {"greek-reduced", "Ἰησοῦς", 24},
    {"greek", "χξϛ", 666}, {"greek", "ΧΞϚ", 666}, {"greek", "χξϝ", 666}, {"greek-ordinal", "χξϛ", 36},
    {"greek-reduced", "χξϛ", 18},
    // koppa and sampi, small and capital
    {"greek", "ϙϟϘϞ", 360}, {"greek", "ϡϠ", 1800}, {"greek-reduced", "ϙϡ", 18},
    // English "gematria": g7 e5 m13 a1 t20 r18 i9 a1
    {"english-ordinal", "gematria", 74}, {"english-reduction", "gematria", 38},  // 7 5 4 1 2 9 9 1
    {"english-reverse", "gematria", 142},  // 20 22 14 26 7 9 18 26
    {"sumerian", "gematria", 444}, {"english-standard", "gematria", 353},  // 7 5 40 1 200 90 9 1
    {"english-reverse-reduction", "gematria", 52},  // 2 4 5 8 7 9 9 8
    {"sumerian-reverse", "gematria", 852}, {"english-ordinal", "GEMATRIA", 74},
};

TEST(Methods, WordsWorkedByHand) {
  for (const Worked& w : kWorked) {
    const engine::Method* m = engine::find_method(w.method);
    ASSERT_NE(m, nullptr) << w.method;
    EXPECT_EQ(engine::value_utf8(*m, w.word).total, w.value) << w.method << " " << w.word;
  }
}

TEST(Methods, EveryMethodOfTheTableIsBuiltInAndGroupedByScript) {
  const char* const names[] = {
      "hebrew-standard", "hebrew-great", "hebrew-ordinal", "hebrew-reduced", "atbash", "hebrew-integral-reduced",
      "hebrew-square", "hebrew-cube", "hebrew-triangular", "hebrew-full", "hebrew-full-72", "hebrew-full-63",
      "hebrew-full-45", "hebrew-full-52", "hebrew-hidden", "hebrew-number-name", "hebrew-add-letters",
      "hebrew-add-one", "hebrew-building", "hebrew-positional", "hebrew-square-word", "albam", "achbi", "atbach",
      "avgad", "avgad-reverse", "ayak-bakar", "achas-beta", "ofanim", "greek", "greek-ordinal", "greek-reduced",
      "english-ordinal", "english-reduction", "english-reverse", "sumerian", "english-standard",
      "english-reverse-reduction", "sumerian-reverse"};
  std::set<std::string> listed;
  for (const engine::Method& m : engine::builtin_methods()) {
    EXPECT_TRUE(listed.insert(m.name).second) << m.name << " twice";
    EXPECT_FALSE(m.title.empty() || m.description.empty() || m.letters.empty()) << m.name;
  }
  for (const char* n : names) EXPECT_EQ(listed.count(n), 1u) << n;
  EXPECT_EQ(listed.size(), std::size(names));
  // Hebrew, then Greek, then English.
  int last = 0;
  for (const engine::Method& m : engine::builtin_methods()) {
    EXPECT_GE(static_cast<int>(m.script), last) << m.name;
    last = static_cast<int>(m.script);
  }
  EXPECT_NE(engine::find_method("HEBREW-Standard"), nullptr);
  EXPECT_EQ(engine::find_method("hebrew"), nullptr);
  // Every Hebrew method values all 22 letters and the 5 finals.
  for (const engine::Method& m : engine::builtin_methods()) {
    if (m.script == engine::Script::hebrew) {
      EXPECT_EQ(m.letters.size(), 27u) << m.name;
    }
  }
}

TEST(Methods, TheWordRulesAndTheirSteps) {
  const std::vector<uint32_t> v = {300, 30, 6, 40};
  struct Case {
    engine::WordRule rule;
    uint64_t value;
    const char* steps;
  };
  const Case cases[] = {
      {engine::WordRule::none, 376, "300+30+6+40 = 376"},
      {engine::WordRule::add_letters, 380, "300+30+6+40 = 376, + 4 letters = 380"},
      {engine::WordRule::add_one, 377, "300+30+6+40 = 376, + 1 = 377"},
      {engine::WordRule::building, 1342, "building: 300+330+336+376 = 1342"},
      {engine::WordRule::positional, 538, "positional: 1x300+2x30+3x6+4x40 = 538"},
      {engine::WordRule::square_word, 141376, "300+30+6+40 = 376, squared = 141376"},
      {engine::WordRule::digit_root, 7, "300+30+6+40 = 376, 3+7+6 = 16, 1+6 = 7"},
      {engine::WordRule::first_letter, 300, "first letter = 300"},
      {engine::WordRule::last_letter, 40, "last letter = 40"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::rule_value(c.rule, v), c.value) << engine::rule_name(c.rule);
    EXPECT_EQ(engine::rule_steps(c.rule, v), c.steps) << engine::rule_name(c.rule);
    engine::WordRule back = engine::WordRule::none;
    EXPECT_TRUE(engine::rule_from_name(engine::rule_name(c.rule), back));
    EXPECT_EQ(back, c.rule);
  }
  engine::WordRule r;
  EXPECT_FALSE(engine::rule_from_name("square", r));
  // A word longer than a table's codes goes the long way, to the same values.
  const std::vector<uint32_t> many(300, 7);
  EXPECT_EQ(engine::rule_value(engine::WordRule::positional, many), 7u * 300 * 301 / 2);
  EXPECT_EQ(engine::rule_value(engine::WordRule::digit_root, many), 3u);  // 2100 → 3
  EXPECT_EQ(engine::rule_value(engine::WordRule::add_letters, many), 2400u);
  // Totals beyond 32 bits: tav cubed squared as one word.
  EXPECT_EQ(engine::rule_value(engine::WordRule::square_word, {64000000}), 4096000000000000ull);
}

TEST(Methods, ValuingUtf8GivesEveryLettersValue) {
  const engine::Valuation v = engine::value_utf8(*engine::find_method("hebrew-standard"), "שָׁלוֹם, עולם! abc");
  ASSERT_EQ(v.words.size(), 2u);
  EXPECT_EQ(v.words[0].text, "שָׁלוֹם");
  ASSERT_EQ(v.words[0].letters.size(), 4u);
  EXPECT_EQ(v.words[0].letters[0].character, U'ש');
  EXPECT_EQ(v.words[0].letters[0].value, 300u);
  EXPECT_EQ(v.words[0].letters[3].character, U'ם');
  EXPECT_EQ(v.words[0].letters[3].value, 40u);
  EXPECT_EQ(v.words[1].text, "עולם");
  EXPECT_EQ(v.words[1].value, 146u);  // 70+6+30+40
  EXPECT_EQ(v.total, 522u);
  // A hyphen (or a maqaf) joins words only when asked; an apostrophe always.
  const engine::Method& en = *engine::find_method("english-ordinal");
  EXPECT_EQ(engine::value_utf8(en, "a-b", true).words.size(), 1u);
  EXPECT_EQ(engine::value_utf8(en, "a-b", false).words.size(), 2u);
  EXPECT_EQ(engine::value_utf8(en, "don't", false).words.size(), 1u);
  EXPECT_EQ(engine::value_utf8(en, "don't", false).total, 53u);  // d4 o15 n14 t20
}

TEST(Methods, ALetterTableForTheCodesOfACharacterSet) {
  // A character set of its own: Hebrew letters from code 128, Greek small
  // letters with an accent at 200, a Latin letter at 'a'.
  char32_t unicode[256];
  for (int c = 0; c < 256; ++c) unicode[c] = static_cast<char32_t>(c < 128 ? c : U'?');
  unicode[128] = U'ש';
  unicode[129] = U'ם';
  unicode[200] = U'ά';
  unicode[201] = U'ϛ';
  const engine::LetterTable h = engine::letters_for(*engine::find_method("hebrew-great"), unicode, false);
  EXPECT_EQ(h.value[128], 300u);
  EXPECT_EQ(h.value[129], 600u);
  EXPECT_EQ(h.value['a'], 0u);
  EXPECT_TRUE(h.word[128]);
  EXPECT_FALSE(h.word['a']);
  EXPECT_TRUE(h.word['\'']);
  EXPECT_FALSE(h.word['-']);
  const engine::LetterTable g = engine::letters_for(*engine::find_method("greek"), unicode, true);
  EXPECT_EQ(g.value[200], 1u);
  EXPECT_EQ(g.value[201], 6u);
  EXPECT_TRUE(g.word['-']);
  const engine::LetterTable r = engine::letters_for(*engine::find_method("hebrew-building"), unicode);
  EXPECT_EQ(r.rule, engine::WordRule::building);
  const char word[] = {static_cast<char>(128), static_cast<char>(129)};
  EXPECT_EQ(engine::word_value(r, word, 2), 300u + 340u);
  // The workbench's tables hold the standard set, not the cube or a rule.
  EXPECT_TRUE(engine::fits_16_bits(*engine::find_method("hebrew-standard")));
  EXPECT_FALSE(engine::fits_16_bits(*engine::find_method("hebrew-cube")));
  EXPECT_FALSE(engine::fits_16_bits(*engine::find_method("hebrew-building")));
}

}  // namespace
