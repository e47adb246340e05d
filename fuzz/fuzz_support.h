// Shared frame of the fuzz targets: a fresh headless machine per input with
// drive C: on one temporary directory, the input written where the parser
// looks for it, and a bounded key script that answers every box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace fuzzing {

// A fresh headless machine for one input: the drive emptied, C:\ZEPHRAN\
// as home directory, the run state and the state of every subsystem that
// keeps a file's contents (text, dictionary, spreadsheet, help index,
// cypher) back to a fresh start.
void fresh_machine();

// Writes bytes to a path relative to drive C:'s root ("ZEPHRAN/ZEPHRAN.CFG").
void put_file(const std::string& relative, const uint8_t* data, size_t size);
void put_file(const std::string& relative, const std::string& bytes);
// The bytes of a file on drive C:, "" when it does not exist.
std::string get_file(const std::string& relative);
bool file_exists(const std::string& relative);

// Queues the keys (and then as many Esc keys again) and runs body. A script
// that runs out or an exit of the program ends the run as a user would end
// it; anything else escapes to the fuzzer as a finding. True when body
// returned by itself.
bool run_with_keys(const std::vector<int>& keys, void (*body)(void*), void* context);

template <class F>
bool run_with_keys(const std::vector<int>& keys, F&& body) {
  using Body = std::remove_reference_t<F>;
  return run_with_keys(keys, [](void* c) { (*static_cast<Body*>(c))(); }, &body);
}

// Aborts with a message when a property the parser promises does not hold.
void require(bool holds, const char* what);

}  // namespace fuzzing
