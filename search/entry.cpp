// The Search menu: the exact-value and range prompts, the report device and
// file choice, and the run of the phrase search with its status panel and
// closing lines.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "devices/errors.h"
#include "platform/platform.h"
#include "search/phrase_walk.h"
#include "search/report.h"
#include "search/search.h"
#include "startup/main_menu.h"
#include "text/text_buffer.h"
#include "text/views.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/panels.h"
#include "ui/windows.h"

namespace search {

SearchState& search_state() {
  static SearchState state;
  return state;
}

namespace {

void put_at(int row, int column, const char* text) {
  ui::put_text(text, ui::screen_offset(row, column), static_cast<int>(std::strlen(text)));
}

// A prompt and a number of at most four digits typed after it; below 1 when
// the user cancelled (ESC -1, an empty entry 0).
int prompt_number(int row, const char* prompt) {
  put_at(row, 1, prompt);
  ui::set_cursor_position(row, 1 + static_cast<int>(std::strlen(prompt)));
  return ui::enter_number(4);
}

int exact_value_prompt() {
  ui::clear_work_area();
  put_at(4, 1, "Exact Numerical Search");
  return prompt_number(6, "Enter Search Value: ");
}

// True with a logical range; false when the user cancelled or the range was
// refused (after its box).
bool range_prompt(int& first, int& last) {
  ui::clear_work_area();
  put_at(4, 1, "Numerical Range Search");
  first = prompt_number(6, "Enter Starting Value: ");
  if (first < 1) return false;
  last = prompt_number(8, "Enter Ending Value: ");
  if (last < 1) return false;
  if (last < first) {
    ui::message_box({"NUMERICAL RANGE ERROR", " ", "The Number Range which was Entered",
                     "Is Not Logical.", " ", "Please Enter a Logical Starting", "and",
                     "Ending Range", " "},
                    1, 1);
    return false;
  }
  return true;
}

bool have_working_text() {
  if (core::run_state().working_text_file[0] != '\0' && text::text_loaded()) return true;
  ui::message_box({"P R O B L E M", "A Working Text File has not been", "selected at this time.", " ",
                   "You must first select a working", "Text File"},
                  1, 1);
  return false;
}

// The report file's path: the phrase report directory and the name.
std::string report_path(const char* name) {
  std::string path = core::settings().phrase_dir;
  if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
  return path + name + ".PHR";
}

// A path too long for a dialog line keeps its end, where the name is.
std::string shown_path(const std::string& path) {
  constexpr size_t kMost = 60;
  if (path.size() <= kMost) return path;
  return "..." + path.substr(path.size() - (kMost - 3));
}

// Asks for the device and, for a file, its name and what to do with a file
// of that name. 0 to go on, or the result the search ends with.
int64_t choose_target(ReportTarget& target, std::string& shown_name) {
  core::Settings& settings = core::settings();
  ui::clear_work_area();
  ui::MenuPosition position{0, static_cast<int16_t>(settings.phrase_device_choice == 2 ? 2 : 1)};
  const int choice = ui::choice_dialog({"Phrase Report Device Management", "Print Phrase Report to:"},
                                       {"", "Printer      ", "ASCII File   ", "Abort Request"},
                                       position, 1, 1, 0, 1);
  if (choice != 1 && choice != 2) return SEARCH_CANCELLED;
  if (settings.phrase_device_choice != choice) {
    settings.phrase_device_choice = static_cast<uint8_t>(choice);
    core::settings_change();
  }
  if (choice == 1) {
    target.printer = true;
    shown_name = "Printer";
    return 0;
  }

  ui::clear_work_area();
  put_at(11, 5, "Enter a \"Phrase Analysis\" File Name");
  put_at(12, 5, "(without file extension): ");
  ui::set_cursor_position(12, 5 + 26);
  char name[9] = {};
  if (ui::enter_file_name(name, sizeof name) == 0) return SEARCH_CANCELLED;
  target.printer = false;
  target.path = report_path(name);
  shown_name = std::string(name) + ".PHR";

  const int exists = devices::file_openable(target.path.c_str(), "r");
  if (exists < 0) return SEARCH_FAILED;
  if (exists == 1) {
    ui::MenuPosition alert{0, 2};
    const std::string line = "File " + shown_path(target.path) + " exists!";
    const int answer = ui::choice_dialog({"Phrase File Alert", line},
                                         {"", "Overwrite File", "Append to File", "Abort Request "},
                                         alert, 1, 1, 1, 0);
    if (answer == 1) {
      platform::Stream* emptied = devices::open_or_report(target.path.c_str(), "wb");
      if (emptied == nullptr) return SEARCH_FAILED;
      if (devices::close_or_report(emptied) != 0) return SEARCH_FAILED;
    } else if (answer != 2) {
      return SEARCH_CANCELLED;
    }
  }
  return 0;
}

}  // namespace

int64_t phrase_search(int range_start, int range_end) {
  SearchState& state = search_state();
  state.last_written = 0;
  // Values are 16-bit; the prompts give 1 to 9999 with the start first.
  if (range_start < 1 || range_end < range_start || range_end > 65535) {
    state.last_result = SEARCH_CANCELLED;
    return SEARCH_CANCELLED;
  }
  ReportTarget target;
  std::string shown_name;
  int64_t refused = choose_target(target, shown_name);
  if (refused != 0) {
    state.last_result = refused;
    return refused;
  }

  ui::clear_work_area();
  ui::draw_phrase_panel();
  ui::panel_number(ui::CURRENT_NUMBER, static_cast<uint32_t>(range_start));
  char message[80];
  if (range_start != range_end)
    std::snprintf(message, sizeof message, "Search Range is From: %d  To: %d", range_start, range_end);
  else
    std::snprintf(message, sizeof message, "Searching For: %d", range_start);
  ui::status_message1(message, 1);
  std::snprintf(message, sizeof message, "Saving to: %s", shown_name.c_str());
  ui::status_message2(message, 1);

  ReportWriter writer(target);
  WalkOptions options;
  options.poll_every = state.poll_every;
  const WalkResult result = walk_phrases(static_cast<uint16_t>(range_start),
                                         static_cast<uint16_t>(range_end), writer, options);
  // Whatever ended the walk, what was found goes out before anything else.
  const bool delivered = writer.finish();
  state.last_written = writer.written();
  if (result.end == WalkEnd::write_failed || !delivered) {
    state.last_result = SEARCH_FAILED;
    return SEARCH_FAILED;
  }
  if (result.end == WalkEnd::abandoned) {
    state.last_result = result.grand_total;
    return result.grand_total;
  }

  WalkView last = writer.last_view();
  last.value = static_cast<uint16_t>(range_end);
  if (result.has_last_window) {
    last.start = result.last_start;
    last.end = result.last_end;
  }
  last.current_found = 0;
  last.grand_total = result.grand_total;
  writer.show(last);
  std::snprintf(message, sizeof message, "Grand Total Found is %lu",
                static_cast<unsigned long>(result.grand_total));
  ui::status_message1(message, 1);
  ui::status_message2("Press any Key to Exit", 1);
  ui::put_text_reverse("", ui::screen_offset(5, 27), 26);
  ui::click();
  ui::read_key();
  state.last_result = result.grand_total;
  return result.grand_total;
}

void phrase_search_menu(int ordinal) {
  if (ordinal < 1 || ordinal > 3) return;
  if (!have_working_text()) return;
  ui::SavedRegion* saved = ui::save_region(0, 0, 22, 76);
  switch (ordinal) {
    case 1: {
      const int value = exact_value_prompt();
      if (value < 1) break;
      // Block View takes the screen over; what it hands on (a switch to
      // another view) is followed as from the Display menu.
      if (saved != nullptr) {
        platform::pool_release(saved->counted);
        delete saved;
        saved = nullptr;
      }
      text::reset_view_positions();
      const int next = text::block_view(value);
      if (next >= 1 && next <= 4) {
        const int shown = startup::display_dispatch(next);
        if (shown == 1 || shown == 2) core::run_state().display_memory.sub = static_cast<int16_t>(shown);
      }
      break;
    }
    case 2: {
      const int value = exact_value_prompt();
      if (value >= 1) phrase_search(value, value);
      break;
    }
    case 3: {
      int first = 0, last = 0;
      if (range_prompt(first, last)) phrase_search(first, last);
      break;
    }
  }
  ui::restore_region(saved);
}

void search_menu(int ordinal) { phrase_search_menu(ordinal); }

}  // namespace search
