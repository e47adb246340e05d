// Writes the cypher database ZEPHRAN.DAT: every cycle of up to eleven step
// values that visits all 26 letters, grouped by cycle length.
// Usage: build_cypher_db <output path> [longest cycle, default 5]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cypher/cypher.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <output path> [longest cycle 1-11]\n", argv[0]);
    return 2;
  }
  int longest = 5;
  if (argc == 3) {
    char* end = nullptr;
    long n = std::strtol(argv[2], &end, 10);
    if (!end || *end || n < 1 || n > 11) {
      std::fprintf(stderr, "%s: the longest cycle must be 1 to 11 steps\n", argv[0]);
      return 2;
    }
    longest = static_cast<int>(n);
  }
  std::string bytes = cypher::build_database(longest);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
