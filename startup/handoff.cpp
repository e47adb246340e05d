// The hand-off file ZEPTALK.$$$ and the "Edit Text Options" screen.
#include "startup/handoff.h"

namespace startup {

namespace {
char pattern_buffer[64];
bool pattern_set = false;
}  // namespace

void edit_text_file() {}
int read_handoff(char* path) {
  path[0] = '\0';
  return 0;
}
void set_text_file_pattern_from(const char* path) { (void)path; pattern_set = true; pattern_buffer[0] = 0; }
char* text_file_pattern() { return pattern_set ? pattern_buffer : nullptr; }

}  // namespace startup
