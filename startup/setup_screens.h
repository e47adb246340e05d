// The Setup menu's screens: system setup display, directories, screen speed.
#pragma once

namespace startup {

void show_system_setup();     // F10, Setup: "Show System Setup"
void directory_manager();     // Setup: "Set Default Directories"
void screen_speed_manager();  // Setup: "Set Screen Update Speed"
void charset_manager();       // Setup: "Set Text Character Set"
// Asks a new directory for one field (64 bytes); 1 when the field changed.
int edit_directory(const char* title, char* field);

}  // namespace startup
