// The real terminal back end (being built).
#include "platform/internal.h"

namespace platform {
void terminal_start() {}
void terminal_stop() {}
void terminal_present(bool) {}
int terminal_read_key() { return kBreakKey; }
bool terminal_key_waiting() { return false; }
void terminal_bell() {}
bool decode_curses_key(int, bool, RawKey&) { return false; }
}  // namespace platform
