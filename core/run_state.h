// The run's shared values and the settings record: plain data that every
// subsystem reads, kept below the screen toolkit so that the rules of values,
// words and searches can be linked without any screen code. Everything here
// lives for the whole run; the settings reach ZEPHRAN.CFG at the normal exit
// and before the editor hand-off.
#pragma once

#include <cstdint>
#include <string>

#include "engine/text/charset.h"

namespace core {

constexpr const char* REVISION = "1.11";

// A place in a menu or choice list: item and pull-down entry, from 1.
struct MenuPosition {
  int16_t item;
  int16_t sub;
};

// The settings record, in the order of ZEPHRAN.CFG (418 bytes, little-endian,
// written field by field).
struct Settings {
  int16_t page_length = 66;
  int16_t right_margin = 79;
  int16_t printer_port = 0;
  int16_t line_feed = 1;
  int16_t sound_on = 1;
  int16_t hyphen_mode = 1;
  int32_t cypher_number = 6;
  char spreadsheet_dir[64] = {};
  char dictionary_dir[64] = {};
  char phrase_dir[64] = {};
  char word_view_dir[64] = {};
  char text_dir[64] = {};
  char editor_dir[64] = {};
  // Display bar item, reserved, last Display choice, reserved.
  int16_t display_memory[4] = {1, 0, 1, 0};
  int16_t block_view_choice = 1;
  int16_t line_view_choice = 1;
  uint8_t slow_screen = 0;  // 0 FAST, 1 SLOW
  uint8_t phrase_device_choice = 1;
};
constexpr int SETTINGS_FILE_SIZE = 418;
// The settings file in the home directory, and the work file a save is
// written to before one rename puts it in the file's place; the workbench
// and the installer both write them.
constexpr const char* CONFIG_NAME = "ZEPHRAN.CFG";
constexpr const char* CONFIG_WORK_NAME = "ZEPHRAN.NEW";

// The 418 bytes of a settings record, and the record read back from bytes
// (a short buffer leaves the later fields as they are). The workbench's
// settings file and the installer's first one are both written with these.
std::string settings_bytes(const Settings& s, const char* version = REVISION);
void settings_from_bytes(const std::string& bytes, Settings& s, char version[5]);

// The character set texts are shown, converted and valued in (the engine's).
using Charset = text::Charset;

// The choices beyond the settings record, kept in a file of their own beside
// ZEPHRAN.CFG so that file keeps its layout.
struct Options {
  Charset charset = Charset::latin;
  // Short name of the value set in use; empty while the cypher's values are.
  std::string value_set;
  // Whether the maqaf of a Hebrew text joins the words on its sides.
  bool maqaf_joins = false;
};

// Values of the run shared by the subsystems.
struct RunState {
  Settings settings;
  uint32_t settings_changed = 0;  // raised by every change, never lowered
  Options options;
  uint32_t options_changed = 0;   // likewise, for the options file
  char home_directory[64] = {};   // ends with a backslash, or empty
  char working_text_file[64] = {};
  char working_dictionary_file[64] = {};
  int first_start = 0;
  uint8_t cursor_start_line = 6, cursor_end_line = 7;
  uint32_t memory_baseline = 0;
  MenuPosition menu_position{2, 1};
  MenuPosition display_memory{1, 1};
  char word_view_report_name[76] = {};
};
RunState& run_state();
inline Settings& settings() { return run_state().settings; }
inline void settings_change() { ++run_state().settings_changed; }
inline Options& options() { return run_state().options; }
inline void options_change() { ++run_state().options_changed; }

// True when the allocator has less than 10% of the start-up figure left, or
// fewer than 10000 bytes.
bool memory_low();

}  // namespace core
