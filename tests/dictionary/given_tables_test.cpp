// The dictionary's word rules on the value tables and the letter order they
// are given: two sets of tables, or two character sets, in one process each
// give their own words, values and order, whatever the run's own tables
// hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dictionary/merge_words.h"
#include "engine/dictionary/words.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

// The letters valued a = 1 .. z = 26 in either case, or reversed (z = 1 ..
// a = 26); the hyphen a word character of value 0 when it joins.
text::ValueTables latin_tables(bool reversed, bool hyphen_joins) {
  text::ValueTables t;
  for (int i = 0; i < 26; ++i) {
    const uint16_t v = static_cast<uint16_t>(reversed ? 26 - i : i + 1);
    t.char_value['a' + i] = t.char_value['A' + i] = v;
    t.word_char['a' + i] = t.word_char['A' + i] = v;
  }
  t.hyphen_mode = hyphen_joins ? 1 : 0;
  t.word_char[static_cast<uint8_t>('-')] = hyphen_joins ? 1 : 0;
  return t;
}

// The Hebrew letters of code page 862 (alef 0x80 .. tav 0x9A, the finals
// among them), each worth 1.
text::ValueTables hebrew_tables() {
  text::ValueTables t;
  for (int c = 0x80; c <= 0x9A; ++c) t.char_value[c] = t.word_char[c] = 1;
  return t;
}

// The run's own tables cleared while a test runs: a rule that read them
// would find no word at all.
class GivenTables : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = text::values();
    text::values() = text::ValueTables{};
  }
  void TearDown() override { text::values() = saved_; }

 private:
  text::ValueTables saved_;
};

// Lines 1 .. n of a stored text (line 0 unused).
struct Lines {
  std::vector<std::string> text;
  std::vector<char*> table;
  explicit Lines(std::vector<std::string> lines) : text(std::move(lines)) {
    table.push_back(nullptr);
    for (std::string& l : text) table.push_back(l.data());
  }
  uint32_t count() const { return static_cast<uint32_t>(table.size()); }
};

std::vector<std::string> words_of(const dictionary::WordList& list) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < list.count; ++i)
    out.push_back(std::string(list.entries[i].word, list.entries[i].length) + " " +
                  std::to_string(list.entries[i].value));
  return out;
}

TEST_F(GivenTables, CollectionCutsAndValuesByTheTablesGiven) {
  const text::ValueTables ordinal = latin_tables(false, false);
  const text::ValueTables joined = latin_tables(false, true);
  const text::ValueTables reversed = latin_tables(true, false);
  struct Case {
    const char* name;
    const text::ValueTables* tables;
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"ordinal", &ordinal, "x-ray ox", {"x 24", "ray 44", "ox 39"}},
      {"hyphen joins", &joined, "x-ray ox", {"x-ray 68", "ox 39"}},
      {"reversed", &reversed, "x-ray ox", {"x 3", "ray 37", "ox 15"}},
      {"a run worth nothing", &joined, "- ox", {"ox 39"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines({c.line});
    dictionary::WordList list = dictionary::collect_words(*c.tables, lines.table.data(), lines.count(), {});
    EXPECT_EQ(words_of(list), c.words);
    dictionary::release_word_list(list);
  }
}

int memory_messages = 0;
void count_message() { ++memory_messages; }
bool always_low() { return true; }

TEST_F(GivenTables, CollectionEndsWhenTheWatchFindsMemoryLowAsTheListGrows) {
  // 129 words: the list's first step of 128 entries, then one step more.
  std::string line;
  for (int i = 0; i < 129; ++i) line += "ab ";
  const text::ValueTables ordinal = latin_tables(false, false);
  struct Case {
    bool (*memory_low)();
    uint32_t words;
    int messages;
  };
  const Case cases[] = {{nullptr, 129, 0}, {&always_low, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    memory_messages = 0;
    Lines lines({line});
    dictionary::WordListWatch watch;
    watch.memory_exceeded = &count_message;
    watch.memory_low = c.memory_low;
    dictionary::WordList list = dictionary::collect_words(ordinal, lines.table.data(), lines.count(), watch);
    EXPECT_EQ(list.count, c.words);
    EXPECT_EQ(list.entries == nullptr, c.words == 0);
    EXPECT_EQ(memory_messages, c.messages);
    dictionary::release_word_list(list);
  }
}

TEST_F(GivenTables, WordOrderFollowsTheCharacterSetGiven) {
  const text::ValueTables hebrew = hebrew_tables();
  const dictionary::SortKeys& latin_keys = dictionary::sort_keys(text::Charset::latin);
  const dictionary::SortKeys& hebrew_keys = dictionary::sort_keys(text::Charset::hebrew);
  struct Case {
    const dictionary::SortKeys* keys;
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      // Final kaf and bet against kaf and alef: by code in the Latin set;
      // in Hebrew the final shares its letter's key, so the bet decides.
      {&latin_keys, "\x8A\x81", "\x8B\x80", -1},
      {&hebrew_keys, "\x8A\x81", "\x8B\x80", 1},
      // Otherwise equal, the final comes before its plain letter.
      {&hebrew_keys, "\x8A\x80", "\x8B\x80", -1},
      {&hebrew_keys, "\x8B\x80", "\x8B\x80", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys == &latin_keys ? "latin " : "hebrew ") + c.a + " " + c.b);
    const int r = dictionary::compare_words(*c.keys, hebrew, c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

TEST_F(GivenTables, MergeCutsAndOrdersByTheTablesAndSetGiven) {
  const text::ValueTables ordinal = latin_tables(false, false);
  const text::ValueTables joined = latin_tables(false, true);
  const text::ValueTables hebrew = hebrew_tables();
  struct Case {
    const char* name;
    const text::ValueTables* tables;
    text::Charset set;
    const char* text;
    std::vector<std::string> dictionary;
    std::vector<std::string> merged;
  };
  const Case cases[] = {
      // The dictionary's "x-ray" is the word "x" while the hyphen separates.
      {"ordinal", &ordinal, text::Charset::latin, "x-ray", {"ox 39", "x-ray 68"}, {"ox", "ray", "x"}},
      {"hyphen joins", &joined, text::Charset::latin, "x-ray", {"ox 39", "x-ray 68"}, {"ox", "x-ray"}},
      {"Latin order", &hebrew, text::Charset::latin, "\x8B\x80 \x8A\x81", {}, {"\x8A\x81", "\x8B\x80"}},
      {"Hebrew order", &hebrew, text::Charset::hebrew, "\x8B\x80 \x8A\x81", {}, {"\x8B\x80", "\x8A\x81"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const dictionary::SortKeys& keys = dictionary::sort_keys(c.set);
    Lines text({c.text});
    Lines dictionary_lines(c.dictionary);
    dictionary::WordList list = dictionary::collect_words(*c.tables, text.table.data(), text.count(), {});
    ASSERT_EQ(dictionary::sort_words_alphabetically(keys, list, {}), 1);
    std::vector<dictionary::Piece> merged;
    dictionary::merge_sorted(keys, *c.tables, list, dictionary_lines.table.data(), dictionary_lines.count(), merged);
    std::vector<std::string> words;
    for (const dictionary::Piece& p : merged) words.emplace_back(p.text, static_cast<size_t>(p.length));
    EXPECT_EQ(words, c.merged);
    dictionary::release_word_list(list);
  }
}

}  // namespace
