// Dictionary files: select, build, merge, print.
#pragma once

namespace dictionary {

// The Zephran menu, ordinals 1-5.
void dictionary_menu(int ordinal);
// Select item 3 and Zephran item 1.
int select_dictionary_file();

}  // namespace dictionary
