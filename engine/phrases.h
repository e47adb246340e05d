// Every phrase of consecutive valued words whose total lies in a range,
// found from the prefix sums of a valued text. A phrase either runs freely
// across line and verse ends (scope across), stays inside one verse (scope
// verse), or is a run of whole consecutive verses (scope verses). Phrases
// come by value, and those of one value in the order of their first words,
// as the phrase report lists them.
//
// Everything here reads only what it is given: any number of searches may
// run at once on different texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/valued_text.h"

namespace engine {

enum class Scope : uint8_t { across, verse, verses };

// What a search runs over: units (the valued words, or for scope verses the
// verses with a total) and how far a run from each unit may reach.
struct Runs {
  Scope scope = Scope::across;
  std::vector<uint64_t> prefix;      // prefix[i]: the total of units [0, i)
  std::vector<uint32_t> limit;       // a run from unit i ends at or before unit limit[i]
  std::vector<uint32_t> first_word;  // scope verses: each unit's first word (and one past the last)
  size_t units() const { return limit.size(); }
};
Runs make_runs(const ValuedText& text, Scope scope);

struct Phrase {
  uint32_t first_word = 0;
  uint32_t words = 0;
  uint64_t value = 0;
};

// The widest range whose values are counted one by one; wider ranges are
// refused by the callers.
constexpr uint64_t kMaxRangeWidth = uint64_t{1} << 24;

// counts[v - first] += the phrases of total v, for v in [first, last];
// counts holds last - first + 1 entries.
void count_phrases(const Runs& runs, uint64_t first, uint64_t last, uint64_t* counts);

// Takes the phrases a batch at a time; false stops the search.
class PhraseSink {
 public:
  virtual bool take(const Phrase* phrases, size_t n) = 0;

 protected:
  ~PhraseSink() = default;
};

// Hands every phrase of total in [first, last] to the sink, by value and
// then by place, holding at most about `budget` phrases at a time. False
// when the sink stopped the search or last - first is not below
// kMaxRangeWidth.
bool find_phrases(const Runs& runs, uint64_t first, uint64_t last, PhraseSink& sink,
                  size_t budget = size_t{1} << 20);

// The phrases of total v from the skip-th on (in place order), at most take.
std::vector<Phrase> phrases_of_value(const Runs& runs, uint64_t v, uint64_t skip, size_t take);

}  // namespace engine
