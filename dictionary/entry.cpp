// The Zephran pull-down: choosing a working dictionary, creating a new one,
// and the checks in front of printing and merging.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "devices/errors.h"
#include "dictionary/dictionary.h"
#include "platform/platform.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/file_select.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace dictionary {

namespace {

constexpr const char* kExtension = ".DIC";
// The scratch name a new dictionary is made under.
constexpr const char* kScratchName = "ZEPSAVE.$$$";

// A working file name shorter than four characters counts as none.
bool named(const char* name) { return name != nullptr && std::strlen(name) >= 4; }

// The dictionary directory with a backslash after it unless it has one.
std::string directory_prefix() {
  const core::Settings& s = core::settings();
  std::string dir(s.dictionary_dir, strnlen(s.dictionary_dir, sizeof s.dictionary_dir));
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

void path_too_long_box() {
  ui::message_box({"P R O B L E M", "Can Not Process Request!", "Path Too Long!"}, 1, 1);
}

void put_at(int row, int column, const char* text) {
  ui::put_text(text, ui::screen_offset(row, column), static_cast<int>(std::strlen(text)));
}

bool working_text_present() {
  const core::RunState& rs = core::run_state();
  if (rs.working_text_file[0] == '\0' || !text::text_loaded() || text::text_buffer().line_count <= 1) {
    ui::message_box({"P R O B L E M", "A Working Text File has not been", "selected at this time.", " ",
                     "You must first select a working", "Text File"},
                    1, 1);
    return false;
  }
  return true;
}

void copy_path(char* target, const std::string& path) {
  std::snprintf(target, 64, "%s", path.c_str());
}

}  // namespace

int select_dictionary(char* target) {
  const std::string pattern = directory_prefix() + "*" + kExtension;
  if (pattern.size() > static_cast<size_t>(ui::kPatternLength)) {
    path_too_long_box();
    return -2;
  }
  char buffer[64] = {};
  copy_path(buffer, pattern);
  // The list of a directory always holds its parent entry, so a directory
  // without any dictionary would still show a page to choose from: look for
  // a dictionary first, so that "none exists" is said (and creating one can
  // be offered). Anything else the look finds (a drive that is not ready, a
  // missing directory) the selection itself reports.
  platform::FindData probe;
  const int found = platform::find_first(buffer, 0, probe);
  int result;
  if (found == 2 || found == 18)
    result = -1;
  else
    result = ui::select_file(buffer);
  if (result == -2) {
    ui::release_file_list();
    return -2;
  }
  if (result != 0) {
    ui::release_file_list();
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "No Dictionary File was Found!"}, 1, 1);
    return -1;
  }
  char chosen[64] = {};
  ui::selected_file_path(chosen);
  ui::release_file_list();
  if (chosen[0] == '\0') return -2;
  copy_path(target, chosen);
  return 1;
}

int select_dictionary_file() { return select_dictionary(core::run_state().working_dictionary_file); }

int build_new_dictionary(char* target) {
  ui::clear_work_area();
  put_at(4, 1, "Enter a New Dictionary File Name");
  put_at(5, 1, "(without file extension): ");
  char name[9] = {};
  ui::set_cursor_position(5, 27);
  if (ui::enter_file_name(name, sizeof name) <= 0 || name[0] == '\0') return -1;

  const std::string path = directory_prefix() + name + kExtension;
  if (path.size() > static_cast<size_t>(ui::kPatternLength)) {
    path_too_long_box();
    return -1;
  }
  const int exists = devices::file_openable(path.c_str(), "r");
  if (exists < 0) return -1;
  if (exists == 1) {
    ui::beep();
    char question[40];
    std::snprintf(question, sizeof question, "File %s%s exists!  Overwrite?", name, kExtension);
    if (ui::yes_no_dialog(question) != 1) return -1;
  }
  // The new file is made under a scratch name and takes its own only when it
  // is whole: a failed build leaves no empty dictionary, and an existing one
  // the user agreed to overwrite stays until the new one is in place.
  const std::string scratch = directory_prefix() + kScratchName;
  platform::Stream* stream = devices::open_or_report(scratch.c_str(), "w");
  bool made = stream != nullptr;
  if (made) {
    devices::install_critical_handler();
    made = platform::write_text(stream, "\n") >= 0;
    devices::remove_critical_handler();
    made = devices::close_or_report(stream) == 0 && made;
    made = made && devices::replace_or_report(scratch.c_str(), path.c_str()) == 0;
    if (!made) platform::remove_file(scratch);
  }
  if (!made) {
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "File Error!"}, 1, 1);
    return -1;
  }
  copy_path(target, path);
  return 0;
}

namespace {

// An item's screen: the work area cleared for it and given back after.
struct ItemScreen {
  ui::SavedRegion* saved = ui::save_region(3, 0, 22, 79);
  ItemScreen() { ui::clear_work_area(); }
  ~ItemScreen() { ui::restore_region(saved); }
  ItemScreen(const ItemScreen&) = delete;
  ItemScreen& operator=(const ItemScreen&) = delete;
};

}  // namespace

void select_dictionary_item() {
  ItemScreen screen;
  select_dictionary(core::run_state().working_dictionary_file);
}

void print_dictionary_item() {
  ItemScreen screen;
  char* working = core::run_state().working_dictionary_file;
  if (!named(working) && select_dictionary(working) != 1) {
    ui::message_box({"P R O B L E M", "No Working Dictionary has been", "selected at this time.", " ",
                     "You must first select a working", "Dictionary File"},
                    1, 1);
    return;
  }
  print_dictionary(working);
}

void print_text_item() {
  ItemScreen screen;
  if (!working_text_present()) return;
  word_list_options(text::text_buffer().text_lines, text::text_buffer().line_count);
}

void add_text_item() {
  ItemScreen screen;
  if (!working_text_present()) return;
  char* working = core::run_state().working_dictionary_file;
  if (!named(working) && select_dictionary(working) == -1) {
    // Any answer but NO (Esc too) goes on to the name prompt.
    if (ui::yes_no_dialog("Create a New Dictionary File?") != 0) build_new_dictionary(working);
  }
  ui::clear_work_area();
  merge_text_into_dictionary(working, text::text_buffer().text_lines, text::text_buffer().line_count);
}

void build_dictionary_item() {
  ItemScreen screen;
  build_new_dictionary(core::run_state().working_dictionary_file);
}

}  // namespace dictionary
