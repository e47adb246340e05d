// Printing through LPT1-LPT3 with status checks, retry and abort, and the
// printer setup screens.
#pragma once

namespace devices {

int print_text(const char* text);  // 1 printed, 0 aborted
int print_char(char c);
int printer_ready();
int printer_retry();
int send_char(char c);
void printer_setup();

}  // namespace devices
