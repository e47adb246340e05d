// The controls of the headless machine that only tests (and the benchmarks
// and fuzz targets) use: scripted keys, the recorded console, tones and
// printers, and the faults a test injects (a full disk, a given free space,
// a kill at a step of a save). The headless machine itself is part of the
// programs (the batch subcommands run on it); these controls are not. Their
// definitions are compiled only into zep_platform_testing (built with
// ZEPHRAN_TEST_HOOKS), so a shipped program that calls one does not link,
// and the shipped programs hold no fault injection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// ---------------------------------------------------------------- console

// What console_print wrote so far.
const std::string& headless_console();

// ---------------------------------------------------------------- screen

// Holds the retrace bit at 0 (false) or lets it rise (true, the default).
void headless_set_retrace(bool rises);
// How many times retrace_bit was read (tests of the SLOW mode's poll limit).
uint32_t retrace_reads();

// ---------------------------------------------------------------- keys

void headless_push_keys(std::initializer_list<int> codes);
void headless_push_keys(const std::vector<int>& codes);
// A paste of the text in the headless script.
void headless_paste(const std::string& text);
// Types the characters of a text as keys.
void headless_type(const std::string& text);
size_t headless_keys_left();
// With type-ahead on, char_waiting is true whenever scripted keys remain;
// otherwise it is false between keys, as for a user who waits for the screen.
void headless_set_type_ahead(bool on);
// Makes char_waiting report a key before the next get_char, once (a user who
// presses a key during a long operation).
void headless_key_pending(bool pending);
// When the script runs out the headless back end throws this (a test
// reports it as a failure), unless a refill gives more keys.
struct ScriptExhausted {};
// Called when the script runs out, while the program waits for a key: it may
// push more keys and return true, or return false to end the run as above.
// Reset by init_headless.
void headless_set_script_refill(bool (*refill)());

// ---------------------------------------------------------------- sound

const std::vector<uint16_t>& headless_tones();
void headless_clear_tones();

// ---------------------------------------------------------------- drives

// The letter maps to nothing again.
void unmap_drive(char letter);
// The free space a drive reports (-1 gives the host's again).
void headless_set_free_space(char drive_letter, int64_t bytes);
// The next writes to files on this drive fail as a full disk after the given
// number of bytes (-1 turns it off).
void headless_fail_writes_after(char drive_letter, long bytes);

// ---------------------------------------------------------------- kill points

// The saves die at the named step as by SIGKILL when ZEPHRAN_KILL_AT (real
// back end) or headless_kill_at names it; the headless back end throws
// Killed instead. Steps: "replace-synced" (the new file is on the disk,
// nothing renamed) and "replace-renamed". Without ZEPHRAN_TEST_HOOKS the
// steps are not there at all.
void headless_kill_at(const std::string& step);
struct Killed {
  std::string step;
};

// ---------------------------------------------------------------- printer

// Headless printer: everything sent, and the status it reports.
struct HeadlessPrinter {
  std::string received;
  uint8_t status = kPrinterSelected | kPrinterNotBusy;
  long time_out_after = -1;  // bytes accepted before every send times out
};
HeadlessPrinter& headless_printer(int port);

// ---------------------------------------------------------------- program

void headless_set_environment(const std::string& name, const std::string& value);
void headless_set_program_path(const std::string& dos_path);

}  // namespace platform
