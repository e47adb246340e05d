// The help file ZEPHRAN.HLP, its viewer and the table of contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace help {

// Reads the help file's index once at start-up (silent during a ZEPINIT
// start); help stays unavailable for the run when this fails.
void check_help_header();

// The action behind F1 context help, F2 and Help/General Help: the topic
// "TABLE OF CONTENTS" opens the table of contents, any other name is shown
// as a topic.
void help_viewer(const char* topic);

// Shows a topic; the key that closed the viewer (13 or 27), 0 when nothing
// was shown. Trailing blanks of the name are ignored.
int show_help(const char* topic);
// The chapter and topic menus; 1 when shown, 0 otherwise.
int help_table_of_contents(const char* title);

// Finds and opens ZEPHRAN.HLP (remembered path, PATH, home directory), or
// null after the missing-file box.
platform::Stream* open_help_file();

// Index entry number of a topic name (exact, case-sensitive), or -1.
int find_help_topic(const char* topic);

// Module state of the help subsystem.
struct HelpState {
  uint8_t* index = nullptr;  // unscrambled index, counted against the pool
  int count = 0;             // entries; 0 when no usable help file was found
  std::string path = "ZEPHRAN.HLP";  // where the file was last found
  int topics_shown = 0;      // viewers open (topics nest through hot keys)
  int contents_open = 0;
};
HelpState& help_state();
// Frees the index (tests and a reload).
void release_help_index();

// ---------------------------------------------------------------- building

// One topic of a help source: its name and its lines.
struct HelpTopic {
  std::string name;
  std::vector<std::string> lines;
};
// Parses help source text (see data/help/README). Appends the topics to
// topics; false with a message naming the line on a format error.
bool parse_help_source(const std::string& text, const std::string& source_name,
                       std::vector<HelpTopic>& topics, std::string& error);
// Checks the topics and lays out the scrambled file; false with a message
// when a topic breaks a limit of the viewer.
bool build_help_file(const std::vector<HelpTopic>& topics, std::string& file,
                     std::string& error);

// Widest help line the viewer's window can show on the 80-column screen.
constexpr int kMaxLineWidth = 73;

}  // namespace help
