// The page's files (web/), built into the program at build time: the server
// answers them from memory and needs nothing at run time.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace server {

struct Asset {
  const char* name;  // "index.html"
  const char* bytes;
  size_t size;
};

const std::vector<Asset>& assets();

}  // namespace server
