// Block View: the text page by page with a word cursor and a running total.
#include "text/views.h"
#include "text/text_buffer.h"

namespace text {

void reset_view_positions() {}
int block_view(int32_t find_value) { return 0; }

}  // namespace text
