// Pieces shared by the help viewer and the table of contents.
#pragma once

#include <cstddef>
#include <cstdint>

namespace help {

// A topic's unscrambled text while it is shown, with its line table.
struct TopicText {
  uint8_t* text = nullptr;
  size_t text_size = 0;
  const char** lines = nullptr;  // kLineTableSize entries
  int count = 0;
};
// Looks a topic up and reads its text; false after the boxes of a failed
// request have been shown.
bool fetch_topic(const char* name, TopicText& topic);
void release_topic(TopicText& topic);

// The message-box frame: rows top..bottom, columns left..right-1, separator
// rows at top+2 and bottom-2.
void draw_help_frame(int top, int left, int bottom, int right);

void problem_box_not_available();

}  // namespace help
