// Printing the editor's manual, ZEPEDIT.DOC on the data disk, line by line
// on the standard printer device.
#include <cstring>

#include "installer/file_lists.h"
#include "installer/installer.h"
#include "platform/platform.h"
#include "ui/console.h"

namespace installer {

namespace {

constexpr int PRN = 0;  // the standard printer device is LPT1
constexpr int LINE_SIZE = 255;

bool printer_failed(uint8_t status) {
  return (status & (platform::kPrinterTimeOut | platform::kPrinterIoError)) != 0;
}

bool print_line(const char* line) {
  for (const char* p = line; *p; ++p)
    if (printer_failed(platform::printer_send(PRN, static_cast<uint8_t>(*p)))) return false;
  return !printer_failed(platform::printer_send(PRN, '\r')) && !printer_failed(platform::printer_send(PRN, '\n'));
}

}  // namespace

void print_editor_manual(int from_install) {
  ui::clear_screen();
  int first = 1;
  if (from_install != 1) {
    show_centred("Insert \"ZEPHRAN DATA Disk\" in Drive A:", 1);
    first = 4;
  }
  show_centred("Get the Printer Ready!", first);
  show_centred("And Place the Print Head at", first + 1);
  show_centred("the Very TOP of the Paper", first + 2);
  show_centred("Press ENTER when Ready", first + 4);
  wait_for_enter();
  if (from_install != 1) insert_diskette('A', DATA);

  const int message_row = first + 7;
  platform::Stream* manual = platform::open_stream(EDITOR_MANUAL, "r");
  if (!manual) {
    show_centred("Error Reading Text File ZEPEDIT.DOC!!", message_row);
    show_centred("Can't Install!!", message_row + 1);
    show_centred("Press ENTER to Continue", message_row + 2);
    short_tone();
    wait_for_enter();
    return;
  }
  char line[LINE_SIZE];
  bool printed = true;
  int lines = 0;
  while (printed && platform::stream_gets(manual, line, LINE_SIZE)) {
    ++lines;
    size_t n = std::strlen(line);
    while (n > 0 && static_cast<unsigned char>(line[n - 1]) < 32) line[--n] = '\0';
    printed = print_line(line);
  }
  platform::close_stream(manual);
  // The port sends its bytes a buffer at a time: the last of them, or a
  // print command that fails at the end, shows only here.
  const bool delivered = platform::printer_finish(PRN);
  if (!delivered) platform::printer_abort(PRN);
  printed = printed && delivered;
  // An empty manual would print nothing at all, as if it had been printed.
  if (lines == 0) {
    show_centred("Text File ZEPEDIT.DOC is Empty!!", message_row);
    show_centred("Nothing was Printed", message_row + 1);
    show_centred("Press ENTER to Continue", message_row + 2);
    short_tone();
    wait_for_enter();
    return;
  }
  // A printer that stops taking the pages is said so, instead of the
  // manual silently going nowhere.
  if (!printed) {
    show_centred("Error Printing ZEPEDIT.DOC!!", message_row);
    show_centred("Check the Printer", message_row + 1);
    show_centred("Press ENTER to Continue", message_row + 2);
    short_tone();
    wait_for_enter();
  }
}

}  // namespace installer
