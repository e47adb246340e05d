// The answers of the JSON API: methods, values of a typed text, the texts
// and their verses, paged phrase searches, dictionaries and the
// significance jobs.
#include "server/api.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unordered_map>

#include <unicode/utf8.h>

#include "server/significance.h"

namespace server {

using nlohmann::json;

namespace {

// Gives back the words scope_of reads, so the scope in a search reply can be sent again as the
// parameter. Across is the default in both directions.
const char* scope_name(engine::Scope s) {
  switch (s) {
    case engine::Scope::verse: return "verse";
    case engine::Scope::verses: return "verses";
    default: return "across";
  }
}

const char* charset_word(core::Charset s) {
  switch (s) {
    case core::Charset::hebrew: return "hebrew";
    case core::Charset::greek: return "greek";
    default: return "latin";
  }
}

// The macro writes one to four bytes and moves n on by as many, without checking that c is a valid
// character. U+05D0, for example, becomes the two bytes D7 90 and n ends at 2.
std::string utf8_of(char32_t c) {
  uint8_t bytes[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(bytes, n, static_cast<UChar32>(c));
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
}

// A missing parameter and an empty one look the same to the callers, so "page=" takes the default
// just as leaving page out does.
std::string param(const Params& p, const std::string& name) {
  auto it = p.find(name);
  return it == p.end() ? std::string() : it->second;
}

// Digits only, because strtoull by itself would also take leading blanks and a sign. Twenty digits
// are as many as the largest 64-bit number has; a 20-digit number above it is caught through
// errno, which is cleared first since strtoull leaves it alone on success. On false, value keeps
// what it held.
bool number(const std::string& text, uint64_t limit, uint64_t& value) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0 || v > limit) return false;
  value = v;
  return true;
}

// The methods a request names: "a,b" or "all"; false with the reply.
bool methods_of(const Library& lib, const std::string& given, size_t most, std::vector<const Method*>& out,
                Reply& r) {
  if (given.empty()) {
    r = error_reply(400, "name the methods with methods=NAME,NAME or methods=all (see /api/methods)");
    return false;
  }
  if (given == "all") {
    for (const Method& m : lib.methods()) out.push_back(&m);
  } else {
    size_t at = 0;
    // The <= lets a trailing comma count as one more, empty name. With "a,b" the first turn takes
    // "a" and sets at to 2, the second finds no comma, takes "b" and sets at to 4, which is past
    // the size of 3 and ends the loop.
    while (at <= given.size()) {
      size_t comma = given.find(',', at);
      if (comma == std::string::npos) comma = given.size();
      const std::string name = given.substr(at, comma - at);
      const Method* m = lib.find_method(name);
      if (m == nullptr) {
        r = error_reply(400, "there is no method \"" + name.substr(0, 64) + "\" (see /api/methods)");
        return false;
      }
      // A method named twice is kept once, at its first place, and counts once against the limit.
      // The limit is tested inside the loop so that a long list stops at the first method too
      // many.
      if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
      if (out.size() > most) {
        r = error_reply(413, "at most " + std::to_string(most) + " methods in one request");
        return false;
      }
      at = comma + 1;
    }
  }
  // Only "all" can still be over the limit here, as the loop over names has tested it after each
  // name.
  if (out.size() > most) {
    r = error_reply(413, "at most " + std::to_string(most) + " methods in one request; name them");
    return false;
  }
  return true;
}

bool scope_of(const std::string& given, engine::Scope& s, Reply& r) {
  if (given.empty() || given == "across") s = engine::Scope::across;
  else if (given == "verse") s = engine::Scope::verse;
  else if (given == "verses") s = engine::Scope::verses;
  else {
    r = error_reply(400, "the scope is across, verse or verses, not \"" + given.substr(0, 32) + "\"");
    return false;
  }
  return true;
}

// value=V or range=A-B; false with the reply.
bool values_of(const std::string& value, const std::string& range, uint64_t& first, uint64_t& last, Reply& r) {
  // Far enough below 2^64 that last - first + 1 cannot wrap, here or in the significance request.
  constexpr uint64_t kLargest = uint64_t{1} << 48;
  // True when both are missing and also when both are given; either way the request does not say
  // which values it wants.
  if (value.empty() == range.empty()) {
    r = error_reply(400, "give one of value=V and range=A-B");
    return false;
  }
  if (!value.empty()) {
    if (!number(value, kLargest, first) || first < 1) {
      r = error_reply(400, "the value \"" + value.substr(0, 32) + "\" is not a number from 1 up");
      return false;
    }
    last = first;
    return true;
  }
  // The split is at the first dash, so "3-5-9" leaves "5-9" as the second number, which fails the
  // digits test. A leading dash leaves an empty first number, which fails as well.
  const size_t dash = range.find('-');
  if (dash == std::string::npos || !number(range.substr(0, dash), kLargest, first) ||
      !number(range.substr(dash + 1), kLargest, last) || first < 1) {
    r = error_reply(400, "the range \"" + range.substr(0, 32) + "\" is not written A-B with numbers from 1 up");
    return false;
  }
  // Must come before the size test: the numbers are unsigned, and with last below first the
  // subtraction there would wrap to a huge count.
  if (last < first) {
    r = error_reply(400, "the range \"" + range.substr(0, 32) + "\" ends before it starts");
    return false;
  }
  // Both ends belong to the range: 5-9 is 9 - 5 + 1 = 5 values.
  if (last - first + 1 > kMaxRange) {
    r = error_reply(413, "a range holds at most " + std::to_string(kMaxRange) + " values");
    return false;
  }
  return true;
}

// The method a request names with method=M (the first method without it);
// null with the reply that says why.
const Method* method_of(const Library& lib, const Params& p, Reply& r) {
  // The library must hold at least one method, as front() on an empty list is undefined. Callers
  // test for null and send r, which is filled in only then.
  const std::string name = param(p, "method");
  const Method* m = name.empty() ? &lib.methods().front() : lib.find_method(name);
  if (m == nullptr) r = error_reply(400, "there is no method \"" + name.substr(0, 64) + "\" (see /api/methods)");
  return m;
}

std::shared_ptr<const SourceText> text_of(Library& lib, const Params& p, Reply& r) {
  const std::string name = param(p, "name");
  if (name.empty()) {
    r = error_reply(400, "name the text with name=NAME (see /api/texts)");
    return nullptr;
  }
  int status = 0;
  std::string error;
  auto t = lib.text(name, status, error);
  if (t == nullptr) r = error_reply(status, error);
  return t;
}

// The phrase's own characters, its lines joined by a blank.
std::string phrase_text(const MethodText& mt, uint32_t first, uint32_t count) {
  // count must be at least 1, since the last word is words[first + count - 1]. The text is cut
  // from the coded lines and not put together from the words, so whatever stands between two words
  // of a line stays in. A phrase from the third word of one line to the second of the next takes
  // the first line from its third word to the end of its last word, then a blank, then the next
  // line's first two words with what lies between.
  const auto& words = mt.valued.words;
  const engine::Word& a = words[first];
  const engine::Word& b = words[first + count - 1];
  std::string codes;
  for (uint32_t line = a.line; line <= b.line; ++line) {
    const std::string& l = mt.coded[line];
    const engine::Verse& v = mt.valued.verses[line];
    // A line without valued words adds nothing, not even a blank. Without this test
    // words[v.end_word - 1] would be a word of another line.
    if (v.first_word == v.end_word) continue;
    const uint32_t from = line == a.line ? a.column : words[v.first_word].column;
    const engine::Word& last = line == b.line ? b : words[v.end_word - 1];
    if (!codes.empty()) codes += ' ';
    // The length runs from the first column taken to the end of the last word: from 10, with a
    // last word of 5 codes at column 20, it is 20 + 5 - 10 = 15.
    codes.append(l, from, last.column + last.length - from);
  }
  return codes_to_utf8(codes, mt.method->charset);
}

std::string ref_of(const MethodText& mt, uint32_t line) {
  if (mt.source->labelled && line < mt.source->refs.size()) return mt.source->refs[line];
  return "line " + std::to_string(line + 1);
}

// "line" and "word" count from 1, the word within its line, while "first" is the index from 0 over
// the whole text. If a line starts at word 120 and the phrase at word 123, "word" is 4 and "first"
// is 123.
json hit_json(const MethodText& mt, const engine::Phrase& ph) {
  const auto& words = mt.valued.words;
  const engine::Word& a = words[ph.first_word];
  const engine::Word& b = words[ph.first_word + ph.words - 1];
  return json{{"file", mt.source->name},
              {"line", a.line + 1},
              {"word", ph.first_word - mt.valued.verses[a.line].first_word + 1},
              {"words", ph.words},
              {"first", ph.first_word},
              {"value", ph.value},
              {"method", mt.method->name},
              {"ref", ref_of(mt, a.line)},
              {"end_ref", ref_of(mt, b.line)},
              {"phrase", phrase_text(mt, ph.first_word, ph.words)}};
}

// The steps a count of [first, last] takes over the runs: one a run whose
// total lies below last, from the first that reaches first (what
// count_phrases walks), found by two fronts in one pass.
uint64_t search_work(const engine::Runs& r, uint64_t first, uint64_t last) {
  // The total of the units from i up to but not including j is p[j] - p[i]. Both fronts only move
  // forward, which is right as long as neither the prefix sums nor the limits go down. For the
  // values 3, 5, 4 without a nearer limit the sums are 0, 3, 8, 12; a search for 4 to 8 finds 3+5,
  // 5 and 4, one for each start, and the work is 3 + 3 = 6.
  const size_t n = r.units();
  const uint64_t* p = r.prefix.data();
  uint64_t work = 0;
  size_t lo = 0, hi = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t limit = r.limit[i];
    // A run holds at least one unit, so its end lies beyond its start even where the front was
    // left behind.
    lo = std::max(lo, i + 1);
    hi = std::max(hi, lo);
    while (lo <= limit && p[lo] - p[i] < first) ++lo;
    // lo may just have passed hi; without this the unsigned hi - lo below would wrap.
    if (hi < lo) hi = lo;
    while (hi <= limit && p[hi] - p[i] <= last) ++hi;
    work += hi - lo;
  }
  // One step more for each start, so a search that finds nothing still counts the pass over the
  // text.
  return work + n;
}

}  // namespace

Reply error_reply(int status, const std::string& what) { return Reply{status, json{{"error", what}}}; }

Reply api_methods(const Library& lib) {
  json list = json::array();
  for (const Method& m : lib.methods()) {
    list.push_back({{"name", m.name}, {"title", m.title}, {"description", m.description},
                    {"script", charset_word(m.charset)}});
  }
  return Reply{200, json{{"methods", list}}};
}

Reply api_value(const Library& lib, const Params& p) {
  Reply r;
  const std::string text = param(p, "text");
  if (text.size() > kMaxValueText)
    return error_reply(413, "the text is longer than " + std::to_string(kMaxValueText) + " bytes");
  std::vector<const Method*> methods;
  // Without methods the text is valued under all of them, unlike a search, where methods_of
  // refuses an empty list. The limit holds for "all" too.
  if (!methods_of(lib, param(p, "methods").empty() ? "all" : param(p, "methods"), kMaxMethods, methods, r)) return r;
  json results = json::array();
  for (const Method* m : methods) {
    const engine::Valuation v = engine::value_utf8(*m->engine, text, true);
    json words = json::array();
    for (const engine::ValuedWord& w : v.words) {
      json letters = json::array();
      for (const engine::ValuedLetter& l : w.letters) {
        letters.push_back({{"letter", utf8_of(l.character)}, {"value", l.value}});
      }
      words.push_back({{"word", w.text}, {"value", w.value}, {"letters", letters}});
    }
    results.push_back({{"method", m->name}, {"title", m->title}, {"total", v.total}, {"words", words}});
  }
  return Reply{200, json{{"text", text}, {"results", results}}};
}

Reply api_texts(Library& lib) {
  json list = json::array();
  for (const TextEntry& e : lib.list()) {
    int status = 0;
    std::string error;
    // A Bible that zephran text makes is made when it is first opened, not
    // to be listed.
    std::shared_ptr<const SourceText> t;
    if (e.path.empty()) {
      t = lib.made_already(e.name);
      if (t == nullptr) {
        // Only what is known without making the text: the counts of words, lines and bytes are
        // left out until it has been opened.
        list.push_back({{"name", e.name}, {"made", true}, {"labelled", true}});
        continue;
      }
    } else {
      t = lib.text(e.name, status, error);
    }
    // A text that cannot be read is listed with its error, so the others still reach the user.
    if (t == nullptr) {
      list.push_back({{"name", e.name}, {"error", error}});
      continue;
    }
    list.push_back({{"name", e.name},
                    {"made", e.path.empty()},
                    {"words", t->chunks.size()},
                    {"lines", t->lines.size()},
                    {"bytes", t->bytes},
                    {"labelled", t->labelled}});
  }
  return Reply{200, json{{"texts", list}}};
}

Reply api_text(Library& lib, const Params& p) {
  Reply r;
  auto t = text_of(lib, p, r);
  if (t == nullptr) return r;
  const Method* m = method_of(lib, p, r);
  if (m == nullptr) return r;
  // These defaults stand when the parameters are missing. from counts lines from 0, though the
  // reply numbers its lines from 1: from=0 starts at "line": 1.
  uint64_t from = 0, count = kMaxVersesPerRequest;
  if (!param(p, "from").empty() && !number(param(p, "from"), UINT32_MAX, from))
    return error_reply(400, "from is the number of the first line, from 0");
  if (!param(p, "count").empty() && (!number(param(p, "count"), UINT32_MAX, count) || count < 1))
    return error_reply(400, "count is a number of lines from 1");
  if (count > kMaxVersesPerRequest)
    return error_reply(413, "at most " + std::to_string(kMaxVersesPerRequest) + " lines in one request");
  auto mt = lib.valued(t, *m);
  json verses = json::array();
  const uint64_t end = std::min<uint64_t>(t->lines.size(), from + count);
  for (uint64_t line = from; line < end; ++line) {
    const engine::Verse& v = mt->valued.verses[line];
    json tokens = json::array();
    // w goes through the line's valued words beside the chunks, so the words must stand in the
    // order of their chunks. A chunk without a valued word is still sent, with value 0 and 0
    // words, so that the line can be shown whole.
    uint32_t w = v.first_word;
    for (uint32_t c = t->line_chunk[line]; c < t->line_chunk[line + 1]; ++c) {
      const Chunk& ch = t->chunks[c];
      const uint32_t first = w;
      uint64_t value = 0;
      while (w < v.end_word && mt->word_chunk[w] == c) value += mt->valued.words[w++].value;
      // [text, value, first valued word, valued words]
      tokens.push_back(json::array({t->lines[line].substr(ch.begin, ch.end - ch.begin), value, first, w - first}));
    }
    uint64_t total = engine::words_total(mt->valued, v.first_word, v.end_word - v.first_word);
    verses.push_back({{"line", line + 1}, {"ref", t->labelled ? t->refs[line] : ""}, {"total", total}, {"tokens", tokens}});
  }
  return Reply{200, json{{"name", t->name},
                         {"labelled", t->labelled},
                         {"method", m->name},
                         {"script", charset_word(m->charset)},
                         {"lines", t->lines.size()},
                         {"from", from},
                         {"words", mt->valued.words.size()},
                         {"verses", verses}}};
}

// Hits are counted for the whole range first, which gives the totals and tells where the page
// begins; only the phrases on the page are then looked up. The parameters are checked before the
// text is valued, and the work is estimated before the counting starts.
Reply api_search(Library& lib, const Params& p) {
  Reply r;
  auto t = text_of(lib, p, r);
  if (t == nullptr) return r;
  std::vector<const Method*> methods;
  if (!methods_of(lib, param(p, "methods"), kMaxSearchMethods, methods, r)) return r;
  uint64_t first = 0, last = 0;
  if (!values_of(param(p, "value"), param(p, "range"), first, last, r)) return r;
  engine::Scope scope;
  if (!scope_of(param(p, "scope"), scope, r)) return r;
  uint64_t page = 0, size = kDefaultPageSize;
  if (!param(p, "page").empty() && !number(param(p, "page"), UINT32_MAX, page))
    return error_reply(400, "page is a number from 0");
  if (!param(p, "size").empty() && (!number(param(p, "size"), UINT32_MAX, size) || size < 1))
    return error_reply(400, "size is a number of hits from 1");
  // page and size both fit in 32 bits, so page * size below cannot overflow 64.
  if (size > kMaxPageSize) return error_reply(413, "a page holds at most " + std::to_string(kMaxPageSize) + " hits");

  std::vector<std::shared_ptr<const MethodText>> texts;
  std::vector<std::shared_ptr<const std::vector<uint64_t>>> counts;
  uint64_t total = 0;
  json per_method = json::array();
  // A search whose counting would take too long is refused before it starts.
  uint64_t work = 0;
  for (const Method* m : methods) {
    texts.push_back(lib.valued(t, *m));
    work += search_work(texts.back()->runs_of(scope), first, last);
  }
  if (work > kMaxSearchWork)
    return error_reply(413, "this search would count about " + std::to_string(work / 1000000) +
                                " million phrases, more than one request may take (" +
                                std::to_string(kMaxSearchWork / 1000000) + " million): narrow the range or name fewer methods");
  for (size_t k = 0; k < methods.size(); ++k) {
    const Method* m = methods[k];
    // Entry i of the counts belongs to the value first + i; the page loop below depends on this.
    counts.push_back(lib.counts(texts[k], scope, first, last));
    uint64_t n = 0;
    for (uint64_t c : *counts.back()) n += c;
    total += n;
    per_method.push_back({{"method", m->name}, {"hits", n}});
  }
  // The page: methods in the order named, values up, places in text order.
  uint64_t skip = page * size, need = size;
  json hits = json::array();
  // skip is how many hits still lie before the page, need how many it still lacks. With counts 3,
  // 0, 5 and page 1 of size 4, skip starts at 4, falls to 1 at the first value and stays 1 at the
  // second; the third gives its second to fifth hits and need reaches 0.
  for (size_t k = 0; k < methods.size() && need > 0; ++k) {
    const std::vector<uint64_t>& c = *counts[k];
    for (uint64_t i = 0; i < c.size() && need > 0; ++i) {
      // The >= also passes over a value without hits when skip is already 0.
      if (skip >= c[i]) {
        skip -= c[i];
        continue;
      }
      for (const engine::Phrase& ph : engine::phrases_of_value(texts[k]->runs_of(scope), first + i, skip, need))
        hits.push_back(hit_json(*texts[k], ph));
      // need falls by what the count says is left of this value, so the counts and
      // phrases_of_value must agree on the hits. The min keeps the unsigned need from wrapping.
      need -= std::min<uint64_t>(need, c[i] - skip);
      skip = 0;
    }
  }
  // "pages" rounds up: 11 hits at 4 a page make (11 + 3) / 4 = 3, and no hits make 0. A page
  // beyond the last has an empty list of hits.
  return Reply{200, json{{"name", t->name},
                         {"first", first},
                         {"last", last},
                         {"scope", scope_name(scope)},
                         {"page", page},
                         {"size", size},
                         {"total", total},
                         {"pages", (total + size - 1) / size},
                         {"methods", per_method},
                         {"hits", hits}}};
}

Reply api_dictionaries(Library& dictionaries) {
  json list = json::array();
  for (const TextEntry& e : dictionaries.list()) list.push_back({{"name", e.name}});
  return Reply{200, json{{"dictionaries", list}}};
}

Reply api_dictionary(Library& lib, Library& dictionaries, const Params& p) {
  Reply r;
  auto t = text_of(lib, p, r);
  if (t == nullptr) return r;
  const Method* m = method_of(lib, p, r);
  if (m == nullptr) return r;
  const std::string sort = param(p, "sort").empty() ? "alpha" : param(p, "sort");
  if (sort != "alpha" && sort != "value") return error_reply(400, "sort is alpha or value");
  uint64_t page = 0, size = 1000;
  if (!param(p, "page").empty() && !number(param(p, "page"), UINT32_MAX, page))
    return error_reply(400, "page is a number from 0");
  if (!param(p, "size").empty() && (!number(param(p, "size"), UINT32_MAX, size) || size < 1))
    return error_reply(400, "size is a number of words from 1");
  if (size > kMaxDictionaryPage)
    return error_reply(413, "a page holds at most " + std::to_string(kMaxDictionaryPage) + " words");
  auto mt = lib.valued(t, *m);
  // One of each word whatever its letter case, as the dictionary build keeps them.
  struct Entry {
    // key is the word with a to z made capitals, used to compare and to sort; codes keeps the
    // spelling met first, which is the one shown.
    std::string key, codes;
    // count is how often the word stands in the text, so it is 0 for a word only the dictionary
    // has.
    uint64_t value, count;
  };
  std::vector<Entry> entries;
  // From a key to its place in entries. The places hold only until entries is sorted.
  std::unordered_map<std::string, size_t> seen;
  for (const engine::Word& w : mt->valued.words) {
    std::string codes = mt->coded[w.line].substr(w.column, w.length);
    std::string key = codes;
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    // entries.size() is the place the word will get if it is new. Otherwise emplace changes
    // nothing and gives the earlier entry, whose count goes up.
    auto [it, made] = seen.emplace(key, entries.size());
    if (made) entries.push_back(Entry{key, std::move(codes), w.value, 1});
    else ++entries[it->second].count;
  }
  // A dictionary's words come in too; a word in both keeps the text's letter
  // case. Each is valued under the method as its own text.
  const std::string merge = param(p, "merge");
  if (!merge.empty()) {
    int status = 0;
    std::string error;
    auto dic = dictionaries.text(merge, status, error);
    if (dic == nullptr)
      return error_reply(status, status == 404 ? "there is no dictionary named \"" + merge.substr(0, 64) +
                                                     "\" (the dictionaries are listed by /api/dictionaries)"
                                               : error);
    for (const std::string& line : dic->lines) {
      const std::string codes = utf8_to_codes(line, m->charset);
      // The view points into codes, which must stay alive and unchanged while the line is valued.
      const std::vector<std::string_view> one = {codes};
      const engine::ValuedText vt = engine::value_lines(one, m->table);
      // The single word must also fill the line: one with something before or after its word has a
      // length below codes.size() and is passed over.
      if (vt.words.size() != 1 || vt.words[0].length != codes.size()) continue;  // not one word
      std::string key = codes;
      for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      }
      // A word the text has, or one the dictionary repeats, is already in seen and is left as it
      // is, its count too.
      if (seen.emplace(key, entries.size()).second) entries.push_back(Entry{key, codes, vt.words[0].value, 0});
    }
  }
  if (sort == "alpha") {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  } else {
    // Words of equal value go by key. No two entries share a key, so the order is fixed and the
    // pages of separate requests fit together.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.value != b.value ? a.value < b.value : a.key < b.key;
    });
  }
  json words = json::array();
  // Page 2 of size 1000 holds entries 2000 to 2999, or fewer at the end. The whole list is built
  // and sorted for each page asked for.
  for (uint64_t i = page * size; i < entries.size() && i < (page + 1) * size; ++i) {
    words.push_back({{"word", codes_to_utf8(entries[i].codes, m->charset)},
                     {"value", entries[i].value},
                     {"count", entries[i].count}});
  }
  return Reply{200, json{{"name", t->name},
                         {"method", m->name},
                         {"merge", merge},
                         {"sort", sort},
                         {"total", entries.size()},
                         {"page", page},
                         {"size", size},
                         {"words", words}}};
}

Reply api_start_significance(Library& lib, Jobs& jobs, const std::string& body) {
  // The false turns off exceptions: a body that does not parse comes back as a discarded value,
  // tested next.
  const json in = json::parse(body, nullptr, false);
  if (in.is_discarded() || !in.is_object()) return error_reply(400, "the request's body is not a JSON object");
  Params p;
  // The fields are turned into the same Params a query gives, so the helpers above can check them.
  // 5 and "5" mean the same; a negative number, a fraction, true or null is refused, and fields
  // not named here are ignored.
  for (const char* key : {"name", "method", "value", "range", "scope", "copies", "seed", "model", "correction"}) {
    if (!in.contains(key)) continue;
    const json& v = in[key];
    if (v.is_string()) p[key] = v.get<std::string>();
    else if (v.is_number_unsigned()) p[key] = std::to_string(v.get<uint64_t>());
    else return error_reply(400, std::string(key) + " is a string or a number from 0");
  }
  Reply r;
  auto t = text_of(lib, p, r);
  if (t == nullptr) return r;
  // No default here, unlike method_of: the method has to be named.
  const Method* m = lib.find_method(param(p, "method"));
  if (m == nullptr) return error_reply(400, "name one method with \"method\" (see /api/methods)");
  SignificanceRequest q;
  if (!values_of(param(p, "value"), param(p, "range"), q.first, q.last, r)) return r;
  if (q.last - q.first + 1 > kMaxSignificanceRange)
    return error_reply(413, "a significance range holds at most " + std::to_string(kMaxSignificanceRange) + " values");
  if (!scope_of(param(p, "scope"), q.scope, r)) return r;
  uint64_t copies = 100, seed = 1;
  if (!param(p, "copies").empty() && (!number(param(p, "copies"), kMaxCopies, copies) || copies < 1))
    return error_reply(413, "copies is a number from 1 to " + std::to_string(kMaxCopies));
  if (!param(p, "seed").empty() && !number(param(p, "seed"), UINT64_MAX, seed))
    return error_reply(400, "seed is a number from 0");
  // kMaxCopies has to stay within 32 bits for this cast to keep the number.
  q.copies = static_cast<uint32_t>(copies);
  q.seed = seed;
  const std::string model = param(p, "model").empty() ? "words" : param(p, "model");
  bool known = false;
  // The words are compared with the engine's own names. A new model has to be added to this list,
  // and to the message below, before a request can choose it.
  for (engine::NullModel nm : {engine::NullModel::words, engine::NullModel::letters, engine::NullModel::verses,
                               engine::NullModel::words_in_verse}) {
    if (model == engine::null_model_name(nm)) {
      q.model = nm;
      known = true;
    }
  }
  if (!known) return error_reply(400, "the model is words, letters, verses or words-in-verse");
  const std::string correction = param(p, "correction").empty() ? "bh" : param(p, "correction");
  // Used again for the correction; left true from the model it would let an unknown correction
  // through.
  known = false;
  for (engine::Correction c : {engine::Correction::bh, engine::Correction::bonferroni, engine::Correction::none}) {
    if (correction == engine::correction_name(c)) {
      q.correction = c;
      known = true;
    }
  }
  if (!known) return error_reply(400, "the correction is bh, bonferroni or none");
  auto mt = lib.valued(t, *m);
  std::string error;
  // The job can go on after this reply is sent, so it holds its own share of the valued text and
  // its own copy of the request. Captured by reference, both would be gone when this function
  // returns.
  const std::string id = jobs.start(
      "significance",
      [mt, q](JobControl& control, json& result, std::string& fault) { run_significance(*mt, q, control, result, fault); },
      error);
  // An empty id means the job was not started, and error says why.
  if (id.empty()) return error_reply(429, error);
  return Reply{202, json{{"id", id}, {"state", "running"}, {"url", "/api/jobs/" + id}}};
}

Reply api_job(Jobs& jobs, const std::string& id) {
  JobView v = jobs.view(id);
  if (!v.found) return error_reply(404, "there is no job " + id.substr(0, 64));
  return Reply{200, std::move(v.body)};
}

// A cancelled job is answered with its view, the same body api_job gives, so the caller sees its
// state without asking again.
Reply api_cancel_job(Jobs& jobs, const std::string& id) {
  if (!jobs.cancel(id)) return error_reply(404, "there is no job " + id.substr(0, 64));
  JobView v = jobs.view(id);
  return Reply{200, std::move(v.body)};
}

}  // namespace server
