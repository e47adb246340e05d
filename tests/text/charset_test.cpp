// Folding Unicode into the Latin, Hebrew and Greek sets and converting a
// UTF-8 file's bytes: marks dropped, presentation forms and punctuation read,
// the placeholder count, and bytes that are left as they are.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/run_state.h"
#include "engine/text/charset.h"

namespace {

using core::Charset;

// The codes of a string of the set's letters given as Unicode (what the
// converted text must hold).
std::string codes_of(const std::u32string& plain, Charset set) {
  std::string out;
  for (char32_t c : plain) {
    // The code is read as int16_t because -1 reports a character the set lacks, which a byte could
    // not tell from code 255. EXPECT is used since ASSERT cannot stand in a function that returns
    // a value.
    int16_t code = text::code_for(c, set);
    EXPECT_GE(code, 0) << "U+" << std::hex << static_cast<uint32_t>(c);
    out.push_back(static_cast<char>(code));
  }
  return out;
}

// Hebrew codes follow Unicode order: final kaf is ten after alef, 128 + 10 = 138. Greek needs a
// table: final sigma comes before sigma in Unicode but after it here (170 and 169), and omega is
// at 224, beyond the frame codes. A character without a code gives -1 and not the placeholder, so
// the caller decides what to put in its place.
TEST(Charset, LettersHaveTheirCodePageCodes) {
  struct Case {
    char32_t cp;
    Charset set;
    int code;
  };
  const Case cases[] = {
      {U'A', Charset::hebrew, 'A'},   {U'\u05D0', Charset::hebrew, 128},  // alef
      {U'\u05DA', Charset::hebrew, 138},                                   // final kaf kept
      {U'\u05EA', Charset::hebrew, 154},                                   // tav
      {U'\u0391', Charset::greek, 128},                                    // Alpha
      {U'\u03C2', Charset::greek, 170},                                    // final sigma kept
      {U'\u03C3', Charset::greek, 169},                                    // sigma
      {U'\u03C9', Charset::greek, 224},                                    // omega
      {U'\u00E9', Charset::latin, 130},                                    // e acute
      {U'\u00A3', Charset::latin, 156},                                    // pound
      {U'\u00E9', Charset::hebrew, 'e'},  // 862 has no e acute: its plain letter
      {U'\u05D0', Charset::latin, -1},    {U'\u0301', Charset::latin, -1},  // a mark alone
      {U'\u4E00', Charset::greek, -1},    {U'\U0001F600', Charset::hebrew, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c.cp) << " set "
                                    << static_cast<int>(c.set));
    EXPECT_EQ(text::code_for(c.cp, c.set), c.code);
  }
}

TEST(Charset, UnicodeOfIsTheInverseOfCodeForOnTheSetsLetters) {
  for (Charset set : {Charset::latin, Charset::hebrew, Charset::greek}) {
    for (int code = 32; code < 256; ++code) {
      if (code == 127 || code == 255) continue;
      char32_t cp = text::unicode_of(static_cast<uint8_t>(code), set);
      if (set == Charset::greek && text::code_for(cp, set) != code) {
        // The accented capitals and small letters of 737 fold to plain ones.
        EXPECT_GE(cp, 0x0370u) << code;
        continue;
      }
      if (set == Charset::latin && (cp == U'\u00E6' || cp == U'\u00C6' || cp == U'\u00DF')) {
        // ae, AE and sharp s are read as two letters (see below).
        EXPECT_EQ(text::code_for(cp, set), -1) << code;
        continue;
      }
      EXPECT_EQ(text::code_for(cp, set), code) << "set " << static_cast<int>(set) << " code " << code;
    }
  }
  // Frames are the same whatever the set.
  for (int code = 176; code <= 223; ++code) {
    EXPECT_EQ(text::unicode_of(static_cast<uint8_t>(code), Charset::hebrew),
              text::unicode_of(static_cast<uint8_t>(code), Charset::latin));
    EXPECT_EQ(text::unicode_of(static_cast<uint8_t>(code), Charset::greek),
              text::unicode_of(static_cast<uint8_t>(code), Charset::latin));
  }
}

struct ConvertCase {
  const char* name;
  std::string utf8;
  Charset set;
  std::u32string plain;  // what the text must read as, in the set's letters
  // Counts characters and not bytes: alef, the Chinese character and the emoji take 2, 3 and 4
  // bytes and count as three. A dropped mark is not counted.
  uint32_t placeholders;
};

TEST(Charset, Utf8TextsFoldToTheSetsLetters) {
  const ConvertCase cases[] = {
      {"pointed Hebrew loses points and cantillation",
       "\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD6\x96\xD7\x99\xD7\xAA",
       Charset::hebrew, U"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA", 0},
      {"unpointed Hebrew", "\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA", Charset::hebrew,
       U"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA", 0},
      {"final letters stay their own", "\xD7\x9E\xD7\x9D \xD7\xA0\xD7\x9F", Charset::hebrew,
       U"\u05DE\u05DD \u05E0\u05DF", 0},
      {"presentation forms to plain letters", "\xEF\xAC\xAA\xEF\xAC\xA0\xEF\xAD\x8B", Charset::hebrew,
       U"\u05E9\u05E2\u05D5", 0},
      {"maqaf a code of its own, sof pasuq a colon", "\xD7\x9B\xD6\xBE\xD7\x9C\xD7\x83", Charset::hebrew,
       U"\u05DB\u05BE\u05DC:", 0},
      {"a paseq between blanks leaves one", "\xD7\x90 \xD7\x80 \xD7\x91  \xD7\x92", Charset::hebrew,
       U"\u05D0 \u05D1  \u05D2", 0},
      {"the Yiddish ligatures are two letters", "\xD7\xB0\xD7\xB1\xD7\xB2\xD7\xB2\xD6\xB7", Charset::hebrew,
       U"\u05D5\u05D5\u05D5\u05D9\u05D9\u05D9\u05D9\u05D9", 0},
      {"geresh, gershayim and paseq dropped", "\xD7\x90\xD7\xB3 \xD7\x91\xD7\xB4\xD7\x92 \xD7\x80",
       Charset::hebrew, U"\u05D0 \u05D1\u05D2 ", 0},
      {"bidi marks and the byte order mark dropped", "\xEF\xBB\xBF\xE2\x80\x8F\xD7\x90", Charset::hebrew,
       U"\u05D0", 0},
      {"polytonic Greek loses accents, breathings, iota subscript",
       "\xE1\xBC\x98\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 \xE1\xBC\xA6\xCE\xBD \xE1\xBD\x81 "
       "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
       Charset::greek, U"\u0395\u03BD \u03B1\u03C1\u03C7\u03B7 \u03B7\u03BD \u03BF \u03BB\u03BF\u03B3\u03BF\u03C2",
       0},
      {"monotonic accents dropped too", "\xCE\xAC\xCE\x88\xCF\x8A", Charset::greek, U"\u03B1\u0395\u03B9", 0},
      {"decomposed Greek", "\xCE\xB1\xCC\x81\xCC\x93", Charset::greek, U"\u03B1", 0},
      {"Latin letters of code page 437", "caf\xC3\xA9 \xC3\xBC\xC2\xA3", Charset::latin, U"caf\u00E9 \u00FC\u00A3",
       0},
      {"Latin decomposed accent composes", "cafe\xCC\x81", Charset::latin, U"caf\u00E9", 0},
      {"Latin letter 437 lacks loses its accent", "\xC5\x8D", Charset::latin, U"o", 0},
      {"ligature to its letters", "\xEF\xAC\x81sh", Charset::latin, U"fish", 0},
      {"ae, oe and sharp s as two letters", "\xC3\xA6\xC3\x86\xC5\x93\xC5\x92\xC3\x9F\xE1\xBA\x9E", Charset::latin,
       U"aeAEoeOEssSS", 0},
      {"apostrophes", "don\xE2\x80\x99t \xCA\xBC", Charset::latin, U"don't '", 0},
      {"the Greek elision mark", "\xCE\xB4\xE1\xBE\xBD", Charset::greek, U"\u03B4'", 0},
      {"apostrophes in the Hebrew set", "\xD7\x90\xE2\x80\x99", Charset::hebrew, U"\u05D0'", 0},
      {"characters the set lacks are counted", "a\xD7\x90z \xE4\xB8\x80\xF0\x9F\x98\x80", Charset::latin,
       U"a\u25A0z \u25A0\u25A0", 3},
      {"Hebrew in the Greek set", "\xD7\x90\xCE\xB1", Charset::greek, U"\u25A0\u03B1", 1},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    text::Utf8Conversion r = text::convert_utf8(c.utf8.data(), c.utf8.size(), c.set);
    ASSERT_TRUE(r.converted);
    EXPECT_EQ(r.bytes, codes_of(c.plain, c.set));
    EXPECT_EQ(r.placeholders, c.placeholders);
  }
}

// Old code page files are told from UTF-8 by their bytes alone. Hebrew codes 128 to 154 are
// continuation bytes, which cannot start a character, so such a file fails as UTF-8 and is kept.
// One bad byte refuses the whole text, even after a valid letter. Over-long forms, surrogates (ED
// A0 80 is U+D800) and values past U+10FFFF (F4 90 80 80 is U+110000) count as bad too. Plain
// ASCII is valid but needs no conversion.
TEST(Charset, BytesThatAreNotUtf8OrPlainAsciiStayAsTheyAre) {
  const std::pair<const char*, std::string> cases[] = {
      {"pure ASCII", "In the beginning\n"},
      {"empty", ""},
      {"code page 437 bytes", "caf\x82 \x9c"},
      {"code page 862 Hebrew", "\x81\x98\x80\x99\x89\x9A"},
      {"broken sequence", "ok \xD7 then"},
      {"sequence cut at the end", "ok \xE2\x80"},
      {"lone continuation byte", "ab\x80"},
      {"over-long slash", "a\xC0\xAF"},
      {"over-long three bytes", "\xE0\x80\xAF"},
      {"surrogate", "x\xED\xA0\x80y"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"valid then invalid", "\xD7\x90 \xFF"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    text::Utf8Conversion r = text::convert_utf8(bytes.data(), bytes.size(), Charset::hebrew);
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(r.placeholders, 0u);
  }
}

TEST(Charset, ALongTextIsConvertedInPartsAsItIsLineByLine) {
  // Hundreds of kilobytes of lines: convert_utf8_lines cuts them into parts
  // at line feeds for the helper threads. Each line reads as it does alone;
  // one broken sequence near the end leaves the whole text as it is.
  const ConvertCase lines[] = {
      {"pointed Hebrew", "\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90 \xD7\x9E\xD7\x9D", Charset::hebrew,
       U"\u05D1\u05E8\u05D0 \u05DE\u05DD", 0},
      {"Hebrew with a character code page 862 lacks", "\xD7\x90\xE4\xB8\x80", Charset::hebrew, U"\u05D0\u25A0", 1},
      {"polytonic Greek", "\xE1\xBC\x98\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87", Charset::greek,
       U"\u0395\u03BD \u03B1\u03C1\u03C7\u03B7", 0},
      {"Latin accent composed, ligature", "cafe\xCC\x81 \xEF\xAC\x81sh \xE4\xB8\x80", Charset::latin,
       U"caf\u00E9 fish \u25A0", 1},
  };
  for (const ConvertCase& c : lines) {
    SCOPED_TRACE(c.name);
    std::string text, expected;
    const std::string codes = codes_of(c.plain, c.set) + "\n";
    uint32_t count = 0;
    while (text.size() < 700000) {
      text += c.utf8 + "\n";
      expected += codes;
      ++count;
    }
    text::Utf8Conversion r = text::convert_utf8_lines(text.data(), text.size(), c.set);
    ASSERT_TRUE(r.converted);
    // Compared whole, not through EXPECT_EQ: its difference of two strings
    // this long would take more memory than the machine has.
    EXPECT_EQ(r.bytes.size(), expected.size());
    EXPECT_TRUE(r.bytes == expected);
    EXPECT_EQ(r.placeholders, c.placeholders * count);
    text.insert(text.size() - 100, "\xFF");
    r = text::convert_utf8_lines(text.data(), text.size(), c.set);
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(r.placeholders, 0u);
  }
}

TEST(Charset, TextsOfEachSetConvertedOnSeveralThreadsAtOnce) {
  // The sets' tables and caches first met by threads that start together,
  // three to a set, each character worked out by whichever comes first.
  const struct {
    Charset set;
    std::string utf8;
    std::string codes;
    uint32_t placeholders;
  } cases[] = {
      // Genesis 1:1's first word pointed (bet resh alef shin yod tav), alef
      // with patah and vav with holam as presentation forms, a Chinese one.
      {Charset::hebrew, "\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7\xAA "
                        "\xEF\xAC\xAE\xEF\xAD\x8B \xE4\xB8\x80",
       "\x81\x98\x80\x99\x89\x9A \x80\x85 \xFE", 1},
      // En archei ein ho logos, polytonic: Epsilon nu, alpha rho chi eta,
      // eta nu, omicron, lambda omicron gamma omicron final sigma.
      {Charset::greek, "\xE1\xBC\x98\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 \xE1\xBC\xA6\xCE\xBD \xE1\xBD\x81 "
                       "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
       "\x84\xA4 \x98\xA8\xAE\x9E \x9E\xA4 \xA6 \xA2\xA6\x9A\xA6\xAA", 0},
      // The fi ligature, o with macron (437 lacks it), e acute (437's 130).
      {Charset::latin, "\xEF\xAC\x81sh \xC5\x8Dx caf\xC3\xA9", "fish ox caf\x82", 0},
  };
  constexpr int kPerSet = 3, kRounds = 200;
  std::atomic<int> ready{0};
  std::vector<std::string> wrong(std::size(cases) * kPerSet);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < wrong.size(); ++i) {
    threads.emplace_back([&, i] {
      const auto& c = cases[i % std::size(cases)];
      ++ready;
      while (ready.load() < static_cast<int>(wrong.size())) std::this_thread::yield();
      for (int round = 0; round < kRounds && wrong[i].empty(); ++round) {
        const text::Utf8Conversion r = text::convert_utf8(c.utf8.data(), c.utf8.size(), c.set);
        if (!r.converted || r.bytes != c.codes || r.placeholders != c.placeholders)
          wrong[i] = "round " + std::to_string(round) + ": " + r.bytes;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < wrong.size(); ++i) EXPECT_EQ(wrong[i], "") << text::charset_key(cases[i % std::size(cases)].set);
}

// The way back, with both forms of append_utf8: a run of codes and a single code. The same code
// needs its set to be read: 128 to 154 are Hebrew letters here, while 130 in the Latin set is e
// acute.
TEST(Charset, CodesWrittenBackAsUtf8) {
  std::string out;
  const std::string hebrew = codes_of(U"\u05D1\u05E8\u05D0 ok", Charset::hebrew);
  text::append_utf8(out, hebrew.data(), hebrew.size(), Charset::hebrew);
  EXPECT_EQ(out, "\xD7\x91\xD7\xA8\xD7\x90 ok");
  // append_utf8 adds to what the string already holds, so it is emptied before the second check;
  // the two calls after it rely on that to build one result.
  out.clear();
  text::append_utf8(out, static_cast<uint8_t>(130), Charset::latin);
  text::append_utf8(out, text::kPlaceholder, Charset::greek);
  EXPECT_EQ(out, "\xC3\xA9\xE2\x96\xA0");
}

}  // namespace

namespace {

TEST(Charset, TheArchaicGreekLettersHaveCodesOfTheirOwn) {
  // Stigma, digamma, koppa (both forms) and sampi, capital and small: each a
  // code of the Greek set, shown and written back as itself.
  const char32_t archaic[] = {0x03DA, 0x03DB, 0x03DC, 0x03DD, 0x03D8, 0x03D9, 0x03DE, 0x03DF, 0x03E0, 0x03E1};
  std::vector<int16_t> codes;
  for (char32_t c : archaic) {
    const int16_t code = text::code_for(c, Charset::greek);
    ASSERT_GE(code, 128) << std::hex << static_cast<uint32_t>(c);
    EXPECT_EQ(text::unicode_of(static_cast<uint8_t>(code), Charset::greek), c);
    for (int16_t other : codes) EXPECT_NE(other, code);
    codes.push_back(code);
  }
  const text::Utf8Conversion read = text::convert_utf8("χξϛ", std::strlen("χξϛ"), Charset::greek);
  ASSERT_TRUE(read.converted);
  EXPECT_EQ(read.placeholders, 0u);
  std::string back;
  text::append_utf8(back, read.bytes.data(), read.bytes.size(), Charset::greek);
  EXPECT_EQ(back, "χξϛ");
  // The Greek letters of code page 737 and its frames keep their codes; the
  // signs that gave up their places fold like any character the set lacks.
  EXPECT_EQ(text::code_for(0x03B1, Charset::greek), 0x98);
  EXPECT_EQ(text::code_for(0x03C9, Charset::greek), 0xE0);
  EXPECT_EQ(text::unicode_of(0xC4, Charset::greek), 0x2500);
  EXPECT_EQ(text::unicode_of(0xFA, Charset::greek), 0x00B7) << "the middle dot stays";
  EXPECT_EQ(text::code_for(0x00B1, Charset::greek), -1) << "plus-minus";
  EXPECT_EQ(text::code_for(0x00B2, Charset::greek), '2') << "superscript two folds to its digit";
  // The other sets are untouched.
  EXPECT_EQ(text::code_for(0x03DB, Charset::latin), -1);
  EXPECT_EQ(text::unicode_of(0xF1, Charset::latin), 0x00B1);
}

}  // namespace
