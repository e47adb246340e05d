// Methods: the ways of valuing a text that users know by name (Hebrew
// Standard, Atbash, Greek Isopsephy, English Ordinal ...). A method is a
// letter map, each of its Unicode characters with its value, and a word
// rule that turns a word's letters into the word's value. It names Unicode
// characters, so it is independent of the character set a text is held in:
// a letter table for a character set is made from it and that set's codes.
//
// Every built-in method is written here, once: the Cypher menu, the batch
// mode, the server and the help all read this table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/letters.h"

namespace engine {

enum class Script : uint8_t { hebrew, greek, english };

struct MethodLetter {
  char32_t character = 0;
  uint32_t value = 0;
};

struct Method {
  std::string name;         // "hebrew-standard": for --values, the menus, the server
  std::string title;        // "Hebrew Standard"
  Script script = Script::hebrew;
  std::string description;  // one or two sentences: what it does, which convention
  std::vector<MethodLetter> letters;  // in alphabet order, each final after its letter
  WordRule rule = WordRule::none;
};

// The built-in methods, grouped by script (Hebrew, Greek, English), in the
// order the menus list them.
const std::vector<Method>& builtin_methods();
// The built-in method of that name (letter case does not matter), or null.
const Method* find_method(std::string_view name);
// Every built-in name, joined by sep.
std::string method_names(std::string_view sep = ", ");

// "Hebrew", "Greek", "English".
const char* script_title(Script s);
// "none", "add-letters", ... as .VAL files and the listings write them.
const char* rule_name(WordRule r);
// The rule of that name; false when there is none.
bool rule_from_name(std::string_view name, WordRule& r);
// Every rule name, joined by ", ".
std::string rule_names();
// What the rule does, in one sentence.
const char* rule_description(WordRule r);

// Whether the workbench's 16-bit tables hold the method as it is: no word
// rule and no letter over 65535.
bool fits_16_bits(const Method& m);

// The value a character takes under the letters: its own, else that of its
// other letter case, else that of its base letter without accents or points
// ("α 1" also values "ά", "ש 300" also values "שׁ"); 0 when none.
uint32_t character_value(const std::vector<MethodLetter>& letters, char32_t c);

// For each code of a character set (unicode[code] is what the code stands
// for), the index in letters of the letter whose value it takes, or -1.
// Codes below '!', the apostrophe, the hyphen and control characters take
// none: they keep the roles the workbench gives them.
void letters_of_codes(const std::vector<MethodLetter>& letters, const char32_t unicode[256], int which[256]);

// The letter table of a method for a character set: each code's value, the
// valued codes, the apostrophe and (when hyphen_joins) the hyphen as word
// characters, and the method's rule. Totals do not wrap.
LetterTable letters_for(const Method& m, const char32_t unicode[256], bool hyphen_joins = true);

// A text valued under a method straight from UTF-8, with every letter's
// value: what a calculator shows.
struct ValuedLetter {
  char32_t character = 0;  // as written (with its points or accents dropped)
  uint32_t value = 0;
};
struct ValuedWord {
  std::string text;  // its UTF-8 bytes as given
  std::vector<ValuedLetter> letters;  // the word's characters of value other than 0
  uint64_t value = 0;
};
struct Valuation {
  std::vector<ValuedWord> words;  // the words of value other than 0
  uint64_t total = 0;
};
// Words are runs of valued characters, apostrophes and (when hyphen_joins)
// hyphens and maqafs; combining marks and format characters inside a word
// are passed over. Bytes that are not UTF-8 are separators.
Valuation value_utf8(const Method& m, std::string_view utf8, bool hyphen_joins = true);

// The word rule's steps for a word of these letter values, as --explain
// prints them: "300+30+6+40 = 376", "building: 300+330+336+376 = 1342".
std::string rule_steps(WordRule r, const std::vector<uint32_t>& values);

// The value of a word of these letter values under the rule.
uint64_t rule_value(WordRule r, const std::vector<uint32_t>& values);

}  // namespace engine
