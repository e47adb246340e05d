// The significance check of a search as a job: the observed count of
// phrases of each value against shuffled copies of the text's valued words.
// This is the server's own until the engine has one.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/phrases.h"
#include "server/jobs.h"
#include "server/library.h"

namespace server {

constexpr uint32_t kMaxCopies = 10000;
constexpr uint64_t kMaxSignificanceRange = 1000;

struct SignificanceRequest {
  uint64_t first = 0, last = 0;
  engine::Scope scope = engine::Scope::across;
  uint32_t copies = 100;
  uint64_t seed = 1;
};

// Result: {"observed": total hits, "copies": [total hits of each copy],
// "rows": [{value, hits, mean, sd, p, p_bh}], "p": for the total}.
void run_significance(const MethodText& text, const SignificanceRequest& q, JobControl& control,
                      nlohmann::json& result, std::string& error);

}  // namespace server
