// The Setup menu's screens: the "Current System Setup" display, the
// "Directory Configuration Manager" with its directory test and creation of
// missing directories, and "Screen Speed Management".
#include "startup/setup_screens.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "cypher/value_sets.h"
#include "devices/errors.h"
#include "platform/platform.h"
#include "startup/handoff.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace startup {

namespace {

// One less than the 64 bytes of a directory field in the settings record, so a terminating zero
// always fits.
constexpr int kPathLimit = 63;

// Rows are drawn from column 1 at a width of 77, and centring uses that same 77. The two must
// change together, or centred rows would sit off the middle.
void put_row(const std::string& text, int row, bool centred) {
  std::string line = centred ? ui::centre_text(text, 77) : text;
  ui::put_text_reverse(line.c_str(), ui::screen_offset(row, 1), 77);
}

// The pattern must hold exactly one %s and no other conversion, since a single string is passed.
// snprintf cuts a result longer than 159 characters instead of running past the buffer; the
// longest label here plus a 63-character directory stays below that.
std::string format(const char* pattern, const char* value) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

}  // namespace

// Only displays: it reads the settings record, the current character set and the value set, and
// changes none of them. The rows beneath are saved before the frame is drawn and put back on the
// way out, so it can be called over a menu that is still open.
void show_system_setup() {
  const core::Settings& s = core::settings();
  ui::SavedRegion* saved = ui::save_region(2, 0, 23, 79);
  ui::draw_frame(2, 23);
  const std::string six(6, ' ');
  char line[160];

  put_row("[ Current System Setup ]", 3, true);
  // The cast matches the argument to %ld whatever integer type the field has.
  std::snprintf(line, sizeof line, "Current Cypher is %ld", static_cast<long>(s.cypher_number));
  put_row(std::string(s.sound_on ? "Sound is ON" : "Sound is OFF") + six +
              (s.slow_screen == 1 ? "Screen Update is SLOW" : "Screen Update is FAST") + six + line,
          4, true);
  // The port is stored counting from 0 but shown counting from 1: a stored 0 reads LPT1 and a
  // stored 2 reads LPT3.
  std::snprintf(line, sizeof line,
                "Page Length is: %d    Right Margin is: %d    Printer Port is LPT%1.1d:",
                s.page_length, s.right_margin, s.printer_port + 1);
  put_row(line, 5, true);
  put_row(std::string(s.hyphen_mode ? "Hyphen Mode is ON" : "Hyphen Mode is OFF") + six +
              (s.line_feed == 1 ? "Printer Line Feed is ON" : "Printer Line Feed is OFF") + six,
          6, true);
  // The letters texts are read in, and what gives them their values.
  const cypher::ValueSet* set = cypher::current_value_set();
  // There may be no value set in force, so the pointer is tested before its title is read. An
  // overlong title is cut at the end of the line buffer.
  std::snprintf(line, sizeof line, "Character Set is %s (Code Page %d)%sValue Set is %s",
                text::charset_name(text::current_charset()), text::code_page_of(text::current_charset()),
                six.c_str(), set != nullptr ? set->title.c_str() : "None");
  put_row(line, 7, true);
  put_row("Current Default Directory Settings", 8, true);
  put_row("", 9, false);
  put_row(format("Text File \".TXT\" Directory is: %s", s.text_dir), 10, false);
  put_row("", 11, false);
  put_row(format("Dictionary File \".DIC\" Directory is: %s", s.dictionary_dir), 12, false);
  put_row("", 13, false);
  put_row(format("Phrase Report File \".PHR\" Directory is: %s", s.phrase_dir), 14, false);
  put_row("", 15, false);
  put_row(format("Word View Report File \".WV\" Directory is: %s", s.word_view_dir), 16, false);
  put_row("", 17, false);
  put_row(format("Spreadsheet Report File \".SPD\" Directory is: %s", s.spreadsheet_dir), 18,
          false);
  put_row("", 19, false);
  put_row(format("Location of the ZEPEDIT Text Editor is: %s", s.editor_dir), 20, false);
  put_row(std::string(77, '\xC4'), 21, false);
  put_row("Press Any Key to Continue", 22, true);

  // F1 opens the help and then waits for another key, so asking for help does not close the
  // display. Any other key ends it.
  for (;;) {
    int16_t key = ui::read_key();
    if (key == ui::key::F1) {
      ui::open_help("Show Current System Setup");
      continue;
    }
    break;
  }
  ui::restore_region(saved);
}

// Asks for a directory until one is accepted or the user gives up. Returns 1 after storing a new
// path and 0 after a cancel; the field keeps its old contents up to the moment of success. The
// field must have room for 64 bytes, because both places that store a path clear that many.
int edit_directory(const char* title, char* field) {
  ui::SavedRegion* saved = ui::save_region(3, 0, 22, 79);
  std::string centred = ui::centre_text(std::string(title), 77);
  // Every return goes through here, so the saved region is put back on each way out.
  auto leave = [&](int result) {
    ui::restore_region(saved);
    return result;
  };
  for (;;) {
    ui::clear_work_area();
    ui::put_text(centred.c_str(), ui::screen_offset(4, 1), 77);
    ui::put_text("Current Default is:", ui::screen_offset(8, 2), 20);
    ui::put_text_reverse(field, ui::screen_offset(9, 5), 64);
    ui::put_text("New Drive and File Path: (ESC to Cancel)", ui::screen_offset(10, 2), 40);
    // Declared inside the loop so that each new try starts from an empty path, not from the entry
    // just turned down.
    char path[64] = {};
    ui::set_cursor_position(11, 2);
    if (ui::enter_path(path) == 0) return leave(0);

    ui::clear_work_area();
    ui::put_text(centred.c_str(), ui::screen_offset(3, 1), 77);
    ui::put_text("New Drive and File Path is:", ui::screen_offset(6, 2), 27);
    ui::put_text_reverse(path, ui::screen_offset(7, 5), 64);
    int answer = ui::yes_no_dialog("Is this Correct?");
    // An answer of 0 goes back to the path prompt, 1 goes on, and anything else abandons the whole
    // dialog. The question about building a directory further down treats its answers the same
    // way.
    if (answer == 0) continue;
    if (answer != 1) return leave(0);

    std::string dir(path);
    // The stored form ends in a backslash, so a file name can simply be appended: C:\TEXT becomes
    // C:\TEXT\. The length is checked after this step, so 63 characters typed without the
    // backslash grow to 64 and are refused. An empty entry becomes a lone backslash; testing for
    // empty first keeps back() off an empty string.
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    // The field holds 63 characters; a longer directory is refused whole.
    if (dir.size() > static_cast<size_t>(kPathLimit)) {
      ui::message_box({"P R O B L E M", "Can Not Process Request!", "Directory Path is Too Long!",
                       "(63 Characters at Most)"},
                      1, 1);
      continue;
    }
    std::string test = dir + "ZEPHRAN.$$$";
    // A file of the user's that already bears the scratch name is left alone.
    const bool existed = platform::file_attributes(test) >= 0;
    // The directory is tested by opening a scratch file in it for writing. 1 accepts the
    // directory, -1 returns to the prompt without offering to build anything, and any other result
    // is taken as a directory that does not exist.
    int state = devices::file_openable(test.c_str(), "w");
    if (state == 1) {
      if (!existed) devices::remove_or_report(test.c_str());
      // Clearing all 64 bytes first leaves no tail of a longer old path behind. At most 63 are
      // then copied, so the last byte stays zero and ends the string.
      std::memset(field, 0, 64);
      std::memcpy(field, dir.data(), dir.size());
      return leave(1);
    }
    if (state == -1) continue;
    ui::beep();
    answer = ui::yes_no_dialog("Directory Not Found!  Build it?");
    if (answer == 0) continue;
    if (answer != 1) return leave(0);
    // The tree is built from the path without its closing backslash, C:\A\B for C:\A\B\, while the
    // field later receives the form with it.
    std::string tree = dir.substr(0, dir.size() - 1);
    if (devices::make_directory_tree(tree.c_str()) != 0) {
      ui::message_box({"P R O B L E M", " ", "Zephran is unable to Create the",
                       "Requested Sub-Directory", " ", "Please Check System for Possible",
                       "Cause of the Problem", " "},
                      1, 1);
      continue;
    }
    ui::click();
    ui::message_box({"SUB-DIRECTORY CREATION SUCCESSFUL", " ", "You Requested Sub-Directory has",
                     "Been Successfully Created", " "},
                    0, 1);
    std::memset(field, 0, 64);
    std::memcpy(field, dir.data(), dir.size());
    return leave(1);
  }
}

void directory_manager() {
  struct Target {
    char* field;
    const char* title;
  };
  core::Settings& s = core::settings();
  // The order must follow the first six menu entries, because the choice less one is the index.
  // The pointers lead straight into the settings record, so an accepted path is in force at once.
  const Target targets[6] = {
      {s.text_dir, "Set Default Text File \".TXT\" Directory"},
      {s.dictionary_dir, "Set Default Dictionary File \".DIC\" Directory"},
      {s.phrase_dir, "Set Default Phrase File \".PHR\" Directory"},
      {s.word_view_dir, "Set Default Word View Report File \".WV\" Directory"},
      {s.spreadsheet_dir, "Set Default SPREADSHEET Report File \".SPD\" Directory"},
      {s.editor_dir, "Drive and Path Where ZEPEDIT is Found"},
  };
  // Separators take no number of their own: after six directories and a separator, the setup
  // display is choice 7. The empty first entry makes the numbering start at 1.
  const ui::MenuItem sep = ui::separator(29);
  const ui::MenuList items{"",
                           "Default Text Directory       ",
                           "Default Dictionary Directory ",
                           "Default Phrase Directory     ",
                           "Default Word View Directory  ",
                           "Default Spreadsheet Directory",
                           "Location of ZEPEDIT Text Edit",
                           sep,
                           "Show Current System Setup    ",
                           sep,
                           "Return to Main Setup Menu    "};
  ui::MenuPosition position{1, 1};
  for (;;) {
    int choice = ui::choice_dialog(
        {"Directory Configuration Manager", "Select the Directory Type", "Which you Wish to Modify"},
        items, position, 1, 1, 0, 1);
    if (choice >= 1 && choice <= 6) {
      edit_directory(targets[choice - 1].title, targets[choice - 1].field);
      core::settings_change();
      // The text picker starts from the default text directory again.
      if (choice == 1) discard_text_file_pattern();
    } else if (choice == 7) {
      show_system_setup();
    } else {
      return;
    }
  }
}

void screen_speed_manager() {
  core::Settings& s = core::settings();
  if (!ui::is_colour_display()) {
    ui::message_box({"CAN'T CHANGE SCREEN SPEED!", " ", "You are Using a Monochrome Monitor!",
                     "Your Screen Update SPEED is always", "FAST in Monochrome.", " ",
                     "No Changes can be Made to Screen Speed", " "},
                    1, 1);
    // Marked as changed only when the value really differs, so a mere visit here gives
    // save_settings nothing to write.
    if (s.slow_screen != 0) {
      s.slow_screen = 0;
      core::settings_change();
    }
    return;
  }
  // The value picks the highlighted entry below, so anything but 0 or 1 is first brought back to
  // 0, the fast setting.
  if (s.slow_screen > 1) {
    s.slow_screen = 0;
    core::settings_change();
  }
  ui::MenuPosition position{1, static_cast<int16_t>(s.slow_screen + 1)};
  for (;;) {
    // Both texts are padded to 23 characters, the width of the "Currently" line above them, which
    // keeps the word in the middle.
    const char* state = s.slow_screen == 1 ? "         SLOW!         " : "         FAST!         ";
    int choice = ui::choice_dialog({"Screen Speed Management", "This Option allows you to",
                                    "Remove the \"SNOW\" created", "On some Color Monitors.",
                                    "       Currently       ", state},
                                   {"", "FAST Screen Update", "SLOW Screen Update", "Exit Screen Update"},
                                   position, 1, 1, 0, 1);
    if (choice != 1 && choice != 2) return;
    // Entry 1 stores 0 for fast and entry 2 stores 1 for slow. The loop then shows the dialog
    // again with the new state, until the exit entry or a cancel.
    s.slow_screen = choice == 1 ? 0 : 1;
    core::settings_change();
    ui::message_box({"Screen Speed Update", " ", "Screen Speed Change has Been Registered", " "}, 0,
                    1);
  }
}

void charset_manager() {
  static const core::Charset kSets[3] = {core::Charset::latin, core::Charset::hebrew,
                                         core::Charset::greek};
  // The highlight comes from the enum's own number plus one, while the choice is looked up in
  // kSets. The two agree only as long as the enum, the table and the menu entries keep the same
  // order.
  ui::MenuPosition position{1, static_cast<int16_t>(static_cast<int>(text::current_charset()) + 1)};
  for (;;) {
    char state[40];
    std::snprintf(state, sizeof state, "%s (Code Page %d)", text::charset_name(text::current_charset()),
                  text::code_page_of(text::current_charset()));
    int choice = ui::choice_dialog({"Character Set Management", "Choose the Letters", "Your Texts are Written in",
                                    "       Currently       ", ui::centre_text(std::string(state), 23)},
                                   {"", "Latin Character Set ", "Hebrew Character Set", "Greek Character Set ",
                                    "Exit Character Set  "},
                                   position, 1, 1, 0, 1);
    if (choice < 1 || choice > 3) return;
    const core::Charset chosen = kSets[choice - 1];
    // Taken before choose_charset, because the recoding below still needs the set the screen was
    // drawn in.
    const core::Charset before = text::current_charset();
    if (chosen != before) {
      text::choose_charset(chosen);
      // What the screen and the windows under it hold was drawn in the old
      // set's codes: each character is shown as the new set has it (the
      // placeholder where it has none), never as the new set's letter of
      // the same code. An 8-bit text is the exception: its bytes stay and
      // are the new set's letters from now on, on the screen as in its views.
      if (!text::text_loaded() || text::text_from_utf8()) {
        // Codes below 128 are kept as they are. A higher code goes through Unicode: the old set
        // gives its character and the new set that character's code, with a negative result
        // meaning the new set lacks it.
        ui::recode_cells([before, chosen](uint8_t code) -> uint8_t {
          if (code < 128) return code;
          const int16_t now = text::code_for(text::unicode_of(code, before), chosen);
          return now < 0 ? text::kPlaceholder : static_cast<uint8_t>(now);
        });
      }
      // A text read from UTF-8 holds the old set's codes: it is read again
      // in the new set. An 8-bit text keeps its bytes and shows the new
      // set's letters.
      core::RunState& rs = core::run_state();
      if (text::text_loaded() && text::text_from_utf8() && rs.working_text_file[0] != '\0') {
        // A copy, so that the name handed to load_text stays the same even if loading rewrites the
        // field it came from.
        char path[sizeof rs.working_text_file];
        std::memcpy(path, rs.working_text_file, sizeof path);
        text::load_text(path);
        text::reset_view_positions();
      }
    }
    ui::message_box({"Character Set Update", " ", "Character Set Change has Been Registered", " "}, 0, 1);
    // A choice made, the dialog has done its work.
    return;
  }
}

}  // namespace startup
