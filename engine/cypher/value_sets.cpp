// The built-in value sets, the reader of users' set files, and the hand-over
// of a set's values to the character tables for the character set in use.
#include "engine/cypher/value_sets.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/platform.h"
#include "engine/text/charset.h"
#include "engine/text/values.h"

namespace cypher {

namespace {

// ---------------------------------------------------------------- built in

std::vector<ValueSet> make_builtins() {
  std::vector<ValueSet> v;
  for (const engine::Method& m : engine::builtin_methods()) {
    // The base stays empty for a built-in set, so method_of finds its method by the set's own
    // name.
    ValueSet s{m.name, m.title, {}, m.rule, {}};
    for (const engine::MethodLetter& l : m.letters) s.entries.push_back({l.character, l.value});
    v.push_back(std::move(s));
  }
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
  // Asks all three sets, not just the one in use, so whether a file is accepted does not depend on
  // the current character set; letters that one lacks are counted as not placed later.
  for (text::Charset cs : {text::Charset::latin, text::Charset::hebrew, text::Charset::greek})
    if (text::code_for(c, cs) >= 0) return true;
  return false;
}

// apply_value_set writes the word flags of the apostrophe and the hyphen itself, after the set's
// values, so a file may value neither.
bool reserved_character(char32_t c) { return c < 0x20 || c == 0x7F || c == '\'' || c == '-'; }

// The token as one character after composition (a letter typed with a
// separate accent is the accented letter), or -1 when it is more than one.
int32_t single_character(std::string_view token, bool& valid_utf8) {
  valid_utf8 = true;
  UChar wide[64];
  int32_t wide_length = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strFromUTF8(wide, 64, &wide_length, token.data(), static_cast<int32_t>(token.size()), &err);
  // Tested before U_FAILURE, which holds for these codes too, so that broken UTF-8 is told apart
  // from a token that is merely too long.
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
  // Takes a surrogate pair as one character; anything left behind it means more than one. E
  // followed by U+0301 composes to the single U+00C9, while x with the same accent has no composed
  // form and gives -1.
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
  // Built on the first call and kept until the program ends, so pointers from
  // find_builtin_value_set stay valid.
  static const std::vector<ValueSet> sets = make_builtins();
  return sets;
}

const ValueSet* find_builtin_value_set(std::string_view name) {
  for (const ValueSet& s : builtin_value_sets())
    if (same_name(s.name, name)) return &s;
  return nullptr;
}

namespace {

// The word of a keyword line ("base NAME", "rule NAME"): the name, or empty
// when the line is not that keyword's.
std::string_view keyword_argument(std::string_view line, std::string_view keyword) {
  // The size test keeps the index behind the keyword in range. Case counts and a blank must
  // follow: "based X" is not a base line, and a bare "base" gives empty and ends as a bad line in
  // parse_value_set.
  if (line.size() <= keyword.size() || line.substr(0, keyword.size()) != keyword || !blank(line[keyword.size()]))
    return {};
  size_t p = keyword.size();
  while (p < line.size() && blank(line[p])) ++p;
  size_t end = line.size();
  while (end > p && blank(line[end - 1])) --end;
  return line.substr(p, end - p);
}

}  // namespace

// Goes through the lines once, gathering the file's own entries, its base and its rule; the first
// fault ends it. The base's letters are joined in after the last line, so a base line may stand
// anywhere in the file.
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
  const engine::Method* base = nullptr;
  // Zero means not given yet, since lines count from 1, blank and comment lines included.
  int base_line = 0, rule_line = 0;
  int number = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Returns a copy of r, so r.first_line must be set before the call. Entries, rule and base are
    // reset so that a failed read hands out no half-built set.
    auto fail = [&](SetFault f) {
      r.fault = f;
      r.line = number;
      r.set.entries.clear();
      r.set.rule = engine::WordRule::none;
      r.set.base.clear();
      return r;
    };
    // Looks at the line before comments are cut, so bad bytes in a comment are a fault too.
    if (!utf8_line(line) || line.find('\0') != std::string_view::npos) return fail(SetFault::not_utf8);
    size_t p = 0;
    while (p < line.size() && blank(line[p])) ++p;
    if (p == line.size()) continue;
    line.remove_prefix(p);
    p = 0;
    // A comment behind a value: a blank, then '#'.
    for (size_t k = 1; k < line.size(); ++k) {
      if (line[k] == '#' && blank(line[k - 1])) {
        line = line.substr(0, k);
        break;
      }
    }
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    if (const std::string_view method = keyword_argument(line, "base"); !method.empty()) {
      if (base_line != 0) {
        r.first_line = base_line;
        return fail(SetFault::repeated);
      }
      base = engine::find_method(method);
      if (base == nullptr) return fail(SetFault::bad_base);
      base_line = number;
      continue;
    }
    if (const std::string_view rule = keyword_argument(line, "rule"); !rule.empty()) {
      if (rule_line != 0) {
        r.first_line = rule_line;
        return fail(SetFault::repeated);
      }
      if (!engine::rule_from_name(rule, r.set.rule)) return fail(SetFault::bad_rule);
      rule_line = number;
      continue;
    }
    const size_t token_start = p;
    while (p < line.size() && !blank(line[p])) ++p;
    const std::string_view token = line.substr(token_start, p - token_start);
    while (p < line.size() && blank(line[p])) ++p;
    const size_t digits_start = p;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9') ++p;
    const std::string_view digits = line.substr(digits_start, p - digits_start);
    while (p < line.size() && blank(line[p])) ++p;
    // The value must use up the rest of the line: "A 12 x" and "A -5" are no value lines, "# 35"
    // gives the '#' a value, and "# 35 or so" is a comment.
    const bool value_line = !digits.empty() && p == line.size();
    // A line that begins with '#' is a comment, unless it values the '#'.
    if (line[0] == '#' && !(value_line && token == "#")) continue;
    if (!value_line) return fail(SetFault::bad_line);
    bool valid = true;
    const int32_t c = single_character(token, valid);
    if (!valid) return fail(SetFault::not_utf8);
    if (c < 0) return fail(SetFault::bad_line);
    const char32_t ch = static_cast<char32_t>(c);
    if (reserved_character(ch)) return fail(SetFault::reserved_character);
    if (!known_character(ch)) return fail(SetFault::unknown_character);
    // Leading zeros are dropped but the last digit stays, so 007 becomes 7 and 000 becomes 0.
    size_t lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
    // At most nine digits reach stoul, so the largest, 999,999,999, fits 32 bits and neither the
    // conversion nor the cast can overflow; the exact limit is tested next.
    if (digits.size() - lead > 9) return fail(SetFault::value_too_large);
    const uint32_t value = static_cast<uint32_t>(std::stoul(std::string(digits.substr(lead))));
    if (value > kMaxSetValue) return fail(SetFault::value_too_large);
    // The key is the composed character, so both spellings of an accented letter count as one,
    // while upper and lower case are different characters.
    auto seen = first_line.find(ch);
    if (seen != first_line.end()) {
      r.first_line = seen->second;
      return fail(SetFault::duplicate);
    }
    first_line.emplace(ch, number);
    r.set.entries.push_back({ch, value});
  }
  if (base != nullptr) {
    // The method's letters, each changed by the file's line for it, then the
    // file's other letters; the method's rule unless the file gives one.
    std::vector<ValueEntry> entries;
    // With a base of A 1, B 2 and file lines B 5, C 9, the result is A 1, B 5, C 9: B is marked as
    // used and so is not added again.
    std::vector<bool> used(r.set.entries.size(), false);
    for (const engine::MethodLetter& l : base->letters) {
      ValueEntry e{l.character, l.value};
      for (size_t i = 0; i < r.set.entries.size(); ++i) {
        if (r.set.entries[i].character == l.character) {
          e.value = r.set.entries[i].value;
          used[i] = true;
        }
      }
      entries.push_back(e);
    }
    for (size_t i = 0; i < r.set.entries.size(); ++i)
      if (!used[i]) entries.push_back(r.set.entries[i]);
    r.set.entries = std::move(entries);
    if (rule_line == 0) r.set.rule = base->rule;
    r.set.base = base->name;
  }
  // A base line alone is enough when its method has letters; a file of comments and a rule line is
  // empty. This fault carries no line number.
  if (r.set.entries.empty()) r.fault = SetFault::empty;
  return r;
}

// Gives an empty string for a name that cannot be a set file's. The home directory is put in front
// as it stands, so it must end with its own separator.
std::string value_set_path(const std::string& name, const char* home_directory) {
  std::string base = name;
  const size_t dot = base.find('.');
  if (dot != std::string::npos) {
    // The cut is at the first dot, so a name with two dots fails this comparison.
    if (!same_name(base.substr(dot), kSetFileExtension)) return {};
    base.resize(dot);
  }
  if (base.empty() || base.size() > 8) return {};
  for (char c : base) {
    const unsigned char u = static_cast<unsigned char>(c);
    // No separator, colon or blank passes, so the path names a file in the home directory itself.
    if (!(std::isalnum(u) || c == '_' || c == '-' || c == '$' || c == '~' || c == '!' || c == '#'))
      return {};
  }
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::string(home_directory) + base + kSetFileExtension;
}

SetRead find_value_set(const std::string& name, const char* home_directory) {
  SetRead r;
  // Built-in sets come first: a file with the name of one is not reached.
  if (const ValueSet* b = find_builtin_value_set(name)) {
    r.set = *b;
    return r;
  }
  const std::string path = value_set_path(name, home_directory);
  if (path.empty()) {
    r.fault = SetFault::bad_name;
    return r;
  }
  // The set's name is its file name without the extension, in upper case.
  const size_t slash = path.rfind('\\');
  // Without a backslash, slash is npos and slash + 1 wraps to 0, so the whole path less the
  // extension is taken.
  const std::string base = path.substr(slash + 1, path.size() - slash - 1 - std::strlen(kSetFileExtension));
  r.set.name = base;
  r.set.title = base + kSetFileExtension;
  platform::Stream* s = platform::open_stream(path, "rb");
  if (s == nullptr) {
    r.fault = platform::file_attributes(path) < 0 ? SetFault::not_found : SetFault::unreadable;
    return r;
  }
  // One byte more than the limit is asked for, so that a file over it fills more than
  // kMaxSetFileSize and parse_value_set reports too_large without the rest being read.
  std::string bytes(kMaxSetFileSize + 1, '\0');
  const size_t got = platform::read_stream(s, bytes.data(), bytes.size());
  const bool failed = platform::stream_error(s);
  platform::close_stream(s);
  if (failed) {
    r.fault = SetFault::unreadable;
    return r;
  }
  // Cuts off the zero bytes left in the buffer; parse_value_set would report them as not_utf8.
  bytes.resize(got);
  return parse_value_set(bytes, base);
}

// Each fault gives two lines, and no fault an empty list. The size and value limits are spelled
// out in the texts, so a change of kMaxSetFileSize or kMaxSetValue must be carried over here.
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
      at_line("Value Over 100,000,000");
      break;
    case SetFault::bad_base:
      at_line("base Names No Built-in Method");
      break;
    case SetFault::bad_rule:
      at_line("rule Names No Word Rule");
      break;
    case SetFault::repeated:
      std::snprintf(text, sizeof text, "Line %d: Given Before on Line %d", read.line, read.first_line);
      lines.push_back("Value Set File \"" + file + "\"");
      lines.push_back(text);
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
// What each code of the character set stands for.
void unicode_of_codes(text::Charset charset, char32_t unicode[256]) {
  for (int code = 0; code < 256; ++code) unicode[code] = text::unicode_of(static_cast<uint8_t>(code), charset);
}

std::vector<engine::MethodLetter> letters_of(const ValueSet& set) {
  std::vector<engine::MethodLetter> letters;
  letters.reserve(set.entries.size());
  for (const ValueEntry& e : set.entries) letters.push_back({e.character, e.value});
  return letters;
}

// letters_of keeps the order of the entries, so an index in which serves for set.entries as well.
void entry_for_codes(const ValueSet& set, text::Charset charset, int which[256]) {
  char32_t unicode[256];
  unicode_of_codes(charset, unicode);
  engine::letters_of_codes(letters_of(set), unicode, which);
}

// An entry counts once however many codes take it, so the two figures add up to the number of
// entries.
Placement count(const ValueSet& set, const int which[256]) {
  std::vector<bool> used(set.entries.size(), false);
  for (int code = 0; code < 256; ++code)
    if (which[code] >= 0) used[static_cast<size_t>(which[code])] = true;
  Placement p;
  for (bool u : used) (u ? p.placed : p.not_placed)++;
  return p;
}


}  // namespace

Placement apply_value_set(const ValueSet& set, text::Charset charset, text::ValueTables& t) {
  int which[256];
  entry_for_codes(set, charset, which);
  for (int c = 0; c < 256; ++c) {
    // A value beyond 16 bits keeps its low 16 bits, as a cypher's word sum
    // wraps; its letter stays a word character.
    const uint32_t v = which[c] >= 0 ? set.entries[static_cast<size_t>(which[c])].value : 0;
    t.char_value[c] = static_cast<uint16_t>(v);
    // 70000 is stored as 4464 in both tables. 65536 has low bits of 0, so its value is 0 but its
    // flag 1, while a value given as 0 leaves the code a non-word character.
    t.word_char[c] = static_cast<uint16_t>(v) != 0 ? static_cast<uint16_t>(v) : v != 0 ? 1 : 0;
  }
  t.word_char[39] = 1;
  t.word_char[45] = t.hyphen_mode ? 1 : 0;
  text::apply_maqaf_mode(t, charset);
  return count(set, which);
}

bool set_fits_16_bits(const ValueSet& set) {
  if (set.rule != engine::WordRule::none) return false;
  for (const ValueEntry& e : set.entries)
    if (e.value > 65535) return false;
  return true;
}

engine::Method method_of(const ValueSet& set) {
  engine::Method m;
  m.name = set.name;
  m.title = set.title;
  m.letters = letters_of(set);
  m.rule = set.rule;
  if (const engine::Method* base = engine::find_method(set.base.empty() ? set.name : set.base)) {
    m.script = base->script;
    m.description = base->description;
  } else if (!set.entries.empty()) {
    // The first entry alone decides when no method is found: U+05D0 gives Hebrew, U+03B1 Greek,
    // and a letter outside both ranges English.
    const char32_t c = set.entries.front().character;
    m.script = c >= 0x590 && c < 0x600 ? engine::Script::hebrew
               : c >= 0x370 && c < 0x400 ? engine::Script::greek
                                          : engine::Script::english;
  }
  return m;
}

engine::LetterTable letters_of_set(const ValueSet& set, text::Charset charset, bool hyphen_joins) {
  char32_t unicode[256];
  unicode_of_codes(charset, unicode);
  // Unlike apply_value_set, this passes on the values uncut together with the set's rule, and
  // leaves the value tables alone.
  return engine::letters_for(method_of(set), unicode, hyphen_joins);
}

Placement value_set_placement(const ValueSet& set, text::Charset charset) {
  // Gives the same figures as apply_value_set for this character set, without changing the tables.
  int which[256];
  entry_for_codes(set, charset, which);
  return count(set, which);
}

}  // namespace cypher
