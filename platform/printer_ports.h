// The real printer targets behind the INT 17h calls (printer_targets.cpp).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

constexpr uint8_t kPrinterReady = kPrinterSelected | kPrinterNotBusy;
// A target that fails looks like a printer that is on line but stops
// answering: selected, timed out, I/O error.
constexpr uint8_t kPrinterFailed = kPrinterSelected | kPrinterTimeOut | kPrinterIoError;

uint8_t target_status(int port);
uint8_t target_send(int port, uint8_t byte);
// Flushes and closes the port's target; false when its last bytes could not
// be delivered. The next report tries the target afresh.
bool target_finish(int port);

}  // namespace platform
