// Entry of the phrase search used by the Search menu.
#include "search/search.h"

namespace search {

void search_menu(int) {}

}  // namespace search
