// The phrase search's walk against the straightforward one of literal_walk.h:
// the same report, byte for byte, on many generated texts, ranges, hyphen
// modes and value tables (words worth more than 32767 among them), with the
// word chain and with windows summed afresh, when the values change in the
// middle of a search, and with the chain kept from one search to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "literal_walk.h"
#include "platform/platform.h"
#include "engine/search/phrase_walk.h"
#include "search/report.h"
#include "search/search.h"
#include "search_fixture.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace {

using search_testing::SearchSession;

// Collects the report as the walk hands it over; the hook runs at every look
// the walk takes and may change the values, as a hot key in a pause can.
struct Collector : search::WalkOutput {
  std::string report;
  unsigned phrases = 0;
  std::function<bool(unsigned)> on_look;  // given the phrases so far; true: the values changed

  bool write_phrase(uint16_t value, uint16_t found, bool header, const search::Place& first,
                    const search::Place& last) override {
    ++phrases;
    if (header)
      search::append_value_header(report, value, cypher::cypher_state().number,
                                  core::run_state().working_text_file, search::LineEnd::lf);
    search::append_phrase_entry(report, found, first, last, search::LineEnd::lf);
    return true;
  }
  // With runs set, phrases found from the word chain come a run at a time.
  bool runs = false;
  bool takes_phrase_runs() const override { return runs; }
  bool write_phrase_run(uint16_t value, uint16_t found, bool header, const search::Place* places,
                        const search::PhraseSpan* spans, size_t n) override {
    for (size_t i = 0; i < n; ++i)
      write_phrase(value, static_cast<uint16_t>(found + i), header && i == 0, places[spans[i].start],
                   places[spans[i].end]);
    return true;
  }
  int poll(const search::WalkView&, bool& changed) override {
    changed = on_look ? on_look(phrases) : false;
    return 0;
  }
  void next_value(const search::WalkView&) override {}
};

// The phrases a run at a time, with a look at the user every poll_every
// phrases (each look ends a run).
uint32_t g_runs_poll_every = 0;  // 0: one phrase at a time

std::string fast_report(int first, int last, bool keep_totals, uint32_t* grand_total = nullptr,
                        std::function<bool(unsigned)> on_look = {}, bool one_pass = true) {
  Collector c;
  c.on_look = std::move(on_look);
  search::WalkOptions options;
  options.poll_every = 1;
  if (g_runs_poll_every != 0) {
    c.runs = true;
    if (!c.on_look) options.poll_every = g_runs_poll_every;
  }
  options.keep_totals = keep_totals;
  options.one_pass = one_pass;
  search::WalkResult r = search::walk_phrases(static_cast<uint16_t>(first), static_cast<uint16_t>(last), c, options);
  EXPECT_EQ(r.end, search::WalkEnd::finished);
  if (grand_total) *grand_total = r.grand_total;
  return c.report;
}

literal_walk::Outcome literal_report(int first, int last,
                                     std::function<void(uint64_t, unsigned)> after = {}) {
  return literal_walk::run(
      first, last, [] { return static_cast<long>(cypher::cypher_state().number); },
      search::file_part(core::run_state().working_text_file), after);
}

// A text of words, blank lines, punctuation-only lines, lone apostrophes and
// hyphens, hyphenated words, long lines that are cut into several rows, and
// runs of more than ten empty lines.
std::string generated_text(std::mt19937& rng, int lines, bool with_marks) {
  const std::vector<std::string> words = {"a",  "in",   "the",  "word", "was",  "begin", "zeal",
                                          "b",  "god's", "well-known", "light", "and", "x", "qz",
                                          "'",  "--",   "i",    "so"};
  std::uniform_int_distribution<int> kind(0, 19), count(0, 30), pick(0, static_cast<int>(words.size()) - 1);
  std::string t;
  for (int l = 0; l < lines; ++l) {
    int k = kind(rng);
    if (k == 0) {
      t += "\n";
    } else if (k == 1) {
      t += "1988, --- ?!\n";
    } else if (k == 2) {
      t += std::string(11 + count(rng) % 4, '\n');
    } else {
      int n = k == 3 ? 40 : count(rng);
      std::string line;
      for (int i = 0; i < n; ++i) {
        if (i) line += (i % 7 == 3) ? ",  " : " ";
        line += words[pick(rng)];
        if (with_marks && i % 5 == 2) line += "*";
      }
      t += line + "\n";
    }
  }
  return t;
}

struct Variant {
  const char* name;
  int hyphen;
  // Hand values of characters other than the letters.
  std::vector<std::pair<char, uint16_t>> hand;
};

TEST(PhraseWalk, SameReportAsTheLiteralWalk) {
  const std::vector<Variant> variants = {
      {"plain letters, hyphen on", 1, {}},
      {"plain letters, hyphen off", 0, {}},
      {"a marked character worth 999", 1, {{'*', 999}}},
      // q and z make words worth more than 32767, which count as negative.
      {"words worth more than 32767", 1, {{'q', 30000}, {'z', 20000}}},
      {"words worth more than 32767, hyphen off", 0, {{'q', 40000}, {'*', 999}}},
  };
  struct Range {
    int first, last;
  };
  const std::vector<Range> ranges = {{1, 3}, {1, 60}, {17, 17}, {40, 140}, {300, 302}, {9990, 9999}};
  std::mt19937 rng(20261220);
  int compared = 0;
  for (const Variant& v : variants) {
    for (int round = 0; round < 8; ++round) {
      SearchSession session;
      text::set_hyphen_mode(v.hyphen);
      for (auto [c, value] : v.hand) {
        text::values().char_value[static_cast<uint8_t>(c)] = value;
        text::values().word_char[static_cast<uint8_t>(c)] = value;
      }
      const int lines = round < 5 ? 6 + round * 3 : round < 7 ? 40 : 120;
      session.load(generated_text(rng, lines, !v.hand.empty()));
      for (const Range& r : ranges) {
        SCOPED_TRACE(std::string(v.name) + ", round " + std::to_string(round) + ", range " +
                     std::to_string(r.first) + "-" + std::to_string(r.last));
        literal_walk::Outcome expected = literal_report(r.first, r.last);
        uint32_t total = 0;
        EXPECT_EQ(fast_report(r.first, r.last, true, &total), expected.report);
        EXPECT_EQ(total, expected.grand_total);
        EXPECT_EQ(fast_report(r.first, r.last, true, nullptr, {}, false), expected.report);
        EXPECT_EQ(fast_report(r.first, r.last, false), expected.report);
        for (uint32_t every : {1u, 7u, 64u}) {
          g_runs_poll_every = every;
          EXPECT_EQ(fast_report(r.first, r.last, true, &total), expected.report) << "runs between looks: " << every;
          EXPECT_EQ(total, expected.grand_total);
          g_runs_poll_every = 0;
        }
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

TEST(PhraseWalk, ALongTextCountedByTheHelpersAsByTheLiteralWalk) {
  // More than sixteen thousand words: the phrases of each value are counted
  // by the helper threads, a stretch of the starts each, between the looks.
  // Short lines of plain words, so that the chain is the compact one.
  std::mt19937 rng(20261221);
  const std::vector<std::string> words = {"a", "in", "the", "word", "was", "begin", "zeal", "light", "and", "so"};
  std::uniform_int_distribution<int> count(1, 10), pick(0, static_cast<int>(words.size()) - 1);
  std::string text;
  int total_words = 0;
  while (total_words < 24000) {
    const int n = count(rng);
    for (int i = 0; i < n; ++i) text += (i ? " " : "") + words[pick(rng)];
    text += "\n";
    total_words += n;
  }
  for (int hyphen : {1, 0}) {
    SearchSession session;
    text::set_hyphen_mode(hyphen);
    session.load(text);
    for (const auto& [first, last] : {std::pair{1, 60}, std::pair{40, 140}}) {
      SCOPED_TRACE("hyphen " + std::to_string(hyphen) + ", range " + std::to_string(first) + "-" + std::to_string(last));
      literal_walk::Outcome expected = literal_report(first, last);
      uint32_t total = 0;
      EXPECT_EQ(fast_report(first, last, true, &total), expected.report);
      EXPECT_EQ(total, expected.grand_total);
    }
  }
}

TEST(PhraseWalk, AChainBuiltInPartsAsByTheLiteralWalk) {
  // More than 256 KB of text: the word chain is built with its rows split
  // among the helper threads. A word worth more than 32767 near the end
  // makes the parts give up the compact chain for the full one.
  std::mt19937 rng(20270105);
  const std::vector<std::string> words = {"a", "in", "the", "word", "was", "begin", "zeal", "light", "and", "so"};
  std::uniform_int_distribution<int> count(0, 10), pick(0, static_cast<int>(words.size()) - 1);
  std::string text;
  while (text.size() < 300000) {
    const int n = count(rng);  // some lines have no word
    for (int i = 0; i < n; ++i) text += (i ? " " : "") + words[pick(rng)];
    text += n == 0 && text.size() % 3 == 0 ? "1988, --- ?!\n" : "\n";
  }
  for (bool negative : {false, true}) {
    SearchSession session;
    std::string t = text;
    if (negative) {
      t.insert(t.size() - 2000, " qq ");
      text::values().char_value[static_cast<uint8_t>('q')] = 20000;
    }
    session.load(t);
    for (const auto& [first, last] : {std::pair{1, 40}, std::pair{365, 365}}) {
      SCOPED_TRACE(std::string(negative ? "a word worth more than 32767" : "plain words") + ", range " +
                   std::to_string(first) + "-" + std::to_string(last));
      literal_walk::Outcome expected = literal_report(first, last);
      uint32_t total = 0;
      EXPECT_EQ(fast_report(first, last, true, &total), expected.report);
      EXPECT_EQ(total, expected.grand_total);
    }
  }
}

TEST(PhraseWalk, OneValueOverAVeryLongText) {
  // More than 2^17 words: the phrases of one value are found a stretch of
  // the starts at a time (split among the helper threads), with a look at
  // the user between two stretches. Values changed at such a look (before
  // any phrase was handed over) make the value start again under them.
  std::mt19937 rng(20270106);
  const std::vector<std::string> words = {"a", "in", "the", "word", "was", "begin", "zeal", "light", "and", "so"};
  std::uniform_int_distribution<int> pick(0, static_cast<int>(words.size()) - 1);
  std::string text;
  for (int line = 0; line < 12000; ++line) {
    for (int i = 0; i < 12; ++i) text += (i ? " " : "") + words[pick(rng)];
    text += "\n";
  }
  struct Case {
    const char* name;
    int value;
    bool change_at_first_look;
  };
  const std::vector<Case> cases = {
      {"a short phrase value", 20, false},
      {"a middling phrase value", 365, false},
      {"a letter worth more from the first look on", 365, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchSession session;
    session.load(text);
    std::string expected;
    uint32_t expected_total = 0;
    if (c.change_at_first_look) {
      text::values().char_value['e'] = text::values().word_char['e'] = 60;
      const literal_walk::Outcome o = literal_report(c.value, c.value);
      expected = o.report;
      expected_total = o.grand_total;
      search_testing::plain_letter_values();
    } else {
      const literal_walk::Outcome o = literal_report(c.value, c.value);
      expected = o.report;
      expected_total = o.grand_total;
    }
    bool applied = false;
    uint32_t total = 0;
    const std::string got = fast_report(c.value, c.value, true, &total, [&](unsigned) {
      if (!c.change_at_first_look || applied) return false;
      text::values().char_value['e'] = text::values().word_char['e'] = 60;
      applied = true;
      return true;
    });
    EXPECT_EQ(applied, c.change_at_first_look);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(total, expected_total);
    EXPECT_GT(total, 0u);
  }
}

TEST(PhraseWalk, ValuesChangedDuringAPause) {
  // Right after a phrase the values change (a hot key in the pause box):
  // the walk goes on from where it stands with the new values and the
  // following values are walked with them.
  struct Change {
    const char* name;
    unsigned after_phrase;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"a letter worth more", 3, [] { text::values().char_value['e'] = text::values().word_char['e'] = 60; }},
      {"a letter worth nothing but still a word character", 20,
       [] {
         text::values().char_value['a'] = 0;
         text::values().char_value['A'] = 0;
       }},
      {"a punctuation mark becomes a word character", 33,
       [] { text::values().char_value[','] = text::values().word_char[','] = 3; }},
      {"the hyphen stops joining", 9, [] { text::set_hyphen_mode(0); }},
      {"a letter worth more than 32767", 12, [] { text::values().char_value['w'] = text::values().word_char['w'] = 40000; }},
  };
  std::mt19937 rng(77);
  for (const Change& change : changes) {
    for (int round = 0; round < 4; ++round) {
      const std::string t = generated_text(rng, 30, false);
      for (bool one_pass : {true, false}) {
        SCOPED_TRACE(std::string(change.name) + ", round " + std::to_string(round) +
                     (one_pass ? ", one pass" : ", value by value"));
        SearchSession session;
        session.load(t);
        bool applied = false;
        literal_walk::Outcome expected = literal_report(1, 80, [&](uint64_t, unsigned found) {
          if (found == change.after_phrase && !applied) {
            change.apply();
            applied = true;
          }
        });
        search_testing::plain_letter_values();
        session.load(t);
        applied = false;
        for (uint32_t runs : {0u, 1u}) {
          // Runs of phrases from the chain, a look after each phrase.
          g_runs_poll_every = runs;
          search_testing::plain_letter_values();
          session.load(t);
          applied = false;
          EXPECT_EQ(fast_report(1, 80, true, nullptr,
                                [&](unsigned found) {
                                  if (found != change.after_phrase || applied) return false;
                                  change.apply();
                                  applied = true;
                                  return true;
                                },
                                one_pass),
                    expected.report)
              << (runs ? "in runs" : "one by one");
          g_runs_poll_every = 0;
        }
      }
    }
  }
}

TEST(PhraseWalk, ShortOfMemory) {
  // With no memory for the word chain, or for the phrases of a range, the
  // walk sums its windows afresh or walks value by value: the same report
  // (the budgets go from too little for the chain to enough for it all).
  std::mt19937 rng(5);
  for (int round = 0; round < 3; ++round) {
    SearchSession session;
    session.load(generated_text(rng, 40, false));
    const literal_walk::Outcome expected = literal_report(1, 120);
    for (size_t room : {4096, 40000, 70000, 100000, 140000, 300000}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", room " + std::to_string(room));
      const size_t budget = platform::pool_budget();
      platform::set_pool_budget(platform::pool_used() + room);
      EXPECT_EQ(fast_report(1, 120, true), expected.report);
      platform::set_pool_budget(budget);
    }
  }
}

TEST(PhraseWalk, WordsWorthNothingByWrapping) {
  // A word whose character values wrap round to 0 is no valued word, so a
  // line of such words is a row without one; yet a window ending at that
  // row's no-word place takes in the value of its first characters, as
  // Block View's segment total does.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<char, uint16_t>> hand;
  };
  const std::vector<Case> cases = {
      // "the*" is worth 0, "th" 28.
      {"a line of a word worth 0", "a b\nthe*\nb a\nthe* the*\nab c\nin the\nthe*\n", {{'*', 65503}}},
      // The apostrophe is worth 0: "'t" is worth 20.
      {"the same word after a character worth 0", "a\n'the*\nb a b\n\n'the*\nc\n", {{'*', 65503}}},
      // "zz" is worth 52 and a line of it alone is valued; "z*" is worth 0.
      {"a valued word after a word worth 0 on its line", "b\nz* zz\nz*\na b c\n", {{'*', 65510}}},
      // Words of 32767 and of 32768 (which counts as negative).
      {"words worth 32767 and 32768", "a q b\nqa q\nb\nq a\n", {{'q', 32767}}},
  };
  struct Range {
    int first, last;
  };
  const std::vector<Range> ranges = {{1, 60}, {28, 28}, {29, 29}, {32767, 32770}};
  for (const Case& c : cases) {
    SearchSession session;
    for (auto [ch, value] : c.hand) {
      text::values().char_value[static_cast<uint8_t>(ch)] = value;
      text::values().word_char[static_cast<uint8_t>(ch)] = value;
    }
    session.load(c.text);
    for (const Range& r : ranges) {
      SCOPED_TRACE(std::string(c.name) + ", range " + std::to_string(r.first) + "-" + std::to_string(r.last));
      const literal_walk::Outcome expected = literal_report(r.first, r.last);
      EXPECT_EQ(fast_report(r.first, r.last, true), expected.report);
      EXPECT_EQ(fast_report(r.first, r.last, true, nullptr, {}, false), expected.report);
      EXPECT_EQ(fast_report(r.first, r.last, false), expected.report);
    }
  }
}

TEST(PhraseWalk, WordsAtTheEdgesOfLongRows) {
  // Rows are scanned 64 characters at a time: words that end at such an
  // edge, cross it, or fill more than one piece of a row.
  std::string pairs;
  for (int i = 0; i < 31; ++i) pairs += "a ";
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"a word of 150 letters fills a row", "in the " + std::string(150, 'b') + " end\nab\n"},
      {"a row of 64 characters ends in a word", pairs + "bc\nd e\n"},
      {"a word across column 64", pairs + "bcde f\nab\n"},
      {"a row of 128 characters, one word", "c\n" + std::string(128, 'a') + "\nb a\n"},
      {"a word of 129 letters with a hyphen and an apostrophe",
       "b\n" + std::string(63, 'a') + "-" + std::string(30, 'b') + "'" + std::string(34, 'a') + "\na\n"},
  };
  struct Range {
    int first, last;
  };
  const std::vector<Range> ranges = {{1, 60}, {128, 128}, {150, 152}, {1, 400}};
  for (const auto& [name, t] : texts) {
    SearchSession session;
    session.load(t);
    for (const Range& r : ranges) {
      SCOPED_TRACE(std::string(name) + ", range " + std::to_string(r.first) + "-" + std::to_string(r.last));
      const literal_walk::Outcome expected = literal_report(r.first, r.last);
      EXPECT_EQ(fast_report(r.first, r.last, true), expected.report);
      EXPECT_EQ(fast_report(r.first, r.last, true, nullptr, {}, false), expected.report);
    }
  }
}

TEST(PhraseWalk, KeptChainBetweenSearches) {
  // The chain of a search is kept for the next search of the text. Whatever
  // happens between the two, the second search reports what the literal
  // walk finds then; once the rows are cut again or the text is replaced,
  // nothing of the old chain stays counted against the pool.
  struct Between {
    const char* name;
    std::function<void(SearchSession&, const std::string&)> apply;
    bool rows_change;
  };
  const std::vector<Between> cases = {
      {"nothing: the same searches again", [](SearchSession&, const std::string&) {}, false},
      {"a letter worth more",
       [](SearchSession&, const std::string&) { text::values().char_value['e'] = text::values().word_char['e'] = 60; },
       false},
      {"a letter worth nothing but still a word character",
       [](SearchSession&, const std::string&) { text::values().char_value['a'] = 0; }, false},
      {"a letter worth more than 32767",
       [](SearchSession&, const std::string&) { text::values().char_value['w'] = text::values().word_char['w'] = 40000; },
       false},
      {"another cypher number",
       [](SearchSession&, const std::string&) { cypher::cypher_state().number = 7; }, false},
      // Rows may now end inside a word: they are not cut again here.
      {"a punctuation mark becomes a word character",
       [](SearchSession&, const std::string&) { text::values().char_value[','] = text::values().word_char[','] = 3; },
       false},
      {"the hyphen stops joining and the rows are cut again",
       [](SearchSession&, const std::string&) {
         text::set_hyphen_mode(0);
         text::build_rows();
       },
       true},
      {"the rows cut again as they were", [](SearchSession&, const std::string&) { text::build_rows(); }, true},
      // Every line as long as before, so that the rows fall as they did.
      {"another text of the same shape",
       [](SearchSession& session, const std::string& t) {
         std::string other = t;
         for (char& ch : other) ch = ch == 'a' ? 'o' : ch == 'o' ? 'a' : ch == 'e' ? 'z' : ch;
         session.load(other);
       },
       true},
      {"the same text loaded again", [](SearchSession& session, const std::string& t) { session.load(t); }, true},
  };
  struct Range {
    int first, last;
  };
  const std::vector<Range> ranges = {{17, 17}, {1, 60}, {300, 302}};
  std::mt19937 rng(4711);
  for (const Between& c : cases) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      SearchSession session;
      const std::string t = generated_text(rng, 30 + round * 20, false);
      const size_t used_before = platform::pool_used();
      session.load(t);
      const size_t used_by_text = platform::pool_used();
      for (const Range& r : ranges) EXPECT_EQ(fast_report(r.first, r.last, true), literal_report(r.first, r.last).report);
      ASSERT_GT(search::kept_chain_bytes(), 0u);
      EXPECT_EQ(platform::pool_used(), used_by_text + search::kept_chain_bytes());
      c.apply(session, t);
      if (c.rows_change) {
        EXPECT_EQ(search::kept_chain_bytes(), 0u);
      }
      for (const Range& r : ranges) {
        SCOPED_TRACE("range " + std::to_string(r.first) + "-" + std::to_string(r.last));
        const literal_walk::Outcome expected = literal_report(r.first, r.last);
        EXPECT_EQ(fast_report(r.first, r.last, true), expected.report);
        EXPECT_EQ(fast_report(r.first, r.last, true, nullptr, {}, false), expected.report);
      }
      text::release_text();
      EXPECT_EQ(search::kept_chain_bytes(), 0u);
      EXPECT_EQ(platform::pool_used(), used_before);
    }
  }
}

TEST(PhraseWalk, ShortOfMemoryWithAKeptChain) {
  // Memory runs short after an earlier search kept its chain: the kept chain
  // still serves; when the values changed since, a new one cannot be built
  // and the windows are summed afresh. The same report either way.
  struct Case {
    const char* name;
    bool change_values;
  };
  const std::vector<Case> cases = {{"the kept chain still holds", false}, {"the values changed since", true}};
  std::mt19937 rng(99);
  for (const Case& c : cases) {
    for (size_t room : {4096, 40000, 100000}) {
      SCOPED_TRACE(std::string(c.name) + ", room " + std::to_string(room));
      SearchSession session;
      session.load(generated_text(rng, 40, false));
      fast_report(1, 40, true);
      ASSERT_GT(search::kept_chain_bytes(), 0u);
      if (c.change_values) text::values().char_value['e'] = text::values().word_char['e'] = 60;
      const literal_walk::Outcome range = literal_report(1, 120);
      const literal_walk::Outcome exact = literal_report(17, 17);
      const size_t budget = platform::pool_budget();
      platform::set_pool_budget(platform::pool_used() + room);
      EXPECT_EQ(fast_report(1, 120, true), range.report);
      EXPECT_EQ(fast_report(17, 17, true), exact.report);
      EXPECT_EQ(fast_report(17, 17, true, nullptr, {}, false), exact.report);
      if (!c.change_values) {
        EXPECT_GT(search::kept_chain_bytes(), 0u);
      }
      platform::set_pool_budget(budget);
    }
  }
}

TEST(PhraseWalk, AKeptChainGivesWayToOtherRequests) {
  // Memory another part of the program asks for that fits only without the
  // kept chain is granted, the chain given back; the next search builds a
  // new one and reports the same.
  std::mt19937 rng(5);
  SearchSession session;
  session.load(generated_text(rng, 60, false));
  const literal_walk::Outcome range = literal_report(1, 80);
  EXPECT_EQ(fast_report(1, 80, true), range.report);
  const size_t kept = search::kept_chain_bytes();
  ASSERT_GT(kept, 0u);
  const size_t budget = platform::pool_budget();
  platform::set_pool_budget(platform::pool_used() + 100);
  EXPECT_EQ(platform::pool_available(), kept + 100);
  ASSERT_TRUE(platform::pool_reserve(kept + 50));
  EXPECT_EQ(search::kept_chain_bytes(), 0u);
  platform::pool_release(kept + 50);
  platform::set_pool_budget(budget);
  EXPECT_EQ(fast_report(1, 80, true), range.report);
  EXPECT_GT(search::kept_chain_bytes(), 0u);
}

TEST(PhraseWalk, WalksTheTextAndValuesItIsGiven) {
  // A copy of a text's rows and of its values, held apart from the working
  // text, is walked as the working text was, whatever the working text and
  // its values are meanwhile; the chain is kept where the caller said.
  struct Own : search::WalkOutput {
    search::TextView view;
    std::string report;
    bool write_phrase(uint16_t value, uint16_t found, bool header, const search::Place& first,
                      const search::Place& last) override {
      if (header) search::append_value_header(report, value, 6, "T.TXT", search::LineEnd::lf);
      search::append_phrase_entry(report, view, found, first, last, search::LineEnd::lf);
      return true;
    }
    int poll(const search::WalkView&, bool& changed) override {
      changed = false;
      return 0;
    }
    void next_value(const search::WalkView&) override {}
  };
  struct Range {
    int first, last;
  };
  const std::vector<Range> ranges = {{17, 17}, {1, 60}};
  std::mt19937 rng(20270107);
  for (int round = 0; round < 3; ++round) {
    SearchSession session;
    session.load(generated_text(rng, 30 + 20 * round, false));
    std::vector<literal_walk::Outcome> expected;
    for (const Range& r : ranges) expected.push_back(literal_report(r.first, r.last));
    // The stored lines copied, and the rows pointed at the same places in
    // the copies.
    const text::TextBuffer& b = text::text_buffer();
    std::vector<std::string> lines(static_cast<size_t>(b.line_count) + 1);
    for (int32_t l = 1; l <= b.line_count; ++l) lines[static_cast<size_t>(l)] = b.text_lines[l];
    std::vector<text::Row> rows(b.rows, b.rows + b.row_limit + 1);
    for (int32_t r = 1; r < b.row_limit; ++r) {
      const size_t line = static_cast<size_t>(b.rows[r].line);
      rows[static_cast<size_t>(r)].text = lines[line].data() + (b.rows[r].text - b.text_lines[line]);
    }
    text::TextBuffer own;
    own.rows = rows.data();
    own.row_limit = b.row_limit;
    own.generation = b.generation;
    const text::ValueTables own_values = text::values();
    // The working text and its values are others now.
    session.load("zeal zeal\nzeal\n");
    text::values().char_value['a'] = 0;
    search::KeptChain kept;
    Own out;
    out.view = search::TextView{own.rows, own.row_limit, own_values.word_char};
    for (size_t k = 0; k < ranges.size(); ++k) {
      SCOPED_TRACE("round " + std::to_string(round) + ", range " + std::to_string(ranges[k].first) + "-" +
                   std::to_string(ranges[k].last));
      out.report.clear();
      const search::WalkResult r = search::walk_phrases(search::WalkInput{own, own_values, nullptr, nullptr, &kept},
                                                        static_cast<uint16_t>(ranges[k].first),
                                                        static_cast<uint16_t>(ranges[k].last), out);
      EXPECT_EQ(r.end, search::WalkEnd::finished);
      EXPECT_EQ(out.report, expected[k].report);
      EXPECT_EQ(r.grand_total, expected[k].grand_total);
      EXPECT_GT(search::chain_bytes(kept), 0u);
      EXPECT_EQ(search::kept_chain_bytes(), 0u);
    }
    search::drop_chain(kept);
  }
}

TEST(PhraseWalk, WordStepsAgreeWithBlockView) {
  // The walk's own step is Block View's next_valued_word with wrap.
  SearchSession session;
  session.load("In the\n\n  --  ' \nbeginning, a b c\nx\n\n\n" + std::string(120, 'y') + " end\nlast\n");
  search::Place p;
  ASSERT_TRUE(search::first_valued_place(p));
  int steps = 0;
  for (;;) {
    search::Place q = p;
    int kind = search::step_place(q);
    int16_t s = p.start, e = p.end;
    int16_t r = text::next_valued_word(p.row, s, e, true);
    if (kind == 0) {
      EXPECT_EQ(r, p.row);
      EXPECT_EQ(s, 0);
      EXPECT_EQ(q, p);
      break;
    }
    EXPECT_EQ(q, (search::Place{r, s, e})) << "step " << steps;
    p = q;
    ++steps;
  }
  EXPECT_GT(steps, 8);
}

}  // namespace
