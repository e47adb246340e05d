// Reading and writing ZEPHRAN.CFG: the 418-byte little-endian layout of the
// settings record, its defaults, the rebuild of a missing or older file, and
// a save that never leaves a half-written file behind.
#include "startup/settings.h"

#include <cstring>

#include "devices/errors.h"
#include "platform/platform.h"
#include "startup/main_menu.h"
#include "startup/options.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/windows.h"

namespace startup {

namespace {

using core::CONFIG_NAME;
using core::CONFIG_WORK_NAME;
constexpr int DIR_SIZE = 64;

std::string home_path(const char* name) { return std::string(core::run_state().home_directory) + name; }

void copy_home_into(char* field) {
  std::memset(field, 0, DIR_SIZE);
  const char* home = core::run_state().home_directory;
  std::memcpy(field, home, strnlen(home, DIR_SIZE - 1));
}

// The Display memory of the run and the two words of it the file keeps.
void display_memory_to_record() {
  core::RunState& rs = core::run_state();
  rs.settings.display_memory[0] = rs.display_memory.item;
  rs.settings.display_memory[2] = rs.display_memory.sub;
}
void display_memory_from_record() {
  core::RunState& rs = core::run_state();
  rs.display_memory.item = rs.settings.display_memory[0];
  rs.display_memory.sub = rs.settings.display_memory[2];
}

// Writes the record to the work file and puts it in place of the old one.
// Any failure shows its box and leaves the old file as it was.
void write_settings_file(const std::string& path) {
  const std::string work = home_path(CONFIG_WORK_NAME);
  const std::string bytes = core::settings_bytes(core::settings());

  // A file the user made read-only is refused as DOS refuses it, not
  // replaced behind the user's back.
  const int attributes = platform::file_attributes(path);
  if (attributes >= 0 && (attributes & (platform::kReadOnly | platform::kDirectory))) {
    devices::report_dos_error(5);
    return;
  }
  if (attributes >= 0) {
    platform::Stream* probe = devices::open_or_report(path.c_str(), "r+b");
    if (!probe) return;
    platform::close_stream(probe);
  }

  // One rename over the old file: a failure, or a crash at any moment,
  // leaves the old file or the new one under its name, never neither.
  devices::save_or_report(work.c_str(), path.c_str(), bytes);
}

// A save cut off after its work file was complete but before the rename (a
// crash, a power cut) leaves the newer record in ZEPHRAN.NEW: it takes the
// old file's place. A work file that is not a whole record of this revision
// is what a save cut off while writing leaves; the old file stays.
void recover_interrupted_save(const std::string& path) {
  const std::string work = home_path(CONFIG_WORK_NAME);
  if (platform::file_attributes(work) < 0) return;
  platform::Stream* in = platform::open_stream(work, "rb");
  if (!in) return;
  std::string bytes(core::SETTINGS_FILE_SIZE + 1, '\0');
  const size_t got = platform::read_stream(in, bytes.data(), bytes.size());
  const bool failed = platform::stream_error(in);
  platform::close_stream(in);
  const bool whole = !failed && got == core::SETTINGS_FILE_SIZE && std::memcmp(bytes.data(), core::REVISION, 4) == 0;
  if (!whole || platform::replace_file(work, path) != 0) platform::remove_file(work);
}

// Values no setup screen can produce (a damaged or hand-made file) would
// mislead the printer, the reports and the view menus; they fall back to
// their defaults. Every value a screen can set passes unchanged.
void repair_out_of_range(core::Settings& s) {
  bool repaired = false;
  auto fix16 = [&](int16_t& field, int lowest, int highest, int16_t fallback) {
    if (field < lowest || field > highest) {
      field = fallback;
      repaired = true;
    }
  };
  fix16(s.page_length, 40, 132, 66);
  fix16(s.right_margin, 10, 999, 79);
  fix16(s.printer_port, 0, 2, 0);
  fix16(s.block_view_choice, 1, 3, 1);
  fix16(s.line_view_choice, 1, 3, 1);
  if (s.slow_screen > 1) {
    s.slow_screen = 0;
    repaired = true;
  }
  if (s.phrase_device_choice < 1 || s.phrase_device_choice > 3) {
    s.phrase_device_choice = 1;
    repaired = true;
  }
  // The Display memory belongs to the Display bar item and one of its four
  // choices. Another item would make the menu bar put that pull-down's
  // highlight back after every Esc, so Esc could never leave it.
  fix16(s.display_memory[0], 1, 1, 1);
  fix16(s.display_memory[2], 1, 4, 1);
  if (repaired) core::settings_change();
}

}  // namespace

int reset_directory(char* field, int full) {
  if (full == 1 || field[0] == '\0' || devices::directory_usable(field) != 1) {
    copy_home_into(field);
    return 1;
  }
  return 0;
}

void reset_settings(int full) {
  core::RunState& rs = core::run_state();
  core::Settings& s = rs.settings;
  for (char* dir : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    reset_directory(dir, full);
  s.sound_on = 1;
  s.hyphen_mode = 1;
  s.cypher_number = 6;
  s.page_length = 66;
  s.right_margin = 79;
  s.printer_port = 0;
  rs.menu_position = {2, 1};
  rs.display_memory = {1, 1};
  display_memory_to_record();
  core::settings_change();
}

void load_settings() {
  core::RunState& rs = core::run_state();
  core::Settings& s = rs.settings;
  const std::string path = home_path(CONFIG_NAME);

  devices::install_critical_handler();
  recover_interrupted_save(path);
  platform::Stream* in = platform::open_stream(path, "rb");
  devices::critical_error().pending = 0;  // a drive that is not ready counts as a missing file
  if (!in) {
    reset_settings(1);
    s.slow_screen = 0;
    core::settings_change();
    ui::message_box({"P R O B L E M", "Your ZEPHRAN.CFG", "File is missing!", " ", "One Will be Built With All",
                     "ZEPHRAN System Defaults Reset.", " ", "If You have Previously Setup",
                     "The System Defaults it Will be", "Necessary to Re-Set them Again",
                     "If they were Different from the", "Normal Default Settings"},
                    1, 1);
    devices::remove_critical_handler();
    core::settings_change();
    save_settings();
    return;
  }

  // Only the record's own bytes are looked at; a longer file is read as far
  // as the record goes, a shorter one leaves the later fields as they are.
  std::string bytes(core::SETTINGS_FILE_SIZE, '\0');
  const size_t got = platform::read_stream(in, bytes.data(), bytes.size());
  bytes.resize(got);
  char version[5];
  display_memory_to_record();
  core::settings_from_bytes(bytes, s, version);
  display_memory_from_record();
  devices::close_or_report(in);
  devices::remove_critical_handler();

  if (std::memcmp(version, core::REVISION, 4) != 0 || got < 4) {
    // The old file is not deleted first: the save below replaces it whole,
    // so a failed save leaves it in place rather than no file at all.
    s.slow_screen = 0;
    core::settings_change();
    s.sound_on = 1;
    ui::message_box({"P R O B L E M", "Your ZEPHRAN.CFG", "is NOT Compatible With This", "Revision of ZEPHRAN!", " ",
                     "A New One Will be Built!", "An Attempt Will be Made to", "Preserve your Previous",
                     "ZEPHRAN System Defaults.", " ", "If You have Previously Setup",
                     "The System Defaults it May be", "Necessary to Re-Set them Again",
                     "If they were Different from the", "New System Default Settings"},
                    1, 1);
    reset_settings(0);
    core::settings_change();
    save_settings();
  }

  repair_out_of_range(s);
  display_memory_from_record();
  // The menu's toggles show these two as they are now.
  if (s.sound_on != 0) s.sound_on = 1;
  if (s.hyphen_mode == 1) {
    text::set_hyphen_mode(1);
  } else {
    s.hyphen_mode = 0;
    text::set_hyphen_mode(0);
  }
}

void save_settings() {
  save_options();
  if (core::run_state().settings_changed == 0) return;
  display_memory_to_record();
  devices::install_critical_handler();
  write_settings_file(home_path(CONFIG_NAME));
  devices::remove_critical_handler();
}

}  // namespace startup
