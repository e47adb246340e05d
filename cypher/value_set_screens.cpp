// The value set screens: the Cypher menu's "Select a Value Set" choice, the
// box that shows the set in use, the box for a set file that cannot be used,
// and bringing back at start-up the set chosen in an earlier run.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "platform/platform.h"
#include "engine/text/charset.h"
#include "engine/text/values.h"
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
  s.resize(std::max<size_t>(47, 30 + name.size()), ' ');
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

namespace {

// The Select a Value Set list shows the first methods of each script
// itself and the rest under a "More ... Methods" entry, so that every list
// fits the screen.
constexpr size_t kFirstOfScript = 5;
// A list of a script's other methods shows this many at a time, then an
// entry for the next ones.
constexpr size_t kPageOfMethods = 16;

// One entry of the list: a set (its index among the built-in sets), a
// script's other methods, the cypher's values or a user's file.
struct Entry {
  enum Kind { cypher_values, set, more, own_file } kind = set;
  size_t set_index = 0;
  engine::Script script = engine::Script::hebrew;
};

std::vector<size_t> sets_of_script(engine::Script script) {
  std::vector<size_t> out;
  const std::vector<engine::Method>& methods = engine::builtin_methods();
  for (size_t i = 0; i < methods.size(); ++i)
    if (methods[i].script == script) out.push_back(i);
  return out;
}

// The script's methods beyond the first ones, a page at a time; the set
// chosen (its index), or -1 when Esc left the list.
int choose_more(engine::Script script) {
  const std::vector<ValueSet>& sets = builtin_value_sets();
  const std::vector<size_t> all = sets_of_script(script);
  const std::string title = std::string("More ") + engine::script_title(script) + " Methods";
  size_t first = kFirstOfScript;
  for (;;) {
    ui::MenuList items = {""};
    std::vector<size_t> shown;
    for (size_t i = first; i < all.size() && shown.size() < kPageOfMethods; ++i) {
      shown.push_back(all[i]);
      items.push_back(item_text(sets[all[i]].title, sets[all[i]].name));
    }
    const bool further = first + shown.size() < all.size();
    if (further) items.push_back(item_text(title + " ...", ""));
    ui::MenuPosition position{1, 1};
    if (const ValueSet* current = current_value_set()) {
      for (size_t k = 0; k < shown.size(); ++k)
        if (sets[shown[k]].name == current->name) position.sub = static_cast<int16_t>(k + 1);
    }
    ui::clear_work_area();
    const int choice = ui::choice_dialog({title, "Give Every Letter its Value by:"}, items, position, 1, 1, 0, 0);
    if (choice == ui::key::ESC) return -1;
    if (choice >= 1 && static_cast<size_t>(choice) <= shown.size()) return static_cast<int>(shown[choice - 1]);
    if (further && static_cast<size_t>(choice) == shown.size() + 1) {
      first += shown.size();
      continue;
    }
    ui::beep();
  }
}

}  // namespace

void select_value_set_dialog() {
  ui::SavedRegion* saved = ui::save_region(2, 0, 22, 79);
  ui::draw_frame(0, 0);
  const std::vector<ValueSet>& sets = builtin_value_sets();
  ui::MenuList items = {"", item_text("Cypher Values (ZEPHRAN.DAT)", "")};
  std::vector<Entry> entries = {Entry{}, Entry{Entry::cypher_values}};
  for (engine::Script script : {engine::Script::hebrew, engine::Script::greek, engine::Script::english}) {
    const std::vector<size_t> of_script = sets_of_script(script);
    for (size_t k = 0; k < of_script.size() && k < kFirstOfScript; ++k) {
      items.push_back(item_text(sets[of_script[k]].title, sets[of_script[k]].name));
      entries.push_back(Entry{Entry::set, of_script[k], script});
    }
    if (of_script.size() > kFirstOfScript) {
      items.push_back(item_text(std::string("More ") + engine::script_title(script) + " Methods ...", ""));
      entries.push_back(Entry{Entry::more, 0, script});
    }
  }
  items.push_back(item_text("A Value Set File of Your Own", "*.VAL"));
  entries.push_back(Entry{Entry::own_file});
  const int own = static_cast<int>(items.size()) - 1;
  // The highlight starts on the set in use (or the entry of the list that
  // holds it).
  ui::MenuPosition position{1, 1};
  if (const ValueSet* current = current_value_set()) {
    position.sub = static_cast<int16_t>(own);
    const engine::Method* method = engine::find_method(current->name);
    for (size_t i = 2; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      if (e.kind == Entry::more && method != nullptr && method->script == e.script)
        position.sub = static_cast<int16_t>(i);
    }
    for (size_t i = 2; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      if (e.kind == Entry::set && sets[e.set_index].name == current->name) position.sub = static_cast<int16_t>(i);
    }
  }
  for (;;) {
    ui::clear_work_area();
    const int choice = ui::choice_dialog({"Select a Value Set", "Give Every Letter its Value by:"}, items,
                                         position, 1, 1, 0, 0);
    if (choice == ui::key::ESC) break;
    if (choice < 1 || choice > own) {
      ui::beep();
      continue;
    }
    const Entry& entry = entries[static_cast<size_t>(choice)];
    if (entry.kind == Entry::cypher_values) {
      // Back to the letters of the cypher in force.
      forget_value_set();
      reapply_values();
      ui::clear_work_area();
      show_current_cypher();
      break;
    }
    if (entry.kind == Entry::set || entry.kind == Entry::more) {
      const int chosen = entry.kind == Entry::set ? static_cast<int>(entry.set_index) : choose_more(entry.script);
      if (chosen < 0) continue;
      ui::clear_work_area();
      take_set(sets[static_cast<size_t>(chosen)]);
      show_current_cypher();
      break;
    }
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
  ui::restore_region(saved);
}

// The box of Show Current Cypher while a set is in use: the set's name and
// the letters the character set holds, thirty to a page.
void show_value_set(const ValueSet& set) {
  const core::Charset charset = core::options().charset;
  std::vector<std::pair<uint8_t, uint32_t>> shown;
  for (const ValueEntry& e : set.entries) {
    const int16_t code = text::code_for(e.character, charset);
    if (code >= 0) shown.emplace_back(static_cast<uint8_t>(code), e.value);
  }
  const Placement placed = value_set_placement(set, charset);
  char line[160];
  std::snprintf(line, sizeof line, "Letters Valued = %d   Not in this Character Set = %d", placed.placed,
                placed.not_placed);
  // A word rule is named beside the character set.
  std::string charset_line = std::string("Character Set = ") + text::charset_name(charset);
  if (set.rule != engine::WordRule::none) charset_line += std::string("   Word Rule = ") + engine::rule_name(set.rule);
  ui::SavedRegion* saved = open_show_box({"Value Set = " + set.title, "Short Name = " + set.name, charset_line, line});
  constexpr size_t kPage = 30;
  for (size_t first = 0;; first += kPage) {
    show_box_clear_letters();
    for (size_t i = first; i < shown.size() && i < first + kPage; ++i) {
      const size_t k = i - first;
      // A cell is nine wide: three digits as always, larger values as
      // many digits as fit, then thousands (k) and millions (M).
      const char c = static_cast<char>(shown[i].first);
      const uint32_t v = shown[i].second;
      if (v <= 999) std::snprintf(line, sizeof line, "[%c = %3.3u]", c, v);
      else if (v <= 99999) std::snprintf(line, sizeof line, "[%c=%5u]", c, v);
      else if (v <= 9999999) std::snprintf(line, sizeof line, "[%c=%4uk]", c, v / 1000);
      else std::snprintf(line, sizeof line, "[%c=%4uM]", c, v / 1000000);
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
