// The help viewer: topics of ZEPHRAN.HLP shown in a scrolling window.
#include "help/help.h"

namespace help {

void check_help_header() {}
void help_viewer(const char* topic) { (void)topic; }

}  // namespace help
