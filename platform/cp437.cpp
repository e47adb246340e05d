// Code page 437 to Unicode: one 256-entry table built once through iconv, with
// the glyphs of the control codes (which iconv gives as controls) set by hand,
// and its inverse for typed characters.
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

struct Tables {
  char32_t to_unicode[256];
  std::unordered_map<char32_t, uint8_t> from_unicode;
};

Tables build() {
  Tables t;
  for (int i = 0; i < 256; ++i) t.to_unicode[i] = i < 128 ? static_cast<char32_t>(i) : U'?';
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-32LE", "IBM437");
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    for (int i = 128; i < 256; ++i) {
      char in = static_cast<char>(i);
      unsigned char out[8] = {};
      char* inp = &in;
      char* outp = reinterpret_cast<char*>(out);
      size_t inleft = 1, outleft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1) && outleft == 4) {
        t.to_unicode[i] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
      }
    }
    iconv_close(cd);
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

const Tables& tables() {
  static const Tables t = build();
  return t;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t code) { return tables().to_unicode[code]; }

// The code page 437 byte of a typed Unicode character, or -1 when there is none.
int unicode_to_cp437(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  auto it = tables().from_unicode.find(ch);
  return it == tables().from_unicode.end() ? -1 : it->second;
}

}  // namespace platform
