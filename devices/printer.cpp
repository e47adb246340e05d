// Printing on LPT1-LPT3 with a status check before each piece of text, the problem boxes and the Retry/Abort choice, and the printer
// setup screens (port, right margin, page length, line feed and its test).
#include "devices/printer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "platform/platform.h"
#include "startup/setup_screens.h"
#include "ui/console.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace devices {

namespace {

// The last problem the status check found; the retry dialog shows it.
std::string& problem_text() {
  static std::string text;
  return text;
}

struct ProblemHook {
  void (*hook)(void*) = nullptr;
  void* context = nullptr;
};

ProblemHook& problem_hook() {
  static ProblemHook h;
  return h;
}

void before_problem() {
  if (problem_hook().hook) problem_hook().hook(problem_hook().context);
}

struct PauseHook {
  int (*pause)(void*) = nullptr;
  void* context = nullptr;
};

PauseHook& pause_hook() {
  static PauseHook h;
  return h;
}

// A key cut a wait for the printer short and whoever prints offers a pause
// for it: the pause's answer, 1 go on, 0 abort the printing. -1 when it is
// no such case (the printer's box and the retry dialog then follow).
int paused(uint8_t status) {
  if ((status & platform::kPrinterKeyCut) == 0 || pause_hook().pause == nullptr) return -1;
  return pause_hook().pause(pause_hook().context) == 0 ? 1 : 0;
}

// Set when the user answered a pause inside the status check by aborting:
// the retry dialog that would follow is not asked.
bool& abort_after_pause() {
  static bool aborted = false;
  return aborted;
}

int active_port() {
  core::Settings& s = core::settings();
  if (s.printer_port < 0 || s.printer_port > 2) s.printer_port = 0;
  return s.printer_port;
}

// A send fails when the port reports a time-out; a target that could not take
// the byte reports an I/O error, which is just as much a failure.
bool send_byte(uint8_t byte) {
  uint8_t status = platform::printer_send(active_port(), byte);
  return (status & (platform::kPrinterTimeOut | platform::kPrinterIoError)) == 0;
}

void io_error_box() {
  ui::message_box({"PRINTER PROBLEM", "Printer Indicates that it", "Has an Undetermined",
                   "I/O Error", " ", "Please Correct"},
                  1, 1);
}

void timed_out_box();

void write_at(int row, int column, const char* text) {
  ui::put_text(text, ui::screen_offset(row, column), static_cast<int>(std::string(text).size()));
}

}  // namespace

int send_char(char c) {
  if (c == '\n') {
    if (core::settings().line_feed != 0) {
      if (!send_byte(10)) return 0;
      return send_byte(13) ? 1 : 0;
    }
    return send_byte(13) ? 1 : 0;
  }
  return send_byte(static_cast<uint8_t>(c)) ? 1 : 0;
}

int printer_ready() {
  problem_text().clear();
  uint8_t status = platform::printer_status(active_port());
  // A slow target whose wait a key cut short: the pause, then the check again.
  for (int answer = paused(status); answer >= 0; answer = paused(status)) {
    if (answer == 0) {
      abort_after_pause() = true;
      return 0;
    }
    status = platform::printer_status(active_port());
  }
  const uint8_t problems = platform::kPrinterOutOfPaper | platform::kPrinterTimeOut | platform::kPrinterIoError;
  if (!(status & platform::kPrinterSelected) || (status & problems)) before_problem();
  if (!(status & platform::kPrinterSelected)) {
    problem_text() = "Printer is Not in SELECT Mode";
    ui::message_box({"PRINTER PROBLEM", "Printer Indicates that it", "is NOT in the SELECT Mode",
                     " ", "Please Correct"},
                    1, 1);
    return 0;
  }
  if (status & platform::kPrinterOutOfPaper) {
    problem_text() = "Printer is Out of Paper or Off Line";
    ui::message_box({"PRINTER PROBLEM", "Printer Indicates that it is", " ", "Out of Paper", "Or",
                     "Off Line", " ", "Please Correct"},
                    1, 1);
    return 0;
  }
  if (status & platform::kPrinterTimeOut) {
    problem_text() = "Printer has Timed Out";
    timed_out_box();
    return 0;
  }
  if (status & platform::kPrinterIoError) {
    problem_text() = "Printer has an I/O Error";
    io_error_box();
    return 0;
  }
  return 1;
}

int printer_retry() {
  if (abort_after_pause()) {
    abort_after_pause() = false;
    return 0;
  }
  ui::MenuPosition position{1, 1};
  int choice = ui::choice_dialog({"PRINTER PROBLEM", problem_text()},
                                 {"", "Retry Printing", "Abort Printing"}, position, 1, 1, 1, 0);
  return choice == 1 ? 1 : 0;
}

int print_char(char c) {
  for (;;) {
    if (printer_ready()) {
      if (send_char(c)) return 1;
      problem_text().clear();  // the status was good; only the send failed
    }
    if (!printer_retry()) return 0;
  }
}

namespace {

// The characters print_text hands to the port at a time, after one status
// check.
constexpr size_t kPiece = 4096;

void timed_out_box() {
  ui::message_box({"PRINTER PROBLEM", "Printer Indicates that it", "Has Timed Out on an Attempt",
                   "to Print", " ", "Please Correct"},
                  1, 1);
}

// Abort: the port gives up what waits and ends its print command, so the
// report stops here and nothing is left hanging.
int aborted() {
  platform::printer_abort(active_port());
  return 0;
}

}  // namespace

// The status is checked before each piece of the text, as print_char checks
// it before each character; a piece goes to the port in one call. A piece the
// port did not take whole is taken up again at the first character it did not
// take in full, after the retry dialog and a fresh status check.
int print_text(const char* text) {
  if (!text) return 1;
  const char* p = text;
  while (*p) {
    if (!printer_ready()) {
      if (!printer_retry()) return aborted();
      continue;
    }
    // The line-feed rule of send_char: LF then CR, or CR alone.
    const char* newline = core::settings().line_feed != 0 ? "\x0A\x0D" : "\x0D";
    const size_t n = strnlen(p, kPiece);
    size_t taken = 0;
    const uint8_t status = platform::printer_write_text(active_port(), p, n, newline, taken);
    // Past the characters the port took in full.
    p += (status & (platform::kPrinterTimeOut | platform::kPrinterIoError)) == 0 ? n : taken;
    if ((status & (platform::kPrinterTimeOut | platform::kPrinterIoError)) == 0) continue;
    if (const int answer = paused(status); answer >= 0) {
      if (answer == 0) return aborted();
      continue;
    }
    problem_text().clear();  // the status was good; only the send failed
    before_problem();
    if (!printer_retry()) return aborted();
  }
  return 1;
}

namespace {

// The loop of print_text for bytes made with their line ends: a status
// check before each hand-over; a hand-over the port did not take whole goes
// on from the first byte it did not take, after the retry dialog. `send`
// hands over bytes [at, n) and moves `at` past those taken.
template <class Send>
int print_made(size_t n, Send send) {
  size_t at = 0;
  while (at < n) {
    if (!printer_ready()) {
      if (!printer_retry()) return aborted();
      continue;
    }
    const uint8_t status = send(at);
    if ((status & (platform::kPrinterTimeOut | platform::kPrinterIoError)) == 0) continue;
    if (const int answer = paused(status); answer >= 0) {
      if (answer == 0) return aborted();
      continue;
    }
    problem_text().clear();  // the status was good; only the send failed
    before_problem();
    if (!printer_retry()) return aborted();
  }
  return 1;
}

}  // namespace

int print_bytes(const char* bytes, size_t n) {
  return print_made(n, [&](size_t& at) {
    size_t taken = 0;
    const uint8_t status =
        platform::printer_write(active_port(), reinterpret_cast<const uint8_t*>(bytes) + at, n - at, taken);
    at += taken;
    return status;
  });
}

int print_buffer(platform::PrintBuffer& buffer, size_t n) {
  return print_made(n, [&](size_t& at) { return platform::printer_hand_over(active_port(), buffer, at, n); });
}

void set_before_printer_problem(void (*hook)(void* context), void* context) {
  problem_hook() = ProblemHook{hook, context};
}

void set_printer_pause(int (*pause)(void* context), void* context) {
  pause_hook() = PauseHook{pause, context};
  abort_after_pause() = false;
}

int end_printing() {
  for (;;) {
    const uint8_t status = platform::printer_close(active_port());
    if ((status & (platform::kPrinterTimeOut | platform::kPrinterIoError)) == 0) return 1;
    if (const int answer = paused(status); answer >= 0) {
      if (answer == 0) return aborted();
      continue;
    }
    before_problem();
    if (status & platform::kPrinterIoError) {
      // The last bytes went nowhere: say so rather than let the report pass
      // as printed.
      problem_text() = "Printer has an I/O Error";
      io_error_box();
      platform::printer_abort(active_port());
      return 0;
    }
    // The target does not take the last of it, or its print command does not
    // end: the time-out box, then wait once more or give up.
    problem_text() = "Printer has Timed Out";
    timed_out_box();
    if (!printer_retry()) return aborted();
  }
}

namespace {

void port_screen() {
  ui::MenuPosition position{1, static_cast<int16_t>(active_port() + 1)};
  for (;;) {
    char current[48];
    std::snprintf(current, sizeof current, "Currently Active Port is LPT%1.1d:",
                  core::settings().printer_port + 1);
    int choice = ui::choice_dialog({"Set Active Printer Port", current},
                                   {"", "Printer Port LPT1:       ", "Printer Port LPT2:       ",
                                    "Printer Port LPT3:       ", ui::separator(25),
                                    "Return to Main Setup Menu"},
                                   position, 1, 1, 0, 0);
    if (choice >= 1 && choice <= 3) {
      core::settings().printer_port = static_cast<int16_t>(choice - 1);
      core::settings_change();
      continue;
    }
    return;
  }
}

void margin_screen() {
  ui::clear_work_area();
  char line[48];
  std::snprintf(line, sizeof line, "Margin Currently Set at: %d", core::settings().right_margin);
  write_at(4, 1, line);
  const char* prompt = "Enter New Margin: ";
  write_at(6, 1, prompt);
  ui::set_cursor_position(6, 1 + static_cast<int>(std::string(prompt).size()));
  int16_t margin = ui::enter_number(3);
  if (margin >= 10) core::settings().right_margin = margin;
}

void page_length_screen() {
  ui::clear_work_area();
  char line[48];
  std::snprintf(line, sizeof line, "[min=%d] [max=%d]", 40, 132);
  write_at(4, 1, line);
  std::snprintf(line, sizeof line, "Currently Set at: %d", core::settings().page_length);
  write_at(6, 1, line);
  const char* prompt = "Enter New Page length: ";
  write_at(9, 1, prompt);
  ui::set_cursor_position(9, 1 + static_cast<int>(std::string(prompt).size()));
  int16_t length = ui::enter_number(3);
  if (length >= 40 && length <= 132) core::settings().page_length = length;
}

void print_test() {
  char first[64];
  std::snprintf(first, sizeof first, "This is Line One      (LF is %s)\n",
                core::settings().line_feed ? "ON" : "OFF");
  bool done = print_text(first) && print_text("And this is Line Two\n");
  if (!done) {
    platform::printer_flush(active_port());
    return;
  }
  if (!end_printing()) return;
  ui::message_box({"PRINT TEST COMPLETE", "The Resulting Print Test Should",
                   "Have Produced Two Lines of Text", "With NO Blank Line In Between.", " ",
                   "If Both Text Lines Have Printed", "On the Same Line You Must Set",
                   "The Line Feed (LF) Option to", "ON", " ", "Otherwise If the is a Blank Line",
                   "Between the Two Text Lines You", "Must Set the Line Feed Option to", "OFF", " ",
                   "If You Have Only Two Lines of Text", "With NO Blank Line in Between",
                   "Then Your Printer Configuration", "Is Correct and No Change is Needed"},
                  0, 1);
}

void line_feed_screen() {
  char port[48];
  std::snprintf(port, sizeof port, "Current Printer Port is LPT%1.1d:", active_port() + 1);
  ui::MenuPosition position{1, 1};
  for (;;) {
    const char* state =
        core::settings().line_feed ? "Printer Line Feed is ON" : "Printer Line Feed is OFF";
    int choice = ui::choice_dialog(
        {"Set Printer Line Feed (LF) Default", port, state, "Select Default Option"},
        {"", "Test Printer for LF Requirement ", "Toggle Line Feed Option (On/Off)",
         ui::separator(32), "Help on Line Feed Requirement   ", ui::separator(32),
         "Return to Main Setup Menu       "},
        position, 1, 1, 0, 0);
    switch (choice) {
      case 1:
        print_test();
        break;
      case 2:
        core::settings().line_feed = core::settings().line_feed == 1 ? 0 : 1;
        core::settings_change();
        break;
      case 3:
        ui::open_help("Printer Line Feed Requirement");
        break;
      default:
        return;
    }
  }
}

}  // namespace

void printer_setup() {
  ui::MenuPosition position{1, 1};
  for (;;) {
    ui::SavedRegion* saved = ui::save_region(3, 0, 21, 79);
    int choice = ui::choice_dialog(
        {"Printer Setup Option Menu", "Select Printer Setup Option:"},
        {"", "Select Printer Port         ", ui::separator(28), "Set Right Margin for Printer",
         "Set Page Length for Printer ", ui::separator(28), "Set Printer Line Feed Option",
         ui::separator(28), "Show Current System Setup   ", ui::separator(28),
         "Return to Main Setup Menu   "},
        position, 1, 1, 0, 1);
    bool leave = false;
    switch (choice) {
      case 1:
        port_screen();
        core::settings_change();
        break;
      case 2:
        margin_screen();
        core::settings_change();
        break;
      case 3:
        page_length_screen();
        core::settings_change();
        break;
      case 4:
        line_feed_screen();
        core::settings_change();
        break;
      case 5:
        startup::show_system_setup();
        break;
      default:
        leave = true;
        break;
    }
    ui::restore_region(saved);
    if (leave) return;
  }
}

}  // namespace devices
