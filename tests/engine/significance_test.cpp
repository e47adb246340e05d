// The engine's significance check: the tails and corrections against
// figures worked by hand, what each null model keeps of a text, the same
// result on any number of threads, stopping, refusals, and the truth checks:
// calibration on texts that are shuffles themselves, and the power to find a
// planted phrase.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/letters.h"
#include "engine/phrases.h"
#include "engine/significance.h"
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

// A text of words drawn one by one (so in an order that means nothing) from
// a small vocabulary, `per_line` to a line.
std::vector<std::string> drawn_text(size_t words, size_t per_line, uint32_t seed) {
  static const char* const vocabulary[] = {"the", "and", "of", "to", "in", "he", "it", "was", "said", "land",
                                           "water", "light", "day", "night", "all", "made", "so", "they",
                                           "there", "upon", "over", "good", "earth", "heaven", "form", "void",
                                           "deep", "moved", "face", "let", "be", "divided", "called", "evening",
                                           "morning", "first", "second", "third", "seed", "tree", "fruit",
                                           "kind", "great", "lesser", "stars", "sea", "fowl", "whale", "cattle",
                                           "don't"};
  std::mt19937 random(seed);
  // Common words more often: a rough Zipf weighting.
  std::vector<double> weights;
  for (size_t i = 0; i < std::size(vocabulary); ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  std::vector<std::string> lines(1);
  for (size_t w = 0; w < words; ++w) {
    if (w > 0 && w % per_line == 0) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += vocabulary[pick(random)];
  }
  return lines;
}

// Words of one to eight letters, each letter drawn one by one.
std::vector<std::string> drawn_letters(size_t words, size_t per_line, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> lines(1);
  for (size_t w = 0; w < words; ++w) {
    if (w > 0 && w % per_line == 0) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    for (unsigned n = 1 + random() % 8; n > 0; --n) lines.back() += static_cast<char>('a' + random() % 26);
  }
  return lines;
}

std::vector<std::string_view> views(const std::vector<std::string>& lines) {
  return std::vector<std::string_view>(lines.begin(), lines.end());
}

// The valued words as a multiset.
std::map<uint64_t, int> tally(const std::vector<uint64_t>& values) {
  std::map<uint64_t, int> m;
  for (uint64_t v : values) ++m[v];
  return m;
}

TEST(EngineTails, WorkedByHand) {
  // Poisson of mean 1: P(X >= 2) = 1 - e^-1 (1 + 1).
  EXPECT_NEAR(engine::poisson_at_least(2, 1.0), 1 - 2 / std::exp(1.0), 1e-12);
  // Poisson of mean 3: P(X >= 1) = 1 - e^-3.
  EXPECT_NEAR(engine::poisson_at_least(1, 3.0), 1 - std::exp(-3.0), 1e-12);
  // Mean 1, variance 2 is the geometric of q = 1/2: P(X >= 3) = (1/2)^3.
  EXPECT_NEAR(engine::negative_binomial_at_least(3, 1.0, 2.0), 0.125, 1e-12);
  // Mean 2, variance 6: r = 4/4 = 1 again, q = 1/3: P(X >= 4) = (2/3)^4.
  EXPECT_NEAR(engine::negative_binomial_at_least(4, 2.0, 6.0), 16.0 / 81.0, 1e-12);
  // Mean 2, variance 4: r = 2, q = 1/2; P(X <= 1) = q^2 (1 + r(1-q)) = 1/4 * 2.
  EXPECT_NEAR(engine::negative_binomial_at_least(2, 2.0, 4.0), 0.5, 1e-12);
  // A tail far out keeps its digits: geometric q = 1/2, P(X >= 60) = 2^-60.
  EXPECT_NEAR(engine::negative_binomial_at_least(60, 1.0, 2.0) / std::ldexp(1.0, -60), 1.0, 1e-9);
  // Normal of mean 10, SD 2, at 13 with half a count: z = 1.25, 0.105650.
  EXPECT_NEAR(engine::normal_at_least(13, 10.0, 2.0), 0.1056497737, 1e-9);
  // Nothing is below 0 hits.
  EXPECT_EQ(engine::poisson_at_least(0, 5.0), 1.0);
  EXPECT_EQ(engine::negative_binomial_at_least(0, 1.0, 2.0), 1.0);
}

TEST(EngineTails, TheFitChosen) {
  const struct {
    uint64_t copies;
    double mean, variance;
    uint64_t observed;
    engine::Fit fit;
    double p;  // < 0: not checked
  } cases[] = {
      {29, 1.0, 2.0, 3, engine::Fit::too_few_copies, 1},
      {30, 5.0, 0.0, 9, engine::Fit::no_variance, 1},
      {30, 1.0, 2.0, 3, engine::Fit::negative_binomial, 0.125},
      {100, 1.0, 1.0, 2, engine::Fit::poisson, 1 - 2 / std::exp(1.0)},
      {100, 1.0, 0.5, 2, engine::Fit::poisson, 1 - 2 / std::exp(1.0)},  // under-dispersed, few: the wider Poisson
      // Under-dispersed and many: a normal of SD 5, z = (59.5 - 50) / 5 = 1.9.
      {100, 50.0, 25.0, 60, engine::Fit::normal, 0.0287165598},
      {100, 50.0, 50.0, 60, engine::Fit::poisson, -1},
      // A large count whose copies hardly differ: too lumpy to fit.
      {1000, 1373.0, 0.25, 1375, engine::Fit::narrow, 1},
      {1000, 1373.0, 1.0, 1375, engine::Fit::normal, -1},
      {100, 10000.0, 10000.0, 10000, engine::Fit::normal, -1},
      // A large mean with a long tail stays a negative binomial.
      {100, 1000.0, 1e6, 1000, engine::Fit::negative_binomial, -1},
  };
  for (const auto& c : cases) {
    const engine::TailFit f = engine::fit_tail(c.copies, c.mean, c.variance, c.observed);
    EXPECT_EQ(f.fit, c.fit) << c.copies << " " << c.mean << " " << c.variance;
    if (c.p >= 0) {
      EXPECT_NEAR(f.p, c.p, 1e-10) << c.copies << " " << c.mean << " " << c.variance;
    }
  }
  // Normal at the mean with half a count below: just over a half.
  EXPECT_NEAR(engine::fit_tail(100, 10000.0, 10000.0, 10000).p, 0.5 + 0.5 / std::sqrt(2 * M_PI) / 100, 1e-6);
}

TEST(EngineCorrections, WorkedByHand) {
  const std::vector<double> p = {0.01, 0.04, 0.03, 0.5};
  // BH: sorted 0.01 0.03 0.04 0.5 -> 0.04, 0.06, 0.0533, 0.5; monotone from
  // the top: 0.04, 0.0533, 0.0533, 0.5.
  const std::vector<double> bh = engine::adjust(p, engine::Correction::bh);
  const double want_bh[] = {0.04, 0.04 * 4 / 3, 0.04 * 4 / 3, 0.5};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(bh[i], want_bh[i], 1e-12) << i;
  const std::vector<double> bonferroni = engine::adjust(p, engine::Correction::bonferroni);
  const double want_b[] = {0.04, 0.16, 0.12, 1.0};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(bonferroni[i], want_b[i], 1e-12) << i;
  EXPECT_EQ(engine::adjust(p, engine::Correction::none), p);
  EXPECT_TRUE(engine::adjust({}, engine::Correction::bh).empty());

  // A lone value among m passes by the empirical p only when m / (N + 1) <= alpha.
  const struct {
    uint64_t tests;
    double alpha;
    engine::Correction c;
    uint64_t want;
  } needed[] = {
      {65535, 0.05, engine::Correction::bh, 1310699},
      {65535, 0.05, engine::Correction::bonferroni, 1310699},
      {1000, 0.05, engine::Correction::bh, 19999},
      {1000, 0.05, engine::Correction::none, 19},
      {1, 0.5, engine::Correction::bh, 1},
      {3, 0.01, engine::Correction::bh, 299},
  };
  for (const auto& c : needed) EXPECT_EQ(engine::copies_needed(c.tests, c.alpha, c.c), c.want) << c.tests;
  // With 100 copies (least p 1/101) over 1000 values at 0.05, BH passes a
  // value only when k of them share that p: 1000 / (101 k) <= 0.05, k = 199
  // (198 gives 0.05000...5); with 19999 copies one is enough.
  EXPECT_EQ(engine::values_needed_together(1000, 100, 0.05), 199u);
  EXPECT_EQ(engine::values_needed_together(1000, 19999, 0.05), 1u);
  EXPECT_EQ(engine::values_needed_together(65535, 1000, 0.05), 1310u);

  // The Kolmogorov-Smirnov distance from the uniform: the largest gap
  // between i/n (or (i+1)/n) and the i-th smallest value.
  EXPECT_DOUBLE_EQ(engine::ks_uniform({0.5}), 0.5);
  EXPECT_DOUBLE_EQ(engine::ks_uniform({0.75, 0.25}), 0.25);
  EXPECT_DOUBLE_EQ(engine::ks_uniform({0.9, 0.95}), 0.9);
  EXPECT_DOUBLE_EQ(engine::ks_uniform({0.1, 0.2, 0.3, 0.4}), 0.6);
}

TEST(EngineNullModels, WhatEachKeeps) {
  // Three verses of ordinal words; "don't" carries a worthless apostrophe.
  const std::vector<std::string> lines = {"abc d don't ef", "", "gh i", "jk lm no pq rs"};
  const std::vector<std::string_view> v = views(lines);
  const engine::LetterTable t = ordinal();
  const engine::ValuedText text = engine::value_lines(v, t);
  const engine::NullSource s =
      engine::null_source(engine::MethodText{"ordinal", &text, &t, &v}, engine::NullModel::letters);
  ASSERT_EQ(s.values.size(), 11u);
  EXPECT_EQ(s.verse_end, (std::vector<uint32_t>{4, 6, 11}));
  EXPECT_EQ(s.chars, "abcddon'tefghijklmnopqrs");
  bool differs[4] = {};
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    for (engine::NullModel model : {engine::NullModel::words, engine::NullModel::words_in_verse,
                                    engine::NullModel::verses, engine::NullModel::letters}) {
      SCOPED_TRACE(engine::null_model_name(model));
      engine::CopyText c, again;
      engine::make_copy(s, model, seed, c);
      engine::make_copy(s, model, seed, again);
      EXPECT_EQ(c.values, again.values);  // a seed is one copy
      if (c.values != s.values) differs[static_cast<int>(model)] = true;
      switch (model) {
        case engine::NullModel::words:
          EXPECT_EQ(tally(c.values), tally(s.values));
          EXPECT_EQ(c.verse_end, s.verse_end);
          break;
        case engine::NullModel::words_in_verse: {
          EXPECT_EQ(c.verse_end, s.verse_end);
          uint32_t begin = 0;
          for (uint32_t end : s.verse_end) {
            EXPECT_EQ(tally({c.values.begin() + begin, c.values.begin() + end}),
                      tally({s.values.begin() + begin, s.values.begin() + end}));
            begin = end;
          }
          break;
        }
        case engine::NullModel::verses: {
          // The verses (4, 2 and 5 words) whole, in some order.
          std::vector<std::vector<uint64_t>> got, want;
          uint32_t begin = 0;
          for (uint32_t end : c.verse_end) {
            got.emplace_back(c.values.begin() + begin, c.values.begin() + end);
            begin = end;
          }
          begin = 0;
          for (uint32_t end : s.verse_end) {
            want.emplace_back(s.values.begin() + begin, s.values.begin() + end);
            begin = end;
          }
          std::sort(got.begin(), got.end());
          std::sort(want.begin(), want.end());
          EXPECT_EQ(got, want);
          break;
        }
        case engine::NullModel::letters: {
          // The words keep their lengths and the apostrophe its place; the
          // letters are the same letters; the total is the same.
          EXPECT_EQ(c.verse_end, s.verse_end);
          EXPECT_EQ(c.chars.size(), s.chars.size());
          EXPECT_EQ(c.chars[7], '\'');
          std::string a = c.chars, b = s.chars;
          std::sort(a.begin(), a.end());
          std::sort(b.begin(), b.end());
          EXPECT_EQ(a, b);
          uint64_t total = 0;
          for (uint64_t x : c.values) total += x;
          EXPECT_EQ(total, 1u + 2 + 3 + 4 + 4 + 15 + 14 + 20 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 +
                               17 + 18 + 19);
          break;
        }
      }
    }
  }
  for (int m = 0; m < 4; ++m) EXPECT_TRUE(differs[m]) << m;
  // Different copies of one run differ.
  EXPECT_NE(engine::copy_seed(1, 0), engine::copy_seed(1, 1));
  EXPECT_NE(engine::copy_seed(1, 0), engine::copy_seed(2, 0));
}

TEST(EngineNullModels, LettersWorthNothingTogetherLeaveTheWord) {
  // Under a table that wraps at 16 bits, x + y = 65536 and a word "xy" sums
  // to 0: a copy that makes it drops it, as a text would.
  engine::LetterTable t;
  t.wrap16 = true;
  t.value[static_cast<unsigned char>('x')] = 30000;
  t.value[static_cast<unsigned char>('y')] = 35536;
  t.value[static_cast<unsigned char>('z')] = 1;
  for (char c : {'x', 'y', 'z'}) t.word[static_cast<unsigned char>(c)] = true;
  const std::vector<std::string> lines = {"xx yz"};
  const std::vector<std::string_view> v = views(lines);
  const engine::ValuedText text = engine::value_lines(v, t);
  const engine::NullSource s =
      engine::null_source(engine::MethodText{"wrap", &text, &t, &v}, engine::NullModel::letters);
  bool dropped = false;
  for (uint64_t seed = 0; seed < 50; ++seed) {
    engine::CopyText c;
    engine::make_copy(s, engine::NullModel::letters, seed, c);
    for (uint64_t x : c.values) EXPECT_NE(x, 0u);
    if (c.values.size() == 1) dropped = true;
  }
  EXPECT_TRUE(dropped);
}

TEST(EngineNullModels, TheSourcesRunsAreTheTexts) {
  // Unshuffled, a copy's runs are what make_runs gives the text.
  const std::vector<std::string> lines = {"abc d", "", "ef g hi", "j"};
  const engine::ValuedText text = engine::value_lines(views(lines), ordinal());
  const engine::NullSource s =
      engine::null_source(engine::MethodText{"ordinal", &text, nullptr, nullptr}, engine::NullModel::words);
  for (engine::Scope scope : {engine::Scope::across, engine::Scope::verse, engine::Scope::verses}) {
    const engine::Runs want = engine::make_runs(text, scope);
    engine::Runs got;
    engine::source_runs(s, scope, got);
    EXPECT_EQ(got.prefix, want.prefix) << static_cast<int>(scope);
    EXPECT_EQ(got.limit, want.limit) << static_cast<int>(scope);
  }
}

TEST(EngineNullModels, CopiesCountedAsThePhraseFinderCounts) {
  // The copies' own count in 32 bits gives count_phrases' counts, under
  // every scope, from ranges that start at 1 and further up.
  const std::vector<std::string> lines = drawn_text(3000, 7, 17);
  const engine::ValuedText text = engine::value_lines(views(lines), ordinal());
  const engine::NullSource s =
      engine::null_source(engine::MethodText{"o", &text, nullptr, nullptr}, engine::NullModel::words);
  engine::CopyText c;
  engine::make_copy(s, engine::NullModel::words, 5, c);
  for (engine::Scope scope : {engine::Scope::across, engine::Scope::verse, engine::Scope::verses}) {
    engine::Runs runs;
    engine::copy_runs(c, scope, runs);
    for (const auto& [first, last] : {std::pair<uint64_t, uint64_t>{1, 3000}, {250, 260}, {2999, 9000}}) {
      std::vector<uint64_t> want(last - first + 1, 0);
      std::vector<uint32_t> got(last - first + 1, 0);
      engine::count_phrases(runs, first, last, want.data());
      engine::count_copy_phrases(runs, first, last, got.data());
      EXPECT_EQ(std::vector<uint64_t>(got.begin(), got.end()), want) << static_cast<int>(scope) << " " << first;
    }
  }
}

engine::SignificanceRequest request_of(const std::vector<engine::MethodText>& methods, uint64_t first, uint64_t last,
                                       uint32_t copies) {
  engine::SignificanceRequest q;
  q.methods = methods;
  q.first = first;
  q.last = last;
  q.copies = copies;
  q.seed = 7;
  return q;
}

TEST(EngineSignificance, TheSameOnAnyNumberOfThreads) {
  const std::vector<std::string> lines = drawn_text(3000, 12, 3);
  const std::vector<std::string_view> v = views(lines);
  const engine::LetterTable t = ordinal();
  const engine::ValuedText text = engine::value_lines(v, t);
  for (engine::NullModel model : {engine::NullModel::words, engine::NullModel::letters, engine::NullModel::verses,
                                  engine::NullModel::words_in_verse}) {
    SCOPED_TRACE(engine::null_model_name(model));
    engine::SignificanceRequest q = request_of({{"ordinal", &text, &t, &v}}, 1, 400, 97);
    q.model = model;
    q.kept_totals = 60;
    std::vector<engine::ValueRow> first;
    std::vector<std::vector<uint64_t>> first_totals;
    for (unsigned threads : {1u, 2u, 8u, 0u}) {
      q.threads = threads;
      const engine::SignificanceResult r = engine::run_significance(q);
      ASSERT_EQ(r.end, engine::RunEnd::done);
      ASSERT_EQ(r.rows.size(), 400u);
      if (first.empty()) {
        first = r.rows;
        first_totals = r.copy_totals;
        continue;
      }
      EXPECT_EQ(r.copy_totals, first_totals) << threads;
      for (size_t i = 0; i < r.rows.size(); ++i) {
        // Bit for bit: the doubles come from the same integer sums.
        EXPECT_EQ(std::memcmp(&r.rows[i].mean, &first[i].mean, sizeof(double)), 0) << threads << " " << i;
        EXPECT_EQ(std::memcmp(&r.rows[i].sd, &first[i].sd, sizeof(double)), 0) << threads << " " << i;
        EXPECT_EQ(r.rows[i].at_least, first[i].at_least) << threads << " " << i;
        EXPECT_EQ(std::memcmp(&r.rows[i].p_adjusted, &first[i].p_adjusted, sizeof(double)), 0) << threads;
      }
    }
    // The text's own counts are its phrases.
    const std::vector<uint64_t> seen = engine::observed_counts(text, engine::Scope::across, 1, 400);
    for (size_t i = 0; i < 400; ++i) EXPECT_EQ(first[i].observed, seen[i]);
  }
}

TEST(EngineSignificance, SeveralMethodsCorrectedTogether) {
  const std::vector<std::string> lines = drawn_text(800, 10, 5);
  const std::vector<std::string_view> v = views(lines);
  const engine::LetterTable a = ordinal();
  engine::LetterTable b = ordinal();
  for (int c = 'a'; c <= 'z'; ++c) b.value[c] = 27 - a.value[c];  // reversed
  const engine::ValuedText ta = engine::value_lines(v, a), tb = engine::value_lines(v, b);
  engine::SignificanceRequest q = request_of({{"ordinal", &ta, &a, &v}, {"reverse", &tb, &b, &v}}, 1, 50, 40);
  q.correction = engine::Correction::bonferroni;
  const engine::SignificanceResult both = engine::run_significance(q);
  ASSERT_EQ(both.rows.size(), 100u);
  EXPECT_EQ(both.rows[0].method, 0u);
  EXPECT_EQ(both.rows[50].method, 1u);
  EXPECT_EQ(both.rows[50].value, 1u);
  // Each method's own rows are what it gives alone, but adjusted over 100.
  q.methods.resize(1);
  const engine::SignificanceResult alone = engine::run_significance(q);
  for (size_t i = 0; i < 50; ++i) {
    EXPECT_EQ(alone.rows[i].at_least, both.rows[i].at_least);
    const engine::ValueRow& row = both.rows[i];
    const double used = engine::has_tail(row.fit) && row.at_least < 10 ? row.p_fit : row.p_empirical;
    EXPECT_EQ(row.p_used, used) << i;
    EXPECT_NEAR(both.rows[i].p_adjusted, std::min(1.0, used * 100), 1e-9) << i;
  }
}

TEST(EngineSignificance, TheFirstCopiesTotalsKept) {
  // "a a b" (1 1 2): three orders of its words. Of value 2 it has "a a" and
  // "b"; a copy has both when the a's stand together (a a b, b a a), only
  // "b" in a b a. Over 1-4 each copy has all six phrases of three words
  // (1, 1, 2, 2, 3 and 4 in some order).
  const std::vector<std::string> lines = {"a a b"};
  const engine::LetterTable t = ordinal();
  const engine::ValuedText text = engine::value_lines(views(lines), t);
  const engine::MethodText m{"o", &text, nullptr, nullptr};
  engine::SignificanceRequest q = request_of({m, m}, 2, 2, 40);
  q.kept_totals = 25;
  const engine::SignificanceResult r = engine::run_significance(q);
  ASSERT_EQ(r.end, engine::RunEnd::done);
  ASSERT_EQ(r.copy_totals.size(), 2u);
  ASSERT_EQ(r.copy_totals[0].size(), 25u);
  // The same seeds for both methods, so the same copies.
  EXPECT_EQ(r.copy_totals[1], r.copy_totals[0]);
  uint64_t twos = 0;
  for (uint64_t total : r.copy_totals[0]) {
    EXPECT_TRUE(total == 1 || total == 2) << total;
    twos += total == 2;
  }
  // Every copy kept: they are the row's copies, one value wide.
  q.kept_totals = 100;
  q.methods = {m};
  const engine::SignificanceResult all = engine::run_significance(q);
  ASSERT_EQ(all.copy_totals.size(), 1u);
  ASSERT_EQ(all.copy_totals[0].size(), 40u);
  EXPECT_EQ(std::vector<uint64_t>(all.copy_totals[0].begin(), all.copy_totals[0].begin() + 25), r.copy_totals[0]);
  uint64_t sum = 0, at_least = 0;
  for (uint64_t total : all.copy_totals[0]) {
    sum += total;
    at_least += total >= 2;
  }
  EXPECT_GE(at_least, twos);
  ASSERT_EQ(all.rows.size(), 1u);
  EXPECT_EQ(all.rows[0].observed, 2u);
  EXPECT_EQ(all.rows[0].at_least, at_least);
  EXPECT_EQ(all.rows[0].mean, static_cast<double>(sum) / 40);
  // Some copies of each kind among forty (a b a is one order in three).
  EXPECT_GT(at_least, 0u);
  EXPECT_LT(at_least, 40u);
  q.first = 1;
  q.last = 4;
  const engine::SignificanceResult wide = engine::run_significance(q);
  EXPECT_EQ(wide.copy_totals[0], std::vector<uint64_t>(40, 6));
  // None kept unless asked, and none of a run cancelled.
  q.kept_totals = 0;
  EXPECT_EQ(engine::run_significance(q).copy_totals, std::vector<std::vector<uint64_t>>(1));
  std::atomic<bool> cancel{true};
  q.kept_totals = 10;
  q.cancel = &cancel;
  const engine::SignificanceResult cancelled = engine::run_significance(q);
  EXPECT_EQ(cancelled.end, engine::RunEnd::cancelled);
  EXPECT_TRUE(cancelled.copy_totals.empty());
}

struct Seen {
  std::atomic<uint64_t> calls{0}, last{0}, total{0};
  std::atomic<bool>* stop = nullptr;
  uint64_t stop_at = 0;
};

TEST(EngineSignificance, ProgressAndCancel) {
  const std::vector<std::string> lines = drawn_text(2000, 10, 9);
  const engine::ValuedText text = engine::value_lines(views(lines), ordinal());
  engine::SignificanceRequest q = request_of({{"ordinal", &text, nullptr, nullptr}}, 1, 300, 200);
  Seen seen;
  q.progress_context = &seen;
  q.progress = [](void* context, uint64_t done, uint64_t total) {
    auto* s = static_cast<Seen*>(context);
    ++s->calls;
    if (done > s->last) s->last = done;
    s->total = total;
    if (s->stop != nullptr && done >= s->stop_at) s->stop->store(true);
  };
  EXPECT_EQ(engine::run_significance(q).end, engine::RunEnd::done);
  EXPECT_GT(seen.calls.load(), 0u);
  EXPECT_LE(seen.last.load(), 200u);
  EXPECT_EQ(seen.total.load(), 200u);
  // Stopped from the progress call after ten copies.
  std::atomic<bool> stop{false};
  seen.stop = &stop;
  seen.stop_at = 10;
  q.cancel = &stop;
  const engine::SignificanceResult r = engine::run_significance(q);
  EXPECT_EQ(r.end, engine::RunEnd::cancelled);
  EXPECT_TRUE(r.rows.empty());
}

TEST(EngineSignificance, Refusals) {
  const std::vector<std::string> lines = {"abc d"}, none = {"12 -- !"};
  const engine::ValuedText text = engine::value_lines(views(lines), ordinal());
  const engine::ValuedText empty = engine::value_lines(views(none), ordinal());
  const struct {
    const char* what;
    engine::SignificanceRequest q;
  } cases[] = {
      {"no method", request_of({}, 1, 10, 10)},
      {"a range that ends first", request_of({{"o", &text, nullptr, nullptr}}, 10, 9, 10)},
      {"a range too wide", request_of({{"o", &text, nullptr, nullptr}}, 1, engine::kMaxRangeWidth + 1, 10)},
      {"no copies", request_of({{"o", &text, nullptr, nullptr}}, 1, 10, 0)},
      {"no valued words", request_of({{"o", &empty, nullptr, nullptr}}, 1, 10, 10)},
  };
  for (const auto& c : cases) {
    const engine::SignificanceResult r = engine::run_significance(c.q);
    EXPECT_EQ(r.end, engine::RunEnd::refused) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
  engine::SignificanceRequest letters = request_of({{"o", &text, nullptr, nullptr}}, 1, 10, 10);
  letters.model = engine::NullModel::letters;
  EXPECT_EQ(engine::run_significance(letters).end, engine::RunEnd::refused);
  for (double alpha : {0.0, 1.0, -0.5, 2.0, std::nan("")}) {
    engine::SignificanceRequest q = request_of({{"o", &text, nullptr, nullptr}}, 1, 10, 10);
    q.alpha = alpha;
    EXPECT_EQ(engine::run_significance(q).end, engine::RunEnd::refused) << alpha;
  }
}

TEST(EngineSignificance, OneWordAndOneRepeatedWord) {
  // Every copy is the text itself: each value's count never varies, p is 1.
  for (const std::vector<std::string>& lines : {std::vector<std::string>{"cab"},
                                                std::vector<std::string>{"ab ab ab", "ab ab"}}) {
    const engine::ValuedText text = engine::value_lines(views(lines), ordinal());
    const engine::SignificanceResult r =
        engine::run_significance(request_of({{"o", &text, nullptr, nullptr}}, 1, 20, 50));
    ASSERT_EQ(r.end, engine::RunEnd::done);
    for (const engine::ValueRow& row : r.rows) {
      EXPECT_EQ(row.fit, engine::Fit::no_variance) << row.value;
      EXPECT_EQ(row.p_empirical, 1.0) << row.value;
      EXPECT_FALSE(row.passes);
      EXPECT_EQ(row.mean, static_cast<double>(row.observed));
    }
  }
}

// The p-values of the values whose copies have a mean of at least 30 (a
// count of a few is too lumpy for a uniform p), empirical and fitted.
struct Calibration {
  std::vector<double> empirical, fitted;
  size_t passing = 0;
};

Calibration calibrate(const engine::SignificanceRequest& q) {
  const engine::SignificanceResult r = engine::run_significance(q);
  Calibration c;
  for (const engine::ValueRow& row : r.rows) {
    c.passing += row.passes;
    if (row.mean < 30) continue;
    c.empirical.push_back(row.p_empirical);
    if (engine::has_tail(row.fit)) c.fitted.push_back(row.p_fit);
  }
  return c;
}

TEST(EngineTruth, CalibratedOnTextsWithoutOrder) {
  // Two texts whose order means nothing, so the text is one more copy among
  // the copies and every p is uniform: a shuffled copy of a text, searched
  // with the words model; words drawn one by one; and letters drawn one by
  // one, searched with the letters model too. Over 300-700 each value's copies count about 150-500
  // phrases. Neighbouring values share phrases, so the p-values are not
  // independent; the Kolmogorov-Smirnov distance is held to 0.1 (its 1%
  // point for 300 independent values is 0.094). No value passes the
  // correction.
  const engine::LetterTable t = ordinal();
  const std::vector<std::string> drawn = drawn_text(20000, 12, 11), spelt = drawn_letters(20000, 12, 13);
  const std::vector<std::string_view> v = views(drawn), vs = views(spelt);
  const engine::ValuedText text = engine::value_lines(v, t), letters = engine::value_lines(vs, t);
  // The shuffled copy, made by the engine's own words model from another seed.
  const engine::NullSource source =
      engine::null_source(engine::MethodText{"o", &text, nullptr, nullptr}, engine::NullModel::words);
  engine::CopyText shuffled;
  engine::make_copy(source, engine::NullModel::words, 99, shuffled);
  engine::ValuedText copy;
  for (uint64_t x : shuffled.values) copy.words.push_back(engine::Word{0, 0, 1, x});
  copy.verses.push_back(engine::Verse{0, 0, static_cast<uint32_t>(copy.words.size()), ""});
  const struct {
    const char* what;
    const engine::ValuedText* text;
    engine::NullModel model;
  } cases[] = {
      {"a shuffled copy, words", &copy, engine::NullModel::words},
      {"words drawn one by one, words", &text, engine::NullModel::words},
      {"letters drawn one by one, letters", &letters, engine::NullModel::letters},
      {"letters drawn one by one, words", &letters, engine::NullModel::words},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::SignificanceRequest q =
        request_of({{"o", c.text, &t, c.text == &letters ? &vs : &v}}, 300, 700, 400);
    q.model = c.model;
    const Calibration got = calibrate(q);
    ASSERT_GT(got.empirical.size(), 300u);
    ASSERT_GT(got.fitted.size(), 300u);
    EXPECT_LT(engine::ks_uniform(got.empirical), 0.1);
    EXPECT_LT(engine::ks_uniform(got.fitted), 0.1);
    EXPECT_EQ(got.passing, 0u);
  }
}

TEST(EngineTruth, APlantedPhraseIsFound) {
  // "zz yy" (26+26+25+25 = 102) planted k times at line ends among 20,000
  // words drawn one by one, searched over 1-400 with 1,000 copies under the
  // words model and Benjamini-Hochberg at 0.05. The copies count about 500
  // phrases of 102 with an SD of 23, and each planting adds about one.
  // Measured with these seeds (k from 0 to 200 in steps of 4): 102 passes
  // first at k = 92 and at every k from 104 on, and at no k up to 88: about
  // 4.5 SD of the copies' count. Without a planting nothing passes.
  const engine::LetterTable t = ordinal();
  const auto result = [&](int k) {
    std::vector<std::string> lines = drawn_text(20000, 12, 21);
    std::mt19937 random(k);
    for (int i = 0; i < k; ++i) lines[random() % lines.size()] += " zz yy";
    const engine::ValuedText text = engine::value_lines(views(lines), t);
    return engine::run_significance(request_of({{"o", &text, nullptr, nullptr}}, 1, 400, 1000));
  };
  const engine::SignificanceResult none = result(0);
  ASSERT_EQ(none.end, engine::RunEnd::done);
  for (const engine::ValueRow& row : none.rows) EXPECT_FALSE(row.passes) << row.value;
  const struct {
    int k;
    bool found;
  } cases[] = {{48, false}, {88, false}, {104, true}, {150, true}, {300, true}};
  for (const auto& c : cases) {
    const engine::SignificanceResult r = result(c.k);
    ASSERT_EQ(r.rows[101].value, 102u);
    EXPECT_EQ(r.rows[101].passes, c.found) << c.k << " " << r.rows[101].p_adjusted;
    // Found, no copy comes near it: the fitted tail gives its p. A count
    // that ten copies or more reach keeps its empirical p.
    if (c.found) {
      EXPECT_EQ(r.rows[101].p_used, r.rows[101].p_fit);
    }
    for (const engine::ValueRow& row : r.rows) {
      if (row.at_least >= 10) {
        EXPECT_EQ(row.p_used, row.p_empirical) << row.value;
      }
    }
  }
}

}  // namespace
