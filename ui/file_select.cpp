// The file selection manager: reads a directory into one file list (its
// subdirectories first, then the files matching the pattern), shows it as
// pages of four columns of sixteen, walks into directories keeping the
// caller's file filter, and hands back the chosen file's complete path. Also
// full_path, which completes a typed pattern with the current drive and
// directory.
#include "ui/file_select.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/errors.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace ui {

namespace {

constexpr int kPoolBytes = 16383;
constexpr int kMaxEntries = 1000;
constexpr int kPageCells = 64;
constexpr int kColumnCells = 16;
constexpr int kCellWidth = 17;
constexpr int kFirstListRow = 5;
constexpr int kCellColumns[4] = {1, 20, 39, 58};
constexpr uint8_t kDirectoryKind = 16;
constexpr char kMark = 4;  // the diamond of a chosen entry

struct FileEntry {
  const char* name;  // into the name pool; files carry their drive and directory
  char mark;
  uint8_t kind;
};

struct PageCell {
  int column;
  int row;
  int entry;  // -1 when the page has fewer entries
};

// The one file list and the page that shows it.
struct FileSelectState {
  char* pool = nullptr;
  FileEntry* entries = nullptr;
  int used = 0;      // bytes of the pool taken
  int count = 0;     // entries held
  int directories = 0;
  int chosen_directory = -1;
  int resume = 0;
  PageCell cells[kPageCells];
  int filled = 0;
  int first = 0;
};

FileSelectState& file_select_state() {
  static FileSelectState state;
  return state;
}

const char* name_part(const char* stored) {
  const char* slash = std::strrchr(stored, '\\');
  return slash ? slash + 1 : stored;
}

// Puts a name into the pool; false when the pool has no room for it.
const char* pool_store(FileSelectState& s, const std::string& name) {
  int bytes = static_cast<int>(name.size()) + 1;
  if (s.used + bytes > kPoolBytes) return nullptr;
  char* place = s.pool + s.used;
  std::memcpy(place, name.c_str(), bytes);
  s.used += bytes;
  return place;
}

void sort_entries(FileEntry* begin, FileEntry* end) {
  std::sort(begin, end,
            [](const FileEntry& a, const FileEntry& b) { return std::strcmp(a.name, b.name) < 0; });
}

void show_problem(const char* line) {
  message_box({"P R O B L E M", "Can Not Process Request!", line}, 1, 1);
}

void too_many_files(int most, int total) {
  char counts[40];
  std::snprintf(counts, sizeof counts, "MAX=%d   TOTAL=%d", most, total);
  MenuPosition position{1, 1};
  choice_dialog({"File Manager ERROR!", "TOO MANY FILES!!", counts}, {"", "PRESS ENTER"}, position, 1, 1,
                1, 0);
}

// Reads the directory of a complete pattern into the file list.
// 0 read, -1 nothing to list (or too many, box shown), -2 unreadable (box shown).
int read_directory(const std::string& complete) {
  release_file_list();
  FileSelectState& s = file_select_state();
  s.pool = static_cast<char*>(platform::pool_calloc(kPoolBytes, 1));
  s.entries = static_cast<FileEntry*>(platform::pool_calloc(kMaxEntries, sizeof(FileEntry)));
  if (s.pool == nullptr || s.entries == nullptr) {
    release_file_list();
    show_problem("Available Memory Exceeded");
    return -2;
  }

  const std::string directory = complete.substr(0, complete.rfind('\\') + 1);
  const std::string everything = directory + "*.*";

  // An empty root directory has no entry at all, not even "..": that is
  // nothing to list, not a failure worth an error box.
  platform::FindData probe;
  if (platform::critical_handler() == nullptr &&
      platform::find_first(everything, platform::kDirectory, probe) == 18) {
    return -1;
  }

  platform::FindData data;
  if (devices::find_first_or_report(data, everything.c_str(), platform::kDirectory) != 0) {
    release_file_list();
    return -2;
  }

  int total = 0;
  bool no_room = false;
  auto add = [&](const std::string& name) {
    ++total;
    if (no_room || s.count >= kMaxEntries) return;
    const char* stored = pool_store(s, name);
    if (stored == nullptr) {
      no_room = true;
      return;
    }
    s.entries[s.count++] = FileEntry{stored, ' ', 0};
  };

  devices::install_critical_handler();
  do {
    std::string name = data.name();
    if (data.attribute() != platform::kDirectory || name == ".") continue;
    add(name);
  } while (platform::find_next(data) == 0);
  s.directories = s.count;
  sort_entries(s.entries, s.entries + s.count);

  constexpr uint8_t not_ordinary = platform::kHidden | platform::kSystem | platform::kVolume |
                                   platform::kDirectory;
  if (platform::find_first(complete, 0, data) == 0) {
    do {
      if ((data.attribute() & not_ordinary) == 0) add(directory + data.name());
    } while (platform::find_next(data) == 0);
  }
  devices::remove_critical_handler();

  // Names that overflow the pool are the same refusal as too many entries,
  // with the count that did fit: the user is told the directory is too full
  // to list, not (by the caller) that no file was found.
  if (no_room || total > kMaxEntries) {
    too_many_files(no_room ? s.count : kMaxEntries, total);
    return -1;
  }
  if (total == 0) return -1;
  sort_entries(s.entries + s.directories, s.entries + s.count);
  for (int i = 0; i < s.count; ++i) {
    s.entries[i].mark = ' ';
    s.entries[i].kind = i < s.directories ? kDirectoryKind : 0;
  }
  return 0;
}

// ---------------------------------------------------------------- the screen

// One frame line: a left character, a middle, a right character.
std::string frame_line(uint8_t left, const std::string& middle, uint8_t right) {
  std::string line(1, static_cast<char>(left));
  line.append(middle);
  line.push_back(static_cast<char>(right));
  return line;
}

std::string fill(uint8_t code, int n) { return std::string(n, static_cast<char>(code)); }

void put_row(const std::string& text, int row) { put_text(text.c_str(), screen_offset(row, 0), 80); }

void draw_selection_screen(const std::string& complete) {
  const std::string separator = frame_line(195, fill(196, 77), 180);
  put_row(frame_line(213, fill(205, 77), 184), 0);
  put_row(frame_line(179, "                        Zephran File  Selection Menu                         ", 179), 1);
  put_row(separator, 2);
  char directory[100];
  std::snprintf(directory, sizeof directory, "\xB3   DIRECTORY = %-62s\xB3", complete.c_str());
  put_text(directory, screen_offset(3, 0), static_cast<int>(std::strlen(directory)));
  put_row(separator, 4);
  for (int row = kFirstListRow; row < kFirstListRow + kColumnCells; ++row) {
    put_row(frame_line(179, fill(' ', 77), 179), row);
  }
  put_row(separator, 21);
  put_row(frame_line(179, "           ESC-EXIT/CANCEL         ENTER-Select Text File/Directory          ", 179), 22);
  // Eleven fill characters keep the corner in column 78 like the others.
  std::string bottom = fill(205, 14);
  bottom.append(" Use Cursor Keys and HOME/END/PGUP/PGDN to Navigate ");
  bottom.append(fill(205, 11));
  put_row(frame_line(212, bottom, 190), 23);
}

void draw_cell(int cell, bool highlighted) {
  FileSelectState& s = file_select_state();
  const PageCell& c = s.cells[cell - 1];
  if (c.entry < 0) return;
  const FileEntry& e = s.entries[c.entry];
  char text[40];
  if (e.kind == kDirectoryKind) {
    std::snprintf(text, sizeof text, "%c%-8.8s  <DIR>", e.mark, e.name);
  } else {
    std::snprintf(text, sizeof text, "%c%s", e.mark, name_part(e.name));
  }
  int offset = screen_offset(c.row, c.column);
  if (highlighted) {
    put_text_reverse(text, offset, kCellWidth);
  } else {
    put_text(text, offset, kCellWidth);
  }
}

void show_page(int first) {
  FileSelectState& s = file_select_state();
  s.first = first;
  s.filled = 0;
  for (int k = 0; k < kPageCells; ++k) s.cells[k] = PageCell{0, 0, -1};
  for (int row = kFirstListRow; row < kFirstListRow + kColumnCells; ++row) {
    put_text("", screen_offset(row, 1), 77);
  }
  for (int k = 0; k < kPageCells && first + k < s.count; ++k) {
    s.cells[k] = PageCell{kCellColumns[k / kColumnCells], kFirstListRow + k % kColumnCells, first + k};
    s.filled = k + 1;
  }
  for (int k = 1; k <= s.filled; ++k) draw_cell(k, k == 1);
}

bool empty_cell(int cell) { return cell > file_select_state().filled; }

// The new highlighted cell after a movement key; 0 for keys that do not move.
int moved_cell(int16_t code, int cell) {
  const int filled = file_select_state().filled;
  switch (code) {
    case key::UP:
    case '8':
      cell = cell - 1 < 1 ? kPageCells : cell - 1;
      return empty_cell(cell) ? filled : cell;
    case key::DOWN:
    case '2':
      cell = cell + 1 > kPageCells ? 1 : cell + 1;
      return empty_cell(cell) ? 1 : cell;
    case key::LEFT:
    case '4':
      if (cell == 1) return filled;
      cell -= kColumnCells;
      if (cell < 1) cell += kPageCells;
      return empty_cell(cell) ? 1 : cell;
    case key::RIGHT:
    case '6':
      if (cell == filled) return 1;
      cell += kColumnCells;
      if (cell > kPageCells) cell -= kPageCells;
      return empty_cell(cell) ? filled : cell;
    default:
      return 0;
  }
}

// The pattern of a directory entry: the complete pattern's directory with
// the entry added (or its last component taken off for ".."), followed by
// the file filter.
std::string directory_pattern(const std::string& complete, const char* name) {
  std::string directory = complete.substr(0, complete.rfind('\\'));
  std::string filter = complete.substr(complete.rfind('\\') + 1);
  if (std::strcmp(name, "..") == 0) {
    size_t up = directory.rfind('\\');
    if (up != std::string::npos) directory.erase(up);
    return directory + "\\" + filter;
  }
  return directory + "\\" + name + "\\" + filter;
}

enum class PageEnd { chosen, cancelled };

// Runs the page's key loop over the list read for complete.
PageEnd choose(const std::string& complete) {
  FileSelectState& s = file_select_state();
  draw_selection_screen(complete);
  show_page(0);
  int cell = 1;
  for (;;) {
    int16_t code = read_key();
    int next = moved_cell(code, cell);
    if (next != 0) {
      draw_cell(cell, false);
      cell = next;
      draw_cell(cell, true);
      continue;
    }
    switch (code) {
      case key::HOME:
      case '7':
        if (cell == 1) {
          show_page(0);
        } else {
          draw_cell(cell, false);
          cell = 1;
          draw_cell(cell, true);
        }
        break;
      case key::END:
      case '1':
        if (cell == s.filled) {
          show_page(std::max(0, s.count - kPageCells));
          cell = 1;
        } else {
          draw_cell(cell, false);
          cell = s.filled;
          draw_cell(cell, true);
        }
        break;
      case key::PGDN:
      case '3':
        if (s.first + kPageCells < s.count) {
          show_page(std::min(s.first + kPageCells, s.count - kPageCells));
          cell = 1;
        }
        break;
      case key::PGUP:
      case '9':
        if (s.first > 0) {
          show_page(std::max(0, s.first - kPageCells));
          cell = 1;
        }
        break;
      case key::F1:
        open_help("Selecting Files");
        break;
      case key::ESC:
        return PageEnd::cancelled;
      case key::ENTER: {
        int index = s.cells[cell - 1].entry;
        if (index < 0) break;
        FileEntry& e = s.entries[index];
        std::string path = e.kind == kDirectoryKind ? directory_pattern(complete, e.name) : e.name;
        if (static_cast<int>(path.size()) > kPatternLength) {
          // Every holder of a path keeps 63 characters; a longer one would be
          // cut into the name of some other directory or file.
          show_problem("Path Too Long!");
          break;
        }
        if (e.kind == kDirectoryKind) s.chosen_directory = index;
        bool marked = false;
        for (int i = 0; i < s.count; ++i) marked = marked || s.entries[i].mark == kMark;
        if (!marked) e.mark = kMark;
        return PageEnd::chosen;
      }
      default:
        break;
    }
  }
}

void copy_pattern(char* destination, const std::string& pattern) {
  std::memset(destination, 0, kPatternLength + 1);
  std::memcpy(destination, pattern.data(), std::min<size_t>(pattern.size(), kPatternLength));
}

}  // namespace

int select_file(char* pattern) {
  if (pattern == nullptr) return -2;
  SavedRegion* screen = save_region(0, 0, 24, 79);
  std::string caller(pattern, strnlen(pattern, kPatternLength));
  std::string complete = full_path(caller);
  int result;
  if (static_cast<int>(complete.size()) > kPatternLength) {
    show_problem("Path Too Long!");
    restore_region(screen);
    return -2;
  }
  for (;;) {
    result = read_directory(complete);
    if (result < 0) break;
    FileSelectState& s = file_select_state();
    s.chosen_directory = -1;
    s.resume = 0;
    if (choose(complete) == PageEnd::cancelled) {
      result = -2;
      break;
    }
    if (s.chosen_directory < 0) {
      result = 0;
      break;
    }
    complete = directory_pattern(complete, s.entries[s.chosen_directory].name);
    release_file_list();
    put_text_reverse(" Loading Selected Directory ", screen_offset(11, 25), 28);
  }
  restore_region(screen);
  copy_pattern(pattern, complete);
  return result;
}

char* selected_file_path(char* buffer) {
  if (buffer == nullptr) return buffer;
  buffer[0] = 0;
  FileSelectState& s = file_select_state();
  for (int i = std::max(0, s.resume); i < s.count; ++i) {
    if (s.entries[i].mark == kMark && s.entries[i].kind != kDirectoryKind) {
      copy_pattern(buffer, s.entries[i].name);
      s.resume = i + 1;
      break;
    }
  }
  return buffer;
}

void release_file_list() {
  FileSelectState& s = file_select_state();
  platform::pool_free(s.pool);
  platform::pool_free(s.entries);
  s.pool = nullptr;
  s.entries = nullptr;
  s.used = 0;
  s.count = 0;
  s.directories = 0;
  s.chosen_directory = -1;
  s.resume = 0;
  s.filled = 0;
  s.first = 0;
}

std::string full_path(const std::string& pattern) {
  size_t split = pattern.find_last_of("\\/:");
  std::string directory, name;
  if (split == std::string::npos) {
    name = pattern;
  } else {
    directory = pattern.substr(0, pattern[split] == ':' ? split + 1 : split);
    name = pattern.substr(split + 1);
  }
  if (name.size() > 12) name.resize(12);
  if (name.empty()) name = "*.*";

  const int drive = platform::current_drive();
  const std::string letter(1, static_cast<char>('A' + drive));
  std::string result;
  if (split == std::string::npos) {
    result = letter + ":\\" + platform::current_directory(drive) + "\\" + name;
  } else {
    bool has_drive = directory.size() >= 2 && directory[1] == ':' &&
                     ((directory[0] >= 'A' && directory[0] <= 'Z') ||
                      (directory[0] >= 'a' && directory[0] <= 'z'));
    if (has_drive) {
      if (directory.size() == 2 || (directory[2] != '\\' && directory[2] != '/')) directory.insert(2, "\\");
    } else if (!directory.empty() && (directory[0] == '\\' || directory[0] == '/')) {
      directory = letter + ":" + directory;
    } else {
      directory = letter + ":\\" + directory;
    }
    result = directory + "\\" + name;
  }

  std::string reduced;
  for (char ch : result) {
    if ((ch == '\\' || ch == ':') && !reduced.empty() && reduced.back() == ch) continue;
    reduced += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return reduced;
}

void full_path(char* destination, const char* pattern) {
  if (destination == nullptr) return;
  std::string complete = full_path(std::string(pattern ? pattern : ""));
  if (static_cast<int>(complete.size()) > kPatternLength) complete.clear();
  copy_pattern(destination, complete);
}

}  // namespace ui
