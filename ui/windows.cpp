// Pop-up windows: saved screen regions, frames, message boxes, choice lists,
// choice dialogs, pull-down menus and the menu bar. Every window saves the
// cells it covers first and gives them back when it closes, so windows nest.
#include "ui/windows.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "platform/platform.h"
#include "ui/console.h"
#include "ui/keys.h"

namespace ui {

// Draws windows over the text screen, runs the key loops of lists and menus, and puts the covered
// cells back on closing. menu_bar opens popup_menu, and yes_no_dialog opens choice_dialog; both
// end in choice_list, whose result is either the ordinal of a choice or a key code. message_box
// stands alone and just waits for a key. Nested windows must be restored in the reverse order of
// saving. A shared set of live regions lets recode_cells change covered cells as well as visible
// ones.
const BoxStyle DOUBLE = {205, 205, 186, 186, 187, 201, 188, 200};
const BoxStyle DIALOG = {205, 205, 179, 179, 184, 213, 190, 212};
const BoxStyle SINGLE = {196, 196, 179, 179, 191, 218, 217, 192};
const BoxStyle MESSAGE = {223, 196, 179, 179, 179, 179, 217, 192};

namespace {

// The order must match the initialisers of the BoxStyle constants: in DOUBLE, index 5 (TOP_LEFT)
// is 201 and index 4 (TOP_RIGHT) is 187.
enum StyleIndex { TOP_FILL, BOTTOM_FILL, RIGHT_SIDE, LEFT_SIDE, TOP_RIGHT, TOP_LEFT, BOTTOM_RIGHT, BOTTOM_LEFT };

// Width 5 gives left, three fills, right; width 2 gives only the two ends, width 1 only the left
// one, and zero or less an empty string.
std::string row_of(uint8_t left, uint8_t fill, uint8_t right, int width) {
  std::string s;
  if (width <= 0) return s;
  s.push_back(static_cast<char>(left));
  if (width >= 2) {
    s.append(width - 2, static_cast<char>(fill));
    s.push_back(static_cast<char>(right));
  }
  return s;
}

int text_length(const std::string& s) { return static_cast<int>(s.size()); }

// Gives the region back on every way out of the scope. A null region is fine, since restore_region
// returns -1 for it.
struct RegionGuard {
  SavedRegion* region;
  ~RegionGuard() { restore_region(region); }
};

}  // namespace

MenuItem separator(int n) { return {std::string(n > 0 ? n : 0, static_cast<char>(196)), MenuKind::separator}; }

namespace {

// The regions saved and not yet given back or freed.
std::set<SavedRegion*>& live_regions() {
  // Holds addresses without owning them; the SavedRegion constructor and destructor add and remove
  // the entries.
  static std::set<SavedRegion*> regions;
  return regions;
}

uint16_t recoded(uint16_t cell, const std::function<uint8_t(uint8_t)>& recode) {
  // Only the low byte, the character, is recoded. For 0x1FC4 recode gets 0xC4 and the high byte
  // 0x1F is kept.
  return static_cast<uint16_t>((cell & 0xFF00) | recode(static_cast<uint8_t>(cell & 0xFF)));
}

}  // namespace

SavedRegion::SavedRegion() { live_regions().insert(this); }
SavedRegion::~SavedRegion() { live_regions().erase(this); }

// Cells under open windows are changed too; otherwise closing a window would bring back characters
// in the old coding.
void recode_cells(const std::function<uint8_t(uint8_t)>& recode) {
  std::vector<uint16_t> screen(static_cast<size_t>(platform::kCells));
  read_cells(screen.data(), 0, platform::kCells);
  for (uint16_t& cell : screen) cell = recoded(cell, recode);
  write_cells(screen.data(), 0, platform::kCells);
  for (SavedRegion* region : live_regions())
    for (SavedRow& row : region->saved)
      for (uint16_t& cell : row.cells) cell = recoded(cell, recode);
}

// Saves more than the rectangle named: one row below bottom and three columns right of right,
// clipped to the screen. Away from the edges, (2, 10, 6, 20) saves rows 2 to 7 and columns 10 to
// 23, or 84 cells.
SavedRegion* save_region(int top, int left, int bottom, int right) {
  int first_row = std::max(top, 0);
  int last_row = std::min(bottom + 1, platform::kRows - 1);
  int first_col = std::max(left, 0);
  int last_col = std::min(right + 3, platform::kColumns - 1);
  int rows = last_row - first_row + 1;
  int cols = last_col - first_col + 1;
  // An area wholly off the screen gives negative counts; it becomes an empty region, not null.
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;
  size_t bytes = static_cast<size_t>(rows) * cols * sizeof(uint16_t) + sizeof(SavedRegion);
  // Null means the pool refused the space, and nothing has been allocated by then.
  if (!platform::pool_reserve(bytes)) return nullptr;
  auto* region = new SavedRegion;
  region->rows = rows;
  region->cells_per_row = cols;
  // Kept so that restore_region releases exactly the amount reserved.
  region->counted = bytes;
  if (cols > 0) {
    for (int r = 0; r < rows; ++r) {
      SavedRow row;
      row.offset = screen_offset(first_row + r, first_col);
      row.cells.resize(cols);
      read_cells(row.cells.data(), row.offset, cols);
      region->saved.push_back(std::move(row));
    }
  }
  return region;
}

// Uses up the region: the cells are written back, its pool bytes released and the object deleted,
// so a pointer may be passed only once.
int restore_region(SavedRegion* region) {
  if (region == nullptr) return -1;
  for (const SavedRow& row : region->saved)
    write_cells(row.cells.data(), row.offset, static_cast<int>(row.cells.size()));
  platform::pool_release(region->counted);
  delete region;
  return 1;
}

// right and bottom lie just outside the box: (2, 10, 6, 20) draws rows 2 to 5 and columns 10 to
// 19. Callers that think in last rows or columns must add one.
void draw_box(int top, int left, int bottom, int right, const BoxStyle& style) {
  int width = right - left;
  if (width <= 0 || bottom <= top) return;
  std::string upper = row_of(style[TOP_LEFT], style[TOP_FILL], style[TOP_RIGHT], width);
  std::string middle = row_of(style[LEFT_SIDE], ' ', style[RIGHT_SIDE], width);
  std::string lower = row_of(style[BOTTOM_LEFT], style[BOTTOM_FILL], style[BOTTOM_RIGHT], width);
  for (int row = top; row < bottom; ++row) {
    const std::string& s = row == top ? upper : row == bottom - 1 ? lower : middle;
    put_text(s.c_str(), screen_offset(row, left), width);
  }
}

void draw_box_style(int top, int left, int bottom, int right, int style) {
  draw_box(top, left, bottom, right, style == 0 ? SINGLE : DOUBLE);
}

void centre_text(const char* source, char* destination, int width) {
  if (destination == nullptr || width <= 0) return;
  // destination needs width + 1 bytes. The extra zero ends the string even when the text fills, or
  // is cut to, the full width.
  std::memset(destination, 0, static_cast<size_t>(width) + 1);
  std::string centred = centre_text(std::string(source ? source : ""), width);
  std::memcpy(destination, centred.data(), std::min<size_t>(centred.size(), width));
}

std::string centre_text(const std::string& source, int width) {
  // Both halves round down: three characters in width 10 get 5 - 1 = 4 blanks. Nothing is added on
  // the right, and text wider than width comes back uncut.
  int pad = width / 2 - text_length(source) / 2;
  return std::string(pad > 0 ? pad : 0, ' ') + source;
}

void message_box(const LineArray& lines, int signal, int centre) {
  // Lines beyond 22 are ignored; a line wider than 68 characters is cut so
  // that the box stays inside the 80 columns.
  constexpr int kMaxLines = 22, kMaxWidth = 68;
  int k = std::min<int>(static_cast<int>(lines.size()), kMaxLines);
  int m = 0;
  for (int i = 0; i < k; ++i) m = std::max(m, text_length(lines[i]));
  m = std::min(m, kMaxWidth);
  // For the memory report k = 4 and m = 24, so f = 32, h = 8, t = 8, c = 22 and w = 35: rows 8 to
  // 16, columns 22 to 56. At the limit m = 68, c is 0 and w is 79.
  int f = m + 8, h = k + 4;
  int t = 12 - h / 2, c = 38 - f / 2;
  int w = f + 3;
  RegionGuard saved{save_region(t, c, t + h, c + f + 3)};

  const BoxStyle& s = MESSAGE;
  std::string top = row_of(s[LEFT_SIDE], s[TOP_FILL], s[RIGHT_SIDE], w);
  std::string rule = row_of(s[LEFT_SIDE], s[BOTTOM_FILL], s[RIGHT_SIDE], w);
  std::string plain = row_of(s[LEFT_SIDE], ' ', s[RIGHT_SIDE], w);
  std::string bottom = row_of(s[BOTTOM_LEFT], s[BOTTOM_FILL], s[BOTTOM_RIGHT], w);
  // From the top: border, title at t + 1, rule, k - 1 body lines from t + 3, rule, key prompt,
  // bottom border. That is why h is k + 4.
  for (int row = t; row <= t + h; ++row) {
    const std::string* line = &plain;
    if (row == t)
      line = &top;
    else if (row == t + h)
      line = &bottom;
    else if (row == t + 2 || row == t + h - 2)
      line = &rule;
    put_text(line->c_str(), screen_offset(row, c), w);
  }
  if (k > 0) {
    std::string title = centre_text(lines[0].substr(0, kMaxWidth), f);
    put_text(title.c_str(), screen_offset(t + 1, c + 1), f);
  }
  for (int i = 1; i < k; ++i) {
    std::string body = lines[i].substr(0, kMaxWidth);
    if (centre == 1) body = centre_text(body, f);
    put_text(body.c_str(), screen_offset(t + 2 + i, c + 1), f);
  }
  if (m > 0) put_text("Any Key-Continue", screen_offset(t + k + 3, c + 1), m);
  if (signal == 1) beep();
  int16_t key = 0;
  // Which key it was does not matter. Hot keys still work during the wait, and the guard restores
  // the screen on return.
  read_key(key);
}

// Runs a vertical list of items[1] to items[n]. Returns the ordinal of the choice with separators
// left out, 27 for ESC, or the LEFT or RIGHT code when left_right is 1. The result is not stored
// in position; that is left to the caller.
int choice_list(int row, int column, int n, const MenuList& items, MenuPosition& position,
                int left_right, int help, int esc_reset, int width) {
  // Slot 0 is not a choice, hence size - 1. A list without choices answers 27, as ESC would.
  n = std::min(n, static_cast<int>(items.size()) - 1);
  if (n < 1) return 27;
  // With width 0 the first item sets the width for every line.
  if (width == 0) width = text_length(items[1].label);
  auto item = [&](int line) -> const std::string& { return items[line].label; };
  auto selectable = [&](int line) { return items[line].selectable(); };
  auto ordinal_of = [&](int line) {
    int ordinal = 0;
    for (int i = 1; i <= line; ++i)
      if (selectable(i)) ++ordinal;
    return ordinal;
  };
  auto first_selectable = [&]() {
    for (int i = 1; i <= n; ++i)
      if (selectable(i)) return i;
    return 1;
  };
  bool any_selectable = false;
  // Without this check, a list made up only of separators would be searched for a line that does
  // not exist.
  for (int i = 1; i <= n; ++i) any_selectable = any_selectable || selectable(i);

  for (int i = 1; i <= n; ++i) put_text(item(i).c_str(), screen_offset(row + i - 1, column), width);

  int line = 0;
  // Turns the remembered ordinal back into a line. A separator has the ordinal of the item above
  // it, so selectable must be tested as well. An ordinal with no match falls back to the first
  // selectable line.
  for (int i = 1; i <= n && line == 0; ++i)
    if (selectable(i) && ordinal_of(i) == position.sub) line = i;
  if (line == 0) line = first_selectable();
  int previous = line;
  int direction = 1;

  for (;;) {
    // The marker stands one column left of the list, so a list at column 0 has none.
    if (column >= 1) put_text(" ", screen_offset(row + previous - 1, column - 1), 1);
    put_text(item(previous).c_str(), screen_offset(row + previous - 1, column), width);
    // A separator is stepped over in the direction of the move.
    for (int guard = 0; any_selectable && !selectable(line) && guard < n; ++guard) {
      // Wraps at both ends, and the guard stops it after n steps.
      line += direction;
      if (line > n) line = 1;
      if (line < 1) line = n;
    }
    int ordinal = ordinal_of(line);
    char marker[2] = {static_cast<char>(16), '\0'};
    if (column >= 1) put_text(marker, screen_offset(row + line - 1, column - 1), 1);
    put_text_reverse(item(line).c_str(), screen_offset(row + line - 1, column), width);
    previous = line;

    int16_t key = 0;
    read_key(key);
    switch (key) {
      case key::RIGHT:
      // The digits 2, 4, 6 and 8 act as keypad arrows. Unless left_right is 1, right moves down
      // and left moves up.
      case '6':
        if (left_right == 1) return key::RIGHT;
        [[fallthrough]];
      case key::DOWN:
      case '2':
        direction = 1;
        line = line < n ? line + 1 : 1;
        break;
      case key::LEFT:
      case '4':
        if (left_right == 1) return key::LEFT;
        [[fallthrough]];
      case key::UP:
      case '8':
        direction = -1;
        line = line > 1 ? line - 1 : n;
        break;
      case key::ENTER:
        return ordinal;
      case key::ESC:
        // With esc_reset the first ESC goes back to the first choice, and only ESC on the first
        // choice leaves the list.
        if (esc_reset == 1 && ordinal != 1) {
          position.sub = 1;
          direction = 1;
          line = first_selectable();
        } else {
          return 27;
        }
        break;
      case key::F1:
        if (help == 1) open_help(item(line).c_str());
        break;
      default:
        break;
    }
  }
}

int choice_dialog(const LineArray& titles, const MenuList& items, MenuPosition& position,
                  int centre, int reverse, int sound, int help) {
  int t = std::min<int>(static_cast<int>(titles.size()), 19);
  int n = static_cast<int>(items.size()) - 1;
  // Returns -1 before anything is saved or drawn when there is no title or no choice, or when
  // there are more than 22 lines together.
  if (t < 1 || n < 1 || t + n > 22) return -1;
  int title_width = 0;
  for (int i = 0; i < t; ++i) title_width = std::max(title_width, text_length(titles[i]));
  int item_width = 0;
  for (int i = 1; i <= std::min(n, 18); ++i) item_width = std::max(item_width, text_length(items[i].label));
  int w = std::max(title_width, item_width);
  int s = t + n;
  // For yes_no_dialog with a 20-character question, t = 2, n = 2 and w = 20, so top = 9, left =
  // 26, bottom = 16 and right = 47. The heading is on row 10, the rule on 11, the question on 12,
  // the choices on 14 and 15, and the border on 16.
  int top = 11 - s / 2;
  int left = 38 - (w + 4) / 2;
  int bottom = top + s + 3;
  int right = left + w + 1;

  SavedRegion* under = save_region(top, left, bottom + 2, right + 3);
  // The start of row 24 lies apart from the box and is written over when help is off, so it needs
  // a region of its own.
  SavedRegion* status = save_region(24, 0, 24, 20);
  if (help != 1) put_text("", screen_offset(24, 0), 7);
  draw_box(top, left, bottom + 1, right + 3, DIALOG);

  std::string heading = centre_text(titles[0], w);
  for (char& ch : heading) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (reverse == 1)
    put_text_reverse(heading.c_str(), screen_offset(top + 1, left + 2), w);
  else
    put_text(heading.c_str(), screen_offset(top + 1, left + 2), w);
  std::string rule(w + 2, static_cast<char>(205));
  put_text(rule.c_str(), screen_offset(top + 2, left + 1), w + 2);
  for (int i = 1; i < t; ++i) {
    std::string line = centre == 1 ? centre_text(titles[i], w) : titles[i];
    if (reverse == 1)
      put_text_reverse(line.c_str(), screen_offset(top + 2 + i, left + 2), w);
    else
      put_text(line.c_str(), screen_offset(top + 2 + i, left + 2), w);
  }

  switch (sound) {
    case 1: click(); break;
    case 2: tone(8000); break;
    case 3: tone(2000); break;
    default: break;
  }

  MenuPosition own{position.item, position.sub};
  int result = choice_list(top + t + 3, 38 - item_width / 2, n, items, own, 0, help, 0, item_width);
  // ESC stores 27 here. At most 21 choices are possible, so the next opening finds no such ordinal
  // and starts on the first one.
  position.sub = static_cast<int16_t>(result);
  // Reverse order of saving.
  restore_region(status);
  restore_region(under);
  return result;
}

// Gives 1 for YES, 0 for NO and 27 for ESC. Callers must compare with 1, because ESC is nonzero
// too.
int yes_no_dialog(const char* question) {
  LineArray titles = {"DIALOG", question ? question : ""};
  MenuList items = {"", "YES - Proceed", "NO  - Cancel "};
  MenuPosition position{0, 1};
  int result = choice_dialog(titles, items, position, 1, 1, 2, 0);
  if (result == 1) return 1;
  if (result == 2) return 0;
  return result;
}

int popup_menu(int top, int left, int bottom, int right, const MenuList& items,
               MenuPosition& position, const BoxStyle& style) {
  // The four extra columns make room for the marker and margins. If the box then passes column 79
  // it slides left as a whole: right = 80 becomes 84, and both sides move back by 5.
  right += 4;
  if (right > 79) {
    left -= right - 79;
    right = 79;
  }
  if (left < 0 || top < 0 || bottom > 23) return -1;
  SavedRegion* saved = save_region(top, left, bottom, right);
  draw_box(top, left, bottom, right, style);
  // The rows between the borders, top + 1 to bottom - 2, set how many items can show. LEFT and
  // RIGHT come back as key codes for the menu bar.
  int result = choice_list(top + 1, left + 3, bottom - top - 2, items, position, 1, 1, 1, 0);
  restore_region(saved);
  return result;
}

// Entries are numbered from 1, in table as in items, so table[0] is not used. "File Edit" gives
// columns 0 to 4 and 5 to 9, the end being one past the label. Words beyond count are passed over.
// The caller owns the returned bar.
MenuBar* build_menu_bar(const char* text, MenuList* const* table, int count) {
  if (text == nullptr || count < 0) return nullptr;
  size_t bytes = static_cast<size_t>(count + 2) * sizeof(MenuBarItem);
  if (platform::pool_available() < bytes) return nullptr;
  auto* bar = new MenuBar;
  bar->items.resize(count + 2);
  int k = 0;
  bool in_label = false;
  for (int i = 0;; ++i) {
    char c = text[i];
    // The bar's labels are its runs of characters between blanks.
    bool word = c != '\0' && c != ' ';
    if (word && !in_label) {
      in_label = true;
      ++k;
      if (k <= count) {
        bar->items[k].label = text + i;
        bar->items[k].pull_down = table ? table[k] : nullptr;
        bar->items[k].first_column = static_cast<int16_t>(i);
      }
    } else if (!word && in_label) {
      in_label = false;
      if (k <= count) bar->items[k].end_column = static_cast<int16_t>(i);
    }
    // Tested after the label logic, so that a label running up to the end of the text still gets
    // its end column.
    if (c == '\0') break;
  }
  return bar;
}

int menu_bar(const char* text, MenuBar& bar, MenuPosition& current, MenuPosition& remembered,
             int count) {
  if (count < 1 || static_cast<int>(bar.items.size()) < count + 1) return 0;
  if (current.sub < 1) current.sub = 1;
  put_text_span(text, screen_offset(0, 0), 0, 0);
  for (;;) {
    // LEFT and RIGHT below step past the ends freely; the wrap happens here, before the item is
    // used as an index.
    if (current.item > count) current.item = 1;
    if (current.item < 1) current.item = static_cast<int16_t>(count);
    const MenuBarItem& entry = bar.items[current.item];
    put_text_span(text, screen_offset(0, 0), entry.first_column, entry.end_column);
    static const MenuList kEmpty = {""};
    const MenuList& list = entry.pull_down ? *entry.pull_down : kEmpty;
    // Slot 0 of a pull-down list is not a choice but the text shown on row 1.
    put_field_span(list.empty() ? "" : list[0].label.c_str(), screen_offset(1, 0), 0, 0, 80);
    if (current.item == remembered.item) current.sub = remembered.sub;

    int elements = static_cast<int>(list.size());
    int first_width = elements > 1 ? text_length(list[1].label) : 0;
    // elements counts slot 0 as well: four choices give 5 and bottom = 8, which leaves popup_menu
    // 8 - 2 - 2 = 4 rows.
    int result = popup_menu(2, entry.first_column, 2 + elements + 1,
                            entry.first_column + first_width + 2, list, current, DOUBLE);
    // Choice ordinals are told from key codes by size: ESC is 27, LEFT 575, RIGHT 577. The -1 of a
    // menu that could not be placed also ends the loop here.
    if (result < 10) {
      current.sub = static_cast<int16_t>(result);
      return current.item;
    }
    if (result == key::LEFT) {
      --current.item;
      current.sub = 1;
    } else if (result == key::RIGHT) {
      ++current.item;
      current.sub = 1;
    } else if (result == key::ESC) {
      // ESC with sub already at 1 moves the bar to its last item instead of leaving the menu.
      if (current.sub != 1)
        current.sub = 1;
      else
        current.item = static_cast<int16_t>(count);
    }
  }
}

}  // namespace ui
