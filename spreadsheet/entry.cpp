// Entries of the spreadsheet subsystem used by the views and the menu.
#include "spreadsheet/spreadsheet.h"

#include "ui/windows.h"

namespace spreadsheet {

namespace {
int not_built() {
  ui::message_box({"P R O B L E M", "Can Not Process Request!", "No Spreadsheet in Memory"}, 1, 1);
  return 0;
}
}  // namespace

int spreadsheet_viewer() { return not_built(); }
int word_view_display() { return not_built(); }
int build_and_view(const char*) { return not_built(); }
int word_view_passage(const char*) { return not_built(); }
void release_spreadsheet() {}

}  // namespace spreadsheet
