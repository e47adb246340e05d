// zephran: the menu manager a user runs. It keeps the Zephran home, starts the
// workbench and runs the editor on the texts it hands over. Its subcommands
// (value, search, dictionary ...) run the workbench's rules without a screen,
// and serve puts them behind a web page. One table of subcommands reads
// every command line (batch/commands.h); serve's is run here, by the server,
// which the batch subcommands do not reach.
#include <cstdio>
#include <cstring>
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

// zephran serve: its command line read by the table, then served.
int serve(int argc, char** argv) {
  batch::ServeLine line;
  int code = 0;
  if (!batch::read_serve_line(argc, argv, line, code)) return code;
  server::ServeOptions o;
  o.address = line.address;
  o.listen_given = line.listen_given;
  o.port = line.port;
  o.home = line.home;
  o.open = line.open;
  return server::run(o, line.texts);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "serve") == 0) return serve(argc, argv);
  if (argc > 1 && batch::is_subcommand(argv[1])) return batch::run(argc, argv);
  // A word that is no option was meant as a subcommand.
  if (argc > 1 && argv[1][0] != '-') {
    std::string names;
    const auto& commands = batch::command_table();
    for (size_t i = 0; i < commands.size(); ++i)
      names += std::string(i == 0 ? "" : i + 1 == commands.size() ? " and " : ", ") + commands[i].name;
    std::fprintf(stderr, "zephran: Unknown subcommand %s: the subcommands are %s (see zephran --help)\n", argv[1],
                 names.c_str());
    return 2;
  }
  return manager::run_menu_manager(argc, argv, write_first_settings, batch::subcommands_help());
}
