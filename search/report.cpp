// The phrase report: value headers and phrase entries, and the writer that
// sends them to the printer or appends them to the report file, keeps the
// status panel up to date at a readable rate and offers the pause prompt.
#include "search/report.h"

#include <cstdio>
#include <cstring>

#include "cypher/cypher.h"
#include "devices/errors.h"
#include "devices/printer.h"
#include "platform/platform.h"
#include "search/search.h"
#include "startup/state.h"
#include "text/text_buffer.h"
#include "text/values.h"
#include "ui/console.h"
#include "ui/panels.h"

namespace search {

namespace {

constexpr int kReportWidth = 77;
constexpr size_t kBufferBytes = 1 << 20;
constexpr size_t kSmallBufferBytes = 1 << 14;
// The panel follows the walk a few dozen times a second, and a key is
// looked for often enough that a pause answers within a tenth of a second.
constexpr uint32_t kShowEveryMs = 40;
constexpr uint32_t kLookEveryMs = 25;

uint16_t line_of(int16_t row) {
  const text::TextBuffer& b = text::text_buffer();
  if (b.rows == nullptr || row < 1 || row >= b.row_limit) return 0;
  return static_cast<uint16_t>(b.rows[row].line);
}

void report_failed_write() {
  const uint16_t e = platform::dos_error();
  if (e == 83) {
    devices::CriticalErrorRecord& r = devices::critical_error();
    r.pending = 0;
    devices::report_critical_error(r.drive_and_flags, r.device_code);
  } else {
    devices::report_dos_error(e == 0 ? 29 : e);
  }
}

}  // namespace

const char* file_part(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':') name = p + 1;
  return name;
}

std::string value_header(uint16_t value, int32_t cypher_number, const char* text_file) {
  std::string out;
  append_value_header(out, value, cypher_number, text_file, "\n");
  return out;
}

namespace {

// The dot leader of the headings: " ." as often as a heading can take it.
constexpr char kLeader[] =
    " . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .";

char* put_number(char* p, unsigned n) {
  char digits[12];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (k > 0) *p++ = digits[--k];
  return p;
}

// "(%u) - [%u]" and k = (77 - its length) / 2 repetitions of " .". The
// heading never reaches 77 characters, so nothing is cut.
void append_heading(std::string& out, uint16_t found, uint16_t line) {
  char heading[40];
  char* p = heading;
  *p++ = '(';
  p = put_number(p, found);
  std::memcpy(p, ") - [", 5);
  p += 5;
  p = put_number(p, line);
  *p++ = ']';
  const int n = static_cast<int>(p - heading);
  out.append(heading, static_cast<size_t>(n));
  const int k = (kReportWidth - n) / 2;
  if (k > 0) out.append(kLeader, static_cast<size_t>(2 * k));
}

}  // namespace

std::string entry_heading(uint16_t found, uint16_t line) {
  std::string out;
  append_heading(out, found, line);
  return out;
}

void append_value_header(std::string& out, uint16_t value, int32_t cypher_number,
                         const char* text_file, const char* eol) {
  char line[160];
  int n = std::snprintf(line, sizeof line, "Phrase Value = %u     Cypher Number = %ld    Text = %s",
                        static_cast<unsigned>(value), static_cast<long>(cypher_number),
                        file_part(text_file ? text_file : ""));
  if (n < 0) n = 0;
  if (n >= static_cast<int>(sizeof line)) n = sizeof line - 1;
  const int pad = 38 - n / 2;
  const std::string rule(80, '-');
  out += eol;
  out += eol;
  out += rule;
  out += eol;
  if (pad > 0) out.append(static_cast<size_t>(pad), ' ');
  out.append(line, static_cast<size_t>(n));
  out += eol;
  out += rule;
  out += eol;
  out += eol;
}

void append_phrase_entry(std::string& out, uint16_t found, const Place& first, const Place& last,
                         const char* eol) {
  const size_t eol_length = std::strlen(eol);
  out.append(eol, eol_length);
  append_heading(out, found, line_of(first.row));
  out.append(eol, eol_length);
  const text::TextBuffer& b = text::text_buffer();
  const uint16_t* word = text::values().word_char;
  for (int r = first.row; r <= last.row; ++r) {
    if (r < 1 || r >= b.row_limit) continue;
    const text::Row& w = b.rows[r];
    int from = r == first.row ? first.start : 0;
    int to = r == last.row ? last.end : w.length;
    if (from < 0) from = 0;
    if (to > w.length) to = w.length;
    if (from >= to) continue;
    // A stretch without a word character (the blank rest of a row, an empty
    // line, punctuation) is left out, line end and all.
    const unsigned char* t = reinterpret_cast<const unsigned char*>(w.text);
    int i = from;
    while (i < to && word[t[i]] == 0) ++i;
    if (i == to) continue;
    out.append(w.text + from, static_cast<size_t>(to - from));
    out.append(eol, eol_length);
  }
}

// ---------------------------------------------------------------- writer

ReportWriter::ReportWriter(const ReportTarget& target, bool show_panel)
    : target_(target), show_panel_(show_panel) {
  if (!target_.printer) {
    for (size_t bytes : {kBufferBytes, kSmallBufferBytes}) {
      if (platform::pool_reserve(bytes)) {
        counted_ = bytes;
        buffer_limit_ = bytes;
        break;
      }
    }
    // Without room for a buffer every phrase goes to the file on its own.
    buffer_.reserve(buffer_limit_ + 4096);
  }
  std::memcpy(value_table_, text::values().char_value, sizeof value_table_);
  std::memcpy(word_table_, text::values().word_char, sizeof word_table_);
}

ReportWriter::~ReportWriter() {
  if (counted_ != 0) platform::pool_release(counted_);
}

bool ReportWriter::tables_changed() {
  const text::ValueTables& t = text::values();
  bool changed = std::memcmp(value_table_, t.char_value, sizeof value_table_) != 0 ||
                 std::memcmp(word_table_, t.word_char, sizeof word_table_) != 0;
  if (changed) {
    std::memcpy(value_table_, t.char_value, sizeof value_table_);
    std::memcpy(word_table_, t.word_char, sizeof word_table_);
  }
  return changed;
}

void ReportWriter::show(const WalkView& view) {
  view_ = view;
  if (!show_panel_) return;
  ui::panel_number(ui::CURRENT_NUMBER, view.value);
  ui::panel_number(ui::STARTING_LINE, line_of(view.start.row));
  ui::panel_number(ui::ENDING_LINE, line_of(view.end.row));
  const text::TextBuffer& b = text::text_buffer();
  if (b.rows != nullptr && view.start.row >= 1 && view.start.row < b.row_limit) {
    const text::Row& w = b.rows[view.start.row];
    const int from = view.start.start <= w.length ? view.start.start : w.length;
    ui::panel_phrase(w.text + from);
  } else {
    ui::panel_phrase("");
  }
  ui::panel_number(ui::CURRENT_FOUND, view.current_found);
  ui::panel_grand_total(view.grand_total);
  shown_at_ = platform::milliseconds();
}

bool ReportWriter::append_to_file(const char* bytes, size_t n) {
  platform::Stream* s = devices::open_or_report(target_.path.c_str(), "ab");
  if (s == nullptr) return false;
  devices::install_critical_handler();
  const size_t done = platform::write_stream(s, bytes, n);
  bool ok = done == n && !platform::stream_error(s);
  if (!ok) {
    report_failed_write();
    platform::close_stream(s);
  }
  devices::remove_critical_handler();
  if (ok && devices::close_or_report(s) != 0) ok = false;
  return ok;
}

bool ReportWriter::flush() {
  if (target_.printer || buffer_.empty()) return true;
  const bool ok = append_to_file(buffer_.data(), buffer_.size());
  buffer_.clear();
  if (ok) written_ += pending_;
  pending_ = 0;
  return ok;
}

bool ReportWriter::finish() {
  if (target_.printer) return devices::end_printing() == 1;
  return flush();
}

bool ReportWriter::write_phrase(uint16_t value, uint16_t found, bool header, const Place& first,
                                const Place& last) {
  const char* text_file = startup::run_state().working_text_file;
  const int32_t cypher_number = cypher::cypher_state().number;
  if (target_.printer) {
    // Printing may stop for a printer problem and wait for the user: the
    // panel shows this phrase first.
    WalkView v = view_;
    v.value = value;
    v.start = first;
    v.end = last;
    v.current_found = found;
    v.grand_total = written_ + 1;
    show(v);
    std::string piece;
    if (header) {
      append_value_header(piece, value, cypher_number, text_file, "\n");
      if (!devices::print_text(piece.c_str())) return false;
      piece.clear();
    }
    append_phrase_entry(piece, found, first, last, "\n");
    if (!devices::print_text(piece.c_str())) return false;
    ++written_;
    return true;
  }
  if (header) append_value_header(buffer_, value, cypher_number, text_file, "\r\n");
  append_phrase_entry(buffer_, found, first, last, "\r\n");
  ++pending_;
  if (!first_flushed_ || buffer_.size() >= buffer_limit_) {
    first_flushed_ = true;
    return flush();
  }
  return true;
}

int ReportWriter::poll(const WalkView& view, bool& values_changed) {
  values_changed = false;
  const uint32_t now = platform::milliseconds();
  if (now - shown_at_ >= kShowEveryMs) show(view);
  const SearchState& state = search_state();
  if (state.before_look != nullptr) state.before_look(++looks_);
  if (!state.poll_by_steps && looked_ && now - looked_at_ < kLookEveryMs) return 0;
  looked_ = true;
  looked_at_ = now;
  if (!platform::char_waiting()) return 0;
  // Everything found so far is in the report and on the panel before the
  // user is asked.
  show(view);
  if (!flush()) return 2;
  const int answer = ui::pause_check();
  looked_at_ = platform::milliseconds();
  if (answer == 1) return 1;
  values_changed = tables_changed();
  return 0;
}

void ReportWriter::next_value(const WalkView& view) {
  view_ = view;
  if (platform::milliseconds() - shown_at_ >= kShowEveryMs) show(view);
}

}  // namespace search
