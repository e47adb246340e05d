// The help file ZEPHRAN.HLP and its viewer.
#pragma once

namespace help {

void check_help_header();  // at start-up
void help_viewer(const char* topic);

}  // namespace help
