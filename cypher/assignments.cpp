// Values for single characters besides the letters: the dialog that sets one,
// the four-page list of every character's value and its printout.
#include <cstdio>
#include <string>

#include "cypher/cypher.h"
#include "devices/printer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace cypher {

namespace {

void write_at(int row, int column, const std::string& text) {
  ui::put_text(text.c_str(), ui::screen_offset(row, column), static_cast<int>(text.size()));
}
void write_reverse_at(int row, int column, const std::string& text) {
  ui::put_text_reverse(text.c_str(), ui::screen_offset(row, column), static_cast<int>(text.size()));
}

// Characters whose value is not the user's to set.
bool reserved(int code) {
  // The check also covers negative codes, so a code that gets past reserved() lies between 33 and
  // 255 and can index the value tables. Space is refused here although the typed-code range starts
  // at 32.
  if (code < 33 || code > 255) return true;  // space, controls, extended keys
  // Apostrophe (39) and hyphen (45).
  if (code == 39 || code == 45) return true;
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// A normal entry is 15 characters, the width of the list's column heading: code 65 with value 1
// gives "[A - 065 = 001]". A value above 999 widens the entry, and even five digits fit the
// buffer. Callers start at code 32, so no zero byte cuts the string short.
std::string entry_text(int code) {
  char entry[32];
  std::snprintf(entry, sizeof entry, "[%c - %3.3d = %-3.3d]", static_cast<char>(code), code,
                text::values().char_value[code]);
  return entry;
}

void refused_box() {
  ui::message_box({"P R O B L E M", "This Character May not be Assigned Another Value!"}, 1, 1);
}

void range_box() {
  ui::message_box({"P R O B L E M", "Character Value is Out Side",
                   "the Acceptable Character Range", "( 32 - 255 )"},
                  1, 1);
}

// What the next pass of the loop in set_char_value asks for: none shows the menu, the other two go
// straight to their prompt.
enum class Mode { none, by_key, by_code };

constexpr const char* SET_TOPIC = "Set a Char to a Value  F6";

}  // namespace

// Runs as one loop steered by mode. A refused character or a cancelled value leaves mode alone, so
// the same prompt returns; a cancelled prompt or an answered confirmation sets it to none, which
// brings back the menu. The loop is left only by break, so the saved screen is restored once at
// the end.
void set_char_value() {
  ui::SavedRegion* saved = ui::save_region(2, 0, 22, 79);
  ui::draw_frame(0, 0);
  Mode mode = Mode::none;
  // Kept outside the loop so that one position record serves every showing of the menu.
  ui::MenuPosition position{1, 1};
  for (;;) {
    ui::clear_work_area();
    if (mode == Mode::none) {
      int choice = ui::choice_dialog(
          {"Set a Specific Character to a Value", "Press ESC to Cancel.",
           "Assign Key Information by:"},
          {"", "Pressing the Character's Key       ", "Entering the Character's Ascii Code",
           "Help on Assigning Character Values ", "Exit and Return to Zephran Menu    "},
          position, 1, 1, 0, 0);
      if (choice == 1) {
        mode = Mode::by_key;
      } else if (choice == 2) {
        mode = Mode::by_code;
      } else if (choice == 3) {
        ui::open_help(SET_TOPIC);
        continue;
      } else if (choice == 4 || choice == ui::key::ESC) {
        break;
      } else {
        ui::beep();
        continue;
      }
    }
    for (int row = 9; row <= 11; ++row) ui::put_text("", ui::screen_offset(row, 1), 77);
    int code = 0;
    if (mode == Mode::by_key) {
      write_at(9, 1, "Press the Character Key");
      write_at(10, 1, "That you want to Assign a Value: ");
      ui::set_cursor_position(10, 34);
      ui::show_cursor();
      code = ui::read_key();
      ui::hide_cursor();
      // Puts the cursor back where the prompt ended, since the shared code below reads its
      // position to place the glyph.
      ui::set_cursor_position(10, 34);
    } else {
      write_at(9, 1, "Enter the Character's ASCII Code (max is 255)");
      write_at(10, 1, "That you want to Assign a Value to: ");
      ui::set_cursor_position(10, 37);
      int typed = ui::enter_number(3);
      if (typed == -1) {
        mode = Mode::none;
        continue;
      }
      // A lower-case code becomes its capital, 97 turning into 65, so the capital is what appears
      // before reserved() refuses it.
      code = typed >= 97 && typed <= 122 ? typed - 32 : typed;
      // 32 passes here and is refused later by reserved(), so 31 brings up the range box and 32
      // the other one.
      if (code < 32 || code > 255) {
        range_box();
        continue;
      }
      // The typed digits start at column 37, so 200 puts " = " at column 40 and the glyph at 43.
      int after = 37 + static_cast<int>(std::to_string(typed).size());
      write_at(10, after, " = ");
      ui::set_cursor_position(10, after + 3);
    }
    int row = 0, column = 0;
    ui::get_cursor_position(row, column);
    // Extended keys lie above 255 and have no glyph to draw.
    if (code >= 0 && code <= 255) {
      char glyph[2] = {static_cast<char>(code), 0};
      ui::put_text(glyph, ui::screen_offset(row, column), 1);
    }
    // Tested before reserved(), so that ESC cancels the prompt and does not count as a refused
    // character. A typed code is a plain number, hence the test of mode.
    if (mode == Mode::by_key && code == ui::key::ESC) {
      mode = Mode::none;
      continue;
    }
    if (mode == Mode::by_key && code == ui::key::F1) {
      ui::open_help(SET_TOPIC);
      break;
    }
    if (reserved(code)) {
      refused_box();
      continue;
    }
    char line[64];
    std::snprintf(line, sizeof line, "Current Value Assignment is: %d",
                  text::values().char_value[code]);
    write_at(12, 1, line);
    write_at(13, 1, "Enter the Character's New Numeric Value: ");
    ui::set_cursor_position(13, 42);
    int value = ui::enter_number(3);
    if (value == -1) continue;
    ui::clear_work_area();
    std::snprintf(line, sizeof line, "%c = %d  is this correct?", static_cast<char>(code), value);
    if (ui::yes_no_dialog(line) == 1) {
      // Both tables take the same number, zero included, and must stay in step. Only the values in
      // memory change here.
      text::values().char_value[code] = static_cast<uint16_t>(value);
      text::values().word_char[code] = static_cast<uint16_t>(value);
    }
    mode = Mode::none;
  }
  ui::restore_region(saved);
}

void list_assignments() {
  constexpr const char* TOPIC = "List Char Assignments  F5";
  ui::SavedRegion* saved = ui::save_region(2, 0, 22, 79);
  ui::draw_frame(0, 0);
  // Four pages of four columns by 14 rows make 224 entries, exactly codes 32 to 255.
  for (int page = 0; page < 4; ++page) {
    ui::clear_work_area();
    std::string title = ui::centre_text("Character Value Assignments", 77);
    ui::put_text(title.c_str(), ui::screen_offset(3, 1), 77);
    for (int c = 0; c < 4; ++c) {
      int column = 3 + 19 * c;
      write_reverse_at(5, column, "chr  ASCII  val");
      // Codes run down each column before moving right: page 1, column 2, row 3 (all from 0) is 32
      // + 56 + 28 + 3 = 119, and the last cell of page 3 is 255.
      for (int r = 0; r < 14; ++r) write_reverse_at(6 + r, column, entry_text(32 + page * 56 + c * 14 + r));
    }
    if (page < 3) {
      write_at(21, 1, "Press ENTER to Continue...");
      write_at(22, 1, "(ESC to Cancel)");
      int key = 0;
      for (;;) {
        key = ui::read_key();
        if (key == ui::key::F1) {
          ui::open_help(TOPIC);
          continue;
        }
        if (key == ui::key::ENTER || key == ui::key::ESC) break;
      }
      // The break above leaves only the key loop; this one ends the paging, and the screen is
      // still restored below.
      if (key == ui::key::ESC) break;
    } else {
      write_at(20, 1, "Press Any Key to Exit...");
      while (ui::read_key() == ui::key::F1) ui::open_help(TOPIC);
    }
  }
  ui::restore_region(saved);
}

void print_char_assignments() {
  ui::SavedRegion* saved = ui::save_region(3, 0, 21, 79);
  ui::clear_work_area();
  ui::message_box({"WARNING!", " ", "When Printing the Listing to a Printer",
                   "it is necessary that your Printer", "produce a Faithful Reproduction of the",
                   "IBM Character Set.  Some printers use", "the Special Characters above ASCII 127",
                   "as Instruction Characters and this will", "Produce Unexpected Results.", " "},
                  0, 1);
  ui::MenuPosition position{1, 1};
  for (;;) {
    int choice = ui::choice_dialog(
        {"Character Assignmemt Print Options", "Do you Want to Print the",
         " Character Assignment List?"},
        {"", "Yes ", "NO  ", "General Help", "Abort Request"}, position, 1, 1, 0, 0);
    if (choice == 3) {
      ui::open_help("Print Char Assignments");
      continue;
    }
    // "NO", "Abort Request" and any other result besides Yes and Help end here with nothing
    // printed.
    if (choice != 1) {
      ui::restore_region(saved);
      return;
    }
    break;
  }
  ui::clear_work_area();
  write_at(5, 1, "Printing Character List");
  write_at(6, 1, "    Please Wait...     ");
  for (int code = 32; code <= 255; ++code) {
    std::string piece = entry_text(code) + "    ";
    bool sent = devices::print_text(piece.c_str()) == 1;
    // Ends a line after every fourth entry, first at code 35 and last at 255, giving 56 full
    // lines.
    if (sent && (code - 31) % 4 == 0) sent = devices::print_text("\n") == 1;
    if (!sent) {
      // The print job is closed even after a failed send; its result no longer matters because the
      // function gives up anyway.
      devices::end_printing();
      ui::restore_region(saved);
      return;
    }
  }
  // Closing the job can fail too, and then "Finished!" is not shown.
  if (!devices::end_printing()) {
    ui::restore_region(saved);
    return;
  }
  write_reverse_at(11, 1, "       Finished!       ");
  write_reverse_at(12, 1, "Press Any Key to Exit...");
  ui::click();
  ui::read_key();
  ui::restore_region(saved);
}

}  // namespace cypher
