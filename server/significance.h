// The significance check of a search as a job, by the engine's check: the
// observed count of phrases of each value against shuffled copies of the
// text, with the engine's p-values; and for the page's plot, the copies'
// total hits over the range, as the engine counted them.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/significance.h"
#include "server/jobs.h"
#include "server/library.h"

namespace server {

constexpr uint32_t kMaxCopies = 10000;
constexpr uint64_t kMaxSignificanceRange = 1000;
// The copies whose totals the plot shows (the first ones of the run).
constexpr uint32_t kMaxPlottedCopies = 1000;

struct SignificanceRequest {
  uint64_t first = 0, last = 0;
  engine::Scope scope = engine::Scope::across;
  engine::NullModel model = engine::NullModel::words;
  engine::Correction correction = engine::Correction::bh;
  uint32_t copies = 100;
  uint64_t seed = 1;
};

// Result: {"rows": [{value, hits, mean, sd, p, fit, p_fit, p_adjusted,
// passes}], "copies": [total hits of each plotted copy], "observed": the
// text's total hits, "p": the share of plotted copies with at least as many}.
void run_significance(const MethodText& text, const SignificanceRequest& q, JobControl& control,
                      nlohmann::json& result, std::string& error);

}  // namespace server
