// The Setup menu's screens: system setup display, directories, screen speed.
#pragma once

namespace startup {

void show_system_setup();   // F10, Setup item 3
void directory_manager();   // Setup item 4
void screen_speed_manager();  // Setup item 5
void charset_manager();       // Setup item 6
// Asks a new directory for one field (64 bytes); 1 when the field changed.
int edit_directory(const char* title, char* field);

}  // namespace startup
