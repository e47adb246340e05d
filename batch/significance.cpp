// zephran search --significance N: how far the count of phrases of each
// value stands from what the same words give in another order. The text's
// hits are counted by the phrase walk; then N copies of the text with its
// valued words shuffled (seeded, so a run repeats exactly) are walked the
// same way. For each value: the hits, the mean and standard deviation of the
// copies' counts, the empirical p-value (1 + copies with at least as many
// hits) / (N + 1), and over the values of a range the Benjamini-Hochberg
// adjusted p-value.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "batch/batch_internal.h"
#include "search/phrase_walk.h"
#include "text/text_buffer.h"
#include "text/values.h"

namespace batch {

namespace {

// Counts the phrases of each value and writes nothing.
class Counter : public search::WalkOutput {
 public:
  Counter(uint32_t first, uint32_t last) : first_(first), counts_(last - first + 1, 0) {}
  bool write_phrase(uint16_t value, uint16_t, bool, const search::Place&, const search::Place&) override {
    ++counts_[value - first_];
    return true;
  }
  int poll(const search::WalkView&, bool& values_changed) override {
    values_changed = false;
    return 0;
  }
  void next_value(const search::WalkView&) override {}
  std::vector<uint64_t>& counts() { return counts_; }
  void clear() { std::fill(counts_.begin(), counts_.end(), 0); }

 private:
  uint32_t first_;
  std::vector<uint64_t> counts_;
};

struct Word {
  const char* text;
  int length;
};

// The valued words of the text in the buffer, in text order.
std::vector<Word> valued_words() {
  std::vector<Word> words;
  const text::TextBuffer& b = text::text_buffer();
  for (int32_t line = 1; line < b.line_count; ++line) {
    const char* at = b.text_lines[line];
    int remaining = static_cast<int>(std::strlen(at));
    while (remaining > 0) {
      const text::WordScan w = text::next_word(at, remaining);
      if (!w.found) break;
      if (text::word_value(at + w.start, w.length) != 0) words.push_back(Word{at + w.start, w.length});
      at += w.start + w.length;
      remaining -= w.after;
    }
  }
  return words;
}

// A number below n from the generator, without the bias of a modulus.
uint64_t below(std::mt19937_64& random, uint64_t n) {
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  uint64_t r;
  do r = random();
  while (r >= limit);
  return r % n;
}

// A copy of the words in the order given, a blank between two, ten to a line.
void lay_out(const std::vector<Word>& words, const std::vector<uint32_t>& order, std::string& copy) {
  copy.clear();
  for (size_t i = 0; i < order.size(); ++i) {
    const Word& w = words[order[i]];
    copy.append(w.text, static_cast<size_t>(w.length));
    copy += (i % 10 == 9) ? '\n' : ' ';
  }
}

struct Row {
  uint32_t value;
  uint64_t hits;
  double mean, sd, p, adjusted;
};

// Benjamini-Hochberg: p x m / rank, made monotone from the largest p down,
// at most 1.
void adjust(std::vector<Row>& rows) {
  const size_t m = rows.size();
  std::vector<size_t> order(m);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a].p < rows[b].p; });
  double running = 1.0;
  for (size_t k = m; k-- > 0;) {
    Row& r = rows[order[k]];
    running = std::min(running, r.p * static_cast<double>(m) / static_cast<double>(k + 1));
    r.adjusted = running;
  }
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

std::string probability(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

}  // namespace

int run_significance(const Options& o) {
  Output out;
  if (!out.open(o)) return kFileError;
  Progress progress(true);
  const char sep = o.format == Format::csv ? ',' : '\t';
  std::string all;
  if (o.format == Format::json) {
    all = "[\n";
  } else {
    for (const char* column : {"file", "value", "hits", "mean", "sd", "p", "p_bh"}) {
      if (std::strcmp(column, "file") != 0) all += sep;
      all += column;
    }
    all += '\n';
  }
  size_t records = 0;
  std::string bytes, copy;
  Counter counter(o.first_value, o.last_value);
  for (const std::string& path : o.inputs) {
    if (!read_text(o, path, bytes)) return kFileError;
    const std::string name = display_name(path);
    uint32_t unheld = 0;
    if (!load_into_buffer(bytes, &unheld)) {
      fail(o, name + ": Not enough memory for the text");
      return kFileError;
    }
    tell_unheld(o, name, unheld);
    counter.clear();
    search::walk_phrases(static_cast<uint16_t>(o.first_value), static_cast<uint16_t>(o.last_value), counter);
    const std::vector<uint64_t> observed = counter.counts();
    const size_t span = observed.size();
    std::vector<double> sum(span, 0), squares(span, 0);
    std::vector<uint64_t> at_least(span, 0);
    // The words are copied out: the buffer is refilled with each copy.
    std::string kept;
    std::vector<Word> words = valued_words();
    for (const Word& w : words) kept.append(w.text, static_cast<size_t>(w.length));
    size_t offset = 0;
    for (Word& w : words) {
      w.text = kept.data() + offset;
      offset += static_cast<size_t>(w.length);
    }
    std::mt19937_64 random(o.seed);
    std::vector<uint32_t> order(words.size());
    std::iota(order.begin(), order.end(), 0u);
    for (uint32_t copy_number = 1; copy_number <= o.shuffles; ++copy_number) {
      progress.show("zephran search: " + name + ": shuffle " + std::to_string(copy_number) + " of " +
                    std::to_string(o.shuffles));
      // Each copy shuffles the text's own order afresh (Fisher-Yates).
      std::iota(order.begin(), order.end(), 0u);
      for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[below(random, i)]);
      lay_out(words, order, copy);
      if (copy.empty() || !load_into_buffer(copy)) {
        if (!copy.empty()) {
          fail(o, name + ": Not enough memory for the shuffled copies");
          return kFileError;
        }
        text::release_text();
      }
      counter.clear();
      if (!copy.empty())
        search::walk_phrases(static_cast<uint16_t>(o.first_value), static_cast<uint16_t>(o.last_value), counter);
      for (size_t k = 0; k < span; ++k) {
        const double c = static_cast<double>(counter.counts()[k]);
        sum[k] += c;
        squares[k] += c * c;
        if (counter.counts()[k] >= observed[k]) ++at_least[k];
      }
    }
    std::vector<Row> rows(span);
    const double n = o.shuffles;
    for (size_t k = 0; k < span; ++k) {
      Row& r = rows[k];
      r.value = o.first_value + static_cast<uint32_t>(k);
      r.hits = observed[k];
      r.mean = sum[k] / n;
      // The sample standard deviation (0 for a single copy).
      const double spread = o.shuffles > 1 ? (squares[k] - sum[k] * sum[k] / n) / (n - 1) : 0;
      r.sd = spread > 0 ? std::sqrt(spread) : 0;
      r.p = (1.0 + static_cast<double>(at_least[k])) / (n + 1.0);
    }
    adjust(rows);
    const std::string name_utf8 = name_as_utf8(name);
    for (const Row& r : rows) {
      if (o.format == Format::json) {
        all += records++ == 0 ? "{\"file\": " : ",\n{\"file\": ";
        append_json_string(all, name_utf8);
        all += ", \"value\": " + std::to_string(r.value) + ", \"hits\": " + std::to_string(r.hits) +
               ", \"mean\": " + number(r.mean) + ", \"sd\": " + number(r.sd) + ", \"p\": " + probability(r.p) +
               ", \"p_bh\": " + probability(r.adjusted) + "}";
        continue;
      }
      if (o.format == Format::csv) append_csv_field(all, name_utf8);
      else all += name;
      all += sep + std::to_string(r.value) + sep + std::to_string(r.hits) + sep + number(r.mean) + sep +
             number(r.sd) + sep + probability(r.p) + sep + probability(r.adjusted) + '\n';
    }
  }
  progress.done();
  if (o.format == Format::json) all += records > 0 ? "\n]\n" : "]\n";
  if (!out.write(o, all)) return kFileError;
  return out.commit(o) ? 0 : kFileError;
}

}  // namespace batch
