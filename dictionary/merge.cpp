// Reading a dictionary file, and merging the words of a text into it: the
// merged list goes to the work file DICTWRK.$$$, and only a work file that
// was written and closed without a fault replaces the dictionary, by one
// rename over it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "devices/errors.h"
#include "dictionary/dictionary.h"
#include "platform/platform.h"
#include "spreadsheet/spreadsheet.h"
#include "text/bidi.h"
#include "engine/text/charset.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/file_select.h"
#include "ui/keys.h"
#include "ui/panels.h"
#include "ui/windows.h"

namespace dictionary {

DictionaryState& dictionary_state() {
  static DictionaryState state;
  return state;
}

void release_dictionary() {
  DictionaryState& d = dictionary_state();
  text::free_line_table(d.table);
  d.valued_lines = 0;
}

int load_dictionary(const char* name) {
  if (name == nullptr || std::strlen(name) < 4) return 0;
  release_dictionary();
  spreadsheet::release_spreadsheet();
  DictionaryState& d = dictionary_state();
  d.table = text::load_text_file(name, 0);
  if (d.table.lines == nullptr) {
    d.table = text::LineTable{};
    return 0;
  }
  const text::ValueTables& t = text::values();
  uint32_t valued = 0;
  for (uint32_t i = 1; i + 1 <= d.table.line_count; ++i) {
    const char* p = d.table.lines[i];
    uint16_t sum = 0;
    for (; p != nullptr && *p; ++p) sum = static_cast<uint16_t>(sum + t.char_value[static_cast<uint8_t>(*p)]);
    if (sum != 0) ++valued;
  }
  d.valued_lines = valued;
  return d.table.stopped == 0 ? 1 : -1;
}

namespace {

constexpr const char* kWorkName = "DICTWRK.$$$";
constexpr size_t kWriteChunk = 32768;

std::string directory_of(const std::string& path) {
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string with_backslash(const char* directory, size_t size) {
  std::string dir(directory, strnlen(directory, size));
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

// The work file sits in the dictionary directory; when the dictionary lies on
// another drive it sits beside the dictionary instead, since a file can only
// be renamed within its drive.
std::string work_file_for(const std::string& dictionary) {
  const core::Settings& s = core::settings();
  std::string work = with_backslash(s.dictionary_dir, sizeof s.dictionary_dir) + kWorkName;
  const std::string a = ui::full_path(work), b = ui::full_path(dictionary);
  if (!a.empty() && !b.empty() && a[0] != b[0]) work = directory_of(dictionary) + kWorkName;
  return work;
}

// The box of a failed write, flush or close: the drive's problem when the
// critical-error handler caught it, otherwise the DOS error.
void report_write_failure() {
  const uint16_t e = platform::dos_error();
  devices::CriticalErrorRecord& r = devices::critical_error();
  if (e == platform::kDosFailedOnCriticalError) {
    r.pending = 0;
    devices::report_critical_error(r.drive_and_flags, r.device_code);
  } else {
    devices::report_dos_error(e);
  }
}

// The last words on the panel after a merge, then a key.
void finish_message(const char* first, const char* second = "Press any Key to Return to Menu") {
  ui::status_message1(first, 1);
  ui::status_message2(second, 1);
  ui::beep();
  ui::read_key();
}

// Writes the merged words, one a line, to the open work file; shows each on
// the panel with the running count. With utf8 each word goes in UTF-8 (in
// the current character set). False after a failed write (box shown).
bool write_words(platform::Stream* stream, const std::vector<Piece>& words, bool utf8) {
  const core::Charset set = text::current_charset();
  std::string chunk;
  chunk.reserve(kWriteChunk + 64);
  char shown[kWordLimit + 1];
  uint32_t count = 0;
  bool ok = true;
  devices::install_critical_handler();
  for (const Piece& w : words) {
    if (utf8) {
      text::append_utf8(chunk, w.text, static_cast<size_t>(w.length), set);
    } else {
      chunk.append(w.text, static_cast<size_t>(w.length));
    }
    chunk.push_back('\n');
    const int n = w.length < kWordLimit ? w.length : kWordLimit;
    std::memcpy(shown, w.text, static_cast<size_t>(n));
    shown[n] = '\0';
    ui::status_word(text::shown_text(shown, kWordLimit).c_str());
    ui::status_total(++count);
    if (chunk.size() >= kWriteChunk) {
      if (platform::write_stream(stream, chunk.data(), chunk.size()) != chunk.size()) {
        ok = false;
        break;
      }
      chunk.clear();
    }
  }
  if (ok && !chunk.empty() && platform::write_stream(stream, chunk.data(), chunk.size()) != chunk.size())
    ok = false;
  if (!ok) report_write_failure();
  devices::remove_critical_handler();
  return ok;
}

}  // namespace

int merge_text_into_dictionary(const char* dictionary_name, char* const* lines, uint32_t line_count) {
  if (dictionary_name == nullptr || std::strlen(dictionary_name) < 4) return -1;
  const std::string dictionary = dictionary_name;
  text::ValueTables& tables = text::values();
  const int16_t remembered_hyphen = tables.hyphen_mode;
  // The whole merge reads words with the hyphen joining them, as the
  // dictionary's own lines are read.
  text::set_hyphen_mode(1);
  ui::SavedRegion* saved = ui::save_region(5, 0, 22, 79);
  ui::status_panel();

  WordList list;
  platform::Stream* work = nullptr;
  std::string work_name;
  // Ends the merge early: nothing of the dictionary has been touched.
  auto give_up = [&](const char* message, const char* second = "Press Any Key to Return to Menu") {
    if (work != nullptr) platform::close_stream(work);
    if (!work_name.empty()) platform::remove_file(work_name);
    release_dictionary();
    release_word_list(list);
    if (message != nullptr) finish_message(message, second);
    ui::restore_region(saved);
    text::set_hyphen_mode(remembered_hyphen);
    return -1;
  };

  ui::status_message1("Loading Dictionary File", 0);
  // A dictionary that cannot be read whole is not merged: the words left
  // unread would be lost with the old file. The loader has shown its box.
  if (load_dictionary(dictionary.c_str()) != 1) return give_up(nullptr);
  DictionaryState& d = dictionary_state();
  char line[64];
  std::snprintf(line, sizeof line, "%u Total Words in Dictionary", static_cast<unsigned>(d.valued_lines));
  ui::status_message2(line, 0);

  ui::status_message1("Processing Text File", 1);
  const std::string candidate = work_file_for(dictionary);
  if (candidate.size() > static_cast<size_t>(ui::kPatternLength)) {
    ui::message_box({"P R O B L E M", "Can Not Process Request!", "Path Too Long!"}, 1, 1);
    return give_up("File Creation Error!");
  }
  work = devices::open_or_report(candidate.c_str(), "w");
  if (work == nullptr) return give_up("File Creation Error!");
  work_name = candidate;

  ui::status_message1("Processing Text File", 1);
  list = collect_words(lines, line_count);
  if (list.count == 0) return give_up(nullptr);

  std::snprintf(line, sizeof line, "%u Total Words in Text", static_cast<unsigned>(list.count));
  ui::status_message1(line, 0);
  if (sort_words_alphabetically(list) != 1) return give_up(nullptr);
  sort_lines_alphabetically(d.table.lines, d.table.line_count);

  std::vector<Piece> merged;
  merged.reserve(static_cast<size_t>(list.count) + d.table.line_count);
  const size_t merged_bytes = merged.capacity() * sizeof(Piece);
  if (!platform::pool_reserve(merged_bytes))
    return give_up("Process Exceeds Availiable Memory!", "Press any Key to Return to Menu");
  merge_sorted(list, d.table.lines, d.table.line_count, merged);

  // A dictionary read from UTF-8, or words of a text read from UTF-8, keep
  // the dictionary in UTF-8.
  const bool utf8 = d.table.from_utf8 || (lines == text::text_buffer().text_lines && text::text_from_utf8());
  const bool written = write_words(work, merged, utf8);
  platform::pool_release(merged_bytes);
  platform::Stream* closing = work;
  work = nullptr;
  if (!written) {
    platform::close_stream(closing);
    return give_up("File Error!");
  }
  if (devices::close_or_report(closing) != 0) return give_up("File Error!");

  // Only now does the new list take the old one's place, by one rename over
  // it: killed at any moment, the merge leaves the old dictionary or the new
  // one under its name, and a failed rename leaves the old one.
  if (devices::replace_or_report(work_name.c_str(), dictionary.c_str()) != 0) return give_up("File Error!");
  work_name.clear();

  release_dictionary();
  release_word_list(list);
  text::set_hyphen_mode(remembered_hyphen);
  finish_message("Merge Completed");
  ui::restore_region(saved);
  return 0;
}

}  // namespace dictionary
