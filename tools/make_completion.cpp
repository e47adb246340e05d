// Writes the bash completion of zephran, made from its table of subcommands
// and options, to the file named.
#include <cstdio>
#include <string>

#include "batch/commands.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_completion <output path>\n");
    return 2;
  }
  const std::string script = batch::bash_completion();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(script.data(), 1, script.size(), out) != script.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "make_completion: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
