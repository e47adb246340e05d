// The parallel printer ports as INT 17h gives them. Headless, each port
// records what it received and reports the status a test sets; otherwise the
// port's real target (printer_targets.cpp) takes the bytes.
#include "platform/internal.h"
#include "platform/printer_ports.h"

namespace platform {

namespace {

bool valid_port(int port) { return port >= 0 && port < 3; }

bool recorded(int port) { return state().headless && !state().targets[port].explicit_target; }

}  // namespace

HeadlessPrinter& headless_printer(int port) {
  return state().headless_printers[valid_port(port) ? port : 0];
}

uint8_t printer_status(int port) {
  if (!valid_port(port)) return kPrinterFailed;
  // A time-out shows only when a byte is sent, as on a printer that reports
  // ready and then stops taking characters.
  if (recorded(port)) return state().headless_printers[port].status;
  return target_status(port);
}

uint8_t printer_send(int port, uint8_t byte) {
  if (!valid_port(port)) return kPrinterFailed;
  if (!recorded(port)) return target_send(port, byte);
  HeadlessPrinter& p = state().headless_printers[port];
  if (p.time_out_after >= 0 && static_cast<long>(p.received.size()) >= p.time_out_after)
    return p.status | kPrinterTimeOut;
  p.received += static_cast<char>(byte);
  return p.status;
}

bool printer_finish(int port) {
  if (!valid_port(port)) return false;
  return target_finish(port);
}

void printer_flush(int port) { printer_finish(port); }

}  // namespace platform
