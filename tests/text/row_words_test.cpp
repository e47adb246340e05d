// Words never run on from one row into the next. The words a marked block
// hands to the spreadsheet and to Word View, and the words the phrase search
// reports, are those Block View's word steps stop on, also on texts whose
// words are longer than a row, where a row may hold nothing but a blank.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"
#include "search/literal_walk.h"
#include "engine/search/phrase_walk.h"
#include "search/search.h"
#include "spreadsheet/segment_words.h"
#include "spreadsheet/spreadsheet.h"
#include "support/text_session.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

using Place = std::tuple<int, int, int>;  // row, first column, column after

struct Steps {
  std::vector<Place> places;
  std::vector<std::string> words;
  std::vector<uint16_t> values;
};

// The valued words Block View's steps stop on, from the first to the last.
Steps block_view_steps() {
  Steps out;
  literal_walk::Pos p;
  if (!literal_walk::first_word(p)) return out;
  int kind = 2;
  do {
    if (kind == 2) {
      const text::Row& r = text::text_row(p.row);
      out.places.emplace_back(p.row, p.start, p.end);
      out.words.emplace_back(r.text + p.start, p.end - p.start);
      out.values.push_back(static_cast<uint16_t>(text::word_value(r.text + p.start, p.end - p.start)));
    }
    kind = literal_walk::step(p);
  } while (kind != 0);
  return out;
}

// Every phrase the search hands over, by its first and last word.
struct Phrases : search::WalkOutput {
  std::vector<Place> ends;
  bool write_phrase(uint16_t, uint16_t, bool, const search::Place& first, const search::Place& last) override {
    ends.emplace_back(first.row, first.start, first.end);
    ends.emplace_back(last.row, last.start, last.end);
    return true;
  }
  int poll(const search::WalkView&, bool& changed) override {
    changed = false;
    return 0;
  }
  void next_value(const search::WalkView&) override {}
};

std::vector<std::string> words_of_line(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(RowWords, NoWordRunsOnIntoTheNextRow) {
  const std::string a100(100, 'a'), b100(100, 'b');
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a row that holds only a blank", a100 + " " + b100 + "\n"},
      {"a row that holds only a full stop", a100 + "." + b100 + "\n"},
      {"blanks and a comma between", a100 + "  ,  " + b100 + "\n"},
      {"a row of hyphens worth nothing", a100 + " -- " + b100 + "\n"},
      {"three long words and short ones", std::string(300, 'c') + " " + std::string(90, 'd') + " e f\n" + b100 + "\n"},
      {"two words of 79 letters", std::string(79, 'g') + " " + std::string(79, 'h') + " i\n"},
      {"a line stored in two pieces", std::string(16383, 'x') + "yz tail\n"},
      {"the last line without a line feed", "short words " + a100 + " " + b100},
      {"an ordinary text", "In the beginning was the word and the word was with the number and the number "
                           "was the word\nand so on\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WorkingTextSession session;
    session.load(c.text);
    const Steps steps = block_view_steps();
    ASSERT_FALSE(steps.places.empty());
    int32_t total = 0;
    for (uint16_t v : steps.values) total += static_cast<int16_t>(v);

    // The hand-over of a block from the first word to the last.
    const Place& first = steps.places.front();
    const Place& last = steps.places.back();
    char* passage = text::marked_text(text::WordPos{static_cast<int16_t>(std::get<0>(first)),
                                                    static_cast<int16_t>(std::get<1>(first))},
                                      text::WordPos{static_cast<int16_t>(std::get<0>(last)),
                                                    static_cast<int16_t>(std::get<2>(last))});
    ASSERT_NE(passage, nullptr);
    const size_t length = std::strlen(passage);
    std::vector<std::string> handed;
    spreadsheet::for_each_valued_word(passage, length, [&](size_t start, size_t n, uint16_t) {
      handed.emplace_back(passage + start, n);
    });
    EXPECT_EQ(handed, steps.words);

    // The spreadsheet: one cell of a single word for each of them.
    text::values().segment_total = total;
    ASSERT_EQ(spreadsheet::build_only(passage), 0);
    ASSERT_EQ(spreadsheet::sheet().word_count, steps.words.size());
    for (size_t j = 0; j < steps.values.size(); ++j)
      EXPECT_EQ(spreadsheet::cell(1, static_cast<int>(j)), steps.values[j]) << j;
    spreadsheet::release_spreadsheet();

    // Word View, straight from the block.
    platform::headless_push_keys({});
    try {
      spreadsheet::word_view_direct(passage);
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(words_of_line(spreadsheet::word_view_buffer().words), steps.words);
    spreadsheet::free_word_view();
    text::free_marked_text(passage);

    // The phrase search, with its word chain and summing every window: each
    // phrase begins and ends on a word Block View steps on.
    const std::set<Place> known(steps.places.begin(), steps.places.end());
    for (bool keep_totals : {true, false}) {
      Phrases phrases;
      search::WalkOptions options;
      options.keep_totals = keep_totals;
      search::walk_phrases(1, 1000, phrases, options);
      EXPECT_FALSE(phrases.ends.empty());
      for (const Place& p : phrases.ends)
        EXPECT_TRUE(known.count(p) == 1) << std::get<0>(p) << ":" << std::get<1>(p) << "-" << std::get<2>(p);
    }
  }
}

}  // namespace
