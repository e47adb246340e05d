// The spreadsheet of a marked passage, its viewer and Word View.
#pragma once

#include <cstdint>

namespace spreadsheet {

// Display choice 4; returns the next Display choice or 0.
int spreadsheet_viewer();
// Display choice 3: Word View of the whole spreadsheet; returns the next choice or 0.
int word_view_display();
// A passage handed over by Block View or Line View (the passage's text).
// Returns the next Display choice or 0.
int build_and_view(const char* passage);
int word_view_passage(const char* passage);
// Frees the spreadsheet (a new text or a dictionary load).
void release_spreadsheet();

}  // namespace spreadsheet
