// Dictionary order in the Hebrew and Greek character sets: alef to tav with
// the final letters in their letter's place, alpha to omega with the small,
// final and accented forms under their capital; the sorts, the merge and the
// listing's letter headings all follow it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/value_sets.h"
#include "dictionary/dictionary.h"
#include "dictionary_fixture.h"
#include "platform/testing.h"
#include "engine/text/charset.h"
#include "text/working_text.h"
#include "ui/panels.h"

namespace {

using core::Charset;
using dictionary_testing::DictSession;

// The codes of a word given in Unicode, as a converted text holds them.
std::string codes(const std::u32string& word, Charset set) {
  std::string out;
  for (char32_t c : word) {
    const int16_t code = text::code_for(c, set);
    EXPECT_GE(code, 0) << "U+" << std::hex << static_cast<uint32_t>(c);
    out.push_back(static_cast<char>(code));
  }
  return out;
}

struct LetterOrderSession : DictSession {
  explicit LetterOrderSession(Charset set) {
    core::options().charset = set;
    cypher::use_value_set(*cypher::find_builtin_value_set(set == Charset::greek ? "greek" : "hebrew-standard"));
  }
  ~LetterOrderSession() {
    cypher::forget_value_set();
    core::options() = core::Options{};
  }
};

std::vector<std::string> sorted_words(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& w : words) joined += w + " ";
  char* lines[] = {nullptr, joined.data(), nullptr};
  dictionary::WordList list = dictionary::collect_words(lines, 3);
  EXPECT_EQ(dictionary::sort_words_alphabetically(list), 1);
  std::vector<std::string> out;
  for (uint16_t i = 0; i < list.count; ++i) out.emplace_back(list.entries[i].word, list.entries[i].length);
  dictionary::release_word_list(list);
  return out;
}

TEST(LetterOrder, HebrewAlefToTavWithFinalsInTheirLettersPlace) {
  LetterOrderSession session(Charset::hebrew);
  ui::status_panel();
  const Charset h = Charset::hebrew;
  const std::vector<std::string> expected = {
      codes(U"אב", h),  codes(U"אבא", h), codes(U"בית", h),  codes(U"גן", h),  codes(U"ילד", h),
      codes(U"מלך", h), codes(U"מלכה", h), codes(U"נער", h), codes(U"תורה", h),
  };
  const std::vector<std::string> shuffled = {expected[8], expected[5], expected[0], expected[6], expected[3],
                                             expected[2], expected[7], expected[1], expected[4]};
  EXPECT_EQ(sorted_words(shuffled), expected);

  // A final letter sorts with its letter, yet a word spelt with it is not the
  // same word as one spelt with the plain form.
  const std::string final_kaf = codes(U"אך", h), kaf = codes(U"אכ", h);
  EXPECT_LT(dictionary::compare_words(final_kaf.c_str(), kaf.c_str()), 0);
  EXPECT_GT(dictionary::compare_words(codes(U"אכא", h).c_str(), final_kaf.c_str()), 0);
  EXPECT_LT(dictionary::compare_words(codes(U"אךת", h).c_str(), codes(U"אלא", h).c_str()), 0)
      << "final kaf before lamed, as kaf is";
}

TEST(LetterOrder, GreekAlphaToOmegaWithCaseAndAccentsFolded) {
  LetterOrderSession session(Charset::greek);
  ui::status_panel();
  const Charset g = Charset::greek;
  // An 8-bit code page 737 text keeps its accented letters: alpha with
  // tonos is code 225, after omega (224) in the code page.
  const std::string alpha_tonos = "\xE1" + codes(U"λφα", g);
  const std::vector<std::string> expected = {codes(U"Αβρααμ", g), codes(U"αγαπη", g), alpha_tonos,
                                             codes(U"βιβλος", g), codes(U"ζωη", g),   codes(U"σοφια", g),
                                             codes(U"ψυχη", g),   codes(U"ωρα", g)};
  const std::vector<std::string> shuffled = {expected[7], expected[3], expected[2], expected[6],
                                             expected[0], expected[5], expected[1], expected[4]};
  EXPECT_EQ(sorted_words(shuffled), expected);
  EXPECT_EQ(dictionary::compare_words(codes(U"Λογος", g).c_str(), codes(U"λογος", g).c_str()), 0)
      << "letter case does not matter";
  EXPECT_EQ(dictionary::compare_words(codes(U"ΛΟΓΟΣ", g).c_str(), codes(U"λογος", g).c_str()), 0)
      << "final sigma is sigma's small form";
}

TEST(LetterOrder, MergeAndListingHeadingsFollowTheLetterOrder) {
  LetterOrderSession session(Charset::greek);
  const Charset g = Charset::greek;
  session.write_file("DIC/WORDS.DIC", "\r\n");
  session.load_text(codes(U"ωρα Λογος λογος βιβλος αγαπη", g) + "\r\n");
  platform::headless_push_keys({' '});
  ASSERT_EQ(session.merge("WORDS.DIC"), 0);
  const std::string once = session.read_file("DIC/WORDS.DIC");
  EXPECT_EQ(once, codes(U"αγαπη", g) + "\r\n" + codes(U"βιβλος", g) + "\r\n" + codes(U"λογος", g) + "\r\n" +
                      codes(U"ωρα", g) + "\r\n")
      << "one entry for the two cases of a word";
  platform::headless_push_keys({' '});
  ASSERT_EQ(session.merge("WORDS.DIC"), 0);
  EXPECT_EQ(session.read_file("DIC/WORDS.DIC"), once);

  // The heading letter is the capital a word sorts under.
  const dictionary::SortKeys& keys = dictionary::sort_keys();
  EXPECT_EQ(keys.primary[static_cast<uint8_t>(codes(U"α", g)[0])], static_cast<uint8_t>(codes(U"Α", g)[0]));
  EXPECT_EQ(keys.primary[0xE1], static_cast<uint8_t>(codes(U"Α", g)[0]));
  core::options().charset = Charset::latin;
  EXPECT_EQ(dictionary::sort_keys().primary[0x82], 0x82) << "Latin keeps its byte order: e acute stays";
  EXPECT_EQ(dictionary::sort_keys().primary[static_cast<uint8_t>('a')], 'A');
}

}  // namespace
