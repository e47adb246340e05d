// The entries the main menu's Display pull-down and the Text Process
// Selection Menu of Block View and Line View call.
#include "spreadsheet/spreadsheet.h"

#include <cstdio>

#include "cypher/value_sets.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace spreadsheet {

// Without a sheet it beeps, resets the sheet to its empty state and explains; otherwise the viewer
// gets the line limit and width that build_only stored. The result is 0 either way.
int spreadsheet_viewer() {
  if (!spreadsheet_exists()) {
    ui::beep();
    release_spreadsheet();
    ui::message_box({"P R O B L E M", "A Spreadsheet has not yet been", "Created at this time", " ",
                     "You must first Create a", "Spreadsheet in either Block View", "or Line View"},
                    1, 1);
    return 0;
  }
  view_spreadsheet(sheet().line_limit, sheet().total_width);
  return 0;
}

int word_view_display() {
  if (!spreadsheet_exists()) {
    ui::beep();
    release_spreadsheet();
    ui::message_box({"P R O B L E M", "Word View Requires that a", "Spreadsheet first be Created", " ",
                     "You must first Create a", "Spreadsheet in either Block View", "or Line View",
                     "And then Select Word View", " ", "Word View Buffers which were Created",
                     "Directly from Block View", "May Not be Viewed Outside of Block View",
                     "(see Help on \"Block View\" for more", " Details)."},
                    1, 1);
    return 0;
  }
  const Spreadsheet& s = sheet();
  // lines[0] is no display line: its indent field holds the low 16 bits of the passage total, so a
  // total of 70000 is shown as 4464.
  char value[16];
  std::snprintf(value, sizeof value, "%u", static_cast<unsigned>(static_cast<uint16_t>(s.lines[0].indent)));
  const std::string header = cypher::word_view_header_text(value, s.build_cypher, s.build_value_set, "    ESC to Exit");
  const int32_t length = s.total_width;
  int count = build_word_view(s.word_line, line_text(2, 0, static_cast<size_t>(length)), length,
                              s.cell_width);
  // The sheet's cypher, cycle and value set are those it was built with, so the reports stay right
  // after the user picks another cypher.
  if (count != 0) {
    word_view_buffer().report_cypher = s.build_cypher;
    word_view_buffer().report_cycle = s.build_cycle;
    word_view_buffer().report_value_set = s.build_value_set;
    word_view(count, header, value);
  }
  free_word_view();
  return 0;
}

int word_view_passage(const char* passage) { return word_view_direct(passage); }

}  // namespace spreadsheet
