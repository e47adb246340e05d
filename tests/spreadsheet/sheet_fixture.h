// Shared set-up of the spreadsheet tests: a headless session with the plain
// letter values (A=1 .. Z=26), a small working text so the views will open,
// report directories on drive C:, and helpers that run a screen until its key
// script runs out and then read what it shows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "spreadsheet/spreadsheet.h"
#include "support/session.h"
#include "support/text_session.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace sheet_testing {

using testing_support::plain_letter_values;

// The letter sum of a word, counted by hand.
inline unsigned letters(const std::string& word) { return static_cast<unsigned>(testing_support::letters(word)); }

inline std::string screen() { return testing_support::screen_dump(); }

// The screen as it was when the key SNAP was read. A box restores what it
// covered even when its key wait throws, so boxes are read this way: SNAP
// (F7, whose action the session owns) and then the key that closes the box.
inline std::string& snapped() {
  static std::string text;
  return text;
}
constexpr int SNAP = ui::key::F7;
inline void snap_screen() {
  for (int r = 0; r < 25; ++r) snapped() += testing_support::row_text(r) + "\n";
}
inline void arm_snap() {
  snapped().clear();
  ui::key_state().actions.show_cypher = snap_screen;
}

struct SheetSession : testing_support::Session {
  SheetSession() {
    text::release_text();
    spreadsheet::release_spreadsheet();
    spreadsheet::free_word_view();
    spreadsheet::report_state() = spreadsheet::ReportState{};
    plain_letter_values();
    text::values().segment_total = 0;
    cypher::cypher_state().number = 6;
    cypher::cypher_state().cycle_text = "11";
    ui::key_state().actions = ui::HotKeyActions{};
    arm_snap();
    write_file("WORK.TXT", "a working text\n");
    EXPECT_EQ(text::load_text("C:\\WORK.TXT"), 1);
    std::snprintf(core::settings().spreadsheet_dir, 64, "C:\\");
    std::snprintf(core::settings().word_view_dir, 64, "C:\\");
    core::settings().sound_on = 0;
  }
  ~SheetSession() {
    spreadsheet::release_spreadsheet();
    spreadsheet::free_word_view();
    text::release_text();
  }
};

// Runs fn until the key script runs out; true when it did (the screen then
// shows what waited for the next key).
inline bool runs_out(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const platform::ScriptExhausted&) {
    return true;
  }
  return false;
}

// Builds a sheet without viewing it; the build's result.
inline int build(const std::string& passage) { return spreadsheet::build_only(passage.c_str()); }

// Printer bytes with the line ends as LF alone.
inline std::string printed() {
  std::string out;
  for (char c : platform::headless_printer(0).received)
    if (c != '\r') out += c;
  return out;
}

}  // namespace sheet_testing
