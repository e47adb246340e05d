// Choosing the working text and reading a file in text mode through the
// text loader (engine/text/loader.h), with the "Loading" lines and the boxes
// that tell what went wrong.
#include "text/working_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "devices/errors.h"
#include "platform/platform.h"
#include "spreadsheet/spreadsheet.h"
#include "startup/handoff.h"
#include "engine/text/charset.h"
#include "engine/text/loader.h"
#include "engine/text/text_buffer.h"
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

// The rules the workbench loads by: rows cut as Block View shows them,
// within the 16-bit row and line numbers when the rows are cut (a table its
// caller keeps to itself is bounded by memory alone), and the stop when the
// pool runs below a quarter of its start-up figure.
LoadRules working_rules(bool with_rows) {
  LoadRules rules;
  rules.set = current_charset();
  rules.fit_rows = true;
  rules.row_cap = kMaxRowLimit;
  rules.line_limit = with_rows ? kMaxRowLimit - 1 : UINT32_MAX - 3;
  rules.memory_baseline = core::run_state().memory_baseline;
  return rules;
}

// Reads an open text-mode stream into the load and closes it, starting
// with what is already in the read buffer. With rows each stored line is cut
// into rows at once, and the read stops before the rows pass the limit.
void read_lines(platform::Stream* stream, const char* name, int show_progress, ReadBlock& read, TextLoad& load,
                bool with_rows) {
  ui::SavedRegion* saved = nullptr;
  if (show_progress == 1) {
    saved = ui::save_region(4, 0, 5, 76);
    char loading[128];
    std::snprintf(loading, sizeof loading, "Loading %s", name);
    ui::put_text(loading, ui::screen_offset(4, 1), static_cast<int>(std::strlen(loading)));
    ui::put_text("Please Wait...", ui::screen_offset(5, 1), 14);
  }

  char* const block = read.bytes;
  const bool ok = block != nullptr && start_load(load, working_rules(with_rows), values(), with_rows);
  if (!ok) {
    load.table.stopped = 1;
    load.finished = true;
  }
  // A UTF-8 file is converted into the character set on its way to the
  // lines.
  load.convert = ok && utf8_file(stream, read);
  load.table.from_utf8 = load.convert;
  size_t got = ok ? read.got : 0;
  while (!load.finished && got > 0) {
    load_bytes(load, block, got);
    if (!load.finished) got = read_block(stream, block, read.size);
  }
  finish_lines(load);
  if (load.table.stopped != 0) {
    too_large_box();
  } else if (platform::stream_error(stream)) {
    // A read that failed part-way is not the end of the file: say so; the
    // lines read until then stay.
    uint16_t error = platform::dos_error();
    devices::report_dos_error(error == 0 ? 30 : error);
  }
  end_load(load);
  devices::close_or_report(stream);
  close_load(load);
  if (saved != nullptr) ui::restore_region(saved);
}

}  // namespace

LineTable load_text_file(const char* name, int show_progress) {
  platform::Stream* stream = devices::open_or_report(name, "r");
  if (stream == nullptr) return LineTable{};
  ReadBlock read = first_block(stream);
  TextLoad load;
  read_lines(stream, name, show_progress, read, load, false);
  platform::pool_free(read.bytes);
  return load.table;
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
  TextLoad load;
  read_lines(stream, run.working_text_file, 1, read, load, true);
  platform::pool_free(read.bytes);
  if (load.table.lines == nullptr || load.rows.next < 2) {
    // Not even one line could be stored: no text rather than half of one.
    free_line_table(load.table);
    platform::pool_free(load.rows.rows);
    run.working_text_file[0] = '\0';
    return -1;
  }
  const uint32_t placeholders = load.table.placeholders;
  install_text(load, text_buffer());
  if (placeholders > 0) placeholder_box(placeholders);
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
