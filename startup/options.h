// Reading and writing ZEPHRAN.OPT, the options beside ZEPHRAN.CFG: the
// character set and the value set, one "key=value" a line.
#pragma once

#include <string>

#include "core/run_state.h"

namespace startup {

// Reads ZEPHRAN.OPT from the home directory into core::options(); a missing,
// damaged or oversized file leaves the defaults (Latin, no value set), and a
// bad line only its own key at its default.
void load_options();
// Writes ZEPHRAN.OPT when the options changed since it was read or written:
// a scratch file first, forced onto the disk and renamed over the old one,
// so a failed save leaves the old file whole.
void save_options();

// The file's text for a set of options, and options read back from a text.
std::string options_text(const core::Options& options);
core::Options options_from_text(const std::string& text);

}  // namespace startup
