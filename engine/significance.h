// How far the count of phrases of each value stands from what a text of the
// same pieces in another order gives. The text's phrases of each value are
// counted; then N copies of the text, each shuffled under a null model from a
// seed of its own (the run's seed and the copy's number), are counted the same
// way. Per value: the copies' mean and standard deviation, the empirical p
// (1 + copies with at least the text's count) / (N + 1), a p from a fitted
// tail, and the p adjusted over every value of every method searched (of
// the fitted p where few copies reach the count, else of the empirical p).
//
// Every function takes its inputs and keeps nothing: runs on several texts
// may go on at once from several threads. The copies are shared among the
// processors through the platform's helper pool, and the result does not
// depend on how many threads counted them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/letters.h"
#include "engine/phrases.h"
#include "engine/valued_text.h"

namespace engine {

// What a copy keeps of the text.
enum class NullModel : uint8_t {
  words,           // every valued word, anywhere
  letters,         // every valued letter, the words keeping their lengths and places
  verses,          // whole verses, each keeping its words in order
  words_in_verse,  // the words within each verse
};

enum class Correction : uint8_t { bh, bonferroni, none };

// The tail fitted to a value's copies.
enum class Fit : uint8_t {
  too_few_copies,     // fewer than kLeastCopiesToFit: no fit, the empirical p is used
  no_variance,        // every copy had the same count: no fit, the empirical p is used
  narrow,             // a count of 30 or more whose copies differ by less than one (SD below 1):
                      // too lumpy for a tail, no fit, the empirical p is used
  negative_binomial,  // variance above the mean: fitted by its mean and variance
  poisson,            // variance at most the mean (or so near it that the two agree), mean below 30
  normal,             // a normal of the copies' mean and SD, half a count's correction: large
                      // counts nearly symmetric, or a variance below the mean and a mean of 30 up
};

constexpr uint32_t kLeastCopiesToFit = 30;
// The fitted tail stands in for the empirical p only where fewer copies than
// this reached the text's count: elsewhere the copies themselves say it.
constexpr uint64_t kCopiesBeyondFit = 10;
// The mean from which a nearly symmetric fit is taken as a normal.
constexpr double kNormalFromMean = 1000;
// The mean from which a variance below the mean is fitted by a normal.
constexpr double kNarrowNormalFromMean = 30;

const char* null_model_name(NullModel m);  // "words", "letters", "verses", "words-in-verse"
const char* correction_name(Correction c);  // "bh", "bonferroni", "none"
const char* fit_name(Fit f);  // "few-copies", "no-variance", "narrow", "negbin", "poisson", "normal"
// Whether the fit gives a p (the others leave the empirical p to be used).
bool has_tail(Fit f);

// One method's text: its valued words and verses, and for the letters model
// the lines and the table that value the words again.
struct MethodText {
  std::string name;                                    // how the output names the method
  const ValuedText* text = nullptr;
  const LetterTable* table = nullptr;                  // letters model
  const std::vector<std::string_view>* lines = nullptr;  // letters model: the lines text was made of
};

// A method's text as the copies are made from it.
struct NullSource {
  std::vector<uint64_t> values;     // the valued words' values in order
  std::vector<uint32_t> verse_end;  // the verses with words: each one's end in values
  // The letters model: the characters of the valued words one after the
  // other, where each word begins (and one past the last), the places of the
  // characters of value, and the table.
  std::string chars;
  std::vector<uint32_t> word_begin;
  std::vector<uint32_t> letter_at;
  const LetterTable* table = nullptr;
};
// The letters model's characters are kept only for that model.
NullSource null_source(const MethodText& m, NullModel model);

// A shuffled copy: the same shape as a NullSource's values and verses.
struct CopyText {
  std::vector<uint64_t> values;
  std::vector<uint32_t> verse_end;
  std::string chars;     // scratch of the letters model
  std::string letters;   // scratch of the letters model
  std::vector<uint32_t> order;  // scratch of the verses model
};

// The seed of copy number `copy` (from 0) of a run seeded with `seed`.
uint64_t copy_seed(uint64_t seed, uint64_t copy);
// The copy the seed gives under the model.
void make_copy(const NullSource& source, NullModel model, uint64_t seed, CopyText& out);
// The runs of a copy under the scope, made into r (its vectors reused).
void copy_runs(const CopyText& copy, Scope scope, Runs& r);
void source_runs(const NullSource& source, Scope scope, Runs& r);
// count_phrases for the copies: the same counts in 32 bits (a value's count
// is at most the units: a run from each start reaches a total once), which
// keeps twice the counters in the processor's caches; a quarter faster
// over the Tanakh's 1-65535.
void count_copy_phrases(const Runs& r, uint64_t first, uint64_t last, uint32_t* counts);

// The p of seeing at least `observed` under the tail fitted to the copies'
// mean and (sample) variance; p is 1 where there is no fit.
struct TailFit {
  Fit fit = Fit::too_few_copies;
  double p = 1;
};
TailFit fit_tail(uint64_t copies, double mean, double variance, uint64_t observed);

// Tail probabilities the fits use.
double negative_binomial_at_least(uint64_t x, double mean, double variance);
double poisson_at_least(uint64_t x, double mean);
double normal_at_least(uint64_t x, double mean, double sd);

// The p-values adjusted over the family: Benjamini-Hochberg (p m / rank, made
// monotone from the largest down), Bonferroni (p m), or as they are; at most 1.
std::vector<double> adjust(const std::vector<double>& p, Correction c);

// The fewest copies with which a lone value among `tests` could pass the
// correction at alpha by its empirical p (whose least is 1 / (N + 1)).
uint64_t copies_needed(uint64_t tests, double alpha, Correction c);
// With `copies` copies, the fewest values of the `tests` that must share the
// least empirical p for Benjamini-Hochberg to pass them at alpha (more than
// tests: never).
uint64_t values_needed_together(uint64_t tests, uint64_t copies, double alpha);

// The Kolmogorov-Smirnov distance of the values from the uniform on [0, 1].
double ks_uniform(std::vector<double> values);

struct SignificanceRequest {
  std::vector<MethodText> methods;  // one or more; the correction runs over all of them
  Scope scope = Scope::across;
  NullModel model = NullModel::words;
  uint64_t first = 1, last = 1;  // the values
  uint32_t copies = 1000;
  uint64_t seed = 1;
  double alpha = 0.05;
  Correction correction = Correction::bh;
  unsigned threads = 0;  // 0: one a processor, and never more
  // The first this many copies (at most copies) keep their total phrases
  // over the range, method by method, in the result: 8 bytes a copy and
  // method, so the caller bounds it (a plot of the copies needs a thousand).
  uint32_t kept_totals = 0;
  // Called now and then with the copies counted so far (of copies times the
  // methods), from any of the threads but one call at a time.
  void (*progress)(void* context, uint64_t done, uint64_t total) = nullptr;
  void* progress_context = nullptr;
  // Set by the caller (from any thread) to stop: the run ends soon after.
  const std::atomic<bool>* cancel = nullptr;
};

struct ValueRow {
  uint32_t method = 0;  // index into the request's methods
  uint64_t value = 0;
  uint64_t observed = 0;
  double mean = 0, sd = 0;
  uint64_t at_least = 0;  // copies with at least the observed count
  double p_empirical = 1;
  Fit fit = Fit::too_few_copies;
  double p_fit = 1;       // 1 without a fit
  // The p the correction takes: the fitted p where there is a fit and fewer
  // than kCopiesBeyondFit copies reached the count, else the empirical p.
  double p_used = 1;
  double p_adjusted = 1;
  bool passes = false;    // p_adjusted <= alpha
};

enum class RunEnd : uint8_t { done, cancelled, refused };

struct SignificanceResult {
  RunEnd end = RunEnd::done;
  std::string error;          // why it was refused
  std::vector<ValueRow> rows;  // method by method, value by value
  // Method by method, the total of each of the first kept_totals copies
  // over every value of the range, in the copies' order (the sum of the
  // counts that went into the rows).
  std::vector<std::vector<uint64_t>> copy_totals;
};

// Runs from several threads at once take turns for the processors: a run
// waits for the one before it to end, and ends cancelled at once when its
// cancel flag is set while it waits.
SignificanceResult run_significance(const SignificanceRequest& request);

// The text's own counts of the values [first, last] under the scope (what
// run_significance compares the copies with).
std::vector<uint64_t> observed_counts(const ValuedText& text, Scope scope, uint64_t first, uint64_t last);

}  // namespace engine
