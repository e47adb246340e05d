// Fuzz target: a text file read in one of the three character sets. The
// first byte chooses the set (and how the bytes are cut into pieces for the
// piecewise check); the rest is the file. The piecewise UTF-8 check agrees
// with the whole-file conversion, converted codes written back as UTF-8 read
// as the same codes, the loader converts exactly the files the conversion
// takes, and the file is never touched.
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "fuzz_support.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"

namespace {

// What a text-mode stream hands the loader: no carriage returns, nothing
// from the first Ctrl-Z on.
std::string text_mode_view(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\x1a') break;
    if (c != '\r') out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const core::Charset set = static_cast<core::Charset>(data[0] % 3);
  const size_t piece = 1 + data[0] / 3;  // 1 .. 86 bytes a piece
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const text::Utf8Conversion whole = text::convert_utf8(bytes.data(), bytes.size(), set);
  text::Utf8Check check;
  for (size_t at = 0; at < bytes.size(); at += piece)
    text::check_utf8(check, bytes.data() + at, std::min(piece, bytes.size() - at));
  fuzzing::require(text::utf8_to_convert(check) == whole.converted, "piecewise check disagrees with the conversion");
  if (whole.converted) {
    fuzzing::require(whole.bytes.size() <= bytes.size() * 18, "conversion grew without bound");
    std::string utf8;
    text::append_utf8(utf8, whole.bytes.data(), whole.bytes.size(), set);
    const text::Utf8Conversion again = text::convert_utf8(utf8.data(), utf8.size(), set);
    fuzzing::require((again.converted ? again.bytes : utf8) == whole.bytes, "codes written as UTF-8 read back differently");
    fuzzing::require(again.placeholders == 0 || whole.placeholders > 0, "placeholders out of nothing");
  }

  fuzzing::fresh_machine();
  core::options().charset = set;
  fuzzing::put_file("TEXTS/IN.TXT", bytes);
  int loaded = 0;
  fuzzing::run_with_keys({}, [&] { loaded = text::load_text("C:\\TEXTS\\IN.TXT"); });
  fuzzing::require(fuzzing::get_file("TEXTS/IN.TXT") == bytes, "text file changed by loading it");
  if (loaded > 0 && text::text_loaded() && text::text_buffer().line_count > 0) {
    const std::string view = text_mode_view(bytes);
    const text::Utf8Conversion expected = text::convert_utf8(view.data(), view.size(), set);
    // A text cut short (memory, row numbers) was still read in the same way.
    fuzzing::require(text::text_from_utf8() == expected.converted, "loader and conversion disagree");
  }
  core::options().charset = core::Charset::latin;
  return 0;
}
