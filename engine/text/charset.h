// The character sets a text is read and shown in (Latin: code page 437,
// Hebrew: 862, Greek: 737 with the archaic letters stigma, digamma, koppa
// and sampi in place of ten mathematical signs): which code a Unicode character folds to in a set,
// what a code stands for, the conversion of a UTF-8 file's bytes on load and
// the writing of codes back as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The character set texts are shown, converted and valued in: code page 437,
// 862 or 737.
enum class Charset : uint8_t { latin = 0, hebrew = 1, greek = 2 };

// What a character that a set does not hold becomes in a converted text:
// the small square, the same code in all three sets.
constexpr uint8_t kPlaceholder = 254;

// The three sets: the name the options file and the command line give a
// set, the name the screens show, and its code page.
struct CharsetName {
  Charset set;
  const char* key;    // "latin", "hebrew", "greek"
  const char* title;  // "Latin", "Hebrew", "Greek"
  int code_page;      // 437, 862, 737
};
inline constexpr CharsetName kCharsets[] = {{Charset::latin, "latin", "Latin", 437},
                                            {Charset::hebrew, "hebrew", "Hebrew", 862},
                                            {Charset::greek, "greek", "Greek", 737}};
// The entry of a set (Latin's for a value out of the enumeration).
const CharsetName& charset_entry(Charset set);
// The set of a key; false when the key names none.
bool charset_of_key(std::string_view key, Charset& set);
int code_page_of(Charset set);
const char* charset_name(Charset set);
inline const char* charset_key(Charset set) { return charset_entry(set).key; }

// The code (0-255) of a Unicode character in a set after folding, or -1 when
// the set does not hold it. Hebrew: points and cantillation dropped,
// presentation forms to their plain letters, final letters kept, the maqaf
// a code of its own (kMaqafCode), sof pasuq ':', the Yiddish ligatures their
// two letters. Greek: accents, breathings and iota subscript dropped, final
// sigma kept. Latin: code page 437, a letter that 437 lacks falling back to
// its unaccented form, ae, oe and ss for the ligatures and sharp s. In every
// set U+2019, U+02BC and U+1FBD are the apostrophe. A combining mark alone,
// a character that folds to two codes, and characters the loader drops
// (geresh, gershayim, paseq, format characters), give -1; a dropped
// character between two blanks takes one of them with it on load.
int16_t code_for(char32_t cp, Charset set);
// What a code stands for in a set: ASCII below 128, the set's letters, and
// code page 437's glyphs elsewhere. Codes below 32 give themselves.
char32_t unicode_of(uint8_t code, Charset set);

// A file's bytes turned into a set's codes. converted is false when the bytes
// are pure ASCII or not valid UTF-8 (a broken sequence, an over-long form, a
// surrogate, beyond U+10FFFF): they are then used as they are.
struct Utf8Conversion {
  bool converted = false;
  std::string bytes;          // the codes, when converted
  uint32_t placeholders = 0;  // characters the set does not hold
};
// Conversions may run on several threads at once.
Utf8Conversion convert_utf8(const char* bytes, size_t n, Charset set);
// The same for bytes that end at a line feed (or end the text), a long run
// of them cut at line feeds into parts converted on the helper threads: the
// same bytes and placeholders as convert_utf8 gives. Callers on several
// threads take turns for the helpers (platform::run_parts).
Utf8Conversion convert_utf8_lines(const char* bytes, size_t n, Charset set);

// Looks at a file's bytes piece by piece: whether they are valid UTF-8 with
// characters beyond ASCII (what convert_utf8 converts), without holding them.
struct Utf8Check {
  bool invalid = false;
  bool beyond_ascii = false;
  uint8_t carry[4] = {};  // a sequence the last piece ended inside
  int carried = 0;
};
void check_utf8(Utf8Check& check, const char* bytes, size_t n);
// At the end of the bytes: true when they are to be converted.
bool utf8_to_convert(const Utf8Check& check);

// Appends codes as UTF-8 through unicode_of (codes below 128 as they are).
void append_utf8(std::string& out, const char* codes, size_t n, Charset set);
// The same for one code.
void append_utf8(std::string& out, uint8_t code, Charset set);
// The UTF-8 bytes of every code of a set, for turning many codes at once.
struct Utf8Table {
  uint8_t length[256];
  char bytes[256][4];
};
void make_utf8_table(Charset set, Utf8Table& table);
// Puts the n codes as UTF-8 at out, which has room for 3 n + 1 bytes, and
// returns the bytes put.
size_t put_utf8(char* out, const char* codes, size_t n, const Utf8Table& table);
// A report's text as it goes to its file: in UTF-8 (through unicode_of in
// the set) when the text it was made from came from UTF-8, else the same
// bytes.
std::string report_bytes(const std::string& codes, bool from_utf8, Charset set);

// By code: 1 where the set's character is a letter, whatever any value
// table says of it.
const uint8_t* letter_codes(Charset set);

}  // namespace text
