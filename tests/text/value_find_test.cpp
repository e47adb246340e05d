// The value find of Block View: F and N sequences, their boxes, the default
// number, phrases too large to show, the pause prompt, and the search
// checked against a plain reference over many random texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "support/session.h"
#include "text_fixture.h"
#include "ui/keys.h"

namespace {

using text_testing::letters;
using text_testing::reversed_text;
using text_testing::status;
using text_testing::status_of;
// "row" is worth 56, as is "In the" at the start.
const auto find_text = text_testing::story_text;
using text_testing::TextSession;
namespace key = ui::key;


std::vector<int> typed(const std::string& digits) {
  std::vector<int> keys{'F'};
  for (char c : digits) keys.push_back(c);
  keys.push_back(key::ENTER);
  return keys;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct FindCase {
  const char* name;
  std::vector<int> keys;  // ESC to leave is added
  std::string status;
  int screen_row;
  std::string reversed;
  int search_number_after;
  std::vector<uint16_t> tones;
};

TEST(ValueFind, FindAndNextSequences) {
  const std::vector<uint16_t> click{4600};
  const std::vector<FindCase> cases = {
      {"find a two-word phrase", typed("56"), status_of(1, 56), 3, "In the", 56, {}},
      {"find a single word", typed("81"), status_of(1, 81), 3, "beginning", 81, {}},
      {"next finds the following phrase", typed("56") + std::vector<int>{'N'}, status_of(5, 56), 3,
       "row", 56, {}},
      {"next again overlaps nothing it passed", typed("56") + std::vector<int>{'N', 'N'},
       status_of(6, 56), 3, "row", 56, {}},
      {"a phrase across rows", typed("105"), status_of(31, 105), 4, "row aaa end", 105, {}},
      {"a phrase across rows starts at its first word", typed("105"), status_of(31, 105), 3,
       "end" + std::string(66, ' '), 105, {}},
      {"no phrase adds up", typed("2") + std::vector<int>{key::ESC}, status_of(1, letters("In")), 3, "In", 0, click},
      {"escape at the prompt only clicks", {'F', key::ESC}, status_of(1, letters("In")), 3, "In", 0,
       click},
      {"next without a number", {'N', key::ESC}, status_of(1, letters("In")), 3, "In", 0, click},
      {"next after a failed find asks for a number", typed("2") + std::vector<int>{key::ESC, 'N', key::ESC},
       status_of(1, letters("In")), 3, "In", 0, {4600, 4600}},
      {"empty entry takes the total shown", {key::RIGHT, '+', key::RIGHT, 'F', key::ENTER},
       status_of(1, letters("the") + letters("beginning")), 3, "the beginning", 114, {}},
      {"zero with no total to offer only clicks", {key::DOWN, key::DOWN, 'F', '0', key::ENTER},
       status_of(3, 0), 5, "1", 0, click},
      {"the find starts again from the anchor", std::vector<int>{key::RIGHT, '+', key::RIGHT, key::RIGHT} + typed("33"),
       status_of(1, 33), 3, "the", 33, {}},
      {"last segment after the final match",
       typed("81") + std::vector<int>{'N', key::ESC}, status_of(1, 81), 3, "beginning", 0, click},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load(find_text());
    platform::headless_clear_tones();
    platform::headless_push_keys(c.keys + std::vector<int>{key::ESC});
    try {
      EXPECT_EQ(text::block_view(0), 0);
    } catch (const platform::ScriptExhausted&) {
      ADD_FAILURE() << "the script ran out\n" << testing_support::screen_dump();
      continue;
    }
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_EQ(status(), c.status) << testing_support::screen_dump();
    EXPECT_EQ(reversed_text(c.screen_row), c.reversed) << testing_support::screen_dump();
    EXPECT_EQ(text::block_state().search_number, c.search_number_after);
    EXPECT_EQ(platform::headless_tones(), c.tones);
  }
}

TEST(ValueFind, TooLargeToViewPutsTheCursorOnTheFirstWord) {
  TextSession s;
  std::string t;
  for (int i = 0; i < 30; ++i) t += "b\n";  // one word worth 2 per row
  s.load(t);
  platform::headless_clear_tones();
  // 50 = 25 rows of "b": found, but too deep for the screen.
  platform::headless_push_keys(typed("50") + std::vector<int>{key::ESC, key::ESC});
  text::block_view(0);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  // Anchor and cursor on the phrase's first word, the mark on.
  EXPECT_EQ(status(), status_of(1, 2));
  EXPECT_EQ(reversed_text(3), "b");
  EXPECT_EQ(reversed_text(4), "");
  EXPECT_EQ(text::block_state().search_number, 50);
  EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{700, 850}));
  // 19 rows deep is still shown whole.
  TextSession again;
  again.load(t);
  platform::headless_push_keys(typed("38") + std::vector<int>{key::ESC});
  text::block_view(0);
  EXPECT_EQ(status(), status_of(19, 38));
  EXPECT_EQ(reversed_text(3), "b" + std::string(76, ' '));
  EXPECT_EQ(reversed_text(20), std::string(77, ' ').replace(0, 1, "b"));
  EXPECT_EQ(reversed_text(21), "b");
  EXPECT_EQ(reversed_text(22), "");
}

TEST(ValueFind, ScanModeFindsAtOnce) {
  TextSession s;
  s.load(find_text());
  text::reset_view_positions();
  platform::headless_push_keys({key::ESC});
  EXPECT_EQ(text::block_view(56), 0);
  EXPECT_EQ(status(), status_of(1, 56));
  EXPECT_EQ(reversed_text(3), "In the");
  EXPECT_EQ(text::block_state().search_number, 56);
}

// Scan Mode runs its find before any key is read, so a key pressed
// "during" the search is the next one of the script.
TEST(ValueFind, PauseThenAbortForgetsTheSearch) {
  TextSession s;
  s.load(find_text());
  text::reset_view_positions();
  platform::headless_clear_tones();
  platform::headless_key_pending(true);
  // 9999 occurs nowhere; the first step sees the waiting key 'X', which is
  // discarded, and ESC abandons the search.
  platform::headless_push_keys({'X', key::ESC, key::ESC});
  text::block_view(9999);
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  EXPECT_EQ(text::block_state().search_number, 0);
  // The pause beeps; no box and no click follow.
  EXPECT_EQ(platform::headless_tones(), (std::vector<uint16_t>{700, 850}));
  EXPECT_EQ(status(), status_of(1, letters("In")));
  EXPECT_EQ(reversed_text(3), "In");
}

TEST(ValueFind, PauseAnswers) {
  struct PauseCase {
    const char* name;
    int number;
    int answer;
    std::string status;
    std::string reversed;
    int search_number_after;
  };
  const PauseCase cases[] = {
      // 56 needs a second step: RETURN at the first pause goes on to it.
      {"return goes on", 56, key::ENTER, status_of(1, 56), "In the", 56},
      {"escape abandons", 56, key::ESC, status_of(1, letters("In")), "In", 0},
      // 23 matches at the first step: ESC at that pause cannot undo it.
      {"a match stays a match", 23, key::ESC, status_of(1, 23), "In", 23},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextSession s;
    s.load(find_text());
    text::reset_view_positions();
    platform::headless_key_pending(true);
    platform::headless_push_keys({'X', c.answer, key::ESC});
    text::block_view(c.number);
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(reversed_text(3), c.reversed);
    EXPECT_EQ(text::block_state().search_number, c.search_number_after);
  }
}

// The reference: the valued words in text order, and the earliest run from
// the cursor word on whose values add up to n.
struct Word {
  int row, start, end, value;
};

std::vector<Word> valued_words() {
  std::vector<Word> words;
  const text::TextBuffer& b = text::text_buffer();
  for (int r = 1; r < b.row_limit; ++r) {
    const text::Row& row = b.rows[r];
    int i = 0;
    while (i < row.length) {
      if (!text::is_word_char(static_cast<uint8_t>(row.text[i]))) {
        ++i;
        continue;
      }
      int s = i, v = 0;
      while (i < row.length && text::is_word_char(static_cast<uint8_t>(row.text[i]))) {
        v += text::values().char_value[static_cast<uint8_t>(row.text[i])];
        ++i;
      }
      if (v != 0) words.push_back({r, s, i, v});
    }
  }
  return words;
}

// Sets the cursor on words[from] and finds n from there, against a plain
// search of the valued words: the first run of consecutive words from the
// cursor that totals n, or none. A phrase over 19 rows or more is too large.
void expect_find_agrees(const std::vector<Word>& words, size_t from, int n) {
  text::BlockViewState& b = text::block_state();
  b.cursor_row = static_cast<int16_t>(words[from].row);
  b.cursor_word = text::WordPos{b.cursor_row, static_cast<int16_t>(words[from].start)};
  b.cursor_end = static_cast<int16_t>(words[from].end);
  b.search_number = static_cast<int16_t>(n);
  const text::FindOutcome got = text::find_phrase_by_value();
  bool found = false;
  size_t first = 0, last = 0;
  for (size_t i = from; i < words.size() && !found; ++i) {
    int total = 0;
    for (size_t j = i; j < words.size() && total < n; ++j) {
      total += words[j].value;
      if (total == n) {
        found = true;
        first = i;
        last = j;
      }
    }
  }
  SCOPED_TRACE(testing::Message() << "from " << from << " n " << n);
  if (!found) {
    EXPECT_EQ(got, text::FindOutcome::not_found);
    return;
  }
  const text::FoundPhrase& p = text::found_phrase();
  EXPECT_EQ(p.first_row, words[first].row);
  EXPECT_EQ(p.first_start, words[first].start);
  if (words[last].row - words[first].row >= 19) {
    EXPECT_EQ(got, text::FindOutcome::too_large);
  } else {
    EXPECT_EQ(got, text::FindOutcome::found);
    EXPECT_EQ(p.last_row, words[last].row);
    EXPECT_EQ(p.last_start, words[last].start);
  }
}

TEST(ValueFind, AgreesWithAPlainSearchOnRandomTexts) {
  std::mt19937 random(77);
  const char* vocabulary[] = {"a", "be", "cat", "dog", "--", "'", "12", "of", "zeal", "x"};
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    TextSession s;
    std::string t;
    int lines = 5 + static_cast<int>(random() % 60);
    for (int l = 0; l < lines; ++l) {
      int n = static_cast<int>(random() % 30);
      for (int w = 0; w < n; ++w) t += std::string(vocabulary[random() % 10]) + " ";
      t += "\n";
    }
    s.load(t);
    std::vector<Word> words = valued_words();
    if (words.empty()) continue;
    for (int q = 0; q < 25; ++q) {
      size_t from = random() % words.size();
      int n = 1 + static_cast<int>(random() % 120);
      expect_find_agrees(words, from, n);
    }
  }
}


// Long runs of empty lines and of rows of hyphens between the words: the
// start of a found phrase is always a valued word, and every search ends.
TEST(ValueFind, GapsOfEmptyAndHyphenRowsNeverStartAPhrase) {
  std::mt19937 random(2026);
  const char* gaps[] = {"", "----------", "-- -- --", "' '"};
  const char* vocabulary[] = {"a", "be", "cat", "dog", "of", "zeal", "x"};
  for (int trial = 0; trial < 30; ++trial) {
    SCOPED_TRACE(trial);
    TextSession s;
    std::string t;
    int blocks = 2 + static_cast<int>(random() % 8);
    for (int k = 0; k < blocks; ++k) {
      int words = 1 + static_cast<int>(random() % 4);
      for (int w = 0; w < words; ++w) t += std::string(vocabulary[random() % 7]) + " ";
      t += "\n";
      int gap = static_cast<int>(random() % 40);
      const char* filler = gaps[random() % 4];
      for (int g = 0; g < gap; ++g) t += std::string(filler) + "\n";
    }
    s.load(t);
    std::vector<Word> words = valued_words();
    ASSERT_FALSE(words.empty());
    for (size_t from = 0; from < words.size(); ++from) {
      for (int n = 1; n <= 90; n += 1 + static_cast<int>(random() % 5)) {
        expect_find_agrees(words, from, n);
      }
    }
  }
}

}  // namespace
