// Entries of the dictionary subsystem used by the menus.
#include "dictionary/dictionary.h"

namespace dictionary {

void dictionary_menu(int) {}
int select_dictionary_file() { return 0; }

}  // namespace dictionary
