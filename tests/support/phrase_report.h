// A phrase report's bytes spelled out for tests that work them by hand:
// the value header and an entry, with the report's CR LF line ends.
#pragma once

#include <string>
#include <vector>

namespace phrase_report {

// A value header, its line centred in 38 - length / 2 blanks.
inline std::string header(const std::string& line) {
  const std::string dashes(80, '-');
  return "\r\n\r\n" + dashes + "\r\n" + std::string(38 - line.size() / 2, ' ') + line + "\r\n" + dashes + "\r\n\r\n";
}
// An entry: its heading with the dot leader, then each row's stretch.
inline std::string entry(const std::string& start, const std::vector<std::string>& rows) {
  std::string h = start;
  while (h.size() + 2 <= 77) h += " .";
  std::string out = "\r\n" + h + "\r\n";
  for (const std::string& r : rows) out += r + "\r\n";
  return out;
}

}  // namespace phrase_report
