// Producing ZEPHRAN.DAT: the cycles of step values that visit all 26 letters,
// grouped by cycle length and numbered by their iteration, written in the
// database layout the reader expects.
#include <cstring>

#include "engine/cypher/database.h"

namespace cypher {

namespace {

// True when the cycle is a shorter cycle repeated.
bool repeats_shorter(const StepList& steps) {
  size_t k = steps.size();
  for (size_t p = 1; p < k; ++p) {
    if (k % p != 0) continue;
    bool same = true;
    for (size_t i = p; i < k && same; ++i) same = steps[i] == steps[i - p];
    if (same) return true;
  }
  return false;
}

void put32(std::string& out, size_t at, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
void put16(std::string& out, size_t at, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  out[at] = static_cast<char>(u & 0xFF);
  out[at + 1] = static_cast<char>(u >> 8);
}

}  // namespace

namespace {

// Chooses the steps one by one, in the order of their iteration numbers, and
// drops every prefix whose visits already meet a letter twice.
void extend(StepList& steps, size_t chosen, uint32_t seen, int letter,
            std::vector<StepList>& found) {
  if (chosen == steps.size()) {
    // The cycle is complete: walk on with it until all 26 are placed.
    size_t k = steps.size();
    for (size_t i = k; i < 25; ++i) {
      letter += steps[i % k];
      if (letter >= 26) letter -= 26;
      uint32_t bit = 1u << letter;
      if (seen & bit) return;
      seen |= bit;
    }
    if (!repeats_shorter(steps)) found.push_back(steps);
    return;
  }
  for (int step = 1; step <= 25; ++step) {
    int next = letter + step;
    if (next >= 26) next -= 26;
    uint32_t bit = 1u << next;
    if (seen & bit) continue;
    steps[chosen] = static_cast<uint8_t>(step);
    extend(steps, chosen + 1, seen | bit, next, found);
  }
}

}  // namespace

std::vector<StepList> full_cycles(int length) {
  std::vector<StepList> found;
  if (length < 1 || length > 25) return found;
  StepList steps(length, 0);
  extend(steps, 0, 1u, 0, found);
  return found;
}

std::string build_database_from(const std::vector<std::vector<StepList>>& groups) {
  std::string out(HEADER_SIZE + GROUP_COUNT * GROUP_SIZE, '\0');
  std::memcpy(&out[0], DATABASE_REVISION, 4);
  put32(out, 8, HEADER_SIZE);
  int32_t next_number = 1;
  for (int k = 1; k <= GROUP_COUNT; ++k) {
    size_t at = HEADER_SIZE + (k - 1) * GROUP_SIZE;
    int record_size = (5 * k + 7) / 8;
    const std::vector<StepList>* cycles =
        k <= static_cast<int>(groups.size()) ? &groups[k - 1] : nullptr;
    int32_t count = cycles ? static_cast<int32_t>(cycles->size()) : 0;
    // An empty group covers no number at all.
    put32(out, at, count ? next_number : 0);
    put32(out, at + 4, count ? next_number + count - 1 : -1);
    put16(out, at + 8, static_cast<int16_t>(k));
    put16(out, at + 14, static_cast<int16_t>(record_size));
    put32(out, at + 16, static_cast<int32_t>(out.size()));
    if (!count) continue;
    for (const StepList& steps : *cycles) {
      std::vector<uint8_t> record = pack_steps(steps, record_size);
      out.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    next_number += count;
  }
  put32(out, 4, next_number);  // one more than the highest number
  return out;
}

std::string build_database(int max_length) {
  if (max_length > 11) max_length = 11;
  std::vector<std::vector<StepList>> groups;
  for (int k = 1; k <= max_length; ++k) groups.push_back(full_cycles(k));
  return build_database_from(groups);
}

}  // namespace cypher
