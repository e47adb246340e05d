// Folding Unicode characters into the three character sets and converting a
// UTF-8 file on load. Decomposition and the character classes come from ICU:
// a character the set lacks is decomposed (canonically, then by
// compatibility) and its combining marks dropped, so pointed Hebrew, accented
// Greek and presentation forms reach their plain letters without tables of
// marks. Each set keeps a cache of the folded code of every character of the
// Basic Multilingual Plane, filled as characters are first met, so a long
// text costs one table look-up a character. Conversions may run on several
// threads at once: a set's tables are made once, and the cache's entries are
// atomic, each written with the one code its character folds to whoever
// works it out first (a relaxed load is a plain load on the processors we
// build for).
#include "engine/text/charset.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unorm2.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/workers.h"

namespace text {

namespace {

// What a character becomes: a code, nothing (dropped), or the placeholder.
constexpr int16_t kMissing = -1;
constexpr int16_t kUnknown = -2;  // not worked out yet (cache)
constexpr int16_t kDropped = -3;
constexpr int16_t kSeveral = -4;  // folds to more than one code (a ligature)

struct SetTables {
  std::unordered_map<char32_t, uint8_t> direct;     // the set's own characters
  std::unique_ptr<std::atomic<int16_t>[]> folded;  // 65536 entries, kUnknown until met
};

struct CharsetState {
  SetTables sets[3];
  std::once_flag built[3];
};

CharsetState& state() {
  static CharsetState s;
  return s;
}

int index_of(Charset set) {
  int i = static_cast<int>(set);
  return i >= 0 && i < 3 ? i : 0;
}

SetTables& tables(Charset set) {
  CharsetState& s = state();
  int i = index_of(set);
  std::call_once(s.built[i], [&] {
    SetTables& t = s.sets[i];
    int cp = code_page_of(set);
    for (int code = 255; code >= 128; --code) {
      t.direct[platform::code_page_to_unicode(static_cast<uint8_t>(code), cp)] =
          static_cast<uint8_t>(code);
    }
    t.folded = std::make_unique<std::atomic<int16_t>[]>(65536);
    for (int c = 0; c < 65536; ++c) t.folded[c].store(kUnknown, std::memory_order_relaxed);
  });
  return s.sets[i];
}

bool is_mark(char32_t cp) {
  int8_t type = u_charType(static_cast<UChar32>(cp));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

bool is_format(char32_t cp) { return u_charType(static_cast<UChar32>(cp)) == U_FORMAT_CHAR; }

bool is_greek(char32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(cp), &status) == USCRIPT_GREEK;
}

int16_t direct_code(const SetTables& t, char32_t cp) {
  if (cp < 128) return static_cast<int16_t>(cp);
  auto it = t.direct.find(cp);
  return it == t.direct.end() ? kMissing : it->second;
}

// The decomposition of one character without its combining marks.
std::u32string decomposed(char32_t cp, bool compatibility) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* norm =
      compatibility ? unorm2_getNFKDInstance(&status) : unorm2_getNFDInstance(&status);
  std::u32string out;
  if (U_FAILURE(status)) return out;
  UChar in[2];
  int32_t in_length = 0;
  U16_APPEND_UNSAFE(in, in_length, static_cast<UChar32>(cp));
  UChar buffer[64];
  int32_t length = unorm2_normalize(norm, in, in_length, buffer, 64, &status);
  if (U_FAILURE(status)) return out;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(buffer, i, length, c);
    if (!is_mark(static_cast<char32_t>(c))) out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

// Folds a decomposition: its codes into `codes` (when given); kMissing when
// some character of it is not in the set.
int16_t fold_sequence(const SetTables& t, const std::u32string& chars, std::string* codes) {
  int16_t first = kMissing;
  for (char32_t c : chars) {
    int16_t code = direct_code(t, c);
    if (code < 0) return kMissing;
    if (first < 0) first = code;
    if (codes != nullptr) codes->push_back(static_cast<char>(code));
  }
  if (chars.empty()) return kDropped;
  return chars.size() == 1 ? first : kSeveral;
}

// The Hebrew punctuation the loader reads as ASCII or drops.
int16_t hebrew_punctuation(char32_t cp) {
  switch (cp) {
    case 0x05C3:  // sof pasuq
      return ':';
    case 0x05C0:  // paseq
    case 0x05F3:  // geresh
    case 0x05F4:  // gershayim
      return kDropped;
    default:
      return kUnknown;
  }
}

// What a character stands for as more than one (the Yiddish ligatures as
// their two letters, the Latin ligatures and sharp s as two letters), or
// empty.
std::u32string spelled_out(char32_t cp, Charset set) {
  if (set == Charset::hebrew) {
    switch (cp) {
      case 0x05F0: return U"\u05D5\u05D5";  // double vav
      case 0x05F1: return U"\u05D5\u05D9";  // vav yod
      case 0x05F2: return U"\u05D9\u05D9";  // double yod
      default: return {};
    }
  }
  if (set == Charset::latin) {
    switch (cp) {
      case 0x00E6: return U"ae";
      case 0x00C6: return U"AE";
      case 0x0153: return U"oe";
      case 0x0152: return U"OE";
      case 0x00DF: return U"ss";
      case 0x1E9E: return U"SS";
      default: return {};
    }
  }
  return {};
}

// A decomposition with each character that stands for several spelled out,
// so that a letter built on a ligature (AE with acute) reads as the ligature
// itself does.
std::u32string spelled_within(const std::u32string& chars, Charset set) {
  std::u32string out;
  for (char32_t c : chars) {
    const std::u32string spelled = spelled_out(c, set);
    out += spelled.empty() ? std::u32string(1, c) : spelled;
  }
  return out;
}

// The folded code of a character, worked out afresh; `codes`, when given,
// receives the codes of a character that folds to several.
int16_t fold(const SetTables& t, char32_t cp, Charset set, std::string* codes) {
  if (cp < 128) return static_cast<int16_t>(cp);
  // The right single quotation mark, the modifier apostrophe and the Greek
  // elision mark are apostrophes: "don\u2019t" is one word like "don't".
  if (cp == 0x2019 || cp == 0x02BC || cp == 0x1FBD) return '\'';
  const std::u32string spelled = spelled_out(cp, set);
  if (!spelled.empty()) return fold_sequence(t, spelled, codes);
  if (set == Charset::hebrew) {
    int16_t p = hebrew_punctuation(cp);
    if (p != kUnknown) return p;
  }
  if (is_mark(cp) || is_format(cp)) return kDropped;
  // Greek letters always lose their accents and breathings, even where the
  // code page has an accented letter of its own.
  bool strip_first = set == Charset::greek && is_greek(cp);
  if (!strip_first) {
    int16_t code = direct_code(t, cp);
    if (code >= 0) return code;
  }
  int16_t code = fold_sequence(t, spelled_within(decomposed(cp, false), set), nullptr);
  if (code == kMissing || code == kSeveral) {
    std::u32string chars = spelled_within(decomposed(cp, true), set);
    // A spacing accent decomposes to a space and its mark: it is dropped,
    // not read as a word break.
    if (u_charType(static_cast<UChar32>(cp)) == U_MODIFIER_SYMBOL) {
      bool blank = true;
      for (char32_t c : chars) blank = blank && c == U' ';
      if (blank) return kDropped;
    }
    code = fold_sequence(t, chars, codes);
  } else if (codes != nullptr && code >= 0) {
    codes->push_back(static_cast<char>(code));
  }
  if (code == kDropped) return kMissing;  // nothing but marks: not a character of the set
  return code;
}

// Where the run of ASCII bytes from `at` ends, looked at eight at a time.
size_t ascii_run(const uint8_t* s, size_t at, size_t n) {
  while (at + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, s + at, 8);
    if ((word & 0x8080808080808080ull) != 0) break;
    at += 8;
  }
  while (at < n && s[at] < 128) ++at;
  return at;
}

int16_t folded_code(SetTables& t, char32_t cp, Charset set) {
  if (cp < 128) return static_cast<int16_t>(cp);
  if (cp < 65536) {
    std::atomic<int16_t>& cached = t.folded[cp];
    int16_t code = cached.load(std::memory_order_relaxed);
    if (code == kUnknown) {
      code = fold(t, cp, set, nullptr);
      cached.store(code, std::memory_order_relaxed);
    }
    return code;
  }
  return fold(t, cp, set, nullptr);
}

}  // namespace

const CharsetName& charset_entry(Charset set) {
  for (const CharsetName& c : kCharsets) {
    if (c.set == set) return c;
  }
  return kCharsets[0];
}

bool charset_of_key(std::string_view key, Charset& set) {
  for (const CharsetName& c : kCharsets) {
    if (key == c.key) {
      set = c.set;
      return true;
    }
  }
  return false;
}

int code_page_of(Charset set) { return charset_entry(set).code_page; }

const char* charset_name(Charset set) { return charset_entry(set).title; }

int16_t code_for(char32_t cp, Charset set) {
  if (cp > 0x10FFFF) return -1;
  int16_t code = folded_code(tables(set), cp, set);
  return code >= 0 ? code : -1;
}

char32_t unicode_of(uint8_t code, Charset set) {
  if (code < 128) return code;
  return platform::code_page_to_unicode(code, code_page_of(set));
}

namespace {

// convert_utf8 of one stretch of bytes.
Utf8Conversion convert_one(const char* bytes, size_t n, Charset set) {
  Utf8Conversion result;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes);
  if (n > static_cast<size_t>(INT32_MAX)) return result;
  // Pure ASCII: the bytes stay as they are.
  size_t first_high = ascii_run(s, 0, n);
  if (first_high == n) return result;

  // One pass converts and checks: at the first broken sequence, over-long
  // form or surrogate (U8_NEXT refuses them all) the bytes are not UTF-8
  // and stay as they are.
  SetTables& t = tables(set);
  const std::atomic<int16_t>* folded = t.folded.get();
  const UNormalizer2* nfc = nullptr;
  if (set == Charset::latin) {
    UErrorCode status = U_ZERO_ERROR;
    nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) nfc = nullptr;
  }
  std::string& out = result.bytes;
  // Every character but a ligature gives at most one code for at least one
  // byte, so the output fits in n bytes until a ligature needs more.
  out.resize(n);
  char* o = out.data();
  size_t w = 0;
  std::memcpy(o, bytes, first_high);
  w = first_high;
  // The last character written as one code, so a combining mark after it can
  // make the precomposed letter when the set holds that (Latin).
  char32_t base = first_high > 0 ? s[first_high - 1] : 0;
  bool base_open = first_high > 0;
  std::string several;
  const int32_t length = static_cast<int32_t>(n);
  for (int32_t i = static_cast<int32_t>(first_high); i < length;) {
    if (s[i] < 128) {
      if (i + 1 == length || s[i + 1] >= 128) {
        // A lone ASCII byte, as between the words of a Hebrew or Greek text.
        o[w++] = static_cast<char>(s[i]);
        base = s[i++];
        base_open = true;
        continue;
      }
      const size_t end = ascii_run(s, static_cast<size_t>(i), n);
      std::memcpy(o + w, s + i, end - static_cast<size_t>(i));
      w += end - static_cast<size_t>(i);
      i = static_cast<int32_t>(end);
      base = s[end - 1];
      base_open = true;
      continue;
    }
    UChar32 c;
    if (s[i] >= 0xC2 && s[i] <= 0xDF && i + 1 < length && (s[i + 1] & 0xC0) == 0x80) {
      // Two bytes, as every Hebrew and Greek letter and mark takes.
      c = ((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F);
      i += 2;
    } else {
      U8_NEXT(s, i, length, c);
    }
    if (c < 0) {
      result.bytes.clear();
      result.placeholders = 0;
      return result;
    }
    const char32_t cp = static_cast<char32_t>(c);
    int16_t code = cp < 65536 ? folded[cp].load(std::memory_order_relaxed) : kUnknown;
    if (code == kUnknown) code = folded_code(t, cp, set);
    if (code == kDropped || (code == kMissing && is_mark(cp))) {
      // A dropped character between two blanks (a paseq) leaves one.
      if (!is_mark(cp) && i < length && s[i] == ' ' && w > 0 && o[w - 1] == ' ') ++i;
      if (nfc != nullptr && base_open && is_mark(cp)) {
        UChar32 composed = unorm2_composePair(nfc, static_cast<UChar32>(base), c);
        int16_t composed_code = composed >= 0 ? direct_code(t, static_cast<char32_t>(composed)) : kMissing;
        if (composed_code >= 0) {
          o[w - 1] = static_cast<char>(composed_code);
          base = static_cast<char32_t>(composed);
        }
      }
      continue;
    }
    if (code == kSeveral) {
      several.clear();
      fold(t, cp, set, &several);
      if (w + several.size() + (n - static_cast<size_t>(i)) > out.size()) {
        out.resize(w + several.size() + (n - static_cast<size_t>(i)));
        o = out.data();
      }
      std::memcpy(o + w, several.data(), several.size());
      w += several.size();
      base_open = false;
      continue;
    }
    if (code < 0) {
      o[w++] = static_cast<char>(kPlaceholder);
      ++result.placeholders;
      base_open = false;
      continue;
    }
    o[w++] = static_cast<char>(code);
    base = cp;
    base_open = true;
  }
  out.resize(w);
  result.converted = true;
  return result;
}

// Pieces shorter than this are converted on the caller's thread alone.
constexpr size_t kSplitBytes = size_t{1} << 18;

}  // namespace

Utf8Conversion convert_utf8(const char* bytes, size_t n, Charset set) {
  return convert_one(bytes, n, set);
}

Utf8Conversion convert_utf8_lines(const char* bytes, size_t n, Charset set) {
  const unsigned most = platform::parallel_parts();
  if (most == 1 || n < kSplitBytes || n > static_cast<size_t>(INT32_MAX)) return convert_one(bytes, n, set);
  // Plain ASCII, or bytes that are not UTF-8 from their first character
  // beyond ASCII on (codes of a set), are not worth the helper threads.
  const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes);
  const size_t first_high = ascii_run(s, 0, n);
  if (first_high == n) return Utf8Conversion{};
  {
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(s + first_high, i, static_cast<int32_t>(std::min<size_t>(n - first_high, 4)), c);
    if (c < 0) return convert_one(bytes, n, set);
  }
  // The parts end at line feeds, about as long as each other.
  std::vector<size_t> cut{0};
  for (unsigned p = 1; p < most; ++p) {
    size_t at = n / most * p;
    if (at < cut.back()) at = cut.back();
    const void* lf = std::memchr(bytes + at, '\n', n - at);
    if (lf == nullptr) break;
    at = static_cast<size_t>(static_cast<const char*>(lf) - bytes) + 1;
    if (at >= n) break;
    if (at > cut.back()) cut.push_back(at);
  }
  cut.push_back(n);
  const unsigned parts = static_cast<unsigned>(cut.size() - 1);
  if (parts == 1) return convert_one(bytes, n, set);
  tables(set);  // built here, before the parts read it
  std::vector<Utf8Conversion> part(parts);
  auto convert = [&](unsigned p) { part[p] = convert_one(bytes + cut[p], cut[p + 1] - cut[p], set); };
  platform::run_parts(parts, convert);
  // As one conversion of them all: a part that is not UTF-8 makes the whole
  // not; one of ASCII alone stays as it is.
  Utf8Conversion result;
  size_t total = 0;
  bool any = false;
  for (unsigned p = 0; p < parts; ++p) {
    const Utf8Conversion& c = part[p];
    const size_t length = cut[p + 1] - cut[p];
    if (!c.converted && ascii_run(s + cut[p], 0, length) != length)
      return Utf8Conversion{};
    any = any || c.converted;
    total += c.converted ? c.bytes.size() : length;
    result.placeholders += c.placeholders;
  }
  if (!any) return Utf8Conversion{};
  result.bytes.resize(total);
  char* o = result.bytes.data();
  for (unsigned p = 0; p < parts; ++p) {
    const Utf8Conversion& c = part[p];
    const size_t length = c.converted ? c.bytes.size() : cut[p + 1] - cut[p];
    std::memcpy(o, c.converted ? c.bytes.data() : bytes + cut[p], length);
    o += length;
  }
  result.converted = true;
  return result;
}

namespace {

// check_utf8 from `at` on, once no sequence is carried into the piece.
void check_from(Utf8Check& check, const uint8_t* s, size_t at, size_t n) {
  while (at < n) {
    // Plain ASCII, eight bytes at a time: most texts are nothing else.
    at = ascii_run(s, at, n);
    if (at == n) break;
    check.beyond_ascii = true;
    // Two-byte characters (every Hebrew and Greek letter and mark) and the
    // lone ASCII bytes between them, without a call for each; a longer run
    // of ASCII goes back to the run above.
    while (at + 1 < n) {
      const uint8_t b = s[at], next = s[at + 1];
      if (b >= 0xC2 && b <= 0xDF && (next & 0xC0) == 0x80) {
        at += 2;
      } else if (b < 0x80 && next >= 0x80) {
        ++at;
      } else {
        break;
      }
    }
    if (at == n || s[at] < 0x80) continue;
    const int32_t length = static_cast<int32_t>(std::min<size_t>(n - at, 4));
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(s + at, i, length, c);
    if (c >= 0) {
      at += static_cast<size_t>(i);
      continue;
    }
    // A sequence the piece ends inside is carried to the next piece, as long
    // as what there is of it could still be good.
    const size_t left = n - at;
    const int needed = U8_IS_LEAD(s[at]) ? U8_COUNT_TRAIL_BYTES(s[at]) + 1 : 0;
    bool could_be = needed > 0 && left < static_cast<size_t>(needed);
    for (size_t k = 1; could_be && k < left; ++k) could_be = U8_IS_TRAIL(s[at + k]);
    if (!could_be) {
      check.invalid = true;
      return;
    }
    std::memcpy(check.carry, s + at, left);
    check.carried = static_cast<int>(left);
    return;
  }
}

}  // namespace

void check_utf8(Utf8Check& check, const char* bytes, size_t n) {
  if (check.invalid) return;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes);
  size_t at = 0;
  // Complete the sequence the last piece ended inside.
  while (check.carried > 0 && at < n) {
    check.carry[check.carried++] = s[at++];
    const int32_t needed = U8_COUNT_TRAIL_BYTES(check.carry[0]) + 1;
    if (check.carried < needed) {
      if (!U8_IS_TRAIL(check.carry[check.carried - 1])) check.invalid = true;
      if (check.invalid) return;
      continue;
    }
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(check.carry, i, needed, c);
    if (c < 0 || i != needed) {
      check.invalid = true;
      return;
    }
    check.carried = 0;
  }
  // Plain ASCII is looked at fastest here: the parts begin after it.
  at = ascii_run(s, at, n);
  const unsigned most = platform::parallel_parts();
  if (most == 1 || n - at < kSplitBytes) {
    check_from(check, s, at, n);
    return;
  }
  // Split among the helper threads at the first byte of a character: a
  // part that ends inside a sequence leaves it carried, and the byte after
  // it, not one of its trail bytes, makes that a broken one.
  std::vector<size_t> cut{at};
  for (unsigned p = 1; p < most; ++p) {
    size_t to = at + (n - at) / most * p;
    for (int k = 0; k < 3 && to < n && U8_IS_TRAIL(s[to]); ++k) ++to;
    if (to < n && !U8_IS_TRAIL(s[to]) && to > cut.back()) cut.push_back(to);
  }
  cut.push_back(n);
  const unsigned parts = static_cast<unsigned>(cut.size() - 1);
  std::vector<Utf8Check> part(parts);
  auto look = [&](unsigned p) { check_from(part[p], s, cut[p], cut[p + 1]); };
  platform::run_parts(parts, look);
  for (unsigned p = 0; p < parts; ++p) {
    const Utf8Check& q = part[p];
    check.beyond_ascii = check.beyond_ascii || q.beyond_ascii;
    if (q.invalid || (p + 1 < parts && q.carried > 0)) {
      check.invalid = true;
      return;
    }
  }
  std::memcpy(check.carry, part[parts - 1].carry, sizeof check.carry);
  check.carried = part[parts - 1].carried;
}

bool utf8_to_convert(const Utf8Check& check) {
  return !check.invalid && check.carried == 0 && check.beyond_ascii;
}

void append_utf8(std::string& out, uint8_t code, Charset set) {
  if (code < 128) {
    out.push_back(static_cast<char>(code));
    return;
  }
  char32_t cp = unicode_of(code, set);
  uint8_t buffer[4];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(cp));
  out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

void make_utf8_table(Charset set, Utf8Table& table) {
  for (int code = 0; code < 256; ++code) {
    std::string bytes;
    append_utf8(bytes, static_cast<uint8_t>(code), set);
    table.length[code] = static_cast<uint8_t>(bytes.size());
    std::memset(table.bytes[code], 0, sizeof table.bytes[code]);
    std::memcpy(table.bytes[code], bytes.data(), bytes.size());
  }
}

size_t put_utf8(char* out, const char* codes, size_t n, const Utf8Table& table) {
  char* o = out;
  const auto* c = reinterpret_cast<const uint8_t*>(codes);
  // Four bytes copied for every code, its own length kept (the room allows
  // it): no branch on what the codes are.
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(o, table.bytes[c[i]], 4);
    o += table.length[c[i]];
  }
  return static_cast<size_t>(o - out);
}

void append_utf8(std::string& out, const char* codes, size_t n, Charset set) {
  for (size_t i = 0; i < n; ++i) append_utf8(out, static_cast<uint8_t>(codes[i]), set);
}

std::string report_bytes(const std::string& codes, bool from_utf8, Charset set) {
  if (!from_utf8) return codes;
  std::string out;
  out.reserve(codes.size() + codes.size() / 2);
  append_utf8(out, codes.data(), codes.size(), set);
  return out;
}

const uint8_t* letter_codes(Charset set) {
  struct Letters {
    uint8_t of[3][256];
  };
  // Made once, for every set, whichever thread comes first.
  static const Letters letters = [] {
    Letters l{};
    for (const CharsetName& c : kCharsets) {
      for (int code = 0; code < 256; ++code) {
        const char32_t cp = code < 32 ? 0 : unicode_of(static_cast<uint8_t>(code), c.set);
        l.of[index_of(c.set)][code] = cp != 0 && u_isalpha(static_cast<UChar32>(cp)) ? 1 : 0;
      }
    }
    return l;
  }();
  return letters.of[index_of(set)];
}

}  // namespace text
