// Shuffled copies: the valued words' values dealt out afresh over the same
// places (so verse lengths stay), counted under the same scope.
#include "server/significance.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace server {

namespace {

uint64_t below(std::mt19937_64& random, uint64_t n) {
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  uint64_t r;
  do r = random();
  while (r >= limit);
  return r % n;
}

}  // namespace

void run_significance(const MethodText& text, const SignificanceRequest& q, JobControl& control,
                      nlohmann::json& result, std::string& error) {
  const size_t span = q.last - q.first + 1;
  control.total = q.copies;
  std::vector<uint64_t> observed(span, 0), counts(span);
  engine::count_phrases(text.runs_of(q.scope), q.first, q.last, observed.data());
  std::vector<double> sum(span, 0), squares(span, 0);
  std::vector<uint64_t> at_least(span, 0);
  uint64_t observed_total = std::accumulate(observed.begin(), observed.end(), uint64_t{0}), total_at_least = 0;
  std::vector<uint64_t> copy_totals;
  engine::ValuedText copy = text.valued;
  std::mt19937_64 random(q.seed);
  for (uint32_t n = 0; n < q.copies; ++n) {
    if (control.stopped()) return;
    copy.words = text.valued.words;
    for (size_t i = copy.words.size(); i > 1; --i) std::swap(copy.words[i - 1].value, copy.words[below(random, i)].value);
    std::fill(counts.begin(), counts.end(), 0);
    engine::count_phrases(engine::make_runs(copy, q.scope), q.first, q.last, counts.data());
    uint64_t t = 0;
    for (size_t k = 0; k < span; ++k) {
      const double c = static_cast<double>(counts[k]);
      sum[k] += c;
      squares[k] += c * c;
      at_least[k] += counts[k] >= observed[k] ? 1 : 0;
      t += counts[k];
    }
    copy_totals.push_back(t);
    total_at_least += t >= observed_total ? 1 : 0;
    control.done = n + 1;
  }
  const double n = q.copies;
  struct Row {
    double p, adjusted;
  };
  std::vector<Row> rows(span);
  for (size_t k = 0; k < span; ++k) rows[k].p = (1.0 + static_cast<double>(at_least[k])) / (n + 1.0);
  // Benjamini-Hochberg over the values of the range.
  std::vector<size_t> order(span);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a].p < rows[b].p; });
  double running = 1.0;
  for (size_t k = span; k-- > 0;) {
    Row& r = rows[order[k]];
    running = std::min(running, r.p * static_cast<double>(span) / static_cast<double>(k + 1));
    r.adjusted = running;
  }
  nlohmann::json out_rows = nlohmann::json::array();
  for (size_t k = 0; k < span; ++k) {
    const double mean = sum[k] / n;
    const double spread = q.copies > 1 ? (squares[k] - sum[k] * sum[k] / n) / (n - 1) : 0;
    out_rows.push_back({{"value", q.first + k},
                        {"hits", observed[k]},
                        {"mean", mean},
                        {"sd", spread > 0 ? std::sqrt(spread) : 0.0},
                        {"p", rows[k].p},
                        {"p_bh", rows[k].adjusted}});
  }
  result = {{"first", q.first},
            {"last", q.last},
            {"copies", copy_totals},
            {"observed", observed_total},
            {"p", (1.0 + static_cast<double>(total_at_least)) / (n + 1.0)},
            {"rows", out_rows}};
  (void)error;
}

}  // namespace server
