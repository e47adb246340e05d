// The working text: reading a file into stored lines and cutting them into rows.
#include "text/text_buffer.h"

namespace text {

int select_text_file() { return -2; }
int load_text(const char* path) { return -1; }

}  // namespace text
