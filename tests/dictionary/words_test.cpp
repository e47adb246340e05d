// The word order, the collection of words from stored lines, and the three
// sorts with their percentages and the pause prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary_fixture.h"
#include "platform/testing.h"
#include "support/session.h"
#include "ui/panels.h"

namespace {

using dictionary_testing::DictSession;
using testing_support::cells_text;

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(CompareWords, OrdersLeadingRunsIgnoringCase) {
  DictSession session;
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const std::string thirty(30, 'q');
  const std::vector<Case> cases = {
      {"apple", "APPLE", 0},
      {"Apple", "banana", -1},
      {"zebra", "Apple", 1},
      {"app", "apple", -1},           // a text that ends first is smaller
      {"apple pie", "apple", 0},      // only the leading run counts
      {"apple,", "apple'", -1},       // the apostrophe belongs to the word
      {"don't", "dont", -1},          // apostrophe (39) before letters
      {"well-known", "well", 1},      // hyphen mode on joins
      {" apple", "", 0},              // no leading word on either side
      {"", "a", -1},
      {"[", "a", -1},                 // upper-case folding only for a-z
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(dictionary::compare_words(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(dictionary::compare_words(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
  }
  // Beyond thirty characters nothing counts.
  EXPECT_EQ(dictionary::compare_words((thirty + "a").c_str(), (thirty + "z").c_str()), 0);
  EXPECT_LT(dictionary::compare_words((thirty.substr(1) + "a").c_str(), (thirty.substr(1) + "z").c_str()), 0);
  text::set_hyphen_mode(0);
  EXPECT_EQ(dictionary::compare_words("well-known", "well"), 0);
}

TEST(CompareLines, WholeLinesWithoutLimit) {
  DictSession session;
  const std::string long_a(40, 'x');
  EXPECT_LT(dictionary::compare_lines((long_a + "a").c_str(), (long_a + "B").c_str()), 0);
  EXPECT_EQ(dictionary::compare_lines("Word ", "WORD "), 0);
  EXPECT_LT(dictionary::compare_lines("abc ", "abcd "), 0);
  EXPECT_GT(dictionary::compare_lines("b", "a b"), 0);
}

struct Lines {
  std::vector<std::string> text;
  std::vector<char*> table;
  explicit Lines(const std::vector<std::string>& lines) : text(lines) {
    table.push_back(nullptr);
    for (std::string& l : text) table.push_back(l.data());
    static char empty[] = "";
    table.push_back(empty);  // the ending empty line
  }
  uint32_t count() const { return static_cast<uint32_t>(table.size() - 1); }
};

std::vector<std::string> words_of(const dictionary::WordList& list) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < list.count; ++i) out.emplace_back(list.entries[i].word, list.entries[i].length);
  return out;
}

TEST(CollectWords, TakesEveryValuedWordOnce) {
  DictSession session;
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool hyphen;
    std::vector<std::string> words;
  };
  const std::string forty(40, 'k');
  const std::vector<Case> cases = {
      {"plain words", {"In the beginning ", "was the Word "}, true, {"In", "the", "beginning", "was", "the", "Word"}},
      {"apostrophe joins, a lone one is worth nothing", {"don't ' ''x "}, true, {"don't", "''x"}},
      {"hyphen joins with the mode on", {"well-known -- "}, true, {"well-known"}},
      {"hyphen separates with the mode off", {"well-known -- "}, false, {"well", "known"}},
      {"digits and punctuation separate", {"1988:abc,def."}, true, {"abc", "def"}},
      {"long words are cut to thirty", {forty + " end"}, true, {std::string(30, 'k'), "end"}},
      {"no words at all", {"  ...  ", "12 34"}, true, {}},
  };
  for (const Case& c : cases) {
    text::set_hyphen_mode(c.hyphen ? 1 : 0);
    Lines lines(c.lines);
    dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
    EXPECT_EQ(words_of(list), c.words) << c.name;
    for (uint32_t i = 0; i < list.count; ++i) EXPECT_GT(list.entries[i].value, 0) << c.name;
    dictionary::release_word_list(list);
  }
}

TEST(CollectWords, ValuesFollowTheCypher) {
  DictSession session;
  Lines lines({"Abc zz "});
  dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[0].value, 6);
  EXPECT_EQ(list.entries[1].value, 52);
  dictionary::release_word_list(list);
}

// The memory message of the panel, then a key; the list comes back empty.
void expect_memory_refusal(const std::vector<std::string>& text) {
  Lines lines(text);
  platform::headless_push_keys({' '});
  dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.entries, nullptr);
  EXPECT_NE(testing_support::row_text(18).find("Process Exceeds Availiable Memory!"), std::string::npos);
  EXPECT_NE(testing_support::row_text(19).find("Press any Key to Return to Menu"), std::string::npos);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(CollectWords, RefusesOnlyWhenMemoryIsShort) {
  {
    DictSession session;
    // The list grows 128 entries at a time; the pool cannot give the second step.
    std::string words;
    for (int i = 0; i < 200; ++i) words += "ab ";
    platform::set_pool_budget(platform::pool_used() + 128 * sizeof(dictionary::WordEntry) + 100);
    expect_memory_refusal({words});
    platform::set_pool_budget(256u << 20);
  }
  {
    DictSession session;
    // Growing leaves the pool below a tenth of what it had at start-up.
    core::run_state().memory_baseline = static_cast<uint32_t>(platform::pool_available());
    std::string words;
    for (int i = 0; i < 200; ++i) words += "ab ";
    platform::set_pool_budget(platform::pool_used() + platform::pool_available() / 11);
    expect_memory_refusal({words});
    platform::set_pool_budget(256u << 20);
  }
  {
    DictSession session;
    // More words than 16 bits count are all taken.
    std::string many;
    for (int i = 0; i < 70000; ++i) many += "a ";
    Lines lines({many});
    dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
    EXPECT_EQ(list.count, 70000u);
    dictionary::release_word_list(list);
  }
}

bool alphabetical(const std::vector<std::string>& words) {
  for (size_t i = 1; i < words.size(); ++i)
    if (dictionary::compare_words(words[i - 1].c_str(), words[i].c_str()) > 0) return false;
  return true;
}

TEST(SortWords, AlphabeticalForEverySize) {
  DictSession session;
  ui::status_panel();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"one"},
      {"b", "a"},
      {"b", "A", "a"},
      {"pear", "Apple", "fig", "apple", "Zest", "kiwi", "lime", "date", "Fig", "cherry", "banana"},
  };
  for (const auto& words : cases) {
    std::string joined;
    for (const std::string& w : words) joined += w + " ";
    Lines lines({joined});
    dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
    ASSERT_EQ(dictionary::sort_words_alphabetically(list), 1);
    std::vector<std::string> sorted = words_of(list);
    EXPECT_TRUE(alphabetical(sorted)) << joined;
    EXPECT_EQ(sorted.size(), words.size());
    EXPECT_EQ(cells_text(10, 37, 3), "100");
    dictionary::release_word_list(list);
  }
}

TEST(SortWords, LargeListComesOutSorted) {
  DictSession session;
  ui::status_panel();
  std::string joined;
  uint32_t seed = 7;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string w;
    for (int k = 0; k < 1 + static_cast<int>(seed >> 28); ++k) w += static_cast<char>('a' + (seed >> (k + 3)) % 26);
    if (seed & 0x100) w[0] = static_cast<char>(w[0] - 32);
    joined += w + " ";
  }
  Lines lines({joined});
  dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
  ASSERT_EQ(list.count, 5000);
  ASSERT_EQ(dictionary::sort_words_alphabetically(list), 1);
  EXPECT_TRUE(alphabetical(words_of(list)));
  dictionary::release_word_list(list);
}

TEST(SortWords, NumericalByValueThenAlphabetical) {
  DictSession session;
  ui::status_panel();
  // c, ab and ba are worth 3; the last run (26) holds z, Y'a and ...
  Lines lines({"z ba d c ab e ya Y yA "});
  dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
  ASSERT_EQ(dictionary::sort_words_numerically(list), 1);
  std::vector<int> values;
  for (uint32_t i = 0; i < list.count; ++i) values.push_back(list.entries[i].value);
  EXPECT_EQ(values, (std::vector<int>{3, 3, 3, 4, 5, 25, 26, 26, 26}));
  std::vector<std::string> words = words_of(list);
  EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 3), (std::vector<std::string>{"ab", "ba", "c"}));
  // The run that ends the list is ordered too: ya and yA equal, before z.
  EXPECT_EQ(words.back(), "z");
  EXPECT_TRUE(alphabetical(std::vector<std::string>(words.begin() + 6, words.end())));
  EXPECT_EQ(cells_text(12, 38, 3), "100");
  EXPECT_EQ(cells_text(13, 46, 3), "100");
  dictionary::release_word_list(list);
}

TEST(SortWords, EqualWordsInAValueRunKeepTheSortsOrder) {
  DictSession session;
  ui::status_panel();
  // Within a run each position is compared with every later one and swapped
  // when the later word is smaller; equal words are never swapped with each
  // other, so of "Ab", "ab", "AB" (all smaller than "ba") the first to be
  // met by a swap ends up first.
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"ba Ab ab AB ", {"Ab", "ab", "AB", "ba"}},
      {"ab ba AB ", {"ab", "AB", "ba"}},
  };
  for (const Case& c : cases) {
    Lines lines({c.text});
    dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
    // All words are worth 3: the value sort leaves a single run.
    ASSERT_EQ(dictionary::sort_words_numerically(list), 1);
    EXPECT_EQ(words_of(list), c.expected) << c.text;
    dictionary::release_word_list(list);
  }
}

// The run sort as it is described: every position against every later one.
std::vector<std::string> swap_sorted(std::vector<std::string> w) {
  for (size_t x = 0; x < w.size(); ++x)
    for (size_t y = x + 1; y < w.size(); ++y)
      if (dictionary::compare_words(w[x].c_str(), w[y].c_str()) > 0) std::swap(w[x], w[y]);
  return w;
}

TEST(SortWords, LongRunsOfEqualValuesMatchThePairwiseSort) {
  DictSession session;
  ui::status_panel();
  // Every one of these words is worth 3, so the value sort keeps the text's
  // order and the run sort alone decides, equal spellings included.
  const std::vector<std::string> pool = {"Ab", "aB", "AB", "ab", "Ba", "bA", "BA", "ba", "C", "c"};
  uint32_t seed = 11;
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> words;
    std::string joined;
    for (int i = 0; i < 50 + round * 15; ++i) {
      seed = seed * 1103515245u + 12345u;
      words.push_back(pool[(seed >> 16) % pool.size()]);
      joined += words.back() + " ";
    }
    Lines lines({joined});
    dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
    ASSERT_EQ(dictionary::sort_words_numerically(list), 1);
    EXPECT_EQ(words_of(list), swap_sorted(words)) << "round " << round;
    dictionary::release_word_list(list);
  }
}

TEST(SortWords, PausePromptContinuesOrAbandons) {
  struct Case {
    int answer;
    int result;
  };
  for (const Case& c : {Case{ui::key::ENTER, 1}, Case{ui::key::ESC, 0}}) {
    DictSession session;
    ui::status_panel();
    Lines lines({"d c b a e f g h "});
    dictionary::WordList list = dictionary::collect_words(lines.table.data(), lines.count());
    platform::headless_key_pending(true);
    platform::headless_push_keys({'x', c.answer});
    platform::headless_clear_tones();
    EXPECT_EQ(dictionary::sort_words_alphabetically(list), c.result);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_FALSE(platform::headless_tones().empty());  // the prompt beeps
    EXPECT_EQ(dictionary::sort_words_numerically(list), 1);  // nothing waiting now
    dictionary::release_word_list(list);
  }
}

TEST(SortLines, WholeLinesCaseIgnored) {
  DictSession session;
  ui::status_panel();
  Lines lines({"pear ", "Apple ", " blank", "apple pie ", "Zoo ", "fig "});
  dictionary::sort_lines_alphabetically(lines.table.data(), lines.count());
  std::vector<std::string> sorted;
  for (size_t i = 1; i + 1 < lines.table.size(); ++i) sorted.emplace_back(lines.table[i]);
  EXPECT_EQ(sorted, (std::vector<std::string>{" blank", "Apple ", "apple pie ", "fig ", "pear ", "Zoo "}));
  EXPECT_EQ(cells_text(11, 44, 3), "100");
}

}  // namespace
