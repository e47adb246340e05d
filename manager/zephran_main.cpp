// zephran: the menu manager a user runs. It keeps the Zephran home, starts the
// workbench and runs the editor on the texts it hands over. Its subcommands
// (value, search, dictionary) run the workbench's rules without a screen.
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
  return platform::run_menu_manager(argc, argv, write_first_settings,
                                    batch::subcommands_help() + "  serve       " + server::kSummary + "\n");
}
