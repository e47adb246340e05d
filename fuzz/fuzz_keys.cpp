// Fuzz target: the terminal key decoder. Any sequence of what curses hands
// over (wide characters and key codes) decodes to keys of the system's
// scheme or is dropped; the decoded keys then drive the keyboard layer.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "ui/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::fresh_machine();
  std::vector<int> keys;
  // Five bytes a key: a flag (key code or character) and a 32-bit value.
  for (size_t at = 0; at + 5 <= size && keys.size() < 256; at += 5) {
    int32_t code;
    std::memcpy(&code, data + at + 1, 4);
    const bool is_key_code = data[at] & 1;
    platform::RawKey k{0xEE, 0xEE};
    if (!platform::decode_curses_key(code, is_key_code, k)) continue;
    if (k.ch == 0) {
      fuzzing::require(k.scan != 0, "extended key without a scan code");
      keys.push_back(500 + k.scan);
    } else {
      fuzzing::require(k.scan == 0, "character key with a scan code");
      // Ctrl-C is the break key; every other character reaches read_key.
      if (k.ch != 3) keys.push_back(k.ch);
    }
  }
  // The keys as read_key gives them: letters in upper case, codes within 16
  // bits, hot keys answered by their (empty) actions.
  fuzzing::run_with_keys(keys, [&] {
    for (size_t i = 0; i < keys.size(); ++i) {
      const int16_t code = ui::read_key();
      fuzzing::require(!(code >= 'a' && code <= 'z'), "lower-case letter from read_key");
    }
  });
  return 0;
}
