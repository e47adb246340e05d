// zephran: the menu manager a user runs. It keeps the Zephran home, starts the
// workbench and runs the editor on the texts it hands over. Its subcommands
// (value, search, dictionary) run the workbench's rules without a screen.
#include <cstdio>
#include <string>

#include "batch/batch.h"
#include "batch/commands.h"
#include "installer/installer.h"
#include "manager/menu_manager.h"
#include "server/server.h"

namespace {

// The first settings of a new home: those of a hard-disk installation on C:.
bool write_first_settings(const std::string& home) {
  installer::InstallerState& s = installer::state();
  installer::set_home_folders(s, home);
  s.failures.clear();
  installer::write_first_configuration(home);
  return s.failures.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && batch::is_subcommand(argv[1])) return batch::run(argc, argv);
  if (argc > 1 && server::is_subcommand(argv[1])) return server::run(argc, argv);
  // A word that is no option was meant as a subcommand.
  if (argc > 1 && argv[1][0] != '-') {
    std::string names;
    const auto& commands = batch::command_table();
    for (size_t i = 0; i < commands.size(); ++i) names += std::string(i == 0 ? "" : ", ") + commands[i].name;
    names += " and serve";
    std::fprintf(stderr, "zephran: Unknown subcommand %s: the subcommands are %s (see zephran --help)\n", argv[1],
                 names.c_str());
    return 2;
  }
  return manager::run_menu_manager(argc, argv, write_first_settings,
                                   batch::subcommands_help() + "  serve       " + server::kSummary + "\n");
}
