// Choosing the working text and reading a file into stored lines in text
// mode (cutting each into rows as it is stored), with the "Loading" lines and
// the boxes that tell what went wrong.
#include "engine/text/text_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/run_state.h"
#include "devices/errors.h"
#include "engine/valued_text.h"
#include "platform/platform.h"
#include "spreadsheet/spreadsheet.h"
#include "startup/handoff.h"
#include "engine/text/buffer_internal.h"
#include "engine/text/charset.h"
#include "text/views.h"
#include "ui/console.h"
#include "ui/file_select.h"
#include "ui/windows.h"

namespace text {

namespace {

// The file is read a large block at a time; with the pool nearly spent a
// small block does.
constexpr size_t kReadBlock = 1 << 20;
constexpr size_t kSmallReadBlock = 16384;

void too_large_box() {
  ui::message_box({"P R O B L E M", "Zephran is unable to load the entire file",
                   "because it is too large for the text buffer.", " ", "Suggestion:",
                   "Split the file into smaller parts or remove",
                   "any resident programs that occupy memory."},
                  1, 1);
}

// After a UTF-8 text was read: how many of its characters the character set
// does not hold (each stands as one small square in the text).
void placeholder_box(uint32_t count) {
  char first[48];
  if (count == 1) {
    std::snprintf(first, sizeof first, "1 Character of the Text is Not");
  } else {
    std::snprintf(first, sizeof first, "%lu Characters of the Text are Not", static_cast<unsigned long>(count));
  }
  char second[48];
  std::snprintf(second, sizeof second, "in the %s Character Set", charset_name(current_charset()));
  ui::message_box({"UTF-8 Text", " ", first, second, "and Each is Shown as \xFE", " ",
                   "The File Itself is Not Changed.", " "},
                  1, 1);
}

// (free pool bytes x 100) / start-up figure below 25: the text must stop.
// The product is taken in 64 bits: the pool is far larger than the 32-bit
// product allows.
bool memory_below_quarter() {
  uint32_t baseline = core::run_state().memory_baseline;
  if (baseline == 0) return false;
  int64_t free_bytes = static_cast<int64_t>(platform::pool_available());
  return free_bytes * 100 / static_cast<int64_t>(baseline) < 25;
}

// The next block of the file's characters in text mode (carriage returns
// dropped, Ctrl-Z ends the file). Every character the loader stores comes
// through here, in the order of the file.
size_t read_block(platform::Stream* stream, char* block, size_t size) {
  return platform::read_stream(stream, block, size);
}

// The read buffer of a load and what the last read put in it.
struct ReadBlock {
  char* bytes = nullptr;
  size_t size = 0;
  size_t got = 0;
};

// Takes the read buffer from the pool and reads the first block into it;
// bytes null when the pool has not even a small block.
ReadBlock first_block(platform::Stream* stream) {
  ReadBlock b;
  for (size_t size : {kReadBlock, kSmallReadBlock}) {
    b.bytes = static_cast<char*>(platform::pool_alloc(size));
    if (b.bytes != nullptr) {
      b.size = size;
      b.got = read_block(stream, b.bytes, size);
      break;
    }
  }
  return b;
}

// Whether the file is UTF-8 with characters beyond ASCII: its bytes are
// looked at once. When the first block did not hold the whole file, more is
// read for the look and the stream is put back at its start, the first block
// read again. The look ends at the first byte that is no UTF-8, and at the
// most the pool could ever hold of the text: what lies beyond is never
// loaded (a huge file is not read to its end). Ctrl-C ends the program
// between the blocks, as at a key wait.
bool utf8_file(platform::Stream* stream, ReadBlock& read) {
  Utf8Check check;
  check_utf8(check, read.bytes, read.got);
  if (check.invalid || read.got < read.size) return utf8_to_convert(check);
  const size_t reach = platform::pool_available();
  size_t looked = read.got;
  while (!check.invalid && looked < reach) {
    // A key read here runs the break handler for Ctrl-C; any other key is
    // one typed ahead of the screen, which is dropped.
    while (platform::char_waiting())
      if (platform::get_char() == 0) platform::get_char();
    const size_t got = read_block(stream, read.bytes, std::min(read.size, reach - looked));
    if (got == 0) break;
    looked += got;
    check_utf8(check, read.bytes, got);
  }
  // Cut off at the reach inside a character: that character is never loaded.
  if (looked >= reach) check.carried = 0;
  const bool convert = utf8_to_convert(check);
  if (platform::stream_seek(stream, 0, SEEK_SET) != 0) {
    read.got = 0;
    return false;
  }
  read.got = read_block(stream, read.bytes, read.size);
  return convert;
}

// Reads an open text-mode stream into a line table and closes it, starting
// with what is already in the read buffer. With `rows` each stored line is
// cut into rows at once, and the read stops before the rows pass the limit.
LineTable read_lines(platform::Stream* stream, const char* name, int show_progress,
                     ReadBlock& read, RowTable* rows) {
  LineTable table;

  ui::SavedRegion* saved = nullptr;
  if (show_progress == 1) {
    saved = ui::save_region(4, 0, 5, 76);
    char loading[128];
    std::snprintf(loading, sizeof loading, "Loading %s", name);
    ui::put_text(loading, ui::screen_offset(4, 1), static_cast<int>(std::strlen(loading)));
    ui::put_text("Please Wait...", ui::screen_offset(5, 1), 14);
  }

  // A line that runs on past the end of a block waits here for its rest.
  char* pending = static_cast<char*>(platform::pool_alloc(kMaxStoredLine + 1));
  char* const block = read.bytes;
  bool ok = block != nullptr && pending != nullptr && grow_table(table.lines, table.capacity, 12);
  uint32_t counter = 1;
  int pending_length = 0;
  bool finished = !ok;
  if (!ok) table.stopped = 1;

  // A labelled text is known from its first line with anything but
  // blanks; its lines are stored without their references.
  int labelled = -1;        // not settled yet
  bool line_start = true;   // the next piece begins a line
  std::string ref;          // the reference of the line under way

  // Stores n characters as line `counter`, cut into rows when asked; false
  // when the text must stop (table.stopped says why).
  auto store = [&](const char* characters, int n) -> bool {
    const bool line_ends = n > 0 && characters[n - 1] == '\n';
    if (line_start) {
      const std::string_view piece(characters, static_cast<size_t>(n));
      if (labelled < 0) labelled = engine::labelled_from(piece);
      if (labelled == 1) {
        const engine::LabelledLine l = engine::split_label(piece);
        ref.assign(l.ref);
        characters = l.text.data();
        n = static_cast<int>(l.text.size());
        table.labelled = true;
      }
    }
    line_start = line_ends;
    if (table.labelled) {
      if (table.refs.size() <= counter) table.refs.resize(counter + 1);
      table.refs[counter] = ref;
    }
    // Line numbers stay within 16 bits for the working text, the ending
    // empty line included (its rows carry them signed); a table its caller
    // keeps to itself is bounded by memory alone.
    const uint32_t line_limit = rows != nullptr ? kMaxRowLimit - 1 : UINT32_MAX - 3;
    if (counter + 1 > line_limit) {
      table.stopped = 2;
      return false;
    }
    if (!grow_table(table.lines, table.capacity, counter + 3)) {
      table.stopped = 1;
      return false;
    }
    char* line = store_line(characters, n);
    if (line == nullptr) {
      table.stopped = 1;
      return false;
    }
    if (rows != nullptr) {
      const int refused = append_rows(*rows, line, n, counter, false,
                                      table.labelled && rows->fit ? label_indent(ref.size()) : 0);
      if (refused != 0) {
        platform::pool_free(line);
        table.stopped = refused;
        return false;
      }
    }
    table.lines[counter] = line;
    if (memory_below_quarter()) {
      // The line that crossed the threshold stays in the text.
      ++counter;
      table.stopped = 1;
      return false;
    }
    ++counter;
    return true;
  };

  // Splits characters into lines at their line feeds, a line that runs on
  // past the end of them waiting in pending for the rest.
  auto take = [&](const char* characters, size_t got) {
    if (!finished && !split_lines(characters, got, pending, pending_length, store)) finished = true;
  };

  // A UTF-8 file is converted into the character set on its way to the
  // lines, in pieces that end at a line feed, so that no character is
  // split; what follows the last line feed waits in carry for the next
  // block.
  const bool convert = ok && utf8_file(stream, read);
  table.from_utf8 = convert;
  const core::Charset set = current_charset();
  std::string carry;
  size_t got = ok ? read.got : 0;
  while (!finished) {
    if (!convert) {
      if (got == 0) break;
      take(block, got);
    } else {
      carry.append(block, got);
      size_t cut = got == 0 ? carry.size() : carry.rfind('\n');
      cut = cut == std::string::npos ? 0 : (got == 0 ? cut : cut + 1);
      if (cut == 0 && carry.size() >= kMaxStoredLine) {
        // A line longer than a stored line: cut before a character's lead byte.
        cut = carry.size();
        while (cut > 0 && (static_cast<uint8_t>(carry[cut - 1]) & 0xC0) == 0x80) --cut;
        if (cut > 0 && static_cast<uint8_t>(carry[cut - 1]) >= 0xC0) --cut;
      }
      if (cut > 0) {
        Utf8Conversion piece = convert_utf8_lines(carry.data(), cut, set);
        if (piece.converted) {
          table.placeholders += piece.placeholders;
          take(piece.bytes.data(), piece.bytes.size());
        } else {
          take(carry.data(), cut);
        }
        carry.erase(0, cut);
      }
      if (got == 0) break;
    }
    if (!finished) got = read_block(stream, block, read.size);
  }
  if (!finished && pending_length > 0) {
    // The last line had no line feed.
    if (!store(pending, pending_length)) finished = true;
  }
  if (table.stopped != 0) {
    too_large_box();
  } else if (platform::stream_error(stream)) {
    // A read that failed part-way is not the end of the file: say so; the
    // lines read until then stay.
    uint16_t error = platform::dos_error();
    devices::report_dos_error(error == 0 ? 30 : error);
  }

  // An empty line always ends the text, so the views and the find have a
  // last line they never show and never run past. Its room was kept free
  // by store; only a table that never got created has none.
  if (table.lines != nullptr && counter < table.capacity) {
    char* empty = static_cast<char*>(platform::pool_alloc(1));
    if (empty != nullptr) {
      empty[0] = '\0';
      table.lines[counter] = empty;
      table.line_count = counter;
      if (rows != nullptr && append_rows(*rows, empty, 0, counter, true) != 0) {
        // No room for its row: the last line read becomes the ending line.
        table.lines[counter] = nullptr;
        platform::pool_free(empty);
        table.line_count = counter > 1 ? counter - 1 : 1;
      }
    } else {
      // No byte left for it: the last line read becomes the ending line.
      table.line_count = counter > 1 ? counter - 1 : 1;
      if (counter == 1) table.lines[1] = nullptr;
    }
  }

  devices::close_or_report(stream);
  platform::pool_free(pending);
  if (saved != nullptr) ui::restore_region(saved);
  if (table.lines != nullptr && table.lines[1] == nullptr) {
    // Not even the ending line could be stored.
    free_line_table(table);
    table.stopped = 1;
  }
  return table;
}

}  // namespace

LineTable load_text_file(const char* name, int show_progress) {
  platform::Stream* stream = devices::open_or_report(name, "r");
  if (stream == nullptr) return LineTable{};
  ReadBlock read = first_block(stream);
  LineTable table = read_lines(stream, name, show_progress, read, nullptr);
  platform::pool_free(read.bytes);
  return table;
}

bool rows_rebuilt() {
  const int recut = recut_rows();
  if (recut == 2) too_large_box();
  return recut != 0;
}

int load_working_text() {
  core::RunState& run = core::run_state();
  // Open before anything is released: a file that cannot be read leaves the
  // previous text as it was.
  platform::Stream* stream = devices::open_or_report(run.working_text_file, "r");
  if (stream == nullptr) return -1;
  // The first block is read before anything is released too: a name that
  // opens but cannot be read (a directory, a failing device) is refused.
  ReadBlock read = first_block(stream);
  if (read.bytes == nullptr || (read.got == 0 && platform::stream_error(stream))) {
    int error = read.bytes == nullptr ? 8 : platform::dos_error();
    platform::pool_free(read.bytes);
    devices::close_or_report(stream);
    devices::report_dos_error(error == 0 ? 30 : error);
    return -1;
  }
  release_text();
  spreadsheet::release_spreadsheet();
  remember_word_table();
  RowTable rows;
  LineTable table = read_lines(stream, run.working_text_file, 1, read, &rows);
  platform::pool_free(read.bytes);
  if (table.lines == nullptr || rows.next < 2) {
    // Not even one line could be stored: no text rather than half of one.
    free_line_table(table);
    platform::pool_free(rows.rows);
    run.working_text_file[0] = '\0';
    return -1;
  }
  close_rows(rows, table.lines, table.line_count);
  TextBuffer& b = text_buffer();
  b.text_lines = table.lines;
  b.line_capacity = table.capacity;
  b.line_count = static_cast<int32_t>(table.line_count);
  b.rows = rows.rows;
  b.row_capacity = rows.capacity;
  b.row_limit = static_cast<int32_t>(rows.next);
  b.from_utf8 = table.from_utf8;
  b.labelled = table.labelled;
  b.line_refs = std::move(table.refs);
  if (b.labelled) b.line_refs.resize(static_cast<size_t>(b.line_count) + 1);
  if (table.placeholders > 0) placeholder_box(table.placeholders);
  return 1;
}

int load_text(const char* path) {
  core::RunState& run = core::run_state();
  if (path == nullptr || std::strlen(path) > sizeof run.working_text_file - 1) return -1;
  char previous[sizeof run.working_text_file];
  std::memcpy(previous, run.working_text_file, sizeof previous);
  std::snprintf(run.working_text_file, sizeof run.working_text_file, "%s", path);
  int result = load_working_text();
  if (result < 0 && text_loaded()) {
    // The previous text is still the working text.
    std::memcpy(run.working_text_file, previous, sizeof previous);
  }
  return result;
}

int select_text_file() {
  char pattern[64] = {};
  if (const char* remembered = startup::text_file_pattern()) {
    std::snprintf(pattern, sizeof pattern, "%s", remembered);
  } else {
    const char* dir = core::settings().text_dir;
    size_t n = strnlen(dir, sizeof core::settings().text_dir);
    bool slash = n > 0 && dir[n - 1] == '\\';
    std::snprintf(pattern, sizeof pattern, "%.*s%s*.*", static_cast<int>(n), dir,
                  slash ? "" : "\\");
  }
  int result = ui::select_file(pattern);
  if (result == -2) {
    ui::clear_work_area();
    ui::release_file_list();
    return -2;
  }
  if (result != 0) {
    ui::release_file_list();
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "File Not Found!"}, 1, 1);
    return -1;
  }
  ui::clear_work_area();
  // Remember the pattern as the user left it, filter included.
  startup::set_text_file_pattern_from(pattern);
  if (char* kept = startup::text_file_pattern()) std::snprintf(kept, 64, "%s", pattern);
  char chosen[128] = {};
  ui::selected_file_path(chosen);
  ui::release_file_list();
  if (chosen[0] == '\0') return -1;
  return load_text(chosen) > 0 ? 1 : -1;
}

}  // namespace text
