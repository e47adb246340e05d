// The hand-off file ZEPTALK.$$$ that asks the menu manager to run the editor,
// its reading after the restart, and the "Edit Text Options" screen.
#include "startup/handoff.h"

#include <cstring>
#include <string>

#include "core/run_state.h"
#include "devices/errors.h"
#include "platform/platform.h"
#include "startup/settings.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/file_select.h"
#include "ui/windows.h"

namespace startup {

namespace {

constexpr int kPathLimit = 63;  // characters of a 64-byte path buffer

struct HandoffState {
  char pattern[64] = {};
  bool pattern_set = false;
};
HandoffState& handoff_state() {
  static HandoffState state;
  return state;
}

std::string handoff_file() { return std::string(core::run_state().home_directory) + "ZEPTALK.$$$"; }

void problem(const ui::LineArray& lines) { ui::message_box(lines, 1, 1); }

void path_too_long_box() {
  problem({"P R O B L E M", "Can Not Process Request!", "File Path is Too Long!",
           "(63 Characters at Most)"});
}

std::string with_backslash(const char* dir) {
  std::string d(dir);
  if (d.empty() || d.back() != '\\') d += '\\';
  return d;
}

[[noreturn]] void end_for_editor() {
  ui::clear_screen();
  platform::exit_program(0);
}

// The Create path: asks a new name until one is handed off or the user
// leaves; false to go back to the options.
bool create_new_text() {
  ui::MenuPosition exists_choice{1, 1};
  for (;;) {
    ui::clear_work_area();
    ui::put_text("Enter a New File Name", ui::screen_offset(4, 1), 73);
    ui::put_text("(without file extension): ", ui::screen_offset(5, 1), 26);
    char name[9] = {};
    ui::set_cursor_position(5, 27);
    if (ui::enter_file_name(name, 9) == 0) return false;
    std::string full = with_backslash(core::settings().text_dir) + name + ".TXT";
    ui::put_text_reverse(full.c_str(), ui::screen_offset(5, 43), static_cast<int>(full.size()));
    if (full.size() > static_cast<size_t>(kPathLimit)) {
      path_too_long_box();
      return false;
    }
    int state = devices::file_openable(full.c_str(), "r");
    if (state == -1) return false;
    if (state == 1) {
      int answer = ui::choice_dialog({"File Exists", "Select one of the Following"},
                                     {"", "Overwrite File - Erase  ", "Edit File - Do Not Erase"},
                                     exists_choice, 1, 1, 1, 0);
      if (answer == 1) {
        platform::Stream* s = devices::open_or_report(full.c_str(), "w");
        if (!s) return false;
        platform::write_text(s, "\n");
        if (devices::close_or_report(s) != 0) return false;
      } else if (answer != 2) {
        return false;
      }
    }
    if (new_text_path(name)) end_for_editor();
  }
}

}  // namespace

int write_handoff(const char* path) {
  if (std::strlen(path) > static_cast<size_t>(kPathLimit)) {
    path_too_long_box();
    return 0;
  }
  std::string file = handoff_file();
  platform::Stream* s = devices::open_or_report(file.c_str(), "wb");
  if (!s) {
    problem({"P R O B L E M", "Can Not Process Request!", "File Error!"});
    return 0;
  }
  size_t n = std::strlen(path);
  bool written = platform::write_stream(s, path, n) == n;
  if (devices::close_or_report(s) != 0 || !written) {
    // A half-written request must not reach the menu manager.
    platform::remove_file(file);
    problem({"P R O B L E M", "Can Not Process Request!", "File Error!"});
    return 0;
  }
  return 1;
}

int read_handoff(char* path) {
  path[0] = '\0';
  std::string file = handoff_file();
  // Started for a returning edit but nothing was handed off: start normally.
  if (platform::file_attributes(file) < 0) return 0;
  platform::Stream* s = devices::open_or_report(file.c_str(), "rb");
  if (!s) return 0;
  char buffer[kPathLimit + 2] = {};
  size_t n = platform::read_stream(s, buffer, kPathLimit + 1);
  devices::close_or_report(s);
  devices::remove_or_report(file.c_str());
  // The first line only: a line end written by another program is not part
  // of the path, nor anything after it.
  size_t length = 0;
  while (length < n && buffer[length] != '\r' && buffer[length] != '\n' && buffer[length] != 0)
    ++length;
  if (length > static_cast<size_t>(kPathLimit)) {
    path_too_long_box();
    return 0;
  }
  std::memcpy(path, buffer, length);
  path[length] = '\0';
  return static_cast<int>(length);
}

int new_text_path(const char* name) {
  std::string full = with_backslash(core::settings().text_dir) + name + ".TXT";
  return write_handoff(full.c_str());
}

void set_text_file_pattern_from(const char* path) {
  HandoffState& st = handoff_state();
  std::string p(path);
  size_t slash = p.find_last_of('\\');
  std::string pattern = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + "*.*";
  // A directory too long for the pattern leaves the picker at text_dir.
  if (pattern.size() > static_cast<size_t>(kPathLimit)) {
    st.pattern_set = false;
    return;
  }
  std::memset(st.pattern, 0, sizeof st.pattern);
  std::memcpy(st.pattern, pattern.data(), pattern.size());
  st.pattern_set = true;
}

char* text_file_pattern() {
  HandoffState& st = handoff_state();
  return st.pattern_set ? st.pattern : nullptr;
}

void discard_text_file_pattern() { handoff_state().pattern_set = false; }

void edit_text_file() {
  ui::SavedRegion* saved = ui::save_region(3, 0, 22, 79);
  core::settings_change();
  save_settings();
  ui::MenuPosition position{1, 1};
  for (;;) {
    ui::clear_work_area();
    bool have_text = core::run_state().working_text_file[0] != '\0';
    ui::MenuList items{""};
    if (have_text) items.push_back("Edit Current Text File");
    items.push_back("Select a Text File    ");
    items.push_back("Create a New Text File");
    position.sub = 1;
    int choice = ui::choice_dialog({"Edit Text Options:", "(ESC - Cancel Text Edit Option)"}, items,
                                   position, 1, 1, 0, 0);
    if (choice < 1 || choice > static_cast<int>(items.size()) - 1) {
      ui::restore_region(saved);
      return;
    }
    // Without a current text the other two keep their numbers 2 and 3.
    if (!have_text) ++choice;
    if (choice == 1) {
      if (write_handoff(core::run_state().working_text_file)) end_for_editor();
      continue;
    }
    if (choice == 2) {
      ui::clear_work_area();
      char pattern[64] = {};
      std::string p = with_backslash(core::settings().text_dir) + "*.*";
      if (p.size() > static_cast<size_t>(kPathLimit)) {
        path_too_long_box();
        continue;
      }
      std::memcpy(pattern, p.data(), p.size());
      int r = ui::select_file(pattern);
      if (r == -2) {
        ui::clear_work_area();
        ui::release_file_list();
        ui::restore_region(saved);
        return;
      }
      if (r == -1) {
        ui::release_file_list();
        problem({"P R O B L E M", "Can Not Process Request!", "File Not Found!"});
        ui::restore_region(saved);
        return;
      }
      ui::clear_work_area();
      char chosen[80] = {};
      ui::selected_file_path(chosen);
      ui::release_file_list();
      if (write_handoff(chosen)) end_for_editor();
      // The request could not be written: the user stays in the workbench.
      ui::restore_region(saved);
      return;
    }
    if (!create_new_text()) continue;
  }
}

}  // namespace startup
