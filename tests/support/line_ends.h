// "\n" line ends as a text-mode file stores them, CR LF.
#pragma once

#include <string>

namespace support {

inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace support
