// The reports of the spreadsheet and of Word View: the spreadsheet printed in
// strips of the printer width or saved as a .SPD file, and the Word View
// buffer printed in pages with footers, printed plain or saved as a .WV file.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "devices/errors.h"
#include "devices/printer.h"
#include "platform/platform.h"
#include "spreadsheet/spreadsheet.h"
#include "engine/text/charset.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace spreadsheet {

namespace {

constexpr int kReportWidth = 77;
// Reported by report_write_failure when a write failed but DOS gives no error code.
constexpr uint16_t kWriteFault = 29;
constexpr uint16_t kFailOnInt24 = 83;
constexpr const char* kScratchName = "ZEPSAVE.$$$";

// Indexed by spacing(), so an entry's place is also the number of blank lines put after each row
// of sums.
const char* const kSpacingItems[3] = {"Change Report Spacing [ SINGLE ]",
                                      "Change Report Spacing [ DOUBLE ]",
                                      "Change Report Spacing [ TRIPLE ]"};

void show(const char* text, int row) { ui::put_line(text, row, 1); }

void memory_box() {
  ui::message_box({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"}, 1, 1);
}

// A value set name takes the place of cypher and cycle. Either form ends with a blank line, so
// callers add none.
std::string cypher_line(int32_t number, const std::string& cycle, const std::string& value_set) {
  if (!value_set.empty()) return "Value Set = " + value_set + "\n\n";
  char text[160];
  std::snprintf(text, sizeof text, "Cypher = %ld  Cycle = %s\n\n", static_cast<long>(number), cycle.c_str());
  return text;
}

// The number of blank lines after a row: 0 single, 1 double, 2 triple. A setting outside that
// range counts as 1, because callers use the result as an array index and as a string length,
// where a negative number would be disastrous.
int spacing() {
  int s = report_state().report_spacing;
  return s < 0 || s > 2 ? 1 : s;
}

// Where the last non-blank character of any printed line ends: the strips go
// on until every digit of every cell and every letter is on paper.
size_t printed_extent() {
  const Spreadsheet& s = sheet();
  // The word line has lost its trailing blanks, so its size is where its last letter ends.
  size_t extent = s.word_line.size();
  const size_t W = static_cast<size_t>(s.cell_width);
  char digits[8];
  for (int r = 0; r < s.word_count; ++r) {
    // Row r has k cells, indented by r half cells. With 5 words and cells 8 wide, the last cell of
    // row 0 starts at column 32 and that of row 1 at 4 + 24 = 28. Each row is measured because a
    // longer sum has more digits after its start.
    const int k = s.word_count - r;
    const auto end = std::to_chars(digits, digits + 8, static_cast<unsigned>(cell(r + 1, k - 1))).ptr;
    const size_t last = (W / 2) * static_cast<size_t>(r) + W * static_cast<size_t>(k - 1) +
                        static_cast<size_t>(end - digits);
    extent = std::max(extent, last);
  }
  return extent;
}

// An empty piece counts as blank too, so a line that ends before the strip is skipped like one
// that has not yet begun.
bool all_blank(const std::string& piece) {
  return piece.find_first_not_of(' ') == std::string::npos;
}

// The pause of the spreadsheet print: true when the user ends printing.
bool print_paused() {
  // Does not wait when no key was pressed, so print_spreadsheet can ask before every line without
  // slowing down.
  if (!platform::char_waiting()) return false;
  // The key that asked for the pause is taken here; otherwise a RETURN or ESC used to pause would
  // also answer the prompt below.
  ui::read_key();
  ui::clear_work_area();
  show("Press RETURN to Continue   ESC to ABORT", 4);
  for (;;) {
    const int16_t key = ui::read_key();
    if (key == ui::key::ESC) return true;
    if (key == ui::key::ENTER) break;
  }
  ui::clear_work_area();
  show("Printing Text", 4);
  show("Press Any Key to Pause Printing...", 5);
  return false;
}

// The DOS error box of a write that did not reach the disk.
void report_write_failure() {
  const uint16_t error = platform::dos_error();
  devices::CriticalErrorRecord& record = devices::critical_error();
  // A critical error left its drive and device code in the record, which gives a more exact box
  // than the bare code. Clearing pending keeps the same error from being reported twice.
  if (error == kFailOnInt24 && record.pending) {
    record.pending = 0;
    devices::report_critical_error(record.drive_and_flags, record.device_code);
  } else {
    devices::report_dos_error(error != 0 ? error : kWriteFault);
  }
}

// A report file being written: the first failed write is reported once and
// the rest is skipped. The report goes to a scratch file beside it and takes
// the report's name only when it is complete, so a full disk or a crash
// never leaves a half report under the name, nor loses the file it was to
// replace; appending copies the old report into the scratch file first.
struct ReportFile {
  // Open only between a successful open() and close(). After open() returns false the callers must
  // not write or close; after it returns true they must call close(), even when a write failed.
  platform::Stream* stream = nullptr;
  std::string path, scratch;
  // Once set it stays set: write() does nothing more, and close() shows the box and drops the
  // scratch file.
  bool failed = false;
  // False when the scratch file cannot be made (the box has been shown).
  bool open(const std::string& report, const char* mode) {
    path = report;
    // A name DOS would not open for writing (a folder, a read-only file) is
    // refused as the open would refuse it, before anything is written: the
    // scratch file's rename would only find out at the end.
    const int attributes = platform::file_attributes(path);
    // A negative answer carries no attribute bits and skips this check, so a new report name can
    // go on.
    if (attributes >= 0 && (attributes & (platform::kReadOnly | platform::kDirectory))) {
      // 5 is the DOS code for access denied.
      devices::report_dos_error(5);
      return false;
    }
    // The scratch file must lie in the report's folder to be renamed over it: C:\OUT\A.SPD gives
    // C:\OUT\ZEPSAVE.$$$, and C:A.SPD gives C:ZEPSAVE.$$$. A name without a separator leaves the
    // bare scratch name.
    const size_t cut = report.find_last_of("\\:");
    scratch = (cut == std::string::npos ? std::string() : report.substr(0, cut + 1)) + kScratchName;
    // For appending, the scratch file must hold the old report before it is opened with "a", so
    // that the new text follows it. Mode "w" instead empties whatever an interrupted run left
    // there.
    if (mode[0] == 'a' && !copy_old_report()) return false;
    stream = devices::open_or_report(scratch.c_str(), mode);
    // When appending, the copy already exists by now and would be left behind.
    if (stream == nullptr) platform::remove_file(scratch);
    return stream != nullptr;
  }
  void write(const std::string& text) {
    if (failed || text.empty()) return;
    // A report of a text read from UTF-8 is written in UTF-8.
    const char* bytes = text.c_str();
    // Declared outside the branch because bytes points into it until the write below is done.
    std::string utf8;
    if (text::text_from_utf8()) {
      utf8 = text::report_bytes(text);
      bytes = utf8.c_str();
    }
    // The failure is only noted here; the box waits for close(), so the user sees one box however
    // many writes follow.
    if (platform::write_text(stream, bytes) < 0 || platform::stream_error(stream)) failed = true;
  }
  // 0 when everything is on the disk under the report's name; otherwise the
  // error box has been shown and the old report is as it was.
  int close() {
    // Three ways to fail, each with its own single box: an earlier write, the closing of the
    // stream, and the replacing of the report. The replacement is tried only after the close
    // succeeded, since closing can still fail on the last buffered text.
    int result = 0;
    if (failed) {
      report_write_failure();
      platform::close_stream(stream);
      result = -1;
    } else if (devices::close_or_report(stream) != 0 ||
               devices::replace_or_report(scratch.c_str(), path.c_str()) != 0) {
      result = -1;
    }
    // After a success the scratch file has become the report, so it is removed only on failure.
    if (result != 0) platform::remove_file(scratch);
    return result;
  }

 private:
  // Copies in binary at both ends, so the old report's bytes and line ends come through unchanged.
  // On any failure both streams are closed, the scratch file is removed and false is returned; the
  // old report is only ever read.
  bool copy_old_report() {
    platform::Stream* in = devices::open_or_report(path.c_str(), "rb");
    if (in == nullptr) return false;
    platform::Stream* out = devices::open_or_report(scratch.c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[16384];
    while (ok) {
      const size_t n = platform::read_stream(in, buffer, sizeof buffer);
      if (platform::stream_error(in)) ok = false;
      // A read of 0 bytes without a stream error is the normal end of the file and leaves ok true.
      if (n == 0 || !ok) break;
      if (platform::write_stream(out, buffer, n) != n) ok = false;
    }
    // With out null, open_or_report has already dealt with the failure, so no second box is shown.
    if (!ok && out != nullptr) report_write_failure();
    platform::close_stream(in);
    // The copy counts only once it is closed without error, since buffered bytes may be written at
    // that point.
    if (out != nullptr && devices::close_or_report(out) != 0) ok = false;
    if (!ok) platform::remove_file(scratch);
    return ok;
  }
};

void wait_any_key(const char* prompt, int row) {
  show(prompt, row);
  ui::read_key();
}

// Cuts the DOS path from the working text's name: C:\TEXT\GENESIS.TXT gives GENESIS.TXT. The last
// backslash or colon decides, and a path without either is returned whole.
std::string text_file_name() {
  const char* path = core::run_state().working_text_file;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':') name = p + 1;
  return name;
}

std::string centred_line(const std::string& text) { return ui::centre_text(text, kReportWidth) + "\n"; }

}  // namespace

// One state for the whole run, so the report spacing and the last Word View print choice outlive
// the menus that set them.
ReportState& report_state() {
  static ReportState state;
  return state;
}

// ---------------------------------------------------------------- spreadsheet

void spreadsheet_print_menu() {
  for (;;) {
    ui::clear_work_area();
    // Made anew on each turn, so the menu starts at its first item again after every action.
    ui::MenuPosition position{1, 1};
    const int choice = ui::choice_dialog(
        {"SPREADSHEET Print Options", "Select One of the Following:"},
        {"", "Print Spreadsheet to Printer    ", "Print Spreadsheet to File       ",
         kSpacingItems[spacing()], "Help on Printing Spreadsheets   ", "Exit Spreadsheet Print Menu     "},
        position, 1, 1, 0, 0);
    switch (choice) {
      case 1: print_spreadsheet(); break;
      case 2: file_spreadsheet(); break;
      // Goes round single, double, triple and back to single. The next turn of the loop reads
      // spacing() again, so the menu shows the new setting at once.
      case 3: report_state().report_spacing = (spacing() + 1) % 3; break;
      case 4: ui::open_help("Print Spreadsheet"); break;
      default: return;
    }
  }
}

// Prints the sheet in vertical strips of margin columns, to be laid side by side: each strip goes
// through all lines before the next begins. Gives 0 when done, when there is no sheet or when the
// user stops it, and -1 when printing fails. Every way out after the first print call goes through
// end_printing.
int print_spreadsheet() {
  const Spreadsheet& s = sheet();
  ui::clear_work_area();
  show("Printing Text", 5);
  show("Press Any Key to Pause Printing...", 6);
  if (!spreadsheet_exists()) return 0;
  int margin = core::settings().right_margin;
  // A margin below 1 would never move h forward, and the strip loop would not end.
  if (margin < 1) margin = 79;
  const std::string blank_lines(static_cast<size_t>(spacing()), '\n');
  const int last = s.word_count + 1;
  const size_t extent = printed_extent();
  auto print = [](const std::string& text) { return devices::print_text(text.c_str()) == 1; };
  if (!print(cypher_line(s.build_cypher, s.build_cycle, s.build_value_set))) {
    devices::end_printing();
    return -1;
  }
  // The first column of the current strip. With a margin of 79 and an extent of 200, the strips
  // start at 0, 79 and 158; then h is 237 and the loop ends.
  size_t h = 0;
  do {
    for (int line = 1; line <= last; ++line) {
      if (print_paused()) {
        devices::end_printing();
        return 0;
      }
      if (static_cast<size_t>(s.lines[static_cast<size_t>(line)].length) <= h) continue;
      const std::string piece = line_text(line, h, static_cast<size_t>(margin));
      // Rows further down start further right. With cells 8 wide, the row at indent 80 has nothing
      // in the strip of columns 0 to 78, and printing it there would only waste paper.
      if (all_blank(piece)) continue;
      // The word line gets no extra spacing, so it stays directly above its values.
      if (!print(piece + "\n" + (line == 1 ? std::string() : blank_lines))) {
        devices::end_printing();
        return -1;
      }
    }
    if (!print("\n")) {
      devices::end_printing();
      return -1;
    }
    h += static_cast<size_t>(margin);
  } while (h < extent);
  return devices::end_printing() == 1 ? 0 : -1;
}

int file_spreadsheet() {
  const Spreadsheet& s = sheet();
  ui::clear_work_area();
  show("Enter a Spreadsheet File Name", 4);
  show("(without file extension): ", 5);
  ui::set_cursor_position(5, 27);
  // Eight characters, the length of a DOS file name, and the closing zero.
  char name[9] = {};
  if (ui::enter_file_name(name, sizeof name) == 0) return -1;
  const std::string path = std::string(core::settings().spreadsheet_dir) + name + ".SPD";
  // Three outcomes: negative gives up, 1 means the file is there and asks before replacing it, and
  // anything else goes on as a new file.
  const int exists = devices::file_openable(path.c_str(), "r");
  if (exists < 0) return -1;
  if (exists == 1) {
    ui::beep();
    char question[80];
    std::snprintf(question, sizeof question, "File %s%s exists!  Overwrite?", name, ".SPD");
    if (ui::yes_no_dialog(question) != 1) return -1;
  }
  // From here on, each way out must remove the handler again, also when the file cannot be opened.
  devices::install_critical_handler();
  ReportFile file;
  if (!file.open(path, "w")) {
    devices::remove_critical_handler();
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "File Error!"}, 1, 1);
    return -1;
  }
  show(("Saving " + path).c_str(), 18);
  file.write(cypher_line(s.build_cypher, s.build_cycle, s.build_value_set));
  const std::string blank_lines(static_cast<size_t>(spacing()), '\n');
  // Unlike the printout, a file has no strips: each line is written at its full length, however
  // wide. The loop stops at the first failed write, since write() would skip the rest anyway.
  for (int line = 1; line <= s.word_count + 1 && !file.failed; ++line)
    file.write(line_text(line, 0, line_text_length(line)) + "\n" + (line == 1 ? std::string() : blank_lines));
  // Only close() tells whether the report was saved, as the writes give no result.
  const int closed = file.close();
  devices::remove_critical_handler();
  if (closed != 0) return -1;
  ui::click();
  wait_any_key("Press any Key to Continue ", 19);
  return 0;
}

// ---------------------------------------------------------------- Word View

std::string word_view_header(const std::string& line_value, int empty_lines) {
  const WordViewBuffer& b = word_view_buffer();
  std::string out = centred_line("Zephran Word View") + "\n";
  out += centred_line("Text Segment from File \"" + text_file_name() + "\"") + "\n";
  char text[200];
  if (!b.report_value_set.empty())
    std::snprintf(text, sizeof text, "Value Set = %s   Text Segment Total = %s", b.report_value_set.c_str(),
                  line_value.c_str());
  else
    std::snprintf(text, sizeof text, "Cypher = %ld  Cycle = %s   Text Segment Total = %s",
                  static_cast<long>(b.report_cypher), b.report_cycle.c_str(), line_value.c_str());
  out += centred_line(text);
  // The lines above make five: title, blank, file name, blank, totals. The formatted print asks
  // for 3 more and counts the header as 8, so a change here must be matched there.
  out.append(static_cast<size_t>(empty_lines), '\n');
  return out;
}

// The length decides how much of the record is taken, not a closing zero. Callers go from record 1
// to count - 1, so count is one more than the last record printed.
std::string word_view_body_line(int record) {
  const WordViewLine& line = word_view_buffer().records[static_cast<size_t>(record)];
  std::string out(line.text, static_cast<size_t>(line.length));
  out += '\n';
  return out;
}

int word_view_print_menu(int count, const std::string& line_value) {
  // The screen under the menu is kept before anything is drawn, and put back when the menu is
  // left.
  ui::SavedRegion* screen = ui::save_region(0, 0, 24, 79);
  if (screen == nullptr) {
    memory_box();
    return -1;
  }
  ReportState& r = report_state();
  // The remembered choice is used as the starting item, so a value outside the five items falls
  // back to the first.
  if (r.word_view_choice < 1 || r.word_view_choice > 5) r.word_view_choice = 1;
  bool clear = true;
  for (;;) {
    if (clear) ui::clear_work_area();
    clear = true;
    ui::MenuPosition position{1, r.word_view_choice};
    const int choice = ui::choice_dialog(
        {"Word View Print Options", "Select One of the Following:"},
        {"", "Send Buffer to Printer (Formated)   ", "Send Buffer to Printer (Un-Formated)",
         "Send Word View Buffer to File       ", "Help on Printing Word View Buffers  ",
         "Exit Word View Print Menu           "},
        position, 1, 1, 0, 0);
    switch (choice) {
      case 1: print_word_view_formatted(count, line_value); break;
      case 2: print_word_view_plain(count, line_value); break;
      case 3: file_word_view(count, line_value); break;
      case 4:
        ui::open_help("Print Word View");
        // Help is the one choice after which the work area is not cleared before the menu is drawn
        // again. The continue also skips the assignment below, so help never becomes the
        // remembered choice.
        clear = false;
        continue;
      default:
        ui::restore_region(screen);
        return 0;
    }
    r.word_view_choice = static_cast<int16_t>(choice);
  }
}

// Prints pages with a header and a footer, counting lines in printed so that the footer ends at
// the page length. A page is closed at a record that is empty or starts with a blank, which keeps
// a group of lines from being split near the page end.
int print_word_view_formatted(int count, const std::string& line_value) {
  show("Printing Text (Formated)...", 18);
  int page_length = core::settings().page_length;
  if (page_length < 1) page_length = 66;
  auto print = [](const std::string& text) { return devices::print_text(text.c_str()) == 1; };
  int printed = 0, page = 1;
  bool open = false;
  auto close_page = [&]() {
    std::string footer;
    // The footer below takes 7 lines, so the page is first filled up to page_length - 7. With 66
    // lines, a page closed at 57 gets 2 empty lines and then the 7, which makes 66.
    for (; printed < page_length - 7; ++printed) footer += '\n';
    footer += centred_line("Zephran");
    footer += centred_line("\"Computer Assisted Gematria\"");
    footer += "\n";
    footer += centred_line("Page " + std::to_string(page));
    footer += "\n\n\n";
    ++page;
    open = false;
    return print(footer);
  };
  const WordViewBuffer& b = word_view_buffer();
  for (int record = 1; record < count; ++record) {
    // The header waits for a record to print, so a page closed after the last record is not
    // followed by an empty one.
    if (!open) {
      // The comma ends the printing first and then gives -1 as the result.
      if (!print(word_view_header(line_value, 3))) return devices::end_printing(), -1;
      printed = 8;
      open = true;
    }
    if (!print(word_view_body_line(record))) return devices::end_printing(), -1;
    ++printed;
    const WordViewLine& line = b.records[static_cast<size_t>(record)];
    const bool blank = line.length == 0 || line.text[0] == ' ';
    if (printed >= page_length - 9 && blank && !close_page()) return devices::end_printing(), -1;
  }
  // Closes a last page that the loop left open. With no records no page was opened, and nothing is
  // printed.
  if (open && !close_page()) return devices::end_printing(), -1;
  if (devices::end_printing() != 1) return -1;
  ui::click();
  show("Finished!", 19);
  wait_any_key("Press any Key to Continue ", 20);
  return 0;
}

int print_word_view_plain(int count, const std::string& line_value) {
  show("Printing Text (Un-Formated)...", 18);
  const std::string rule = std::string(kReportWidth, '-') + "\n\n";
  auto print = [](const std::string& text) { return devices::print_text(text.c_str()) == 1; };
  // Each step runs only if the one before it succeeded, so the first printer failure skips all the
  // rest and leads to the single clean-up below.
  bool ok = print(rule) && print(word_view_header(line_value, 4));
  for (int record = 1; ok && record < count; ++record) ok = print(word_view_body_line(record));
  ok = ok && print(rule);
  if (!ok) {
    devices::end_printing();
    return -1;
  }
  if (devices::end_printing() != 1) return -1;
  ui::click();
  show("Finished!", 19);
  wait_any_key("Press any Key to Continue", 20);
  return 0;
}

int file_word_view(int count, const std::string& line_value) {
  core::RunState& rs = core::run_state();
  ui::clear_work_area();
  show("Enter a Word View File Name", 4);
  show("(without file extension): ", 5);
  ui::set_cursor_position(5, 27);
  char name[9] = {};
  // Offers the last name used. At most 8 characters are copied, so the ninth byte stays zero and
  // closes the name.
  std::memcpy(name, rs.word_view_report_name, strnlen(rs.word_view_report_name, sizeof name - 1));
  if (ui::enter_file_name(name, sizeof name) == 0) return -1;
  // The name is remembered as soon as it is entered, even if the save is given up or fails later.
  std::memset(rs.word_view_report_name, 0, sizeof rs.word_view_report_name);
  std::strncpy(rs.word_view_report_name, name, sizeof rs.word_view_report_name - 1);
  const std::string path = std::string(core::settings().word_view_dir) + name + ".WV";
  const int exists = devices::file_openable(path.c_str(), "r");
  if (exists < 0) return -1;
  const char* mode = "w";
  if (exists == 1) {
    ui::beep();
    char line[80];
    std::snprintf(line, sizeof line, "File %s%s exists!", name, ".WV");
    ui::MenuPosition position{1, 2};
    for (;;) {
      const int choice = ui::choice_dialog(
          {"Word View File Manager", line},
          {"", "Overwrite File ", "Append to File ", "Abort File Save", "Word View Help "}, position, 1,
          1, 1, 0);
      // Overwriting keeps mode "w"; only the append choice changes it. Help asks again, and any
      // other answer leaves without touching the file.
      if (choice == 1) break;
      if (choice == 2) {
        mode = "a";
        break;
      }
      if (choice == 4) {
        ui::open_help("Word View");
        position.sub = 4;
        continue;
      }
      return -1;
    }
  }
  devices::install_critical_handler();
  ReportFile file;
  if (!file.open(path, mode)) {
    devices::remove_critical_handler();
    return -1;
  }
  // A rule and a blank line part the new report from the old one copied before it.
  if (mode[0] == 'a') file.write(std::string(kReportWidth, '-') + "\n\n");
  file.write(word_view_header(line_value, 2));
  for (int record = 1; record < count && !file.failed; ++record) file.write(word_view_body_line(record));
  show(("Saving " + path).c_str(), 18);
  const int closed = file.close();
  devices::remove_critical_handler();
  if (closed != 0) return -1;
  ui::click();
  wait_any_key("Press any Key to Continue", 19);
  return 0;
}

}  // namespace spreadsheet
