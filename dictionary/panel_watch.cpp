// The dictionary panel as the watch of the word collection and the sorts:
// their percentages on its lines, the pause prompt, the memory message, and
// the run's test of memory running short.
#include "core/run_state.h"
#include "dictionary/dictionary.h"
#include "ui/keys.h"
#include "ui/panels.h"

namespace dictionary {

namespace {

void memory_message() {
  ui::status_message1("Process Exceeds Availiable Memory!", 1);
  ui::status_message2("Press any Key to Return to Menu", 1);
  ui::beep();
  ui::read_key();
}

}  // namespace

const WordListWatch& panel_watch() {
  static const WordListWatch watch{&ui::status_percent, &ui::pause_check, &memory_message, &core::memory_low};
  return watch;
}

}  // namespace dictionary
