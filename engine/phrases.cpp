// The phrase finder: two fronts move down the prefix sums, the first end
// whose total reaches the range and the ends within it, so a pass costs the
// units plus the phrases it finds.
#include "engine/phrases.h"

#include <algorithm>

namespace engine {

Runs make_runs(const ValuedText& text, Scope scope) {
  Runs r;
  r.scope = scope;
  if (scope == Scope::verses) {
    // The verses with words; the valued words of the text follow each
    // other across verses, so a unit's words end where the next one's begin.
    r.prefix.push_back(0);
    for (const Verse& v : text.verses) {
      if (v.end_word == v.first_word) continue;
      r.first_word.push_back(v.first_word);
      r.prefix.push_back(r.prefix.back() + words_total(text, v.first_word, v.end_word - v.first_word));
    }
    const size_t units = r.first_word.size();
    r.first_word.push_back(static_cast<uint32_t>(text.words.size()));
    r.limit.assign(units, static_cast<uint32_t>(units));
    return r;
  }
  const size_t n = text.words.size();
  r.prefix.resize(n + 1);
  r.prefix[0] = 0;
  for (size_t i = 0; i < n; ++i) r.prefix[i + 1] = r.prefix[i] + text.words[i].value;
  r.limit.assign(n, static_cast<uint32_t>(n));
  if (scope == Scope::verse) {
    for (const Verse& v : text.verses) {
      for (uint32_t w = v.first_word; w < v.end_word; ++w) r.limit[w] = v.end_word;
    }
  }
  return r;
}

namespace {

// Calls hit(start, end, total) for every run [start, end) whose total is in
// [first, last], start by start; hit returns false to stop.
template <class Hit>
bool each_run(const Runs& r, uint64_t first, uint64_t last, Hit hit) {
  const size_t n = r.units();
  const uint64_t* p = r.prefix.data();
  size_t e = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t limit = r.limit[i];
    if (e < i + 1) e = i + 1;
    while (e <= limit && p[e] - p[i] < first) ++e;
    for (size_t f = e; f <= limit; ++f) {
      const uint64_t total = p[f] - p[i];
      if (total > last) break;
      if (!hit(i, f, total)) return false;
    }
  }
  return true;
}

Phrase phrase_of(const Runs& r, size_t start, size_t end, uint64_t total) {
  Phrase ph;
  ph.value = total;
  if (r.scope == Scope::verses) {
    ph.first_word = r.first_word[start];
    ph.words = r.first_word[end] - r.first_word[start];
  } else {
    ph.first_word = static_cast<uint32_t>(start);
    ph.words = static_cast<uint32_t>(end - start);
  }
  return ph;
}

}  // namespace

void count_phrases(const Runs& runs, uint64_t first, uint64_t last, uint64_t* counts) {
  each_run(runs, first, last, [&](size_t, size_t, uint64_t total) {
    ++counts[total - first];
    return true;
  });
}

bool find_phrases(const Runs& runs, uint64_t first, uint64_t last, PhraseSink& sink, size_t budget) {
  if (last < first || last - first >= kMaxRangeWidth) return false;
  if (budget < 1) budget = 1;
  const uint64_t width = last - first + 1;
  std::vector<uint64_t> counts(width, 0);
  count_phrases(runs, first, last, counts.data());
  std::vector<Phrase> held;
  uint64_t v = 0;
  while (v < width) {
    // A band of values whose phrases fit the budget (at least one value).
    uint64_t end = v, in_band = 0;
    while (end < width && (end == v || in_band + counts[end] <= budget)) in_band += counts[end++];
    if (in_band == 0) {
      v = end;
      continue;
    }
    const uint64_t band_first = first + v, band_last = first + end - 1;
    if (end - v == 1) {
      // One value: its phrases come in place order already.
      held.clear();
      const bool whole = each_run(runs, band_first, band_last, [&](size_t s, size_t e, uint64_t total) {
        held.push_back(phrase_of(runs, s, e, total));
        if (held.size() < 4096) return true;
        const bool go_on = sink.take(held.data(), held.size());
        held.clear();
        return go_on;
      });
      if (!whole) return false;
      if (!held.empty() && !sink.take(held.data(), held.size())) return false;
    } else {
      // Several: gathered, then placed by value, keeping place order.
      std::vector<uint64_t> at(end - v + 1, 0);
      for (uint64_t k = v; k < end; ++k) at[k - v + 1] = at[k - v] + counts[k];
      held.assign(in_band, Phrase{});
      each_run(runs, band_first, band_last, [&](size_t s, size_t e, uint64_t total) {
        held[at[total - band_first]++] = phrase_of(runs, s, e, total);
        return true;
      });
      if (!sink.take(held.data(), held.size())) return false;
    }
    v = end;
  }
  return true;
}

std::vector<Phrase> phrases_of_value(const Runs& runs, uint64_t v, uint64_t skip, size_t take) {
  std::vector<Phrase> out;
  if (take == 0) return out;
  uint64_t seen = 0;
  each_run(runs, v, v, [&](size_t s, size_t e, uint64_t total) {
    if (seen++ < skip) return true;
    out.push_back(phrase_of(runs, s, e, total));
    return out.size() < take;
  });
  return out;
}

}  // namespace engine
