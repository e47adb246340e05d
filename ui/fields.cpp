// Entry fields: the number fields, the file name field and the directory path
// field. Each edits one screen row in place, starting at the cursor the caller
// placed, and reads its keys through read_key so the hot keys stay live.
#include "ui/fields.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "ui/console.h"
#include "ui/file_select.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace ui {

namespace {

constexpr int kDigitBuffer = 31;  // the number fields hold at most 30 digits

// The keypad's cursor keys carry digits; number and file name fields take
// them as those digits whatever the NumLock state.
int16_t keypad_digit(int16_t code) {
  switch (code) {
    case key::INS: return '0';
    case key::END: return '1';
    case key::DOWN: return '2';
    case key::PGDN: return '3';
    case key::LEFT: return '4';
    case key::RIGHT: return '6';
    case key::HOME: return '7';
    case key::UP: return '8';
    case key::PGUP: return '9';
    default: return code;
  }
}

int16_t upper(int16_t code) { return (code >= 'a' && code <= 'z') ? code - 'a' + 'A' : code; }

bool is_digit(int16_t code) { return code >= '0' && code <= '9'; }
bool is_letter(int16_t code) { return code >= 'A' && code <= 'Z'; }

// The keys of a field: those typed, and the characters of a paste taken as
// if typed one by one. A paste fills the field up to its length and no
// further: the field drops what is left of it once it is full.
struct FieldKeys {
  std::string pasted;
  size_t at = 0;
  bool from_paste = false;  // the last key came from a paste

  int16_t next() {
    for (;;) {
      if (at < pasted.size()) {
        from_paste = true;
        return static_cast<int16_t>(static_cast<uint8_t>(pasted[at++]));
      }
      from_paste = false;
      const int16_t code = read_key_or_paste();
      if (code != key::PASTE) return code;
      pasted = platform::take_paste();
      at = 0;
    }
  }
  void drop_paste() {
    pasted.clear();
    at = 0;
  }
};

void put_char(char ch, int row, int column, bool reverse) {
  char text[2] = {ch, 0};
  if (reverse) {
    put_text_reverse(text, screen_offset(row, column), 1);
  } else {
    put_text(text, screen_offset(row, column), 1);
  }
}

// The digits of a number field, read the same way for both result widths.
// Returns false for Esc; digits holds what was typed.
bool edit_digits(int width, char* digits) {
  if (width < 1) width = 1;
  if (width > kDigitBuffer - 1) width = kDigitBuffer - 1;
  int count = 0;
  digits[0] = 0;
  int row = 0, column = 0;
  bool started = false;
  FieldKeys keys;
  for (;;) {
    // Shown before every key: a hot key's screen may have hidden it.
    show_cursor();
    int16_t code = keys.next();
    if (!started) {
      // The field starts where the cursor is when the first key arrives.
      started = true;
      get_cursor_position(row, column);
      put_text("", screen_offset(row, column), width);
      set_cursor_position(row, column);
    }
    code = keypad_digit(code);
    if (code == key::ESC) {
      hide_cursor();
      return false;
    }
    if (code == key::ENTER) {
      hide_cursor();
      return true;
    }
    if (code == key::F1) {
      open_help("Entering a Number");
      continue;
    }
    if (code == key::BACKSPACE) {
      if (count > 0) {
        digits[--count] = 0;
        put_char(' ', row, column + count, false);
        set_cursor_position(row, column + count);
      }
      continue;
    }
    if (!is_digit(code)) continue;
    if (count >= width && keys.from_paste) {
      keys.drop_paste();
      continue;
    }
    if (count < width) {
      digits[count++] = static_cast<char>(code);
      digits[count] = 0;
      put_char(static_cast<char>(code), row, column + count - 1, false);
      // A full field keeps the cursor on its last cell.
      set_cursor_position(row, column + (count < width ? count : width - 1));
    } else {
      digits[count - 1] = static_cast<char>(code);
      put_char(static_cast<char>(code), row, column + width - 1, false);
      set_cursor_position(row, column + width - 1);
      click();
    }
  }
}

// Reverse-video field of `cells` cells at (row, column) holding text.
void show_reversed(const char* text, int row, int column, int cells) {
  put_text_reverse(text, screen_offset(row, column), cells);
}

}  // namespace

int16_t enter_number(int width) {
  char digits[kDigitBuffer];
  if (!edit_digits(width, digits)) return -1;
  // Sixteen-bit arithmetic: more digits than the result holds wrap around.
  uint16_t value = 0;
  for (const char* p = digits; *p; ++p) value = static_cast<uint16_t>(value * 10u + (*p - '0'));
  return static_cast<int16_t>(value);
}

int32_t enter_long(int width) {
  char digits[kDigitBuffer];
  if (!edit_digits(width, digits)) return -1;
  uint32_t value = 0;
  for (const char* p = digits; *p; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
  return static_cast<int32_t>(value);
}

int enter_file_name(char* buffer, int n) {
  if (buffer == nullptr || n < 2) return 0;
  const int cells = n - 1;
  buffer[cells] = 0;  // never read past the caller's n bytes
  int length = static_cast<int>(std::strlen(buffer));
  int row = 0, column = 0;
  show_cursor();
  get_cursor_position(row, column);
  bool has_default = length > 0;
  if (has_default) {
    show_reversed(buffer, row, column, cells);
  } else {
    show_reversed("", row, column, cells);
    std::memset(buffer, 0, n);
  }
  set_cursor_position(row, column);
  FieldKeys keys;
  for (;;) {
    // A full field has no cell left for the cursor.
    if (length >= cells) {
      hide_cursor();
    } else {
      // A default is replaced from its first cell.
      show_cursor();
      set_cursor_position(row, column + (has_default ? 0 : length));
    }
    const int16_t read = keys.next();
    int16_t code = upper(keys.from_paste ? read : keypad_digit(read));
    if (code == key::F1) {
      open_help("Entering File Names");
      continue;
    }
    if (code == key::ENTER) {
      hide_cursor();
      return length;
    }
    if (code == key::ESC) {
      std::memset(buffer, 0, n);
      hide_cursor();
      return 0;
    }
    if (code == key::BACKSPACE) {
      if (!has_default && length > 0) {
        buffer[--length] = 0;
        show_reversed("", row, column + length, 1);
      }
      continue;
    }
    if (has_default) {
      // Typing replaces the default rather than extending it.
      has_default = false;
      std::memset(buffer, 0, n);
      length = 0;
      show_reversed("", row, column, cells);
    }
    if (!is_letter(code) && !is_digit(code) && code != '_') continue;
    if (length >= cells) {
      if (keys.from_paste) {
        keys.drop_paste();
      } else {
        beep();
      }
      continue;
    }
    buffer[length++] = static_cast<char>(code);
    buffer[length] = 0;
    put_char(static_cast<char>(code), row, column + length - 1, true);
  }
}

int enter_path(char* buffer) {
  if (buffer == nullptr) return 0;
  constexpr int cells = kPatternLength;
  std::memset(buffer, 0, cells + 1);
  int length = 0;
  int row = 0, column = 0;
  bool started = false;
  FieldKeys keys;
  for (;;) {
    if (!started) {
      show_cursor();
    } else {
      if (length >= cells) {
        hide_cursor();
      } else {
        show_cursor();
        set_cursor_position(row, column + length);
      }
    }
    int16_t code = upper(keys.next());
    if (!started) {
      started = true;
      get_cursor_position(row, column);
      show_reversed("", row, column, cells);
      set_cursor_position(row, column);
    }
    if (code == key::F1) {
      open_help("Entering Directory Paths");
      continue;
    }
    if (code == key::ESC) {
      std::memset(buffer, 0, cells + 1);
      hide_cursor();
      return 0;
    }
    if (code == key::BACKSPACE) {
      if (length > 0) {
        buffer[--length] = 0;
        show_reversed("", row, column + length, 1);
      }
      continue;
    }
    if (code == key::ENTER) {
      if (length == 0) {
        hide_cursor();
        return 0;
      }
      std::string complete = full_path(std::string(buffer) + "\\*.*");
      complete.erase(complete.rfind('\\') + 1);
      if (static_cast<int>(complete.size()) > cells) {
        // The complete directory would not fit the 63 characters every
        // holder of a path keeps; cutting it would name another directory.
        message_box({"P R O B L E M", "Can Not Process Request!", "Directory Path Too Long!"}, 1, 1);
        continue;
      }
      std::memset(buffer, 0, cells + 1);
      std::memcpy(buffer, complete.data(), complete.size());
      hide_cursor();
      return static_cast<int>(complete.size());
    }
    bool accepted = is_letter(code) || code == '_' || code == '\\' || code == ':' ||
                    (is_digit(code) && length > 0);
    if (!accepted) continue;
    if (length >= cells) {
      if (keys.from_paste) {
        keys.drop_paste();
      } else {
        beep();
      }
      continue;
    }
    buffer[length++] = static_cast<char>(code);
    buffer[length] = 0;
    put_char(static_cast<char>(code), row, column + length - 1, true);
  }
}

}  // namespace ui
