// The engine's significance check run for a job: its progress and cancel
// wired to the job's, then the plotted copies counted from the same seeds.
#include "server/significance.h"

#include <chrono>
#include <numeric>
#include <vector>

namespace server {

namespace {

void on_progress(void* context, uint64_t done, uint64_t total) {
  JobControl& c = *static_cast<JobControl*>(context);
  c.done = done;
  c.total = total;
  // Over its time the run is stopped as if cancelled, and said so.
  if (std::chrono::steady_clock::now() > c.deadline) {
    c.over_time = true;
    c.cancel = true;
  }
}

}  // namespace

void run_significance(const MethodText& text, const SignificanceRequest& q, JobControl& control,
                      nlohmann::json& result, std::string& error) {
  std::vector<std::string_view> lines(text.coded.begin(), text.coded.end());
  engine::MethodText m;
  m.name = text.method->name;
  m.text = &text.valued;
  m.table = &text.method->table;
  m.lines = &lines;
  const uint32_t plotted = std::min(q.copies, kMaxPlottedCopies);
  engine::SignificanceRequest r;
  r.methods = {m};
  r.scope = q.scope;
  r.model = q.model;
  r.first = q.first;
  r.last = q.last;
  r.copies = q.copies;
  r.seed = q.seed;
  r.correction = q.correction;
  r.progress = on_progress;
  r.progress_context = &control;
  r.cancel = &control.cancel;
  control.total = q.copies;
  const engine::SignificanceResult got = engine::run_significance(r);
  if (got.end == engine::RunEnd::cancelled) return;
  if (got.end == engine::RunEnd::refused) {
    error = got.error;
    return;
  }
  nlohmann::json rows = nlohmann::json::array();
  uint64_t observed = 0;
  for (const engine::ValueRow& row : got.rows) {
    observed += row.observed;
    rows.push_back({{"value", row.value},
                    {"hits", row.observed},
                    {"mean", row.mean},
                    {"sd", row.sd},
                    {"p", row.p_empirical},
                    {"fit", engine::fit_name(row.fit)},
                    {"p_fit", row.p_fit},
                    {"p_adjusted", row.p_adjusted},
                    {"passes", row.passes}});
  }
  // The plot: each of the first copies' hits over the whole range.
  const engine::NullSource source = engine::null_source(m, q.model);
  engine::CopyText copy;
  engine::Runs runs;
  std::vector<uint64_t> counts(q.last - q.first + 1), totals;
  uint64_t at_least = 0;
  control.total = q.copies + plotted;
  for (uint32_t i = 0; i < plotted; ++i) {
    if (control.stopped()) {
      control.over_time = !control.cancel.load();
      control.cancel = true;
      return;
    }
    engine::make_copy(source, q.model, engine::copy_seed(q.seed, i), copy);
    engine::copy_runs(copy, q.scope, runs);
    std::fill(counts.begin(), counts.end(), 0);
    engine::count_phrases(runs, q.first, q.last, counts.data());
    const uint64_t t = std::accumulate(counts.begin(), counts.end(), uint64_t{0});
    totals.push_back(t);
    at_least += t >= observed ? 1 : 0;
    control.done = q.copies + i + 1;
  }
  result = {{"first", q.first},
            {"last", q.last},
            {"model", engine::null_model_name(q.model)},
            {"correction", engine::correction_name(q.correction)},
            {"copies", totals},
            {"observed", observed},
            {"p", (1.0 + static_cast<double>(at_least)) / (plotted + 1.0)},
            {"rows", rows}};
}

}  // namespace server
