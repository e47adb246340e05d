// A headless session for the tests that work on a loaded text: the plain
// letter values (A=1 .. Z=26; apostrophe and, with hyphen mode ON, hyphen as
// word characters of value 0), a text written to drive C: and loaded as the
// working text, and the letter sum of a word counted by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/session.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"

namespace testing_support {

// Letters by their place in the alphabet, apostrophe and (hyphen mode ON)
// hyphen as word characters of value 0.
inline void plain_letter_values() {
  text::ValueTables& t = text::values();
  for (int c = 0; c < 256; ++c) {
    t.char_value[c] = 0;
    t.word_char[c] = 0;
  }
  for (int i = 0; i < 26; ++i) {
    t.char_value['A' + i] = t.char_value['a' + i] = static_cast<uint16_t>(i + 1);
    t.word_char['A' + i] = t.word_char['a' + i] = static_cast<uint16_t>(i + 1);
  }
  t.word_char[static_cast<uint8_t>('\'')] = 1;
  text::set_hyphen_mode(1);
}

// The letter sum of a word, counted the way a reader would by hand.
inline int letters(const std::string& word) {
  int sum = 0;
  for (char c : word) {
    if (c >= 'a' && c <= 'z') sum += c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') sum += c - 'A' + 1;
  }
  return sum;
}

// A fresh session with no working text and the plain letter values; the
// working text is released again at the end.
struct WorkingTextSession : Session {
  WorkingTextSession() {
    text::release_text();
    plain_letter_values();
  }
  ~WorkingTextSession() { text::release_text(); }

  // Writes the bytes as C:\<name> and loads them as the working text.
  void load(const std::string& bytes, const std::string& name = "T.TXT") {
    write_file(name, bytes);
    ASSERT_EQ(text::load_text(("C:\\" + name).c_str()), 1);
  }
};

}  // namespace testing_support
