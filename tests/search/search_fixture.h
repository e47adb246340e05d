// Shared set-up of the phrase search tests: a headless session with the
// plain letter values (A=1 .. Z=26), the hyphen mode ON, cypher number 6, a
// text written to drive C: and loaded as the working text, and the report
// directory C:\PHR\.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cypher/cypher.h"
#include "platform/platform.h"
#include "search/search.h"
#include "startup/state.h"
#include "support/session.h"
#include "text/text_buffer.h"
#include "text/values.h"
#include "text/views.h"
#include "ui/keys.h"

namespace search_testing {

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
  t.word_char['\''] = 1;
  text::set_hyphen_mode(1);
}

struct SearchSession : testing_support::Session {
  SearchSession() {
    text::release_text();
    plain_letter_values();
    text::values().segment_total = 0;
    text::block_state() = text::BlockViewState{};
    cypher::cypher_state().number = 6;
    cypher::cypher_state().cypher_changed = 0;
    ui::key_state().actions = ui::HotKeyActions{};
    search::search_state() = search::SearchState{};
    std::snprintf(startup::settings().phrase_dir, sizeof startup::settings().phrase_dir, "C:\\PHR\\");
    platform::make_directory("C:\\PHR");
  }
  ~SearchSession() { text::release_text(); }

  // Writes the bytes as C:\<name> and loads them as the working text.
  void load(const std::string& bytes, const std::string& name = "T.TXT") {
    write_file(name, bytes);
    ASSERT_EQ(text::load_text(("C:\\" + name).c_str()), 1);
  }
};

// "\n" line ends as a text-mode file stores them.
inline std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace search_testing
