// A text cut at its separators: lists in the environment (ZEPHRAN_DRIVES,
// PATH), the components of a path, the words of a line.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

// The pieces of text between the separators (any one character of
// `separators` ends a piece), empty ones included: n separators give n + 1
// pieces, and an empty text one empty piece. The pieces point into text.
inline std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find_first_of(separators, at);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(at));
      return pieces;
    }
    pieces.push_back(text.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace platform
