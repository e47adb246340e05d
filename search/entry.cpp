// The Search menu: the exact-value and range prompts, the report device and
// file choice, and the run of the phrase search with its status panel and
// closing lines.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/value_sets.h"
#include "devices/errors.h"
#include "platform/platform.h"
#include "engine/search/phrase_walk.h"
#include "search/report.h"
#include "search/search.h"
#include "startup/main_menu.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/panels.h"
#include "ui/windows.h"

namespace search {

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

// Bytes of a report entry besides its words: the blank line, the heading
// with its leader and the line ends.
constexpr uint64_t kEntryBytes = 84;
// Bytes of a value's header: blank lines, two rules and the title.
constexpr uint64_t kHeaderBytes = 250;

// A place among the words of the estimate: word k, with letters[k] (the
// letters and separators of the words before it) and letter_sums[k] (the
// sum of letters[0] to letters[k - 1]), moved on a word at a time.
struct LetterCursor {
  size_t k = 0;
  uint64_t letters = 0;
  uint64_t letter_sums = 0;
  template <class Length>
  void next(const Length& length) {
    letter_sums += letters;
    letters += length(k) + 1;
    ++k;
  }
};

// The estimate over n words: total(k) the sum of the values of words 0 to
// k - 1 (k = 0..n, growing), length(k) the letters of word k.
template <class Total, class Length>
uint64_t estimate_over(size_t n, const Total& total, const Length& length, uint16_t first, uint16_t last) {
  uint64_t bytes = 0, phrases = 0;
  // The ends e of the runs [i, e) in range: lo <= e < hi.
  LetterCursor i, lo, hi;
  lo.next(length);
  hi = lo;
  for (; i.k < n; i.next(length)) {
    if (lo.k < i.k + 1) lo.next(length);
    const uint64_t base = total(i.k);
    while (lo.k <= n && total(lo.k) - base < first) lo.next(length);
    if (hi.k < lo.k) hi = lo;
    while (hi.k <= n && total(hi.k) - base <= last) hi.next(length);
    if (hi.k <= lo.k) continue;
    const uint64_t count = hi.k - lo.k;
    phrases += count;
    bytes += count * kEntryBytes + (hi.letter_sums - lo.letter_sums) - count * i.letters;
  }
  const uint64_t values = static_cast<uint64_t>(last - first) + 1;
  return bytes + (phrases < values ? phrases : values) * kHeaderBytes;
}

// About how many bytes the report of a search for the values first to last
// will take: the number of runs of consecutive valued words whose total lies
// in the range, each with its heading and its words, counted with two
// pointers over the running totals (a negative word value counts as 0).
uint64_t estimated_report_bytes(uint16_t first, uint16_t last) {
  ValuedWords words;
  if (valued_words(words)) {
    // The word chain has them (every value positive, no total wrapping).
    return estimate_over(
        words.count, [&](size_t k) { return static_cast<uint64_t>(words.totals[k]); },
        [&](size_t k) {
          return k < words.count ? static_cast<uint64_t>(words.places[k].end - words.places[k].start) : 0;
        },
        first, last);
  }
  std::vector<uint64_t> totals{0}, lengths;
  Place p;
  if (!first_valued_place(p)) return 0;
  for (int kind = 2; kind != 0; kind = step_place(p)) {
    if (kind != 2) continue;
    const text::Row& r = text::text_buffer().rows[p.row];
    const int32_t v = text::word_value(r.text + p.start, p.end - p.start);
    totals.push_back(totals.back() + static_cast<uint64_t>(v > 0 ? v : 0));
    lengths.push_back(static_cast<uint64_t>(p.end - p.start));
  }
  return estimate_over(
      lengths.size(), [&](size_t k) { return totals[k]; },
      [&](size_t k) { return k < lengths.size() ? lengths[k] : 0; }, first, last);
}

// A bound on estimated_report_bytes found without counting the runs, from
// the word chain (every word worth at least 1, so a run of a total up to
// `last` holds at most `last` words, and a start has at most one run of
// each total); UINT64_MAX when there is no such chain.
uint64_t report_bytes_at_most(uint16_t first, uint16_t last) {
  ValuedWords words;
  if (!valued_words(words)) return UINT64_MAX;
  uint64_t letters = 0;  // of all the words, a separator each
  int longest = 0;
  for (uint32_t i = 0; i < words.count; ++i) {
    const int length = words.places[i].end - words.places[i].start;
    letters += static_cast<uint64_t>(length) + 1;
    longest = length > longest ? length : longest;
  }
  const uint64_t span = static_cast<uint64_t>(last - first) + 1;
  const uint64_t run_letters = std::min<uint64_t>(letters, uint64_t{last} * (static_cast<uint64_t>(longest) + 1));
  const unsigned __int128 bound = static_cast<unsigned __int128>(words.count) * span * (kEntryBytes + run_letters) +
                                  span * kHeaderBytes;
  return bound > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(bound);
}

std::string size_text(uint64_t bytes) {
  char text[32];
  if (bytes >= (uint64_t{10} << 30))
    std::snprintf(text, sizeof text, "%llu GB", static_cast<unsigned long long>(bytes >> 30));
  else if (bytes >= (uint64_t{10} << 20))
    std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>(bytes >> 20));
  else
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + 1023) >> 10));
  return text;
}

// A report file that would not fit the free space of its drive: the user is
// told both figures and goes on or stops. True to go on.
bool room_for_report(const std::string& path, uint16_t first, uint16_t last) {
  const int drive = path.size() >= 2 && path[1] == ':'
                        ? std::toupper(static_cast<unsigned char>(path[0])) - 'A'
                        : platform::current_drive();
  const int64_t free_bytes = platform::disk_free_space(drive);
  if (free_bytes < 0) return true;  // nothing to compare with; the writes will tell
  // Most searches need far less than the drive has: then the runs are not counted.
  if (report_bytes_at_most(first, last) <= static_cast<uint64_t>(free_bytes)) return true;
  const uint64_t needed = estimated_report_bytes(first, last);
  if (needed <= static_cast<uint64_t>(free_bytes)) return true;
  ui::MenuPosition position{0, 2};
  const std::string need = "The Report May Need About " + size_text(needed);
  const std::string have = "Drive " + std::string(1, static_cast<char>('A' + drive)) + ": Has " +
                           size_text(static_cast<uint64_t>(free_bytes)) + " Free";
  ui::beep();
  const int answer = ui::choice_dialog({"Phrase File Space Alert", need, have},
                                       {"", "Continue Search", "Abort Request  "}, position, 1, 1, 1, 0);
  return answer == 1;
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
  // A method whose rule or values the 16-bit tables do not hold would give
  // phrases of the wrong totals: the search is refused.
  if (const cypher::ValueSet* set = cypher::current_value_set(); set != nullptr && !cypher::set_fits_16_bits(*set)) {
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "The Workbench Counts in 16 Bits:",
                     set->rule != engine::WordRule::none ? "the Word Rule of " + set->name + " is Not Applied"
                                                         : "the Values of " + set->name + " Do Not Fit",
                     " ", "Search with: zephran search --values " + set->name},
                    1, 1);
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
  if (!target.printer && !room_for_report(target.path, static_cast<uint16_t>(range_start),
                                           static_cast<uint16_t>(range_end))) {
    state.last_result = SEARCH_CANCELLED;
    return SEARCH_CANCELLED;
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

namespace {

// The items draw over rows 0-22 and give them back.
ui::SavedRegion* save_search_screen() { return ui::save_region(0, 0, 22, 76); }

}  // namespace

void find_first_value_item() {
  if (!have_working_text()) return;
  ui::SavedRegion* saved = save_search_screen();
  const int value = exact_value_prompt();
  if (value >= 1) {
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
  }
  ui::restore_region(saved);
}

void exact_number_item() {
  if (!have_working_text()) return;
  ui::SavedRegion* saved = save_search_screen();
  const int value = exact_value_prompt();
  if (value >= 1) phrase_search(value, value);
  ui::restore_region(saved);
}

void number_range_item() {
  if (!have_working_text()) return;
  ui::SavedRegion* saved = save_search_screen();
  int first = 0, last = 0;
  if (range_prompt(first, last)) phrase_search(first, last);
  ui::restore_region(saved);
}

}  // namespace search
