// Fuzz target: the whole start of ZEPWORD after an edit, on a settings file,
// cypher database, help file and hand-off file all taken from the input
// (four pieces split at the marker bytes FF 00 FF 00). The program starts,
// shows what it must, is left with Esc through the Exit menu, and leaves the
// files it only reads as they were and a whole settings record behind.
#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "startup/main_menu.h"
#include "ui/keys.h"

namespace {

std::vector<std::string> pieces(const uint8_t* data, size_t size) {
  static const char marker[4] = {'\xFF', '\x00', '\xFF', '\x00'};
  const std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;
  size_t start = 0;
  while (out.size() < 3) {
    const size_t at = all.find(std::string(marker, 4), start);
    if (at == std::string::npos) break;
    out.push_back(all.substr(start, at - start));
    start = at + 4;
  }
  out.push_back(all.substr(start));
  out.resize(4);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::fresh_machine();
  const std::vector<std::string> files = pieces(data, size);
  fuzzing::put_file("ZEPHRAN/ZEPHRAN.CFG", files[0]);
  fuzzing::put_file("ZEPHRAN/ZEPHRAN.DAT", files[1]);
  fuzzing::put_file("ZEPHRAN/ZEPHRAN.HLP", files[2]);
  fuzzing::put_file("ZEPHRAN/ZEPTALK.$$$", files[3]);
  fuzzing::put_file("TEXTS/A.TXT", "In the beginning was the word\n");

  std::vector<int> keys(16, ui::key::ESC);
  keys.push_back(ui::key::ENTER);
  keys.push_back(ui::key::ENTER);
  static char arg0[] = "C:\\ZEPHRAN\\ZEPWORD.EXE", arg1[] = "ZEPTALK", arg2[] = "1.11", arg3[] = "EDIT";
  static char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
  bool exited = false;
  int code = -1;
  fuzzing::run_with_keys(keys, [&] {
    try {
      code = startup::run_zepword(4, argv);
    } catch (const platform::ProgramExit& e) {
      exited = true;
      code = e.code;
    }
  });
  // Esc closes every box and leads along the menu bar to Exit, whatever the
  // files held.
  fuzzing::require(exited, "Esc and the Exit menu did not end the program");
  fuzzing::require(code == 0, "the Exit menu ended with another code than 0");
  fuzzing::require(fuzzing::get_file("ZEPHRAN/ZEPHRAN.DAT") == files[1], "cypher database changed");
  fuzzing::require(fuzzing::get_file("ZEPHRAN/ZEPHRAN.HLP") == files[2], "help file changed");
  fuzzing::require(fuzzing::get_file("TEXTS/A.TXT") == "In the beginning was the word\n", "a text changed");
  {
    const std::string cfg = fuzzing::get_file("ZEPHRAN/ZEPHRAN.CFG");
    fuzzing::require(cfg.size() == static_cast<size_t>(core::SETTINGS_FILE_SIZE) || cfg == files[0],
                     "settings file left neither whole nor as it was");
    fuzzing::require(!fuzzing::file_exists("ZEPHRAN/ZEPTALK.$$$"), "hand-off file outlived the run");
  }
  return 0;
}
