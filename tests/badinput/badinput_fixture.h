// Shared frame of the bad-input tests: a fresh headless machine whose
// subsystems start empty, the whole program run to its exit with a key
// script, and the beeps that tell a problem box was shown.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "dictionary/dictionary.h"
#include "help/help.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "spreadsheet/spreadsheet.h"
#include "startup/main_menu.h"
#include "support/session.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/file_select.h"
#include "ui/keys.h"

namespace badinput {

// Gives back what an earlier case left loaded and starts every subsystem
// afresh, as a new run of the program would.
inline void release_subsystems() {
  text::release_text();
  dictionary::release_dictionary();
  spreadsheet::release_spreadsheet();
  help::release_help_index();
  help::help_state().path = "ZEPHRAN.HLP";
  ui::release_file_list();
  platform::close_all_streams();
  cypher::reset_cypher_state();
  text::values() = text::ValueTables{};
  cypher::apply_letter_values(cypher::BUILTIN_VALUES);
  text::reset_view_positions();
  ui::key_state() = ui::KeyState{};
}

struct Released {
  Released() { release_subsystems(); }
};

// The base releases before the session makes a fresh platform; the
// destructor releases while the session's platform still counts the memory.
struct Machine : Released {
  ~Machine() { release_subsystems(); }
  testing_support::Session session;
  void home() {
    std::strcpy(core::run_state().home_directory, "C:\\ZEPHRAN\\");
  }
};

// A problem box beeps (divisors 700 then 850) when sound is on.
inline bool beeped() {
  const std::vector<uint16_t>& t = platform::headless_tones();
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == 700 && t[i + 1] == 850) return true;
  return false;
}

struct Run {
  bool exited = false;
  int code = -1;
  bool ran_out = false;
  std::vector<std::string> screens;  // the screen at each key wait of the leaving keys
  // The first screen that shows a problem or error box, "" when none did.
  std::string problem() const {
    for (const std::string& s : screens)
      for (const char* title : {"P R O B L E M", "SYSTEM ERROR", "PRINTER PROBLEM", "Error on Drive"})
        if (s.find(title) != std::string::npos) return s;
    return std::string();
  }
};

// The keys of a run, handed out one at a time: the given first keys, then
// the keys that leave the program: Esc closes every box and view (Esc on the menu bar goes to Exit), then
// Enter twice answers the exit question, and spare Esc keys close a box the
// exit itself may show. Each wait's screen is kept.
struct Leaving {
  Run* run = nullptr;
  std::vector<int> plan;
  size_t step = 0;
};
inline Leaving& leaving() {
  static Leaving l;
  return l;
}
inline bool leave_refill() {
  Leaving& l = leaving();
  l.run->screens.push_back(testing_support::screen_dump());
  if (l.step >= l.plan.size()) return false;
  platform::headless_push_keys({l.plan[l.step++]});
  return true;
}

// ZEPWORD as the menu manager starts it; with_handoff adds the third token.
inline Run run_program(bool with_handoff, const std::vector<int>& first_keys = {}) {
  std::vector<std::string> words = {"C:\\ZEPHRAN\\ZEPWORD.EXE", "ZEPTALK", "1.11"};
  if (with_handoff) words.push_back("EDIT");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Run r;
  leaving() = Leaving{&r, first_keys, 0};
  std::vector<int>& plan = leaving().plan;
  plan.insert(plan.end(), 12, ui::key::ESC);
  plan.insert(plan.end(), 2, ui::key::ENTER);
  plan.insert(plan.end(), 26, ui::key::ESC);
  platform::headless_set_script_refill(leave_refill);
  try {
    r.code = startup::run_zepword(static_cast<int>(words.size()), argv.data());
  } catch (const platform::ProgramExit& e) {
    r.exited = true;
    r.code = e.code;
  } catch (const platform::ScriptExhausted&) {
    r.ran_out = true;
  }
  platform::headless_set_script_refill(nullptr);
  return r;
}

// Runs body with the plan's keys handed out one at a time (then Esc keys
// up to a bound), keeping the screen at every key wait.
template <class Body>
Run run_keys(const std::vector<int>& plan, Body body) {
  Run r;
  leaving() = Leaving{&r, plan, 0};
  leaving().plan.insert(leaving().plan.end(), 20, ui::key::ESC);
  platform::headless_set_script_refill(leave_refill);
  try {
    body();
  } catch (const platform::ProgramExit& e) {
    r.exited = true;
    r.code = e.code;
  } catch (const platform::ScriptExhausted&) {
    r.ran_out = true;
  }
  platform::headless_set_script_refill(nullptr);
  return r;
}

// A help file with a topic for each item of the pull-downs, where F1 on
// the menu bar asks for help.
inline std::string good_help() {
  std::vector<help::HelpTopic> topics = {{"TABLE OF CONTENTS", {"Topics"}}};
  for (int bar = 1; bar <= startup::MENU_BAR_ITEMS; ++bar) {
    const ui::MenuList& list = startup::menu_lists().list[bar];
    topics[0].lines.push_back("++Menu " + std::to_string(bar));
    for (size_t i = 1; i < list.size(); ++i) {
      if (!list[i].selectable()) continue;
      std::string name = list[i].label;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      bool known = false;
      for (const help::HelpTopic& t : topics) known |= t.name == name;
      if (known) continue;
      topics[0].lines.push_back(name);
      topics.push_back({name, {"Help on " + name + "."}});
    }
  }
  std::string file, error;
  EXPECT_TRUE(help::build_help_file(topics, file, error)) << error;
  return file;
}

// Bytes of every kind a file from outside may hold.
inline std::string binary_noise(size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return s;
}

}  // namespace badinput
