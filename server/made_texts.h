// The Bibles that `zephran text` makes, as texts of the server: what this
// machine holds is listed by `zephran text list`, and a book or collection
// is made by `zephran text NAME --labels` the first time it is asked for.
// The program is started directly (never through a shell), its output
// bounded in bytes and in time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace server {

// The prefix of a made text's name: "bible:Gen".
constexpr const char* kMadePrefix = "bible:";
constexpr int kMakeSeconds = 60;

// What `zephran text list` names: the collections of each source line
// ("tanakh torah prophets writings (Hebrew, DIR)") and the books on the
// indented line after it.
std::vector<std::string> parse_text_list(const std::string& listing);

// Runs program with the arguments, standard input and error on /dev/null,
// and takes its standard output; false with the reason when it cannot be
// started, writes more than `most` bytes, runs over `seconds` (it is then
// killed) or ends with another status than 0.
bool run_program(const std::string& program, const std::vector<std::string>& args, size_t most, int seconds,
                 std::string& out, std::string& error);

}  // namespace server
