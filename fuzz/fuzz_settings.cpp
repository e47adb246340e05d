// Fuzz target: ZEPHRAN.CFG as the workbench reads it at start-up. Whatever
// the file holds, the settings in force afterwards lie in the ranges the
// setup screens can produce, every directory field is terminated, and the
// file left on disk is the user's own or a whole new record.
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "fuzz_support.h"
#include "startup/settings.h"
#include "startup/setup_screens.h"

namespace {

bool terminated(const char* field) { return std::memchr(field, 0, 64) != nullptr; }

void check_directories(const core::Settings& s) {
  for (const char* dir : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir,
                          s.editor_dir})
    fuzzing::require(terminated(dir), "directory field without a terminator");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The record decoder on its own, as the installer uses it.
  core::Settings decoded;
  char version[5];
  core::settings_from_bytes(bytes, decoded, version);
  check_directories(decoded);
  fuzzing::require(version[4] == '\0', "revision without a terminator");
  if (size >= static_cast<size_t>(core::SETTINGS_FILE_SIZE)) {
    fuzzing::require(core::settings_bytes(decoded, version).size() ==
                         static_cast<size_t>(core::SETTINGS_FILE_SIZE),
                     "record re-encoded to a different size");
  }

  fuzzing::fresh_machine();
  fuzzing::put_file("ZEPHRAN/ZEPHRAN.CFG", data, size);
  if (!fuzzing::run_with_keys({}, [] { startup::load_settings(); })) return 0;

  const core::Settings& s = core::settings();
  check_directories(s);
  fuzzing::require(s.page_length >= 40 && s.page_length <= 132, "page length out of range");
  fuzzing::require(s.right_margin >= 10 && s.right_margin <= 999, "right margin out of range");
  fuzzing::require(s.printer_port >= 0 && s.printer_port <= 2, "printer port out of range");
  fuzzing::require(s.block_view_choice >= 1 && s.block_view_choice <= 3, "Block View choice out of range");
  fuzzing::require(s.line_view_choice >= 1 && s.line_view_choice <= 3, "Line View choice out of range");
  fuzzing::require(s.slow_screen <= 1, "screen mode out of range");
  fuzzing::require(s.phrase_device_choice >= 1 && s.phrase_device_choice <= 3, "phrase device out of range");
  fuzzing::require(s.sound_on == 0 || s.sound_on == 1, "sound flag out of range");
  fuzzing::require(s.hyphen_mode == 0 || s.hyphen_mode == 1, "hyphen flag out of range");

  // Nothing but the user's file or a whole record is ever left behind.
  const std::string after = fuzzing::get_file("ZEPHRAN/ZEPHRAN.CFG");
  fuzzing::require(after == bytes || after.size() == static_cast<size_t>(core::SETTINGS_FILE_SIZE),
                   "settings file left neither as it was nor whole");
  fuzzing::require(!fuzzing::file_exists("ZEPHRAN/ZEPHRAN.NEW"), "work file of the save left behind");

  // The setup screen shows every value of the record.
  fuzzing::run_with_keys({}, [] { startup::show_system_setup(); });

  // A saved record reads back as the settings in force.
  core::run_state().settings_changed = 1;
  if (!fuzzing::run_with_keys({}, [] { startup::save_settings(); })) return 0;
  const std::string saved = fuzzing::get_file("ZEPHRAN/ZEPHRAN.CFG");
  fuzzing::require(saved == core::settings_bytes(core::settings()), "saved record differs from the settings");
  return 0;
}
