// The parallel printer ports as INT 17h gives them. Headless, each port
// records what it received and reports the status a test sets; otherwise the
// port's real target (printer_targets.cpp) takes the bytes.
#include <cstring>

#include "platform/internal.h"
#include "platform/printer_ports.h"

namespace platform {

namespace {

bool valid_port(int port) { return port >= 0 && port < 3; }

bool recorded(int port) { return state().headless && !state().targets[port].explicit_target; }

}  // namespace

#ifdef ZEPHRAN_TEST_HOOKS
HeadlessPrinter& headless_printer(int port) {
  return state().headless_printers[valid_port(port) ? port : 0];
}
#endif

uint8_t printer_status(int port) {
  if (!valid_port(port)) return kPrinterFailed;
  // A time-out shows only when a byte is sent, as on a printer that reports
  // ready and then stops taking characters.
  if (recorded(port)) return state().headless_printers[port].status;
  return target_status(port);
}

namespace {

// The headless recorder takes bytes up to its time-out; a character whose
// bytes do not all fit is not taken whole (what fitted stays sent).
uint8_t record(HeadlessPrinter& p, const char* data, size_t n, const char* newline, size_t& taken) {
  taken = 0;
  for (; taken < n; ++taken) {
    const bool line_end = newline != nullptr && data[taken] == '\n';
    const char* bytes = line_end ? newline : data + taken;
    const size_t count = line_end ? std::strlen(newline) : 1;
    size_t room = count;
    if (p.time_out_after >= 0) {
      const size_t have = p.received.size(), limit = static_cast<size_t>(p.time_out_after);
      room = have >= limit ? 0 : std::min(count, limit - have);
    }
    p.received.append(bytes, room);
    if (room < count) return p.status | kPrinterTimeOut;
  }
  return p.status;
}

uint8_t write_to_port(int port, const char* data, size_t n, const char* newline, size_t& taken) {
  taken = 0;
  if (!valid_port(port)) return kPrinterFailed;
  if (!recorded(port)) return target_write(port, data, n, newline, taken);
  return record(state().headless_printers[port], data, n, newline, taken);
}

}  // namespace

uint8_t printer_write(int port, const uint8_t* bytes, size_t n, size_t& accepted) {
  return write_to_port(port, reinterpret_cast<const char*>(bytes), n, nullptr, accepted);
}

uint8_t printer_write_text(int port, const char* text, size_t n, const char* newline, size_t& taken) {
  return write_to_port(port, text, n, newline, taken);
}

uint8_t printer_hand_over(int port, PrintBuffer& buffer, size_t& at, size_t end) {
  if (!valid_port(port)) return kPrinterFailed;
  if (at >= end) return printer_status(port);
  if (!recorded(port)) return target_hand_over(port, buffer, at, end);
  size_t taken = 0;
  const uint8_t status = record(state().headless_printers[port], buffer.bytes.get() + at, end - at, nullptr, taken);
  at += taken;
  return status;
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
