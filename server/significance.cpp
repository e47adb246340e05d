// The engine's significance check run for a job: its progress and cancel
// wired to the job's, and the plotted copies' totals kept by the engine.
#include "server/significance.h"

#include <algorithm>
#include <chrono>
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
  r.kept_totals = plotted;
  control.total = q.copies;
  const engine::SignificanceResult got = engine::run_significance(r);
  if (got.end == engine::RunEnd::cancelled) return;
  if (got.end == engine::RunEnd::refused) {
    error = got.error;
    return;
  }
  // Every copy was counted (the engine tells its progress only now and then).
  control.done = q.copies;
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
  // The plot: each of the first copies' hits over the whole range, as the
  // engine counted them.
  const std::vector<uint64_t>& totals = got.copy_totals.front();
  uint64_t at_least = 0;
  for (const uint64_t t : totals) at_least += t >= observed ? 1 : 0;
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
