// The real printer targets behind the INT 17h calls (printer_targets.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

constexpr uint8_t kPrinterReady = kPrinterSelected | kPrinterNotBusy;
// A target that fails looks like a printer that is on line but stops
// answering: selected, timed out, I/O error.
constexpr uint8_t kPrinterFailed = kPrinterSelected | kPrinterTimeOut | kPrinterIoError;
// A target that does not take its bytes within the time-out: a busy printer
// that timed out.
constexpr uint8_t kPrinterStalled = kPrinterSelected | kPrinterTimeOut;

uint8_t target_status(int port);
// Takes characters for the port's target, each line feed as the newline
// bytes when newline is not null; `taken` tells how many characters it took
// whole before a failure or a stall.
uint8_t target_write(int port, const char* data, size_t n, const char* newline, size_t& taken);
// Takes [at, end) of the buffer whole (see printer_hand_over).
uint8_t target_hand_over(int port, PrintBuffer& buffer, size_t& at, size_t end);
// Delivers what waits and closes the target (see printer_close).
uint8_t target_close(int port);
void target_abort(int port);

}  // namespace platform
