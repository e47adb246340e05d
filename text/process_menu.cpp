// The text process menu that Block View and Line View open with Enter: the
// choice between the spreadsheet and Word View for the passage at hand.
#include "core/run_state.h"
#include "spreadsheet/spreadsheet.h"
#include "text/views.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace text {

void text_process_menu(int16_t& setting, void (*hand_over)(int choice)) {
  if (setting < 1 || setting > 3) {
    setting = 1;
    core::settings_change();
  }
  const int16_t before = setting;
  ui::MenuPosition position{1, before};
  const int choice = ui::choice_dialog({"Text Process Selection Menu", "Select Text Processing Mode"},
                                       {"", "Spreadsheet", "Word View", "Abort Selection"}, position, 1, 1, 0, 1);
  setting = position.sub;
  if (choice == 1 || choice == 2) {
    ui::SavedRegion* screen = ui::save_region(0, 0, 24, 79);
    ui::clear_work_area();
    hand_over(choice);
    ui::restore_region(screen);
  } else if (choice == 3) {
    setting = before;
  }
  if (setting != before) core::settings_change();
}

void hand_over_passage(int choice, const char* passage) {
  if (choice == 1) {
    if (spreadsheet::build_spreadsheet(passage) == -1) spreadsheet::release_spreadsheet();
  } else {
    spreadsheet::word_view_passage(passage);
  }
}

}  // namespace text
