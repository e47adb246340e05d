// Printing through LPT1-LPT3 with status checks, retry and abort, and the
// printer setup screens.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace devices {

int print_text(const char* text);  // 1 printed, 0 aborted
// Bytes made for the printer, line ends and all, sent as they are: copied
// by the port before print_bytes returns; print_buffer lets the port take
// the buffer itself and puts in its place one the port gives back (empty
// when it had none). 1 printed, 0 aborted.
int print_bytes(const char* bytes, size_t n);
int print_buffer(platform::PrintBuffer& buffer, size_t n);
int print_char(char c);            // 1 printed, 0 aborted
int printer_ready();               // status check with its boxes; 1 ready
int printer_retry();               // 1 Retry, 0 Abort or Esc
int send_char(char c);             // 1 sent, 0 timed out or failed
// Ends a report: hands what it printed to the port's target. 1 delivered;
// 0 when the target failed to take the last of it (after the I/O error box).
int end_printing();
void printer_setup();              // Setup: "Set Printer Defaults"
// Called before a printer problem box or the retry dialog opens, so that
// whoever prints can bring its screen up to date first (the phrase search's
// panel shows the phrase being printed). nullptr for none.
void set_before_printer_problem(void (*hook)(void* context), void* context);
// Called, when set, when a key the user pressed cut a wait for the printer
// short: a slow printer is no problem, and the key asks whoever prints for
// its pause instead of the printer's box. It returns 0 to go on (the wait
// starts again), 1 to abort the printing. nullptr for none.
void set_printer_pause(int (*pause)(void* context), void* context);

}  // namespace devices
