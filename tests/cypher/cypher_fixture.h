// Shared set-up of the cypher tests: a fresh headless machine with the home
// directory C:\ZEPHRAN\, the start-up cypher state, and a spy hot key that
// records the screen (characters and attributes) while a window waits.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "platform/platform.h"
#include "support/session.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace cyphertest {

// F10 runs the system-setup action; the tests put their spy there.
constexpr int SHOT = ui::key::F10;

struct Shot {
  std::vector<uint16_t> cells;
  std::string row(int r) const {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(cells[r * 80 + c] & 0xFF);
    return s;
  }
  std::string text(int r, int column, int n) const { return row(r).substr(column, n); }
  uint8_t attribute(int r, int column) const { return static_cast<uint8_t>(cells[r * 80 + column] >> 8); }
  bool has(const std::string& s) const {
    for (int r = 0; r < 25; ++r)
      if (row(r).find(s) != std::string::npos) return true;
    return false;
  }
  std::string dump() const {
    std::string s;
    for (int r = 0; r < 25; ++r) s += row(r) + "\n";
    return s;
  }
};

inline std::vector<Shot>& shots() {
  static std::vector<Shot> s;
  return s;
}
inline std::vector<std::string>& help_topics() {
  static std::vector<std::string> t;
  return t;
}

class CypherTest : public ::testing::Test {
 protected:
  testing_support::Session session;

  void SetUp() override {
    ui::key_state() = ui::KeyState{};
    text::values() = text::ValueTables{};
    cypher::reset_cypher_state();
    cypher::apply_letter_values(cypher::cypher_state().letter_values);
    std::snprintf(core::run_state().home_directory, 64, "C:\\ZEPHRAN\\");
    shots().clear();
    help_topics().clear();
    ui::key_state().actions.system_setup = [] {
      const uint16_t* cells = platform::screen_cells();
      shots().push_back(Shot{std::vector<uint16_t>(cells, cells + platform::kCells)});
    };
    ui::key_state().actions.help = [](const char* topic) { help_topics().push_back(topic); };
  }
  void TearDown() override { ui::key_state() = ui::KeyState{}; }

  // A database in the home directory.
  void install_database(const std::string& bytes, const std::string& where = "ZEPHRAN/ZEPHRAN.DAT") {
    session.write_file(where, bytes);
  }
  // Rows 0-23: the windows give these back; row 24 is the status line,
  // which drawing the work-area frame writes anew.
  static std::vector<uint16_t> screen() {
    const uint16_t* cells = platform::screen_cells();
    return std::vector<uint16_t>(cells, cells + 24 * 80);
  }
  static void fill_pattern() {
    uint16_t* cells = platform::screen_cells();
    for (int i = 0; i < platform::kCells; ++i)
      cells[i] = static_cast<uint16_t>(('!' + i % 90) | ((1 + i % 7) << 8));
  }
  static std::vector<int16_t> values() {
    const cypher::CypherState& st = cypher::cypher_state();
    return std::vector<int16_t>(st.letter_values, st.letter_values + 26);
  }
  static std::vector<int16_t> builtin() {
    return std::vector<int16_t>(cypher::BUILTIN_VALUES, cypher::BUILTIN_VALUES + 26);
  }
};

}  // namespace cyphertest
