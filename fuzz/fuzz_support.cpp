// The headless machine the fuzz targets run their inputs on.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "dictionary/dictionary.h"
#include "help/help.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "spreadsheet/spreadsheet.h"
#include "startup/main_menu.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/file_select.h"
#include "ui/keys.h"

namespace fs = std::filesystem;

namespace fuzzing {

namespace {

// Stays empty until root() has made the directory, so remove_drive can ask for the path without
// creating one.
std::string& drive_root() {
  static std::string root;
  return root;
}

void remove_drive() {
  std::error_code ec;
  if (!drive_root().empty()) fs::remove_all(drive_root(), ec);
}

// Makes the directory on the first call and returns the same one for the rest of the process;
// mkdtemp replaces the six X's in pattern in place.
const std::string& root() {
  std::string& r = drive_root();
  if (r.empty()) {
    std::string pattern = (fs::temp_directory_path() / "zepfuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    r = pattern;
    // The string in drive_root was constructed by the call above, before this registration, so at
    // exit the handler runs before that string is destroyed.
    std::atexit(remove_drive);
  }
  return r;
}

// Gives back whatever the previous input left loaded, while the pool that
// counted it still exists.
void release_subsystems() {
  text::release_text();
  dictionary::release_dictionary();
  spreadsheet::release_spreadsheet();
  help::release_help_index();
  ui::release_file_list();
  platform::close_all_streams();
}

}  // namespace

void fresh_machine() {
  release_subsystems();
  platform::init_headless();
  std::error_code ec;
  // Only the entries go; the directory itself stays, because root() keeps returning its path and
  // never makes it again.
  for (const auto& entry : fs::directory_iterator(root(), ec)) fs::remove_all(entry.path(), ec);
  fs::create_directories(fs::path(root()) / "ZEPHRAN", ec);
  platform::map_drive('C', root());
  platform::set_current_drive(2);
  platform::headless_set_program_path("C:\\ZEPHRAN\\ZEPWORD.EXE");
  // The whole run state is replaced first; done after the copy below, it would wipe the home
  // directory again.
  core::run_state() = core::RunState{};
  std::strcpy(core::run_state().home_directory, "C:\\ZEPHRAN\\");
  cypher::reset_cypher_state();
  text::values() = text::ValueTables{};
  cypher::apply_letter_values(cypher::BUILTIN_VALUES);
  text::reset_view_positions();
  help::help_state().path = "ZEPHRAN.HLP";
}

// Missing parent directories are made and an older file is replaced whole; size 0 leaves an empty
// file that exists.
void put_file(const std::string& relative, const uint8_t* data, size_t size) {
  fs::path p = fs::path(root()) / relative;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void put_file(const std::string& relative, const std::string& bytes) {
  put_file(relative, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// An empty file also gives "", so only file_exists tells it from a missing one.
std::string get_file(const std::string& relative) {
  std::ifstream in(fs::path(root()) / relative, std::ios::binary);
  if (!in) return std::string();
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& relative) {
  std::error_code ec;
  return fs::exists(fs::path(root()) / relative, ec);
}

// One key in keys makes a script of 65: the key, then 64 Escs. A body that catches ProgramExit
// itself and returns still counts as true.
bool run_with_keys(const std::vector<int>& keys, void (*body)(void*), void* context) {
  std::vector<int> script = keys;
  // Every box and menu closes on Esc; enough of them end any dialog chain.
  for (int i = 0; i < 64; ++i) script.push_back(ui::key::ESC);
  platform::headless_push_keys(script);
  try {
    body(context);
  } catch (const platform::ScriptExhausted&) {
    return false;
  } catch (const platform::ProgramExit&) {
    return false;
  }
  return true;
}

// Aborting, unlike throwing, cannot be caught by a handler in the code under test or by
// run_with_keys.
void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
