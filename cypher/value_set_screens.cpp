// The value set screens: the Cypher menu's "Select a Value Set" choice, the
// box that shows the set in use, the box for a set file that cannot be used,
// and bringing back at start-up the set chosen in an earlier run.
#include <cstdio>
#include <string>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "platform/platform.h"
#include "text/charset.h"
#include "text/values.h"
#include "ui/console.h"
#include "ui/file_select.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace cypher {

namespace {

constexpr const char* kShowTopic = "Show Current Cypher    F7";

// The menu's line for a built-in set: its title, then its short name.
std::string item_text(const std::string& title, const std::string& name) {
  std::string s = title;
  s.resize(30, ' ');
  s += name;
  s.resize(47, ' ');
  return s;
}

// A user's set file chosen from the home directory; empty when none.
std::string choose_set_file() {
  const std::string pattern = std::string(core::run_state().home_directory) + "*" + kSetFileExtension;
  if (pattern.size() > static_cast<size_t>(ui::kPatternLength)) return {};
  platform::FindData probe;
  const int found = platform::find_first(pattern, 0, probe);
  if (found == 2 || found == 18) {
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "No Value Set File (*.VAL)",
                     "is in the ZEPHRAN Directory"},
                    1, 1);
    return {};
  }
  char buffer[64] = {};
  std::snprintf(buffer, sizeof buffer, "%s", pattern.c_str());
  const int result = ui::select_file(buffer);
  char chosen[64] = {};
  if (result == 0) ui::selected_file_path(chosen);
  ui::release_file_list();
  std::string path = chosen;
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Uses the set and says so when none of its letters is in the character set.
void take_set(const ValueSet& set) {
  const Placement p = use_value_set(set);
  if (p.placed == 0) {
    ui::message_box({"Note", "None of the Letters of", set.title,
                     std::string("are in the ") + text::charset_name(core::options().charset) +
                         " Character Set.",
                     " ", "Choose the Character Set", "under Setup."},
                    1, 1);
  }
}

}  // namespace

void value_set_fault_box(const SetRead& read, const std::string& name) {
  ui::LineArray lines = {"P R O B L E M"};
  for (const std::string& l : value_set_fault_lines(read, name)) lines.push_back(l);
  lines.push_back(" ");
  lines.push_back("The Value Set is Not Used");
  ui::message_box(lines, 1, 1);
}

void restore_value_set(const std::string& name, bool quiet) {
  if (name.empty()) return;
  const SetRead read = find_value_set(name);
  if (read.fault != SetFault::none) {
    forget_value_set();
    if (!quiet) value_set_fault_box(read, name);
    return;
  }
  use_value_set(read.set);
}

void select_value_set_dialog() {
  ui::SavedRegion* saved = ui::save_region(2, 0, 22, 79);
  ui::draw_frame(0, 0);
  const std::vector<ValueSet>& sets = builtin_value_sets();
  ui::MenuList items = {"", item_text("Cypher Values (ZEPHRAN.DAT)", "")};
  for (const ValueSet& s : sets) items.push_back(item_text(s.title, s.name));
  items.push_back(item_text("A Value Set File of Your Own", "*.VAL"));
  const int own = static_cast<int>(items.size()) - 1;
  // The highlight starts on the set in use.
  ui::MenuPosition position{1, 1};
  if (const ValueSet* current = current_value_set()) {
    position.sub = static_cast<int16_t>(own);
    for (size_t i = 0; i < sets.size(); ++i)
      if (sets[i].name == current->name) position.sub = static_cast<int16_t>(i + 2);
  }
  for (;;) {
    ui::clear_work_area();
    const int choice = ui::choice_dialog({"Select a Value Set", "Give Every Letter its Value by:"}, items,
                                         position, 1, 1, 0, 0);
    if (choice == ui::key::ESC) break;
    if (choice == 1) {
      // Back to the letters of the cypher in force.
      forget_value_set();
      reapply_values();
      ui::clear_work_area();
      show_current_cypher();
      break;
    }
    if (choice >= 2 && choice < own) {
      ui::clear_work_area();
      take_set(sets[static_cast<size_t>(choice - 2)]);
      show_current_cypher();
      break;
    }
    if (choice == own) {
      const std::string file = choose_set_file();
      if (file.empty()) continue;
      const SetRead read = find_value_set(file);
      ui::clear_work_area();
      if (read.fault != SetFault::none) {
        value_set_fault_box(read, file);
        continue;
      }
      take_set(read.set);
      show_current_cypher();
      break;
    }
    ui::beep();
  }
  ui::restore_region(saved);
}

// The box of Show Current Cypher while a set is in use: the set's name and
// the letters the character set holds, thirty to a page.
void show_value_set(const ValueSet& set) {
  const core::Charset charset = core::options().charset;
  std::vector<std::pair<uint8_t, uint16_t>> shown;
  for (const ValueEntry& e : set.entries) {
    const int16_t code = text::code_for(e.character, charset);
    if (code >= 0) shown.emplace_back(static_cast<uint8_t>(code), e.value);
  }
  const Placement placed = value_set_placement(set, charset);
  char line[160];
  std::snprintf(line, sizeof line, "Letters Valued = %d   Not in this Character Set = %d", placed.placed,
                placed.not_placed);
  ui::SavedRegion* saved = open_show_box({"Value Set = " + set.title, "Short Name = " + set.name,
                                          std::string("Character Set = ") + text::charset_name(charset), line});
  constexpr size_t kPage = 30;
  for (size_t first = 0;; first += kPage) {
    show_box_clear_letters();
    for (size_t i = first; i < shown.size() && i < first + kPage; ++i) {
      const size_t k = i - first;
      std::snprintf(line, sizeof line, "[%c = %3.3d]", static_cast<char>(shown[i].first), shown[i].second);
      show_box_cell(12 + static_cast<int>(k % 6), 14 + 10 * static_cast<int>(k / 6), line);
    }
    const bool last = first + kPage >= shown.size();
    show_box_centred(19, last ? "Press Any Key to Return" : "Press Any Key for More");
    while (ui::read_key() == ui::key::F1) ui::open_help(kShowTopic);
    if (last) break;
  }
  ui::restore_region(saved);
}

}  // namespace cypher
