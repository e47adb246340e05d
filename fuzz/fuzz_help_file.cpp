// Fuzz target: the help file ZEPHRAN.HLP. Its index is read at start-up;
// the viewer then shows topics and the table of contents from the same
// file. Any file ends in help or in the workbench without help, never in a
// read outside what the file holds.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "help/help.h"
#include "help/help_format.h"
#include "ui/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::fresh_machine();
  fuzzing::put_file("ZEPHRAN/ZEPHRAN.HLP", data, size);
  if (!fuzzing::run_with_keys({}, [] { help::check_help_header(); })) return 0;

  const help::HelpState& st = help::help_state();
  fuzzing::require(st.count >= 0, "negative help entry count");
  if (st.count == 0) {
    // No help for the run: asking for it shows nothing or a box.
    fuzzing::run_with_keys({}, [] { help::help_viewer("TABLE OF CONTENTS"); });
    return 0;
  }
  fuzzing::require(st.index != nullptr, "help entries without an index");

  // The first topics by name through the lookup and the viewer, paged.
  std::vector<std::string> names;
  for (int i = 0; i < st.count && i < 4; ++i) {
    const uint8_t* entry = st.index + static_cast<size_t>(i) * help::kEntrySize;
    names.emplace_back(reinterpret_cast<const char*>(entry), strnlen(reinterpret_cast<const char*>(entry), help::kNameSize));
  }
  const std::vector<int> paging = {ui::key::PGDN, ui::key::DOWN, ui::key::END, ui::key::PGUP,
                                   ui::key::UP,   ui::key::HOME, ui::key::ESC};
  for (const std::string& name : names) {
    const int found = help::find_help_topic(name.c_str());
    fuzzing::require(found >= -1 && found < st.count, "topic lookup outside the index");
    fuzzing::run_with_keys(paging, [&] { help::show_help(name.c_str()); });
  }
  fuzzing::run_with_keys({ui::key::DOWN, ui::key::ENTER, ui::key::DOWN, ui::key::ENTER, ui::key::PGDN,
                          ui::key::ESC, ui::key::ESC, ui::key::END, ui::key::ENTER},
                         [] { help::help_viewer("TABLE OF CONTENTS"); });
  fuzzing::run_with_keys({}, [] { help::show_help("NO SUCH TOPIC"); });
  return 0;
}
