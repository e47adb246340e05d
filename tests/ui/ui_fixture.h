// Shared set-up of the toolkit tests: a fresh headless machine, clean hot-key
// state, letters as word characters (as after a cypher load) and a spy hot key
// that lets a test look at the screen while a window waits for a key.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "platform/platform.h"
#include "support/session.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace uitest {

// Pressing SPY_KEY while any window waits runs the registered spy and then
// lets the window read its next key, so the screen can be inspected with the
// window up.
inline std::function<void()>& spy() {
  static std::function<void()> f;
  return f;
}
constexpr int SPY_KEY = ui::key::F5;

class UiTest : public ::testing::Test {
 protected:
  testing_support::Session session;

  void SetUp() override {
    ui::key_state() = ui::KeyState{};
    text::values() = text::ValueTables{};
    for (int c = 'A'; c <= 'Z'; ++c) {
      text::values().char_value[c] = text::values().word_char[c] = static_cast<uint16_t>(c - 'A' + 1);
      text::values().char_value[c + 32] = text::values().word_char[c + 32] =
          static_cast<uint16_t>(c - 'A' + 1);
    }
    text::values().word_char['\''] = 1;
    text::values().word_char['-'] = 1;
    spy() = nullptr;
    ui::key_state().actions.list_assignments = [] {
      if (spy()) spy()();
    };
  }
  void TearDown() override {
    spy() = nullptr;
    ui::key_state() = ui::KeyState{};
  }

  // Fills the screen with a recognisable pattern of characters and attributes.
  static void fill_pattern() {
    uint16_t* cells = platform::screen_cells();
    for (int i = 0; i < platform::kCells; ++i)
      cells[i] = ui::make_cell(static_cast<uint8_t>('!' + i % 90), static_cast<uint8_t>(1 + i % 7));
  }
  static std::vector<uint16_t> snapshot() {
    const uint16_t* cells = platform::screen_cells();
    return std::vector<uint16_t>(cells, cells + platform::kCells);
  }
};

// A string of code page 437 characters.
inline std::string cp(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}
inline std::string rep(int code, int n) { return std::string(n, static_cast<char>(code)); }

}  // namespace uitest
