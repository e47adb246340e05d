// Fuzz target: the hand-off file ZEPTALK.$$$ read when the menu manager
// restarts the workbench after an edit. The path taken from it fits its
// 64-byte buffer, the file is gone afterwards, and loading the path it names
// ends in a text or a box.
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "fuzz_support.h"
#include "startup/handoff.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::fresh_machine();
  // A text the hand-off may name, so that some inputs reach the loader.
  fuzzing::put_file("TEXTS/A.TXT", "In the beginning\nwas the word\n");
  fuzzing::put_file("ZEPHRAN/ZEPTALK.$$$", data, size);

  // Guard bytes around the buffer catch a write past its 64 bytes even
  // where the sanitizer sees one object.
  struct {
    char path[64];
    char guard[16];
  } buffer;
  std::memset(&buffer, 0x5A, sizeof buffer);
  int length = -1;
  if (!fuzzing::run_with_keys({}, [&] { length = startup::read_handoff(buffer.path); })) return 0;
  fuzzing::require(length >= 0 && length <= 63, "hand-off length out of range");
  fuzzing::require(std::strlen(buffer.path) == static_cast<size_t>(length), "hand-off length differs from the path");
  for (char g : buffer.guard) fuzzing::require(g == 0x5A, "hand-off path written past its buffer");
  fuzzing::require(!fuzzing::file_exists("ZEPHRAN/ZEPTALK.$$$"), "hand-off file left after reading");
  fuzzing::require(fuzzing::file_exists("TEXTS/A.TXT"), "a text vanished while the hand-off was read");

  if (length > 0) {
    fuzzing::run_with_keys({}, [&] { text::load_text(buffer.path); });
    fuzzing::require(fuzzing::get_file("TEXTS/A.TXT") == "In the beginning\nwas the word\n",
                     "a text changed while a handed-off path was loaded");
  }
  return 0;
}
