// The numerical phrase search of the Search menu.
#pragma once

namespace search {

void search_menu(int ordinal);

}  // namespace search
