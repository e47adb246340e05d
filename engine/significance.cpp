// The copies, their counts, the fitted tails and the corrections.
//
// A copy's shuffle comes from a generator seeded with copy_seed(seed, copy),
// so each copy is the same whichever thread makes it; the copies' counts are
// summed as integers (the count, its square, whether it reached the text's),
// and integer sums do not depend on their order. The figures are therefore
// the same bytes on one thread or on every processor.
#include "engine/significance.h"

#include <math.h>  // lgamma_r: std::lgamma may write the global signgam

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>

#include "platform/workers.h"

namespace engine {

namespace {

using u128 = unsigned __int128;

// SplitMix64: the step that spreads a seed over the generator's state.
uint64_t split_mix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// xoshiro256**, with numbers below n drawn without bias (multiply and
// reject the few that would favour the low numbers).
struct Random {
  uint64_t s[4];
  explicit Random(uint64_t seed) {
    for (uint64_t& w : s) w = split_mix(seed);
  }
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t next() {
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
  uint64_t below(uint64_t n) {
    u128 m = static_cast<u128>(next()) * n;
    uint64_t low = static_cast<uint64_t>(m);
    if (low < n) {
      const uint64_t floor = (0 - n) % n;
      while (low < floor) {
        m = static_cast<u128>(next()) * n;
        low = static_cast<uint64_t>(m);
      }
    }
    return static_cast<uint64_t>(m >> 64);
  }
};

// Fisher-Yates over [first, first + n).
template <class T>
void shuffle(T* first, size_t n, Random& random) {
  for (size_t i = n; i > 1; --i) std::swap(first[i - 1], first[random.below(i)]);
}

double log_gamma(double x) {
  int sign = 0;
  return lgamma_r(x, &sign);
}

// The continued fraction of the regularized incomplete beta (modified Lentz).
double beta_fraction(double a, double b, double x) {
  constexpr double tiny = 1e-300, eps = 1e-15;
  const double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1, d = 1 - qab * x / qap;
  if (std::fabs(d) < tiny) d = tiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 200000; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < eps) break;
  }
  return h;
}

// I_x(a, b), the side of the fraction that converges taken directly, so
// that a small result keeps its digits.
double incomplete_beta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double front = std::exp(log_gamma(a + b) - log_gamma(a) - log_gamma(b) + a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1) / (a + b + 2)) return front * beta_fraction(a, b, x) / a;
  return 1 - front * beta_fraction(b, a, 1 - x) / b;
}

// P(a, x), the regularized lower incomplete gamma.
double lower_gamma(double a, double x) {
  if (x <= 0) return 0;
  const double front = std::exp(-x + a * std::log(x) - log_gamma(a));
  if (x < a + 1) {
    double ap = a, sum = 1 / a, del = sum;
    for (int n = 0; n < 200000; ++n) {
      ap += 1;
      del *= x / ap;
      sum += del;
      if (std::fabs(del) < std::fabs(sum) * 1e-16) break;
    }
    return sum * front;
  }
  constexpr double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i <= 200000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < 1e-16) break;
  }
  return 1 - front * h;
}

// What one thread counts: its copy, the copy's runs and counts, and for each
// method the sums over the copies it made.
struct Tally {
  std::vector<uint64_t> sum;
  std::vector<u128> squares;
  std::vector<uint64_t> at_least;
};

struct Part {
  CopyText copy;
  Runs runs;
  std::vector<uint32_t> counts;
  std::vector<Tally> tallies;
};

}  // namespace

const char* null_model_name(NullModel m) {
  switch (m) {
    case NullModel::words: return "words";
    case NullModel::letters: return "letters";
    case NullModel::verses: return "verses";
    case NullModel::words_in_verse: return "words-in-verse";
  }
  return "words";
}

const char* correction_name(Correction c) {
  switch (c) {
    case Correction::bh: return "bh";
    case Correction::bonferroni: return "bonferroni";
    case Correction::none: return "none";
  }
  return "bh";
}

const char* fit_name(Fit f) {
  switch (f) {
    case Fit::too_few_copies: return "few-copies";
    case Fit::no_variance: return "no-variance";
    case Fit::narrow: return "narrow";
    case Fit::negative_binomial: return "negbin";
    case Fit::poisson: return "poisson";
    case Fit::normal: return "normal";
  }
  return "few-copies";
}

bool has_tail(Fit f) { return f == Fit::negative_binomial || f == Fit::poisson || f == Fit::normal; }

NullSource null_source(const MethodText& m, NullModel model) {
  NullSource s;
  const ValuedText& t = *m.text;
  s.values.reserve(t.words.size());
  for (const Word& w : t.words) s.values.push_back(w.value);
  // The verses with words; words after the last verse (a text made without
  // verses) are one verse of their own.
  uint32_t covered = 0;
  for (const Verse& v : t.verses) {
    if (v.end_word > v.first_word && v.first_word >= covered) {
      s.verse_end.push_back(v.end_word);
      covered = v.end_word;
    }
  }
  if (covered < s.values.size()) s.verse_end.push_back(static_cast<uint32_t>(s.values.size()));
  if (model == NullModel::letters && m.table != nullptr && m.lines != nullptr) {
    s.table = m.table;
    for (const Word& w : t.words) {
      s.word_begin.push_back(static_cast<uint32_t>(s.chars.size()));
      const std::string_view line = (*m.lines)[w.line];
      const std::string_view chars = line.substr(w.column, w.length);
      for (size_t i = 0; i < chars.size(); ++i) {
        if (m.table->value[static_cast<unsigned char>(chars[i])] != 0)
          s.letter_at.push_back(static_cast<uint32_t>(s.chars.size() + i));
      }
      s.chars.append(chars);
    }
    s.word_begin.push_back(static_cast<uint32_t>(s.chars.size()));
  }
  return s;
}

uint64_t copy_seed(uint64_t seed, uint64_t copy) {
  uint64_t x = seed + 0x9E3779B97F4A7C15ull * copy;
  return split_mix(x);
}

void make_copy(const NullSource& source, NullModel model, uint64_t seed, CopyText& out) {
  Random random(seed);
  switch (model) {
    case NullModel::words:
      out.values = source.values;
      out.verse_end = source.verse_end;
      shuffle(out.values.data(), out.values.size(), random);
      return;
    case NullModel::words_in_verse: {
      out.values = source.values;
      out.verse_end = source.verse_end;
      uint32_t begin = 0;
      for (uint32_t end : out.verse_end) {
        shuffle(out.values.data() + begin, end - begin, random);
        begin = end;
      }
      return;
    }
    case NullModel::verses: {
      const size_t verses = source.verse_end.size();
      out.order.resize(verses);
      std::iota(out.order.begin(), out.order.end(), 0u);
      shuffle(out.order.data(), verses, random);
      out.values.clear();
      out.verse_end.clear();
      for (uint32_t v : out.order) {
        const uint32_t begin = v == 0 ? 0 : source.verse_end[v - 1];
        out.values.insert(out.values.end(), source.values.begin() + begin, source.values.begin() + source.verse_end[v]);
        out.verse_end.push_back(static_cast<uint32_t>(out.values.size()));
      }
      return;
    }
    case NullModel::letters: {
      // The valued letters change places; every other character, and so
      // every word's length and every break between words, stays.
      out.chars = source.chars;
      out.letters.resize(source.letter_at.size());
      for (size_t i = 0; i < source.letter_at.size(); ++i) out.letters[i] = source.chars[source.letter_at[i]];
      shuffle(out.letters.data(), out.letters.size(), random);
      for (size_t i = 0; i < source.letter_at.size(); ++i) out.chars[source.letter_at[i]] = out.letters[i];
      out.values.clear();
      out.verse_end.clear();
      uint32_t word = 0;
      for (uint32_t end : source.verse_end) {
        for (; word < end; ++word) {
          const uint32_t at = source.word_begin[word];
          // A word whose new letters are worth nothing (a 16-bit sum that
          // wraps to 0) is no valued word, as in a text.
          const uint64_t v = source.table == nullptr
                                 ? source.values[word]
                                 : word_value(*source.table, out.chars.data() + at, source.word_begin[word + 1] - at);
          if (v != 0) out.values.push_back(v);
        }
        if (out.verse_end.empty() ? !out.values.empty() : out.values.size() > out.verse_end.back())
          out.verse_end.push_back(static_cast<uint32_t>(out.values.size()));
      }
      return;
    }
  }
}

namespace {

void runs_of(const std::vector<uint64_t>& values, const std::vector<uint32_t>& verse_end, Scope scope, Runs& r) {
  r.scope = scope;
  if (scope == Scope::verses) {
    const size_t units = verse_end.size();
    r.prefix.resize(units + 1);
    r.first_word.resize(units + 1);
    r.prefix[0] = 0;
    uint32_t begin = 0;
    for (size_t u = 0; u < units; ++u) {
      uint64_t total = 0;
      for (uint32_t w = begin; w < verse_end[u]; ++w) total += values[w];
      r.prefix[u + 1] = r.prefix[u] + total;
      r.first_word[u] = begin;
      begin = verse_end[u];
    }
    r.first_word[units] = static_cast<uint32_t>(values.size());
    r.limit.assign(units, static_cast<uint32_t>(units));
    return;
  }
  const size_t n = values.size();
  r.prefix.resize(n + 1);
  r.prefix[0] = 0;
  for (size_t i = 0; i < n; ++i) r.prefix[i + 1] = r.prefix[i] + values[i];
  r.first_word.clear();
  r.limit.resize(n);
  if (scope == Scope::verse) {
    uint32_t begin = 0;
    for (uint32_t end : verse_end) {
      std::fill(r.limit.begin() + begin, r.limit.begin() + end, end);
      begin = end;
    }
  } else {
    std::fill(r.limit.begin(), r.limit.end(), static_cast<uint32_t>(n));
  }
}

}  // namespace

void count_copy_phrases(const Runs& r, uint64_t first, uint64_t last, uint32_t* counts) {
  const size_t n = r.units();
  const uint64_t* p = r.prefix.data();
  const uint32_t* limits = r.limit.data();
  size_t e = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t limit = limits[i];
    if (e < i + 1) e = i + 1;
    while (e <= limit && p[e] - p[i] < first) ++e;
    for (size_t f = e; f <= limit; ++f) {
      const uint64_t total = p[f] - p[i];
      if (total > last) break;
      ++counts[total - first];
    }
  }
}

void copy_runs(const CopyText& copy, Scope scope, Runs& r) { runs_of(copy.values, copy.verse_end, scope, r); }
void source_runs(const NullSource& source, Scope scope, Runs& r) { runs_of(source.values, source.verse_end, scope, r); }

double negative_binomial_at_least(uint64_t x, double mean, double variance) {
  if (x == 0) return 1;
  // Mean r(1-q)/q and variance r(1-q)/q^2: q = mean / variance,
  // r = mean^2 / (variance - mean). P(X >= x) = I_{1-q}(x, r).
  const double q = mean / variance;
  const double r = mean * mean / (variance - mean);
  return std::clamp(incomplete_beta(static_cast<double>(x), r, 1 - q), 0.0, 1.0);
}

double poisson_at_least(uint64_t x, double mean) {
  if (x == 0) return 1;
  return std::clamp(lower_gamma(static_cast<double>(x), mean), 0.0, 1.0);
}

double normal_at_least(uint64_t x, double mean, double sd) {
  if (x == 0) return 1;
  return 0.5 * std::erfc((static_cast<double>(x) - 0.5 - mean) / (sd * std::sqrt(2.0)));
}

TailFit fit_tail(uint64_t copies, double mean, double variance, uint64_t observed) {
  TailFit f;
  if (copies < kLeastCopiesToFit) return f;
  if (!(variance > 0)) {
    f.fit = Fit::no_variance;
    return f;
  }
  // A negative binomial whose dispersion is this small is a Poisson to
  // every digit shown.
  const bool over = variance > mean && mean * mean / (variance - mean) < 1e7;
  const double skew = over ? (2 * variance - mean) / (mean * std::sqrt(variance)) : 1 / std::sqrt(mean);
  // Fewer phrases than chance would give (the count of every value is
  // held near its mean by the fixed words of the copies): a Poisson would be
  // far wider than the copies, so a normal of their own SD is taken where
  // the counts are large enough for it, the Poisson below that.
  const bool narrow_normal = !over && variance < mean && mean >= kNarrowNormalFromMean;
  if (narrow_normal && variance < 1) {
    // The copies take two or three counts: any tail past them is a guess.
    f.fit = Fit::narrow;
    return f;
  }
  if ((mean >= kNormalFromMean && skew <= 0.1) || narrow_normal) {
    f.fit = Fit::normal;
    f.p = normal_at_least(observed, mean, std::sqrt(variance));
  } else if (over) {
    f.fit = Fit::negative_binomial;
    f.p = negative_binomial_at_least(observed, mean, variance);
  } else {
    f.fit = Fit::poisson;
    f.p = poisson_at_least(observed, mean);
  }
  return f;
}

std::vector<double> adjust(const std::vector<double>& p, Correction c) {
  const size_t m = p.size();
  std::vector<double> out(p);
  if (c == Correction::none) return out;
  if (c == Correction::bonferroni) {
    for (double& v : out) v = std::min(1.0, v * static_cast<double>(m));
    return out;
  }
  std::vector<size_t> order(m);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return p[a] < p[b]; });
  double running = 1.0;
  for (size_t k = m; k-- > 0;) {
    running = std::min(running, p[order[k]] * static_cast<double>(m) / static_cast<double>(k + 1));
    out[order[k]] = running;
  }
  return out;
}

uint64_t copies_needed(uint64_t tests, double alpha, Correction c) {
  const double factor = c == Correction::none ? 1.0 : static_cast<double>(std::max<uint64_t>(tests, 1));
  // The least N with factor / (N + 1) <= alpha.
  double n = std::ceil(factor / alpha) - 1;
  while (n > 1 && factor / n <= alpha) n -= 1;  // rounding of the division
  while (factor / (n + 1) > alpha) n += 1;
  return static_cast<uint64_t>(std::max(n, 1.0));
}

uint64_t values_needed_together(uint64_t tests, uint64_t copies, double alpha) {
  // The least k with tests / ((N + 1) k) <= alpha.
  const double least = static_cast<double>(tests) / ((static_cast<double>(copies) + 1) * alpha);
  double k = std::max(1.0, std::ceil(least));
  while (k > 1 && static_cast<double>(tests) / ((static_cast<double>(copies) + 1) * (k - 1)) <= alpha) k -= 1;
  while (static_cast<double>(tests) / ((static_cast<double>(copies) + 1) * k) > alpha) k += 1;
  return static_cast<uint64_t>(k);
}

double ks_uniform(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const double n = static_cast<double>(values.size());
  double d = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    d = std::max(d, static_cast<double>(i + 1) / n - values[i]);
    d = std::max(d, values[i] - static_cast<double>(i) / n);
  }
  return d;
}

std::vector<uint64_t> observed_counts(const ValuedText& text, Scope scope, uint64_t first, uint64_t last) {
  std::vector<uint64_t> counts(last - first + 1, 0);
  count_phrases(make_runs(text, scope), first, last, counts.data());
  return counts;
}

SignificanceResult run_significance(const SignificanceRequest& q) {
  SignificanceResult result;
  auto refuse = [&](const std::string& why) {
    result.end = RunEnd::refused;
    result.error = why;
    return result;
  };
  if (q.methods.empty()) return refuse("no method to search");
  if (q.last < q.first || q.last - q.first >= kMaxRangeWidth) return refuse("the range is too wide");
  if (q.copies < 1) return refuse("no copies to make");
  if (!(q.alpha > 0 && q.alpha < 1)) return refuse("alpha is not between 0 and 1");
  for (const MethodText& m : q.methods) {
    if (m.text == nullptr) return refuse("a method has no text");
    if (m.text->words.empty()) return refuse("the text has no valued words");
    if (q.model == NullModel::letters && (m.table == nullptr || m.lines == nullptr))
      return refuse("the letters model needs the lines and the letter table");
  }
  const size_t width = q.last - q.first + 1, methods = q.methods.size();
  std::vector<NullSource> sources;
  std::vector<std::vector<uint64_t>> observed;
  for (const MethodText& m : q.methods) {
    sources.push_back(null_source(m, q.model));
    observed.push_back(observed_counts(*m.text, q.scope, q.first, q.last));
  }
  // More threads than processors would only take turns on them.
  unsigned parts = q.threads == 0 ? platform::processors() : std::min(q.threads, platform::processors());
  parts = static_cast<unsigned>(std::min<uint64_t>(parts, q.copies));
  // Each thread keeps its own sums of every value of every method (32 bytes
  // a value): a very wide range is counted on fewer threads rather than
  // take more than about 2 GB for them.
  const uint64_t per_part = (uint64_t{width} * methods + width) * 32;
  parts = static_cast<unsigned>(std::clamp<uint64_t>((uint64_t{2} << 30) / per_part, 1, parts));
  std::vector<std::unique_ptr<Part>> state(parts);
  std::atomic<uint64_t> next{0}, done{0};
  std::atomic<bool> stopped{false};
  std::mutex progress_lock;
  const uint64_t total = uint64_t{q.copies} * methods;
  // Each copy's total is written by the thread that counted it, at its own
  // place.
  const uint32_t kept = std::min(q.kept_totals, q.copies);
  result.copy_totals.assign(methods, std::vector<uint64_t>(kept, 0));
  auto work = [&](unsigned part) {
    for (;;) {
      if (q.cancel != nullptr && q.cancel->load(std::memory_order_relaxed)) {
        stopped.store(true, std::memory_order_relaxed);
        return;
      }
      const uint64_t c = next.fetch_add(1, std::memory_order_relaxed);
      if (c >= q.copies) return;
      if (!state[part]) {
        // A thread's memory is made by the thread that uses it, once it has
        // a copy to make.
        state[part] = std::make_unique<Part>();
        Part& s = *state[part];
        s.counts.assign(width, 0);
        s.tallies.resize(methods);
        for (Tally& t : s.tallies) {
          t.sum.assign(width, 0);
          t.squares.assign(width, 0);
          t.at_least.assign(width, 0);
        }
      }
      Part& s = *state[part];
      const uint64_t seed = copy_seed(q.seed, c);
      for (size_t m = 0; m < methods; ++m) {
        make_copy(sources[m], q.model, seed, s.copy);
        copy_runs(s.copy, q.scope, s.runs);
        count_copy_phrases(s.runs, q.first, q.last, s.counts.data());
        Tally& t = s.tallies[m];
        const uint64_t* seen = observed[m].data();
        uint64_t copy_total = 0;
        for (size_t k = 0; k < width; ++k) {
          const uint64_t n = s.counts[k];
          t.sum[k] += n;
          t.squares[k] += static_cast<u128>(n) * n;
          t.at_least[k] += n >= seen[k];
          copy_total += n;
          s.counts[k] = 0;
        }
        if (c < kept) result.copy_totals[m][c] = copy_total;
      }
      const uint64_t now = done.fetch_add(methods, std::memory_order_relaxed) + methods;
      if (q.progress != nullptr && progress_lock.try_lock()) {
        q.progress(q.progress_context, now, total);
        progress_lock.unlock();
      }
    }
  };
  const bool ran = platform::run_parts_on_every_processor(parts, work, q.cancel);
  if (!ran || stopped.load() || (q.cancel != nullptr && q.cancel->load())) {
    result.end = RunEnd::cancelled;
    result.copy_totals.clear();
    return result;
  }
  // The threads' sums, added in the same order whatever their number.
  const double n = q.copies;
  std::vector<double> used;
  used.reserve(width * methods);
  for (size_t m = 0; m < methods; ++m) {
    for (size_t k = 0; k < width; ++k) {
      uint64_t sum = 0, at_least = 0;
      u128 squares = 0;
      for (const std::unique_ptr<Part>& s : state) {
        if (!s) continue;
        sum += s->tallies[m].sum[k];
        squares += s->tallies[m].squares[k];
        at_least += s->tallies[m].at_least[k];
      }
      ValueRow row;
      row.method = static_cast<uint32_t>(m);
      row.value = q.first + k;
      row.observed = observed[m][k];
      row.mean = static_cast<double>(sum) / n;
      // The sample variance, worked in integers: (N sum(c^2) - sum(c)^2) / (N (N - 1)).
      double variance = 0;
      if (q.copies > 1) {
        const u128 spread = static_cast<u128>(q.copies) * squares - static_cast<u128>(sum) * sum;
        variance = static_cast<double>(spread) / (n * (n - 1));
      }
      row.sd = std::sqrt(variance);
      row.at_least = at_least;
      row.p_empirical = (1.0 + static_cast<double>(at_least)) / (n + 1.0);
      const TailFit f = fit_tail(q.copies, row.mean, variance, row.observed);
      row.fit = f.fit;
      row.p_fit = f.p;
      row.p_used = has_tail(f.fit) && at_least < kCopiesBeyondFit ? f.p : row.p_empirical;
      used.push_back(row.p_used);
      result.rows.push_back(row);
    }
  }
  const std::vector<double> adjusted = adjust(used, q.correction);
  for (size_t i = 0; i < result.rows.size(); ++i) {
    result.rows[i].p_adjusted = adjusted[i];
    result.rows[i].passes = adjusted[i] <= q.alpha;
  }
  return result;
}

}  // namespace engine
