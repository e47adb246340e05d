// The program's own DOS path and its DOS environment.
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/internal.h"

namespace platform {

namespace {

// Keeps the program's DOS path and environment values in the shared PlatformState. The path comes
// from argv[0] if it starts like C:\, otherwise from the running executable's link; lookups try
// stored values before the host's.
bool looks_like_dos_path(const char* p) {
  return p && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '\\';
}

}  // namespace

void set_program_path_from_argv(const char* argv0) {
  PlatformState& s = state();
  if (looks_like_dos_path(argv0)) {
    s.program_path = argv0;
    // The unsigned char cast matters: toupper is undefined for negative values, which bytes above
    // 127 can become.
    for (char& c : s.program_path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return;
  }
  char buffer[PATH_MAX];
  // readlink writes no terminator, so one byte is held back for the '\0' added below.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) {
    s.program_path.clear();
    return;
  }
  buffer[n] = '\0';
  s.program_path = dos_path_of_host(buffer);
}

std::string program_path() { return state().program_path; }

#ifdef ZEPHRAN_TEST_HOOKS
void headless_set_program_path(const std::string& dos_path) { state().program_path = dos_path; }
#endif

std::string dos_environment(const std::string& name) {
  PlatformState& s = state();
  auto it = s.environment.find(name);
  // A stored entry wins even when its value is empty.
  if (it != s.environment.end()) return it->second;
  if (s.headless) return std::string();
  const char* host = nullptr;
  // Only these two names reach the host; others yield an empty string.
  if (name == "PATH") host = std::getenv("ZEPHRAN_PATH");
  else if (name == "COMSPEC") host = std::getenv("ZEPHRAN_COMSPEC");
  return host ? std::string(host) : std::string();
}

#ifdef ZEPHRAN_TEST_HOOKS
void headless_set_environment(const std::string& name, const std::string& value) {
  state().environment[name] = value;
}
#endif

}  // namespace platform
