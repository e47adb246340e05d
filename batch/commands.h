// The subcommands of zephran and their options as one table: the command
// line is read from it (with getopt_long), and the help texts, the list of
// subcommands in zephran --help and the bash completion are made from it.
// A new subcommand is a row of kCommands (and a bit of its own); a new
// option is a row of kOptions naming the subcommands that take it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_internal.h"

namespace batch {

// A subcommand's bit, for the options' `commands`.
constexpr uint32_t kValueCommand = 1u << 0;
constexpr uint32_t kSearchCommand = 1u << 1;
constexpr uint32_t kDictionaryCommand = 1u << 2;
constexpr uint32_t kMethodsCommand = 1u << 3;
constexpr uint32_t kTextCommand = 1u << 4;
constexpr uint32_t kServeCommand = 1u << 5;
constexpr uint32_t kEveryCommand = ~0u;

// What the shell completes after an option.
enum class Completes { nothing, choices, files, folders, value_sets };

// Whether an option may be given again: no (refused), the last one counting,
// or each one taken ("[--texts DIR]..." in the usage).
enum class Repeats { no, last_counts, each_counts };

struct OptionRow {
  const char* name;   // "--cypher"
  char short_name;    // 'o' for -o, or 0
  const char* value;  // what it takes as the usage shows it ("N"), or null: a switch
  // The words it takes, "on|off"; null: any value. A value not among them
  // is refused before set is called.
  const char* choices;
  Completes completes;
  uint32_t commands;
  // Options of one group (not 0) are alternatives: "[--cypher N | --values SET]".
  int group;
  bool required;  // the group (or the option) must be given
  Repeats repeats;
  const char* help;  // one paragraph, wrapped for the screen
  // Takes the value into the options; false with what is wrong (a sentence
  // without the program's name). Null for --help and --version.
  bool (*set)(Options& o, const std::string& value, std::string& wrong);
};

struct CommandRow {
  const char* name;
  uint32_t bit;
  const char* operands;  // after the options in the usage: "FILE...", or "" for none
  bool operands_are_files;  // else texts, and only - is read
  const char* summary;   // one line for zephran --help
  const char* about;     // the help's paragraph
  // Defaults that depend on other options, and checks across them; false
  // with what is wrong.
  bool (*finish)(Options& o, std::string& wrong);
  // Null for serve, which the menu manager runs (see read_serve_line).
  int (*run)(const Options& o, Session& s);
};

const std::vector<CommandRow>& command_table();
const std::vector<OptionRow>& option_table();
// The subcommand of that name, or null.
const CommandRow* find_command(const std::string& name);
// The options a subcommand takes, in the table's order.
std::vector<const OptionRow*> options_of(const CommandRow& command);

// The help of a subcommand, and the list of subcommands for zephran --help.
std::string command_help(const CommandRow& command);
std::string subcommands_help();
// A bash completion script for zephran.
std::string bash_completion();

}  // namespace batch
