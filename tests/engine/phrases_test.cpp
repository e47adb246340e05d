// The engine's phrase finder over small texts whose phrases are worked out
// by hand, under each scope, and two searches at once on two texts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/letters.h"
#include "engine/phrases.h"
#include "engine/valued_text.h"

namespace {

// a=1 ... z=26; the apostrophe joins words but is worth nothing.
engine::LetterTable ordinal() {
  engine::LetterTable t;
  for (int c = 'a'; c <= 'z'; ++c) {
    t.value[c] = static_cast<uint32_t>(c - 'a' + 1);
    t.word[c] = true;
  }
  t.word[static_cast<unsigned char>('\'')] = true;
  return t;
}

struct Collect : engine::PhraseSink {
  std::vector<engine::Phrase> got;
  bool take(const engine::Phrase* p, size_t n) override {
    got.insert(got.end(), p, p + n);
    return true;
  }
};

std::string describe(const std::vector<engine::Phrase>& phrases) {
  std::string s;
  for (const engine::Phrase& p : phrases) {
    s += std::to_string(p.value) + ":" + std::to_string(p.first_word) + "+" + std::to_string(p.words) + " ";
  }
  return s;
}

std::string search(const std::vector<std::string_view>& lines, engine::Scope scope, uint64_t first, uint64_t last,
                   size_t budget = 1 << 20) {
  const engine::ValuedText text = engine::value_lines(lines, ordinal());
  Collect c;
  EXPECT_TRUE(engine::find_phrases(engine::make_runs(text, scope), first, last, c, budget));
  return describe(c.got);
}

TEST(EngineText, WordsAndTheirPlaces) {
  // "don't" is one word of 4+15+14+20 = 53; "-" and digits are no word
  // characters; "" and "12" have no valued words.
  const std::vector<std::string_view> lines = {"don't  be-a", "", "12 c"};
  const engine::ValuedText t = engine::value_lines(lines, ordinal());
  ASSERT_EQ(t.words.size(), 4u);
  const struct {
    uint32_t line, column, length;
    uint64_t value;
  } want[] = {{0, 0, 5, 53}, {0, 7, 2, 7}, {0, 10, 1, 1}, {2, 3, 1, 3}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t.words[i].line, want[i].line) << i;
    EXPECT_EQ(t.words[i].column, want[i].column) << i;
    EXPECT_EQ(t.words[i].length, want[i].length) << i;
    EXPECT_EQ(t.words[i].value, want[i].value) << i;
  }
  ASSERT_EQ(t.verses.size(), 3u);
  EXPECT_EQ(t.verses[1].first_word, 3u);
  EXPECT_EQ(t.verses[1].end_word, 3u);
}

TEST(EngineText, LabelledLines) {
  const struct {
    const char* line;
    bool labelled;
    const char* ref;
    const char* text;
  } cases[] = {
      {"Gen 1:1\tIn the beginning", true, "Gen 1:1", "In the beginning"},
      {"  Gen 1:1 \t text", true, "Gen 1:1", " text"},  // blanks around the reference go
      {"Gen 1:1\t", true, "Gen 1:1", ""},                // a label line without text
      {"Gen\t1:1\ttext", false, "Gen", "1:1\ttext"},     // the first TAB ends the reference
      {"a\tb", false, "a", "b"},                        // no digit: no verse's reference
      {"\tindented", false, "", "indented"},              // no reference before the TAB
      {" \t", false, "", ""},
      {"no tab here", false, "", "no tab here"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::is_labelled_line(c.line), c.labelled) << c.line;
    const engine::LabelledLine l = engine::split_label(c.line);
    EXPECT_EQ(l.ref, c.ref) << c.line;
    EXPECT_EQ(l.text, c.text) << c.line;
  }
  // A text is labelled when its first line with anything but blanks is.
  EXPECT_EQ(engine::labelled_from(""), -1);
  EXPECT_EQ(engine::labelled_from("  "), -1);
  EXPECT_EQ(engine::labelled_from("Gen 1:1\ta"), 1);
  EXPECT_EQ(engine::labelled_from("1\tb c"), 1);
  EXPECT_EQ(engine::labelled_from("a\tb c"), 0);
  EXPECT_EQ(engine::labelled_from("\ta"), 0);
  const std::string long_ref = std::string(196, 'R') + "10:1";
  EXPECT_EQ(engine::split_label(long_ref + "\tx").ref, long_ref);
}

TEST(EngineText, VersesCarryTheirReferences) {
  const std::vector<std::string_view> lines = {"a b", "", "c"}, refs = {"Gen 1:1", "Gen 1:2", ""};
  const engine::ValuedText t = engine::value_lines(lines, ordinal(), &refs);
  ASSERT_TRUE(t.labelled);
  ASSERT_EQ(t.verses.size(), 3u);
  EXPECT_EQ(t.verses[0].ref, "Gen 1:1");
  EXPECT_EQ(t.verses[1].ref, "Gen 1:2");
  EXPECT_EQ(t.verses[1].first_word, t.verses[1].end_word);
  EXPECT_EQ(t.verses[2].ref, "");
  EXPECT_FALSE(engine::value_lines(lines, ordinal()).labelled);
}

TEST(EnginePhrases, ByValueThenPlaceUnderEachScope) {
  // Words: a(1) b(2) | c(3) a(1); line ends are verse ends.
  const std::vector<std::string_view> lines = {"a b", "c a"};
  const struct {
    engine::Scope scope;
    uint64_t first, last;
    const char* want;
  } cases[] = {
      // across: runs 1,2,3,1 ; 3 (ab), 5 (bc), 4 (ca) ; 6 (abc), 6 (bca) ; 7 (abca)
      {engine::Scope::across, 1, 7, "1:0+1 1:3+1 2:1+1 3:0+2 3:2+1 4:2+2 5:1+2 6:0+3 6:1+3 7:0+4 "},
      {engine::Scope::across, 6, 6, "6:0+3 6:1+3 "},
      {engine::Scope::across, 8, 100, ""},
      // verse: nothing crosses from b to c
      {engine::Scope::verse, 1, 7, "1:0+1 1:3+1 2:1+1 3:0+2 3:2+1 4:2+2 "},
      // verses: the verses total 3 and 4, the two together 7
      {engine::Scope::verses, 1, 7, "3:0+2 4:2+2 7:0+4 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(search(lines, c.scope, c.first, c.last), c.want) << static_cast<int>(c.scope) << " " << c.first;
  }
}

TEST(EnginePhrases, SmallBudgetsKeepTheOrder) {
  const std::vector<std::string_view> lines = {"a b", "c a"};
  const std::string whole = search(lines, engine::Scope::across, 1, 7);
  for (size_t budget : {1, 2, 3, 5}) EXPECT_EQ(search(lines, engine::Scope::across, 1, 7, budget), whole) << budget;
}

TEST(EnginePhrases, EmptyVersesAndWideRanges) {
  // An empty line between two verses: the verses scope joins the two
  // verses with words as neighbours.
  const std::vector<std::string_view> lines = {"b", "", "c"};
  EXPECT_EQ(search(lines, engine::Scope::verses, 1, 10), "2:0+1 3:1+1 5:0+2 ");
  const engine::ValuedText t = engine::value_lines(lines, ordinal());
  Collect c;
  EXPECT_FALSE(engine::find_phrases(engine::make_runs(t, engine::Scope::across), 1, engine::kMaxRangeWidth + 1, c));
  EXPECT_FALSE(engine::find_phrases(engine::make_runs(t, engine::Scope::across), 5, 4, c));
}

TEST(EnginePhrases, OneValuePaged) {
  // Every single letter "a" is a phrase of 1: ranks 0..4.
  const std::vector<std::string_view> lines = {"a a a", "a a"};
  const engine::Runs runs = engine::make_runs(engine::value_lines(lines, ordinal()), engine::Scope::across);
  EXPECT_EQ(describe(engine::phrases_of_value(runs, 1, 3, 10)), "1:3+1 1:4+1 ");
  EXPECT_EQ(describe(engine::phrases_of_value(runs, 2, 0, 2)), "2:0+2 2:1+2 ");
  EXPECT_EQ(describe(engine::phrases_of_value(runs, 1, 9, 2)), "");
}

TEST(EngineWordRules, WorkedByHand) {
  engine::LetterTable t = ordinal();
  // "cab": c3 a1 b2
  const struct {
    engine::WordRule rule;
    uint64_t want;
  } cases[] = {
      {engine::WordRule::none, 6},
      {engine::WordRule::add_letters, 9},
      {engine::WordRule::add_one, 7},
      {engine::WordRule::building, 3 + 4 + 6},
      {engine::WordRule::positional, 3 * 1 + 1 * 2 + 2 * 3},
      {engine::WordRule::square_word, 36},
      {engine::WordRule::digit_root, 6},
      {engine::WordRule::first_letter, 3},
      {engine::WordRule::last_letter, 2},
  };
  for (const auto& c : cases) {
    t.rule = c.rule;
    EXPECT_EQ(engine::word_value(t, "cab", 3), c.want) << static_cast<int>(c.rule);
  }
  t.rule = engine::WordRule::digit_root;
  // "zzzz" = 104 -> 5
  EXPECT_EQ(engine::word_value(t, "zzzz", 4), 5u);
  // A cypher's word wraps at 16 bits.
  engine::LetterTable wide = ordinal();
  wide.value[static_cast<unsigned char>('z')] = 40000;
  EXPECT_EQ(engine::word_value(wide, "zz", 2), 80000u);
  wide.wrap16 = true;
  EXPECT_EQ(engine::word_value(wide, "zz", 2), 80000u - 65536u);
}

TEST(EngineAtOnce, TwoTextsUnderTwoTablesFromTwoThreads) {
  // Each thread searches its own text under its own table many times; both
  // must get exactly what they get alone.
  engine::LetterTable doubled = ordinal();
  for (int c = 'a'; c <= 'z'; ++c) doubled.value[c] *= 2;
  std::string long_a, long_b;
  for (int i = 0; i < 2000; ++i) {
    long_a += "abc de f ";
    long_b += "zy x wvu ";
  }
  const std::vector<std::string_view> la = {long_a}, lb = {long_b};
  auto run = [](const std::vector<std::string_view>& lines, const engine::LetterTable& t) {
    const engine::ValuedText text = engine::value_lines(lines, t);
    Collect c;
    engine::find_phrases(engine::make_runs(text, engine::Scope::across), 1, 300, c, 5000);
    return describe(c.got);
  };
  const std::string alone_a = run(la, ordinal()), alone_b = run(lb, doubled);
  ASSERT_NE(alone_a, alone_b);
  std::string got_a, got_b;
  std::thread ta([&] {
    for (int i = 0; i < 5; ++i) got_a = run(la, ordinal());
  });
  std::thread tb([&] {
    for (int i = 0; i < 5; ++i) got_b = run(lb, doubled);
  });
  ta.join();
  tb.join();
  EXPECT_EQ(got_a, alone_a);
  EXPECT_EQ(got_b, alone_b);
}

}  // namespace
