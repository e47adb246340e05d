// Status panels of long operations and the pause prompt.
#pragma once

#include <cstdint>

namespace ui {

// Number fields of the phrase panel.
enum PanelField { CURRENT_NUMBER, STARTING_LINE, ENDING_LINE, CURRENT_FOUND };

void draw_phrase_panel();
void panel_number(PanelField field, uint32_t n);
void panel_grand_total(uint32_t n);
void panel_phrase(const char* text);  // the next 32 characters from the phrase start

void status_panel();
void status_percent(int row, int column, int percent);
void status_word(const char* word);
void status_total(uint32_t n);
void status_message1(const char* text, int reverse);
void status_message2(const char* text, int reverse);

// When a key waits: the pause prompt, the key read, then RETURN or ESC.
// 0 to go on, 1 to abandon.
int pause_check();
// The same prompt for a key already read: 0 RETURN, 1 ESC.
int pause_prompt();

}  // namespace ui
