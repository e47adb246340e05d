// The cypher database, the current cypher and single character assignments.
#pragma once

#include <cstdint>

namespace cypher {

void load_cypher(int32_t number);
void cypher_menu(int ordinal);
void select_cypher_dialog();  // "Select a New Cypher" (F8, Select item 4)
void show_current_cypher();   // F7
void list_assignments();      // F5
void set_char_value();        // F6

}  // namespace cypher
