// Shared set-up of the dictionary tests: a headless session with the plain
// letter values (A=1 .. Z=26), a dictionary directory C:\DIC, the working
// text loaded from drive C:, and readers for files and printed pages.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "dictionary/dictionary.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"
#include "support/text_session.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace dictionary_testing {

using testing_support::plain_letter_values;

// The screen as F7 found it: a test puts F7 in front of the key a screen
// waits for and reads that screen afterwards, after it has been restored.
inline std::vector<std::string>& snapshot() {
  static std::vector<std::string> rows;
  return rows;
}
inline void take_snapshot() {
  snapshot().clear();
  for (int r = 0; r < 25; ++r) snapshot().push_back(testing_support::row_text(r));
}
inline bool snapshot_shows(int row, const std::string& text) {
  return static_cast<int>(snapshot().size()) > row && snapshot()[row].find(text) != std::string::npos;
}

struct DictSession : testing_support::WorkingTextSession {
  DictSession() {
    dictionary::release_dictionary();
    cypher::reset_cypher_state();
    ui::key_state() = ui::KeyState{};
    ui::key_state().actions.show_cypher = take_snapshot;
    snapshot().clear();
    std::strcpy(core::settings().dictionary_dir, "C:\\DIC\\");
    core::run_state().memory_baseline = static_cast<uint32_t>(platform::pool_available());
    write_file("DIC/X.TMP", "");
    platform::remove_file("C:\\DIC\\X.TMP");
  }
  ~DictSession() { dictionary::release_dictionary(); }

  // Writes the bytes as C:\<name> and loads them as the working text.
  void load_text(const std::string& bytes, const std::string& name = "T.TXT") { load(bytes, name); }

  // Merges the working text into C:\DIC\<name>.
  int merge(const std::string& name) {
    const std::string path = "C:\\DIC\\" + name;
    return dictionary::merge_text_into_dictionary(path.c_str(), text::text_buffer().text_lines,
                                                  text::text_buffer().line_count);
  }
};

// A DOS text file of the given lines, each ended by CR LF.
inline std::string dos_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// What the headless printer received, cut into printed lines (the line
// feed setting sends each newline as LF CR).
inline std::vector<std::string> printed_lines() {
  std::vector<std::string> out;
  const std::string& got = platform::headless_printer(0).received;
  size_t at = 0;
  while (at < got.size()) {
    size_t end = got.find("\n\r", at);
    if (end == std::string::npos) {
      out.push_back(got.substr(at));
      break;
    }
    out.push_back(got.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

}  // namespace dictionary_testing
