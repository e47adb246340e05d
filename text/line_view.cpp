// Line View: the stored lines of the text with their totals.
#include "text/views.h"

namespace text {

int line_view() { return 0; }

}  // namespace text
