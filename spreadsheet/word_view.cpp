// Word View: the words of a passage with their values beneath them, cut into
// chunks of whole cells that fit the 77-column window; its key loop; and the
// direct Word View of a passage of up to 512 words without a spreadsheet.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "platform/platform.h"
#include "spreadsheet/segment_words.h"
#include "spreadsheet/spreadsheet.h"
#include "text/bidi.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace spreadsheet {

namespace {

// Lays a words line and a values line out as records of one window line each and pages through
// them. build_word_view() cuts both lines at the same columns, so each value stays under its word,
// and fills one shared buffer with groups of three records: words, values, blank. word_view() only
// shows that buffer, so the order is build, set the report fields, show, free. word_view_direct()
// makes the two lines from a passage and then takes the same steps.
constexpr int kWindowRows = 20;
constexpr int kWindowWidth = 77;
constexpr uint32_t kMaxDirectWords = 512;

void memory_box() {
  ui::message_box({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"}, 1, 1);
}

void draw_record(int window_row, int record, int count) {
  const WordViewBuffer& b = word_view_buffer();
  std::string text;
  // Record 0 and records past the end give an empty text, so a page may run beyond the last
  // record. A line longer than the window is cut to 77 columns for the screen only.
  if (record >= 1 && record < count) {
    const WordViewLine& line = b.records[static_cast<size_t>(record)];
    text.assign(line.text, static_cast<size_t>(std::min(line.length, kWindowWidth)));
  }
  if (text::right_to_left_rows()) {
    // Each word reads in its own direction above its value.
    text::put_visual_span(text.c_str(), ui::screen_offset(window_row + 2, 1), 0, 0, kWindowWidth, true);
  } else {
    ui::put_text(text.c_str(), ui::screen_offset(window_row + 2, 1), kWindowWidth);
  }
}

void draw_page(int top, int count) {
  for (int i = 1; i <= kWindowRows; ++i) draw_record(i, top + i - 1, count);
}

void controls_box() {
  ui::message_box({"Word View Controls", "*** Word View Navigation ***", " ",
                   "HOME, END, PGUP, PGDN and the Cursor Keys   ",
                   "    Perform in the Normally expected manner ", " ", "*** Display information ***",
                   " ", " The Total Selected Text Value and the      ",
                   " Cypher Number used to Obtain the Text Value",
                   " are shown at the Top of the Screen.        ", " ",
                   "*** Additional Key Commands ***", " ",
                   "ENTER/ESC - Exit Word View                  ",
                   "    P     - Print/File Word View Text Report",
                   "   F3     - More Help                       "},
                  0, 1);
}

}  // namespace

WordViewBuffer& word_view_buffer() {
  static WordViewBuffer buffer;
  return buffer;
}

void free_word_view() {
  WordViewBuffer& b = word_view_buffer();
  if (b.counted > 0) platform::pool_release(b.counted);
  // This also drops the records, which point into the old strings, and sets counted to 0, so a
  // second call releases nothing.
  b = WordViewBuffer{};
}

int build_word_view(const std::string& words, const std::string& values, int32_t length,
                    int32_t cell_width) {
  free_word_view();
  if (length < 1 || cell_width < 1) return 0;
  // Whole cells per window line; a cell wider than the window still gets a
  // line of its own.
  int32_t chunk = (kWindowWidth / cell_width) * cell_width;
  if (chunk == 0) chunk = cell_width;
  // Rounds up, so a shorter remainder gets a group of its own. Length 100 with W = 6 gives chunk
  // 72, k = 2 and count 7: records 1 to 3 cover 72 columns, records 4 to 6 the other 28. Record 0
  // is included in count, so the last index is count - 1.
  const int32_t k = (length + chunk - 1) / chunk;
  const int32_t count = 3 * k + 1;
  WordViewBuffer& b = word_view_buffer();
  const size_t bytes = static_cast<size_t>(count) * sizeof(WordViewLine) +
                       2 * static_cast<size_t>(length) + static_cast<size_t>(chunk) + 3;
  if (!platform::pool_reserve(bytes)) {
    memory_box();
    return 0;
  }
  b.counted = bytes;
  b.words = words.substr(0, static_cast<size_t>(length));
  b.words.resize(static_cast<size_t>(length), ' ');
  b.values = values.substr(0, static_cast<size_t>(length));
  b.values.resize(static_cast<size_t>(length), ' ');
  b.blanks.assign(static_cast<size_t>(chunk), ' ');
  b.records.assign(static_cast<size_t>(count), WordViewLine{});
  // The records keep raw pointers into the three strings. These must have their final size before
  // this loop and stay unchanged until free_word_view().
  for (int32_t c = 0; c < k; ++c) {
    const int32_t from = c * chunk;
    const int32_t n = std::min(chunk, length - from);
    b.records[static_cast<size_t>(3 * c + 1)] = WordViewLine{b.words.data() + from, n};
    b.records[static_cast<size_t>(3 * c + 2)] = WordViewLine{b.values.data() + from, n};
    b.records[static_cast<size_t>(3 * c + 3)] = WordViewLine{b.blanks.data(), n};
  }
  b.count = count;
  return count;
}

int word_view(int count, const std::string& header, const std::string& line_value) {
  if (!text::text_loaded()) return 0;
  ui::SavedRegion* screen = ui::save_region(0, 0, 24, 79);
  if (screen == nullptr) {
    memory_box();
    return -1;
  }
  int top = 1;
  draw_page(top, count);
  std::string bar(79, ' ');
  // Centres the header near column 38: 40 characters start at column 18. A header too long for the
  // bar starts at column 0 and is cut at 79.
  int at = 38 - static_cast<int>(header.size()) / 2;
  if (at < 0) at = 0;
  for (size_t i = 0; i < header.size() && at + static_cast<int>(i) < 79; ++i) bar[at + i] = header[i];
  ui::put_text_reverse(bar.c_str(), ui::screen_offset(1, 0), 79);
  for (;;) {
    int16_t key = ui::read_key();
    if (key >= 'a' && key <= 'z') key = static_cast<int16_t>(key - 'a' + 'A');
    switch (key) {
      case ui::key::UP: case ui::key::LEFT: case '8': case '4':
        if (top > 1) {
          --top;
          draw_page(top, count);
        }
        break;
      case ui::key::DOWN: case ui::key::RIGHT: case '2': case '6':
        // Scrolling stops when the last record, count - 1, is on row 20, that is at top = count -
        // 20.
        if (std::min(top + kWindowRows - 1, count - 1) < count - 1) {
          ++top;
          draw_page(top, count);
        }
        break;
      case ui::key::PGUP: case '9':
        if (top != 1) {
          top = top - kWindowRows > 0 ? top - kWindowRows : 1;
          draw_page(top, count);
        }
        break;
      case ui::key::PGDN: case '3':
        if (count - top > kWindowRows) {
          // Goes a full page on while more than a page remains after it, otherwise to the last
          // full page. With count 61, top goes from 1 to 21 (43 < 61) and then to 41, where
          // records 41 to 60 fill the window.
          top = top + 42 < count ? top + kWindowRows : count - kWindowRows;
          draw_page(top, count);
        }
        break;
      case ui::key::END: case '1':
        if (count - top > kWindowRows) {
          top = top + 42 > count ? top + kWindowRows : count - kWindowRows;
          draw_page(top, count);
        }
        break;
      case ui::key::HOME: case '7':
        if (top != 1) {
          top = 1;
          draw_page(top, count);
        }
        break;
      case 'P':
        word_view_print_menu(count, line_value);
        break;
      case ui::key::F1: controls_box(); break;
      case ui::key::F3: ui::open_help("Word View"); break;
      case ui::key::ESC: case ui::key::ENTER:
        ui::restore_region(screen);
        return 0;
      case ui::key::F5: case ui::key::F6: case ui::key::F8: case ui::key::F10: break;
      default: ui::beep(); break;
    }
  }
}

int word_view_direct(const char* segment) {
  if (segment == nullptr) segment = "";
  const text::ValueTables& values = text::values();
  const size_t length = std::strlen(segment);

  // Counting pass, refused once the count passes the buffer's 512 words.
  SegmentCount counted;
  // The callback refuses at word 513, so a passage that is too long is turned away before any
  // memory is reserved.
  if (!count_valued_words(segment, length, counted, [](uint32_t n) { return n <= kMaxDirectWords; })) {
    ui::message_box({"P R O B L E M", " ", "Can Not Load Text Segment into", "Word View Buffer", " ",
                     "Text Segment Exceeds the", "Word View Buffer Size", " "},
                    1, 1);
    return 0;
  }
  const uint32_t n = counted.words;
  if (n < 1) {
    ui::message_box({"WORD VIEW PROBLEM", " ", "A Request to Transfer Marked Text",
                     "Has Been Determined to Have Fewer", "Than One Word in the Text Segment", " ",
                     "Please Select a Text Segment which", "Contains One or More Words", " "},
                    1, 1);
    return 0;
  }

  // Widths from the total the view holds for the marked segment.
  char total[24];
  // The total is read here, not computed, so it must already be set for this segment. Its length,
  // with any minus sign, goes into the cell width, and its text into the header and the reports.
  const int d = std::snprintf(total, sizeof total, "%ld", static_cast<long>(values.segment_total));
  const size_t W = static_cast<size_t>(cell_width(counted.longest, d));
  const size_t width = static_cast<size_t>(n) * W;
  // The bound keeps the later casts of width to int32_t in range. The reservation is for the two
  // lines made here; build_word_view() reserves its copies separately. No return lies between this
  // point and the matching release.
  if (width > 0x3FFFFFFFu || !platform::pool_reserve(2 * width + 16)) {
    memory_box();
    return 0;
  }

  // The words line, and each word's signed value under it.
  std::string words;
  std::vector<int16_t> word_values;
  words.reserve(width);
  for_each_valued_word(segment, length, [&](size_t start, size_t size, uint16_t v) {
    words.append(segment + start, size);
    // Needs W to be no smaller than the word: the subtraction is unsigned and would wrap to a huge
    // count.
    words.append(W - size, ' ');
    // The 16 bits are taken as signed, so 65531 is shown as -5.
    word_values.push_back(static_cast<int16_t>(v));
  });
  while (!words.empty() && words.back() == ' ') words.pop_back();
  // Each value has a slot of W, which is wider than the total's digits: a
  // single word's value is shown in full however few letters the word has.
  const size_t slot = W;
  // One slot is added because the words line has lost its trailing blanks. With W = 6 and two
  // words, the second of two letters, it is 8 long, while the second value may need columns 6 to
  // 11.
  std::string values_line(words.size() + slot, ' ');
  for (size_t k = 0; k < word_values.size(); ++k) {
    status_line(6, "%u Numbers in Block", static_cast<unsigned long>(k));
    char number[16];
    const int nd = std::snprintf(number, sizeof number, "%d", static_cast<int>(word_values[k]));
    const size_t put = std::min(static_cast<size_t>(nd), slot);
    const size_t at = k * slot;
    if (at + put > values_line.size()) values_line.resize(at + put, ' ');
    values_line.replace(at, put, number, put);
  }

  const cypher::CypherState& cy = cypher::cypher_state();
  const std::string header =
      cypher::word_view_header_text(total, cy.number, cypher::value_set_name(), "      ENTER to Exit");
  // Passes the full width, not words.size(), so the last cell keeps all its columns and a value
  // longer than the last word is not cut.
  const int count = build_word_view(words, values_line, static_cast<int32_t>(width),
                                    static_cast<int32_t>(W));
  if (count != 0) {
    // Has to follow the build, which clears the report fields along with the old buffer.
    word_view_buffer().report_cypher = cy.number;
    word_view_buffer().report_cycle = cy.cycle_text;
    word_view_buffer().report_value_set = cypher::value_set_name();
    word_view(count, header, total);
  }
  free_word_view();
  // Reached whether or not the build succeeded, with the same amount as was reserved above.
  platform::pool_release(2 * width + 16);
  return 0;
}

}  // namespace spreadsheet
