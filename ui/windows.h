// Pop-up windows: saved screen regions, frames, message boxes, choice lists
// and dialogs, the yes/no dialog, pull-down menus and the menu bar.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/run_state.h"

namespace ui {

// Element 0 is the title, the body lines follow.
using LineArray = std::vector<std::string>;
// What a line of a menu is: an item to choose, a separator between groups
// (shown, never chosen, not counted in the ordinals), or an item whose text
// shows a setting that choosing it flips.
enum class MenuKind : uint8_t { item, separator, toggle };
struct MenuItem {
  std::string label;
  MenuKind kind = MenuKind::item;
  MenuItem() = default;
  MenuItem(std::string text, MenuKind k = MenuKind::item) : label(std::move(text)), kind(k) {}
  MenuItem(const char* text, MenuKind k = MenuKind::item) : label(text ? text : ""), kind(k) {}
  bool selectable() const { return kind != MenuKind::separator; }
};
// Element 0 is a title or description, the items follow. What a line is
// comes from its kind alone, never from the characters of its text.
using MenuList = std::vector<MenuItem>;

using MenuPosition = core::MenuPosition;

struct MenuBarItem {
  const char* label = nullptr;  // into the bar text
  MenuList* pull_down = nullptr;
  int16_t first_column = 0;
  int16_t end_column = 0;  // exclusive
};
// Record 0 and the one after the last stay empty.
struct MenuBar {
  std::vector<MenuBarItem> items;
};

// top fill, bottom fill, right side, left side, top-right, top-left,
// bottom-right, bottom-left corner.
using BoxStyle = std::array<uint8_t, 8>;
extern const BoxStyle DOUBLE, DIALOG, SINGLE, MESSAGE;

struct SavedRow {
  int offset;
  std::vector<uint16_t> cells;
};
struct SavedRegion {
  int rows = 0;
  int cells_per_row = 0;
  std::vector<SavedRow> saved;
  size_t counted = 0;  // bytes counted against the memory pool
  SavedRegion();
  ~SavedRegion();
  SavedRegion(const SavedRegion&) = delete;
  SavedRegion& operator=(const SavedRegion&) = delete;
};

// Saves rows top..bottom+1 and columns left..right+3, clipped to the screen.
// Null when memory is short.
SavedRegion* save_region(int top, int left, int bottom, int right);
// 1, or -1 when given nothing. Frees the region.
int restore_region(SavedRegion* region);

// Every cell on the screen and in the regions saved under its open windows
// takes the character recode gives for its own (attributes kept): what was
// drawn in one character set, shown again in another.
void recode_cells(const std::function<uint8_t(uint8_t)>& recode);

// bottom and right exclusive.
void draw_box(int top, int left, int bottom, int right, const BoxStyle& style);
void draw_box_style(int top, int left, int bottom, int right, int style);

void centre_text(const char* source, char* destination, int width);
std::string centre_text(const std::string& source, int width);

void message_box(const LineArray& lines, int signal, int centre);
int choice_list(int row, int column, int n, const MenuList& items, MenuPosition& position,
                int left_right, int help, int esc_reset, int width);
int choice_dialog(const LineArray& titles, const MenuList& items, MenuPosition& position,
                  int centre, int reverse, int sound, int help);
int yes_no_dialog(const char* question);
int popup_menu(int top, int left, int bottom, int right, const MenuList& items,
               MenuPosition& position, const BoxStyle& style);
// table[0] is ignored; entries 1..count are the pull-downs.
MenuBar* build_menu_bar(const char* text, MenuList* const* table, int count);
int menu_bar(const char* text, MenuBar& bar, MenuPosition& current, MenuPosition& remembered,
             int count);

// A separator of n box-drawing horizontal lines (code 196).
MenuItem separator(int n);

}  // namespace ui
