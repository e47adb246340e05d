// The first ZEPHRAN.CFG of an installation: the workbench's settings record
// with the installer's values and the directories of the chosen layout.
#include <cstring>

#include "installer/file_lists.h"
#include "installer/installer.h"
#include "platform/platform.h"
#include "startup/settings.h"

namespace installer {

namespace {

void set_folder(char* field, const std::string& value) {
  std::memset(field, 0, 64);
  std::strncpy(field, value.c_str(), 63);
}

}  // namespace

startup::Settings first_settings() {
  const InstallerState& s = state();
  startup::Settings out;
  out.page_length = 66;
  out.right_margin = 79;
  out.printer_port = 0;
  out.line_feed = 1;
  out.sound_on = 1;
  out.hyphen_mode = 1;
  out.cypher_number = 6;
  set_folder(out.spreadsheet_dir, s.spreadsheet_dir);
  set_folder(out.dictionary_dir, s.dictionary_dir);
  set_folder(out.phrase_dir, s.phrase_dir);
  set_folder(out.word_view_dir, s.word_view_dir);
  set_folder(out.text_dir, s.text_dir);
  set_folder(out.editor_dir, s.editor_dir);
  // The Display bar item and the last Display choice; the two reserved
  // words between them are 0 in a new file.
  out.display_memory[0] = 1;
  out.display_memory[1] = 0;
  out.display_memory[2] = 1;
  out.display_memory[3] = 0;
  out.block_view_choice = 1;
  out.line_view_choice = 1;
  out.slow_screen = s.slow_screen;
  out.phrase_device_choice = 1;
  return out;
}

void write_first_configuration(const std::string& home) {
  const std::string path = home + CONFIG_NAME;
  const std::string bytes = startup::settings_bytes(first_settings(), "1.11");
  platform::Stream* file = platform::open_stream(path, "wb");
  if (!file) {
    step_failed("Can Not Write " + path);
    return;
  }
  bool written = platform::write_stream(file, bytes.data(), bytes.size()) == bytes.size();
  if (platform::close_stream(file) != 0) written = false;
  if (!written) {
    platform::remove_file(path);
    step_failed("Can Not Write " + path);
  }
}

}  // namespace installer
