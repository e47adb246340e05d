// The subcommands alone, linked without the screen toolkit and the
// workbench's screens: it builds only while the rules they run need no
// screen code.
#include "batch/batch.h"

int main(int argc, char** argv) {
  if (argc < 2 || !batch::is_subcommand(argv[1])) return 2;
  return batch::run(argc, argv);
}
