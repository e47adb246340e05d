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

uint8_t printer_write(int port, const uint8_t* bytes, size_t n, size_t& accepted) {
  accepted = 0;
  if (!valid_port(port)) return kPrinterFailed;
  if (!recorded(port)) return target_write(port, bytes, n, accepted);
  HeadlessPrinter& p = state().headless_printers[port];
  size_t room = n;
  if (p.time_out_after >= 0) {
    const size_t have = p.received.size();
    const size_t limit = static_cast<size_t>(p.time_out_after);
    room = have >= limit ? 0 : std::min(n, limit - have);
  }
  p.received.append(reinterpret_cast<const char*>(bytes), room);
  accepted = room;
  return room < n ? (p.status | kPrinterTimeOut) : p.status;
}

uint8_t printer_send(int port, uint8_t byte) {
  size_t accepted = 0;
  return printer_write(port, &byte, 1, accepted);
}

uint8_t printer_close(int port) {
  if (!valid_port(port)) return kPrinterFailed;
  return target_close(port);
}

bool printer_finish(int port) { return printer_close(port) == kPrinterReady; }

void printer_flush(int port) {
  // Whatever does not arrive now is given up: the caller does not wait.
  if (valid_port(port) && printer_close(port) != kPrinterReady) target_abort(port);
}

void printer_abort(int port) {
  if (valid_port(port)) target_abort(port);
}

}  // namespace platform
