// The code pages the screen shows: 437 (Latin), 862 (Hebrew) and 737 (Greek),
// each one 256-entry table to Unicode built once through iconv, with the
// glyphs of the control codes (which iconv gives as controls) set by hand,
// and its inverse for typed characters. Codes 176-223 (the frames) are the
// same in all three; the Hebrew and Greek tables take their set's letters and
// keep code page 437's glyph for every other code, so the screen furniture
// looks the same whichever set is chosen. Code page 737 has no room for the
// archaic Greek letters that count 6, 90 and 900 (stigma, digamma, koppa,
// sampi): the Greek table gives them ten of its mathematical signs, which a
// Greek text does not need (± ≥ ≤ ÷ ≈ ° ∙ √ ⁿ ²; the middle dot, the ano
// teleia's form, stays).
#include <iconv.h>

#include <cstring>
#include <unordered_map>

#include "platform/internal.h"

namespace platform {

namespace {

// The pictures the PC's character generator shows for codes 0-31 and 127.
constexpr char32_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The archaic Greek letters' codes in the Greek table: capital and small.
struct ArchaicLetter {
  uint8_t code;
  char32_t letter;
};
constexpr ArchaicLetter kArchaicGreek[] = {
    {0xF1, 0x03DA}, {0xF2, 0x03DB},  // stigma
    {0xF3, 0x03DC}, {0xF6, 0x03DD},  // digamma
    {0xF7, 0x03D8}, {0xF8, 0x03D9},  // archaic koppa
    {0xF9, 0x03DE}, {0xFB, 0x03DF},  // koppa
    {0xFC, 0x03E0}, {0xFD, 0x03E1},  // sampi
};

struct Tables {
  char32_t to_unicode[256];
  std::unordered_map<char32_t, uint8_t> from_unicode;
};

// Codes 128-255 of a code page through iconv; '?' where iconv has none.
void iconv_upper_half(const char* name, const char* other_name, char32_t* to) {
  for (int i = 128; i < 256; ++i) to[i] = U'?';
  iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-32LE", other_name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int i = 128; i < 256; ++i) {
    char in = static_cast<char>(i);
    unsigned char out[8] = {};
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inleft = 1, outleft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1) && outleft == 4) {
      to[i] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    }
  }
  iconv_close(cd);
}

Tables build(int code_page) {
  Tables t;
  for (int i = 0; i < 128; ++i) t.to_unicode[i] = static_cast<char32_t>(i);
  iconv_upper_half("CP437", "IBM437", t.to_unicode);
  if (code_page == 862 || code_page == 737) {
    char32_t own[256];
    if (code_page == 862) {
      iconv_upper_half("CP862", "IBM862", own);
    } else {
      iconv_upper_half("CP737", "IBM737", own);
    }
    for (int i = 128; i < 256; ++i) {
      bool letter = (own[i] >= 0x0370 && own[i] <= 0x03FF) || (own[i] >= 0x0590 && own[i] <= 0x05FF);
      if (letter) t.to_unicode[i] = own[i];
    }
    if (code_page == 737) {
      for (const ArchaicLetter& a : kArchaicGreek) t.to_unicode[a.code] = a.letter;
    }
  }
  for (int i = 0; i < 32; ++i) t.to_unicode[i] = kControlGlyphs[i];
  t.to_unicode[0x7F] = 0x2302;
  // Code 0 and 255 show as blanks; the inverse maps only what a key can give.
  for (int i = 255; i >= 32; --i) {
    if (i == 0x7F) continue;
    t.from_unicode[t.to_unicode[i]] = static_cast<uint8_t>(i);
  }
  t.from_unicode[U' '] = 32;
  return t;
}

const Tables& tables(int code_page) {
  static const Tables latin = build(437);
  static const Tables hebrew = build(862);
  static const Tables greek = build(737);
  switch (code_page) {
    case 862:
      return hebrew;
    case 737:
      return greek;
    default:
      return latin;
  }
}

int g_screen_code_page = 437;

}  // namespace

char32_t cp437_to_unicode(uint8_t code) { return tables(437).to_unicode[code]; }

char32_t code_page_to_unicode(uint8_t code, int code_page) {
  return tables(code_page).to_unicode[code];
}

void set_screen_code_page(int code_page) {
  g_screen_code_page = code_page == 862 || code_page == 737 ? code_page : 437;
}

int screen_code_page() { return g_screen_code_page; }

char32_t screen_glyph(uint8_t code) { return tables(g_screen_code_page).to_unicode[code]; }

// The byte of a typed Unicode character in the screen's code page, or -1 when
// there is none.
int unicode_to_cp437(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  const Tables& t = tables(g_screen_code_page);
  auto it = t.from_unicode.find(ch);
  return it == t.from_unicode.end() ? -1 : it->second;
}

}  // namespace platform
