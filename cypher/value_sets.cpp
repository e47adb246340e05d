// The built-in value sets, the reader of users' set files, and the hand-over
// of a set's values to the character tables for the character set in use.
#include "cypher/value_sets.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "cypher/cypher.h"
#include "platform/platform.h"
#include "text/charset.h"
#include "text/values.h"

namespace cypher {

namespace {

// ---------------------------------------------------------------- built in

// The Hebrew letters in alphabet order, each final form right after its
// letter; the values below follow this order.
constexpr char32_t kHebrew[27] = {0x5D0, 0x5D1, 0x5D2, 0x5D3, 0x5D4, 0x5D5, 0x5D6, 0x5D7, 0x5D8,
                                  0x5D9, 0x5DB, 0x5DA, 0x5DC, 0x5DE, 0x5DD, 0x5E0, 0x5DF, 0x5E1,
                                  0x5E2, 0x5E4, 0x5E3, 0x5E6, 0x5E5, 0x5E7, 0x5E8, 0x5E9, 0x5EA};
// Where the finals stand in kHebrew: kaf, mem, nun, pe, tsadi.
constexpr bool kFinal[27] = {false, false, false, false, false, false, false, false, false,
                             false, false, true,  false, false, true,  false, true,  false,
                             false, false, true,  false, true,  false, false, false, false};

// The standard value of the n-th of the 22 letters (0-based): 1-9, 10-90,
// 100-400.
uint16_t hebrew_standard(int n) {
  if (n < 9) return static_cast<uint16_t>(n + 1);
  if (n < 18) return static_cast<uint16_t>((n - 8) * 10);
  return static_cast<uint16_t>((n - 17) * 100);
}

// Builds a Hebrew set from the value of each of the 22 letters and of each
// of the 5 finals (their number among the finals, 0-4).
template <class Letter, class Final>
ValueSet hebrew_set(const char* name, const char* title, Letter letter, Final final_value) {
  ValueSet s{name, title, {}};
  int n = -1, f = 0;
  for (int i = 0; i < 27; ++i) {
    if (!kFinal[i]) ++n;
    const uint16_t v = kFinal[i] ? final_value(n, f++) : letter(n);
    s.entries.push_back({kHebrew[i], v});
  }
  return s;
}

ValueSet greek_set() {
  // Capitals only: a letter's small form takes the capital's value. The
  // archaic letters (digamma and stigma 6, koppa 90, sampi 900) count where
  // a text holds them.
  const ValueEntry e[] = {
      {0x391, 1},   {0x392, 2},   {0x393, 3},   {0x394, 4},   {0x395, 5},   {0x3DC, 6},
      {0x3DA, 6},   {0x396, 7},   {0x397, 8},   {0x398, 9},   {0x399, 10},  {0x39A, 20},
      {0x39B, 30},  {0x39C, 40},  {0x39D, 50},  {0x39E, 60},  {0x39F, 70},  {0x3A0, 80},
      {0x3DE, 90},  {0x3D8, 90},  {0x3A1, 100}, {0x3A3, 200}, {0x3C2, 200}, {0x3A4, 300},
      {0x3A5, 400}, {0x3A6, 500}, {0x3A7, 600}, {0x3A8, 700}, {0x3A9, 800}, {0x3E0, 900}};
  return ValueSet{"greek", "Greek Isopsephy", std::vector<ValueEntry>(std::begin(e), std::end(e))};
}

// An English set from the value of the n-th letter (0-based); capitals only.
template <class Value>
ValueSet english_set(const char* name, const char* title, Value value) {
  ValueSet s{name, title, {}};
  for (int n = 0; n < 26; ++n) s.entries.push_back({static_cast<char32_t>('A' + n), value(n)});
  return s;
}

std::vector<ValueSet> make_builtins() {
  std::vector<ValueSet> v;
  auto standard_final = [](int n, int) { return hebrew_standard(n); };
  v.push_back(hebrew_set("hebrew-standard", "Hebrew Standard", hebrew_standard, standard_final));
  v.push_back(hebrew_set("hebrew-great", "Hebrew Great", hebrew_standard,
                         [](int, int f) { return static_cast<uint16_t>(500 + 100 * f); }));
  v.push_back(hebrew_set(
      "hebrew-ordinal", "Hebrew Ordinal", [](int n) { return static_cast<uint16_t>(n + 1); },
      [](int n, int) { return static_cast<uint16_t>(n + 1); }));
  auto reduced = [](int n) {
    const uint16_t s = hebrew_standard(n);
    return static_cast<uint16_t>(s >= 100 ? s / 100 : s >= 10 ? s / 10 : s);
  };
  v.push_back(hebrew_set("hebrew-reduced", "Hebrew Reduced", reduced,
                         [&](int n, int) { return reduced(n); }));
  // Atbash: each letter takes the standard value of its mirror (alef the
  // value of tav, ...).
  v.push_back(hebrew_set(
      "atbash", "Atbash", [](int n) { return hebrew_standard(21 - n); },
      [](int n, int) { return hebrew_standard(21 - n); }));
  v.push_back(greek_set());
  v.push_back(english_set("english-ordinal", "English Ordinal",
                          [](int n) { return static_cast<uint16_t>(n + 1); }));
  v.push_back(english_set("english-reduction", "English Reduction",
                          [](int n) { return static_cast<uint16_t>(n % 9 + 1); }));
  v.push_back(english_set("english-reverse", "English Reverse Ordinal",
                          [](int n) { return static_cast<uint16_t>(26 - n); }));
  v.push_back(english_set("sumerian", "Sumerian",
                          [](int n) { return static_cast<uint16_t>(6 * (n + 1)); }));
  v.push_back(english_set("english-standard", "English Standard", [](int n) {
    return static_cast<uint16_t>(n < 9 ? n + 1 : n < 18 ? (n - 8) * 10 : (n - 17) * 100);
  }));
  return v;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// ---------------------------------------------------------------- reading

bool blank(char c) { return c == ' ' || c == '\t'; }

// A character some character set of the system holds.
bool known_character(char32_t c) {
  for (core::Charset cs : {core::Charset::latin, core::Charset::hebrew, core::Charset::greek})
    if (text::code_for(c, cs) >= 0) return true;
  return false;
}

bool reserved_character(char32_t c) { return c < 0x20 || c == 0x7F || c == '\'' || c == '-'; }

// The token as one character after composition (a letter typed with a
// separate accent is the accented letter), or -1 when it is more than one.
int32_t single_character(std::string_view token, bool& valid_utf8) {
  valid_utf8 = true;
  UChar wide[64];
  int32_t wide_length = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strFromUTF8(wide, 64, &wide_length, token.data(), static_cast<int32_t>(token.size()), &err);
  if (err == U_INVALID_CHAR_FOUND || err == U_ILLEGAL_CHAR_FOUND) {
    valid_utf8 = false;
    return -1;
  }
  if (U_FAILURE(err)) return -1;  // far too long for one character
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  UChar composed[64];
  const int32_t n = unorm2_normalize(nfc, wide, wide_length, composed, 64, &err);
  if (U_FAILURE(err) || n < 1) return -1;
  UChar32 c;
  int32_t i = 0;
  U16_NEXT(composed, i, n, c);
  return i == n ? c : -1;
}

// Every byte of the line is UTF-8.
bool utf8_line(std::string_view line) {
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(line.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(line.data()), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace

const std::vector<ValueSet>& builtin_value_sets() {
  static const std::vector<ValueSet> sets = make_builtins();
  return sets;
}

const ValueSet* find_builtin_value_set(std::string_view name) {
  for (const ValueSet& s : builtin_value_sets())
    if (same_name(s.name, name)) return &s;
  return nullptr;
}

SetRead parse_value_set(std::string_view bytes, const std::string& name) {
  SetRead r;
  r.set.name = name;
  r.set.title = name + kSetFileExtension;
  if (bytes.size() > kMaxSetFileSize) {
    r.fault = SetFault::too_large;
    return r;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::unordered_map<char32_t, int> first_line;
  int number = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fail = [&](SetFault f) {
      r.fault = f;
      r.line = number;
      r.set.entries.clear();
      return r;
    };
    if (!utf8_line(line) || line.find('\0') != std::string_view::npos) return fail(SetFault::not_utf8);
    size_t p = 0;
    while (p < line.size() && blank(line[p])) ++p;
    if (p == line.size()) continue;
    const size_t token_start = p;
    while (p < line.size() && !blank(line[p])) ++p;
    const std::string_view token = line.substr(token_start, p - token_start);
    while (p < line.size() && blank(line[p])) ++p;
    const size_t digits_start = p;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9') ++p;
    const std::string_view digits = line.substr(digits_start, p - digits_start);
    while (p < line.size() && blank(line[p])) ++p;
    if (digits.empty() || p != line.size()) return fail(SetFault::bad_line);
    bool valid = true;
    const int32_t c = single_character(token, valid);
    if (!valid) return fail(SetFault::not_utf8);
    if (c < 0) return fail(SetFault::bad_line);
    const char32_t ch = static_cast<char32_t>(c);
    if (reserved_character(ch)) return fail(SetFault::reserved_character);
    if (!known_character(ch)) return fail(SetFault::unknown_character);
    size_t lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
    if (digits.size() - lead > 3) return fail(SetFault::value_too_large);
    const int value = std::stoi(std::string(digits.substr(lead)));
    if (value > kMaxSetValue) return fail(SetFault::value_too_large);
    auto seen = first_line.find(ch);
    if (seen != first_line.end()) {
      r.first_line = seen->second;
      return fail(SetFault::duplicate);
    }
    first_line.emplace(ch, number);
    r.set.entries.push_back({ch, static_cast<uint16_t>(value)});
  }
  if (r.set.entries.empty()) r.fault = SetFault::empty;
  return r;
}

std::string value_set_path(const std::string& name) {
  std::string base = name;
  const size_t dot = base.find('.');
  if (dot != std::string::npos) {
    if (!same_name(base.substr(dot), kSetFileExtension)) return {};
    base.resize(dot);
  }
  if (base.empty() || base.size() > 8) return {};
  for (char c : base) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_' || c == '-' || c == '$' || c == '~' || c == '!' || c == '#'))
      return {};
  }
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::string(core::run_state().home_directory) + base + kSetFileExtension;
}

SetRead find_value_set(const std::string& name) {
  SetRead r;
  if (const ValueSet* b = find_builtin_value_set(name)) {
    r.set = *b;
    return r;
  }
  const std::string path = value_set_path(name);
  if (path.empty()) {
    r.fault = SetFault::bad_name;
    return r;
  }
  // The set's name is its file name without the extension, in upper case.
  const size_t slash = path.rfind('\\');
  const std::string base = path.substr(slash + 1, path.size() - slash - 1 - std::strlen(kSetFileExtension));
  r.set.name = base;
  r.set.title = base + kSetFileExtension;
  platform::Stream* s = platform::open_stream(path, "rb");
  if (s == nullptr) {
    r.fault = platform::file_attributes(path) < 0 ? SetFault::not_found : SetFault::unreadable;
    return r;
  }
  std::string bytes(kMaxSetFileSize + 1, '\0');
  const size_t got = platform::read_stream(s, bytes.data(), bytes.size());
  const bool failed = platform::stream_error(s);
  platform::close_stream(s);
  if (failed) {
    r.fault = SetFault::unreadable;
    return r;
  }
  bytes.resize(got);
  return parse_value_set(bytes, base);
}

std::vector<std::string> value_set_fault_lines(const SetRead& read, const std::string& name) {
  std::string file = read.set.title.empty() ? name : read.set.title;
  std::vector<std::string> lines;
  char text[96];
  auto at_line = [&](const char* what) {
    std::snprintf(text, sizeof text, "Line %d: %s", read.line, what);
    lines.push_back("Value Set File \"" + file + "\"");
    lines.push_back(text);
  };
  switch (read.fault) {
    case SetFault::none:
      break;
    case SetFault::bad_name:
      lines = {"No Value Set is Named", "\"" + name + "\""};
      break;
    case SetFault::not_found:
      lines = {"Value Set File \"" + file + "\"", "is not in the ZEPHRAN Directory"};
      break;
    case SetFault::unreadable:
      lines = {"Value Set File \"" + file + "\"", "Could Not be Read"};
      break;
    case SetFault::too_large:
      lines = {"Value Set File \"" + file + "\"", "is Too Large (over 65536 Bytes)"};
      break;
    case SetFault::empty:
      lines = {"Value Set File \"" + file + "\"", "Holds No Values"};
      break;
    case SetFault::not_utf8:
      at_line("Not UTF-8 Text");
      break;
    case SetFault::bad_line:
      at_line("Not a Character and a Value");
      break;
    case SetFault::unknown_character:
      at_line("Unknown Character");
      break;
    case SetFault::reserved_character:
      at_line("Character May not be Given a Value");
      break;
    case SetFault::value_too_large:
      at_line("Value Over 999");
      break;
    case SetFault::duplicate:
      std::snprintf(text, sizeof text, "Line %d: Character Given on Line %d", read.line,
                    read.first_line);
      lines.push_back("Value Set File \"" + file + "\"");
      lines.push_back(text);
      break;
  }
  return lines;
}

// ---------------------------------------------------------------- applying

namespace {

// For each code of the character set, the entry whose value it takes, or -1.
void entry_for_codes(const ValueSet& set, core::Charset charset, int which[256]) {
  std::unordered_map<char32_t, int> index;
  for (size_t i = 0; i < set.entries.size(); ++i)
    index.emplace(set.entries[i].character, static_cast<int>(i));
  auto lookup = [&](UChar32 c) -> int {
    auto it = index.find(static_cast<char32_t>(c));
    if (it != index.end()) return it->second;
    it = index.find(static_cast<char32_t>(u_toupper(c)));
    if (it != index.end()) return it->second;
    it = index.find(static_cast<char32_t>(u_tolower(c)));
    return it != index.end() ? it->second : -1;
  };
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&err);
  for (int code = 0; code < 256; ++code) {
    which[code] = -1;
    const UChar32 u = static_cast<UChar32>(text::unicode_of(static_cast<uint8_t>(code), charset));
    if (code < 0x21 || reserved_character(static_cast<char32_t>(u)) || code == '\'' || code == '-') continue;
    int found = lookup(u);
    if (found < 0 && U_SUCCESS(err)) {
      UChar parts[16];
      UErrorCode e = U_ZERO_ERROR;
      const int32_t n = unorm2_getDecomposition(nfd, u, parts, 16, &e);
      if (U_SUCCESS(e) && n > 0) {
        UChar32 base;
        int32_t i = 0;
        U16_NEXT(parts, i, n, base);
        found = lookup(base);
      }
    }
    which[code] = found;
  }
}

Placement count(const ValueSet& set, const int which[256]) {
  std::vector<bool> used(set.entries.size(), false);
  for (int code = 0; code < 256; ++code)
    if (which[code] >= 0) used[static_cast<size_t>(which[code])] = true;
  Placement p;
  for (bool u : used) (u ? p.placed : p.not_placed)++;
  return p;
}

struct ValueSetState {
  bool in_use = false;
  ValueSet set;
};
ValueSetState& set_state() {
  static ValueSetState state;
  return state;
}

}  // namespace

Placement apply_value_set(const ValueSet& set, core::Charset charset) {
  int which[256];
  entry_for_codes(set, charset, which);
  text::ValueTables& t = text::values();
  for (int c = 0; c < 256; ++c) {
    const uint16_t v = which[c] >= 0 ? set.entries[static_cast<size_t>(which[c])].value : 0;
    t.char_value[c] = v;
    t.word_char[c] = v;
  }
  t.word_char[39] = 1;
  t.word_char[45] = t.hyphen_mode ? 1 : 0;
  text::apply_maqaf_mode(t);
  return count(set, which);
}

Placement value_set_placement(const ValueSet& set, core::Charset charset) {
  int which[256];
  entry_for_codes(set, charset, which);
  return count(set, which);
}

const ValueSet* current_value_set() {
  const ValueSetState& s = set_state();
  return s.in_use ? &s.set : nullptr;
}

Placement use_value_set(const ValueSet& set) {
  ValueSetState& s = set_state();
  s.set = set;
  s.in_use = true;
  cypher_state().cypher_changed = 1;
  ++cypher_state().value_set_serial;
  if (core::options().value_set != set.name) {
    core::options().value_set = set.name;
    core::options_change();
  }
  return apply_value_set(s.set, core::options().charset);
}

void forget_value_set() {
  ValueSetState& s = set_state();
  if (s.in_use) ++cypher_state().value_set_serial;
  s.in_use = false;
  s.set = ValueSet{};
  if (!core::options().value_set.empty()) {
    core::options().value_set.clear();
    core::options_change();
  }
}

void reapply_values() {
  if (const ValueSet* set = current_value_set()) {
    apply_value_set(*set, core::options().charset);
  } else {
    apply_letter_values(cypher_state().letter_values);
  }
  cypher_state().cypher_changed = 1;
}

void charset_changed() {
  if (current_value_set() != nullptr) reapply_values();
}

std::string value_set_name() {
  const ValueSet* set = current_value_set();
  return set ? set->name : std::string();
}

std::string word_view_header_text(const std::string& line_value, int32_t cypher_number,
                                  const std::string& value_set, const char* exit_text) {
  char header[160];
  if (value_set.empty())
    std::snprintf(header, sizeof header, "[ Word View ]     Line Value = %s   Cypher = %ld%s", line_value.c_str(),
                  static_cast<long>(cypher_number), exit_text);
  else
    std::snprintf(header, sizeof header, "[ Word View ]  Line Value = %s  Values = %s  %s", line_value.c_str(),
                  value_set.c_str(), exit_text + std::strspn(exit_text, " "));
  return header;
}

std::string cypher_label(const char* cypher_format) {
  if (const ValueSet* set = current_value_set()) return "Value Set = " + set->name;
  char text[64];
  std::snprintf(text, sizeof text, cypher_format, static_cast<long>(cypher_state().number));
  return text;
}

}  // namespace cypher
