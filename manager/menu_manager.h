// The menu manager `zephran`: keeps the user's Zephran home on drive C:,
// starts the workbench, runs the user's editor on a handed-off text and starts
// the workbench again. The pieces are here so they can be tested; the
// program's entry is zephran_main.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace manager {

// The words of a command setting such as "emacs -nw" (split on blanks and
// tabs; no quoting, no shell).
std::vector<std::string> split_command_words(const std::string& command);

// The DOS path a hand-off file holds: its first line without a line end, at
// most 63 characters; "" when it holds none.
std::string handoff_text(const std::string& bytes);

// The editor command: $VISUAL, else $EDITOR, else the first of "editor",
// "nano", "vi" found on the host PATH. Empty when there is none.
std::vector<std::string> editor_command();

// The workbench program: $ZEPHRAN_ZEPWORD, else "zepword" beside this
// executable, else "zepword" on the host PATH ("" when none is found).
std::string zepword_program();

// Runs a program (a path, or a name looked up on the host PATH) with the
// given argument vector (argv[0] included) and waits for it
// (platform::run_host_program); returns its exit code, or 128 + signal, or
// 127 when it could not be started. No shell is involved.
int run_program(const std::string& program, const std::vector<std::string>& argv,
                const platform::HostProgramOptions& options = {});

// What the manager needs to set up a new home: called with the home's DOS
// path ("C:\ZEPHRAN\") after its folders exist; returns false on failure.
using FirstSettingsWriter = bool (*)(const std::string& home);

// The whole manager; returns the exit code of `zephran`.
// subcommands: the list of zephran's subcommands its --help shows.
int run_menu_manager(int argc, char** argv, FirstSettingsWriter write_first_settings,
                     const std::string& subcommands);

}  // namespace manager
