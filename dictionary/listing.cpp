// The printed word lists: the options screen, the lexical listing with letter
// headings and dot leaders, the numerical listing with value headings and two
// words a line, and the page of two 37-character columns that both fill.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "devices/printer.h"
#include "dictionary/dictionary.h"
#include "platform/platform.h"
#include "text/bidi.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/panels.h"
#include "ui/windows.h"

namespace dictionary {

namespace {

constexpr int kTop = 7;           // first body line
constexpr int kLineBytes = 92;    // one page line with its terminator
constexpr int kColumnWidth = 37;  // characters of either column's content
constexpr int kRightStart = 40;   // the right column's first character
constexpr const char* kSeparator = "| |";

enum class Column { LEFT, RIGHT };

// One listing's page and where it has got to.
struct Page {
  int length = 66;  // page_length: lines 1 .. length are printed
  char* lines = nullptr;
  const char* title = "";
  bool numeric = false;

  int line = kTop;
  Column column = Column::LEFT;
  int number = 1;
  bool has_word = false;
  int dots = 0;  // entry lines since the last heading, column or page start
  std::string first_word, last_word;
  int first_value = 0, last_value = 0;
  bool printed = false;  // something went to the printer

  char* at(int n) { return lines + static_cast<size_t>(n) * kLineBytes; }
  int end() const { return length - 7; }  // the body ends before this line
};

std::string word_text(const WordEntry& e) { return std::string(e.word, e.length); }

// Writes a column's text on a page line. The right column's text follows a
// left column that is always 40 characters wide, blank when it holds nothing.
void put_column(Page& page, int n, Column column, const std::string& text) {
  char* l = page.at(n);
  if (column == Column::LEFT) {
    std::snprintf(l, kLineBytes, "%s", text.c_str());
    return;
  }
  size_t have = std::strlen(l);
  for (size_t i = have; i < static_cast<size_t>(kRightStart); ++i) l[i] = ' ';
  std::snprintf(l + kRightStart, kLineBytes - kRightStart, "%s", text.c_str());
}

std::string padded(const std::string& text) {
  char cells[kLineBytes];
  std::snprintf(cells, sizeof cells, "%-*.*s", kColumnWidth, kColumnWidth, text.c_str());
  return cells;
}

// A blank line of the current column.
void blank_line(Page& page, int n) {
  const std::string blanks(kColumnWidth, ' ');
  put_column(page, n, page.column, page.column == Column::LEFT ? blanks + kSeparator : blanks);
}

void fill_rest_of_column(Page& page) {
  for (; page.line < page.end(); ++page.line) blank_line(page, page.line);
}

void letter_heading(Page& page, int a, const std::string& text) {
  const std::string dashes(kColumnWidth, '-');
  const std::string centred = ui::centre_text(text, kColumnWidth);
  const bool left = page.column == Column::LEFT;
  put_column(page, a, page.column, left ? padded(dashes) + kSeparator : dashes);
  put_column(page, a + 1, page.column, left ? padded(centred) + kSeparator : centred);
  put_column(page, a + 2, page.column, left ? padded(dashes) + kSeparator : dashes);
}

// Every other blank of a run becomes a dot, from the column's first
// character to the end of the line; a bar starts a new run.
void dot_leaders(Page& page, int n) {
  char* p = page.at(n) + (page.column == Column::LEFT ? 0 : kRightStart);
  bool toggle = false;
  for (; *p; ++p) {
    if (*p == '|') {
      toggle = false;
    } else if (*p == ' ') {
      if (toggle) {
        *p = '.';
        toggle = false;
      } else {
        toggle = true;
      }
    }
  }
}

// Prints lines 1 .. length; false when the printer failed or the user
// abandoned the listing.
bool print_page(Page& page) {
  std::string out;
  for (int n = 1; n <= page.length; ++n) {
    const char* l = page.at(n);
    out.assign(l[0] == '\0' ? " " : l);
    out.push_back('\n');
    page.printed = true;
    if (devices::print_text(out.c_str()) != 1) return false;
    if (ui::pause_check() == 1) return false;
  }
  return true;
}

void show_page_message(Page& page) {
  char message[40];
  std::snprintf(message, sizeof message, "Working on Page %d", page.number);
  ui::status_message1(message, 0);
}

// Completes the page (footers, title, cypher and range lines), prints it and
// clears it for the next. False when the listing must end.
bool finish_page(Page& page) {
  char text[kLineBytes * 2];
  std::snprintf(text, sizeof text, "Printing Page %d", page.number);
  ui::status_message1(text, 0);
  auto centred = [&](int n, const std::string& s) {
    std::snprintf(page.at(n), kLineBytes, "%s", ui::centre_text(s, 80).c_str());
  };
  centred(page.length - 6, "Zephran");
  centred(page.length - 5, "\"Computer Assisted Gematria\"");
  std::snprintf(text, sizeof text, "Page %d", page.number);
  centred(page.length - 3, text);
  ++page.number;
  centred(2, page.title);
  std::snprintf(text, sizeof text, "%s", cypher::cypher_label("Cypher = %ld").c_str());
  centred(4, text);
  std::string range;
  if (page.numeric) {
    std::snprintf(text, sizeof text, "[%d - %d]", page.first_value, page.last_value);
    range = text;
  } else {
    range = "[" + page.first_word + " - " + page.last_word + "]";
  }
  std::snprintf(page.at(5), kLineBytes, "%77.77s", range.c_str());

  const bool ok = print_page(page);
  for (int n = kTop; n <= page.length; ++n) std::memset(page.at(n), 0, kLineBytes);
  page.line = kTop;
  page.column = Column::LEFT;
  page.dots = 0;
  page.has_word = false;
  return ok;
}

// Makes room for a heading: a group never starts within the last five body
// lines of a column. A full right column ends the page first. False when the
// listing must end.
bool room_for_heading(Page& page) {
  if (page.column == Column::RIGHT && page.line + 5 >= page.end()) {
    fill_rest_of_column(page);
    if (!finish_page(page)) return false;
    show_page_message(page);
  }
  if (page.column == Column::LEFT && page.line + 5 >= page.end()) {
    fill_rest_of_column(page);
    page.column = Column::RIGHT;
    page.line = kTop;
    page.dots = 0;
  }
  return true;
}

void next_column_if_full(Page& page) {
  if (page.column == Column::LEFT && page.line >= page.end()) {
    page.column = Column::RIGHT;
    page.line = kTop;
    page.dots = 0;
  }
}

void show_word(const WordEntry& e) { ui::status_word(text::shown_text(word_text(e).c_str(), 30).c_str()); }

// The common start of both listings: the panel's messages and the sort. False
// when the sort was abandoned.
bool sort_for_listing(WordList& list, int (*sort)(WordList&, const WordListWatch&)) {
  ui::status_message1("Sorting Word List", 0);
  ui::status_message2("Please Wait", 0);
  ui::status_total(list.count);
  return sort(list, panel_watch()) == 1;
}

// The page buffer of a listing, counted against the pool: page_length + 3
// zero-filled lines.
bool allocate_page(Page& page, const char* title, bool numeric) {
  page.length = core::settings().page_length;
  if (page.length < 40) page.length = 40;
  if (page.length > 132) page.length = 132;
  page.title = title;
  page.numeric = numeric;
  page.lines = static_cast<char*>(
      platform::pool_calloc(static_cast<size_t>(page.length + 3), kLineBytes));
  if (page.lines == nullptr) {
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"}, 1, 1);
    return false;
  }
  ui::status_message2("Press Any Key to Pause Printing", 0);
  return true;
}

void end_listing(Page& page) {
  if (page.printed) devices::end_printing();
  ui::clear_work_area();
  platform::pool_free(page.lines);
  page.lines = nullptr;
}

// The walk both listings share: the sorted words one by one, each word only
// once, with the pause prompt, the page message and the word on the status
// line. entry(e, previous) puts one word on the page (false ends the
// listing); full pages are printed as they fill and the last one at the
// end, also when the list ended with words already on it.
template <class Entry>
void list_words(const WordList& list, Page& page, Entry entry) {
  const WordEntry* previous = nullptr;
  bool ok = true;
  for (uint32_t i = 0; i < list.count && ok; ++i) {
    if (ui::pause_check() == 1) {
      ok = false;
      break;
    }
    if (!page.has_word) show_page_message(page);
    const WordEntry& e = list.entries[i];
    if (previous != nullptr && compare_words(e.word, previous->word) == 0) continue;
    show_word(e);
    if (!entry(e, previous)) {
      ok = false;
      break;
    }
    next_column_if_full(page);
    previous = &e;
    if (page.column == Column::RIGHT && page.line >= page.end()) ok = finish_page(page);
  }
  if (ok && page.has_word) finish_page(page);
  end_listing(page);
}

}  // namespace

int alphabetical_listing(WordList& list) {
  if (!sort_for_listing(list, sort_words_alphabetically)) return 0;
  Page page;
  if (!allocate_page(page, "Lexically Sorted List", false)) return 0;
  char entry_left[24], entry_right[24];
  std::snprintf(entry_left, sizeof entry_left, "%%-%d.%ds%%%dd%s", 31, 31, 6, kSeparator);
  std::snprintf(entry_right, sizeof entry_right, "%%-%d.%ds%%%dd", 31, 31, 6);

  uint8_t previous_letter = 0;
  list_words(list, page, [&](const WordEntry& e, const WordEntry* previous) {
    // The heading letter is the capital (or, in Hebrew, the plain form) the
    // word sorts under.
    const uint8_t letter = sort_keys().primary[static_cast<uint8_t>(e.word[0])];
    if (previous == nullptr || letter != previous_letter) {
      if (!room_for_heading(page)) return false;
      letter_heading(page, page.line, std::string(1, static_cast<char>(letter)));
      page.line += 3;
      page.dots = 0;
      previous_letter = letter;
    }
    const std::string word = word_text(e);
    if (!page.has_word) {
      page.first_word = word;
      page.has_word = true;
    }
    char cells[kLineBytes];
    std::snprintf(cells, sizeof cells, page.column == Column::LEFT ? entry_left : entry_right, word.c_str(),
                  static_cast<int>(e.value));
    put_column(page, page.line, page.column, cells);
    if (++page.dots % 6 == 0) dot_leaders(page, page.line);
    ++page.line;
    page.last_word = word;
    return true;
  });
  return 0;
}

int numerical_listing(WordList& list) {
  if (!sort_for_listing(list, sort_words_numerically)) return 0;
  Page page;
  if (!allocate_page(page, "Numerically Sorted List", true)) return 0;
  char one_left[24], one_right[24], two_left[32], two_right[32];
  std::snprintf(one_left, sizeof one_left, "%%-%d.%ds%s", 37, 37, kSeparator);
  std::snprintf(one_right, sizeof one_right, "%%-%d.%ds", 37, 37);
  std::snprintf(two_left, sizeof two_left, "%%-%d.%ds%%-%d.%ds%s", 19, 19, 18, 18, kSeparator);
  std::snprintf(two_right, sizeof two_right, "%%-%d.%ds%%-%d.%ds", 19, 19, 18, 18);

  bool one_word_on_line = false;
  std::string line_first;
  int group_lines = 0;
  list_words(list, page, [&](const WordEntry& e, const WordEntry* previous) {
    if (previous == nullptr || e.value != previous->value) {
      if (one_word_on_line) {
        // A lone word completes its line.
        ++page.line;
        one_word_on_line = false;
      }
      if (previous != nullptr && group_lines < 3 && page.line + 3 <= page.end() && page.line != kTop) {
        for (; group_lines < 3; ++group_lines, ++page.line) blank_line(page, page.line);
      }
      if (!room_for_heading(page)) return false;
      char value[16];
      std::snprintf(value, sizeof value, "%d", static_cast<int>(e.value));
      letter_heading(page, page.line, value);
      page.line += 3;
      group_lines = 0;
    }
    const std::string word = word_text(e);
    if (!page.has_word) {
      page.first_value = e.value;
      page.has_word = true;
    }
    char cells[kLineBytes];
    const bool left = page.column == Column::LEFT;
    if (!one_word_on_line) {
      std::snprintf(cells, sizeof cells, left ? one_left : one_right, word.c_str());
      put_column(page, page.line, page.column, cells);
      line_first = word;
      one_word_on_line = true;
      ++group_lines;
    } else {
      std::snprintf(cells, sizeof cells, left ? two_left : two_right, line_first.c_str(), word.c_str());
      put_column(page, page.line, page.column, cells);
      one_word_on_line = false;
      ++page.line;
    }
    page.last_value = e.value;
    return true;
  });
  return 0;
}

void word_list_options(char* const* lines, uint32_t line_count) {
  ui::SavedRegion* saved = ui::save_region(3, 0, 22, 79);
  ui::clear_work_area();
  auto put_at = [](int row, const char* text) {
    ui::put_text(text, ui::screen_offset(row, 1), static_cast<int>(std::strlen(text)));
  };
  put_at(4, "Set Top of Paper at Print Head");
  put_at(5, "   Building Word List..");
  put_at(7, "Press any Key to Continue...");
  WordList list = collect_words(lines, line_count);
  if (list.count == 0) {
    release_word_list(list);
    ui::restore_region(saved);
    return;
  }
  ui::read_key();

  ui::KeyState& keys = ui::key_state();
  ui::MenuPosition position{1, 1};
  for (;;) {
    ui::clear_work_area();
    keys.dictionary_in_progress = 1;
    const int choice = ui::choice_dialog({"ZEPHRAN Dictionary Options", "Choose one of the Following:"},
                                         {"", "Lexical Sort of Words with Values  ",
                                          "Numerical Sort of Words with Values",
                                          "Return to Main Menu                "},
                                         position, 1, 1, 0, 0);
    if (choice == 1 || choice == 2) {
      ui::clear_work_area();
      ui::status_panel();
      if (choice == 1)
        alphabetical_listing(list);
      else
        numerical_listing(list);
      continue;
    }
    if (choice == 3 || choice == ui::key::ESC) break;
    ui::beep();
  }
  release_word_list(list);
  keys.dictionary_in_progress = 0;
  ui::restore_region(saved);
}

void print_dictionary(const char* name) {
  if (name == nullptr || std::strlen(name) < 4) return;
  const int16_t remembered = text::values().hyphen_mode;
  text::set_hyphen_mode(1);
  if (load_dictionary(name) != 0) {
    const DictionaryState& d = dictionary_state();
    word_list_options(d.table.lines, d.table.line_count);
  }
  release_dictionary();
  text::set_hyphen_mode(remembered);
}

}  // namespace dictionary
