// The phrase report: value headers and phrase entries, and the writer that
// sends them to the printer or appends them to the report file, keeps the
// status panel up to date at a readable rate and offers the pause prompt.
#include "search/report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "devices/errors.h"
#include "devices/printer.h"
#include "platform/platform.h"
#include "search/search.h"
#include "text/bidi.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "ui/console.h"
#include "ui/panels.h"
#include "ui/windows.h"

namespace search {

namespace {

constexpr size_t kLargeBufferBytes = 16 << 20;
constexpr size_t kBufferBytes = 1 << 20;
constexpr size_t kSmallBufferBytes = 1 << 14;
// The panel follows the walk a few dozen times a second, and a key is
// looked for often enough that a pause answers within a tenth of a second.
constexpr uint32_t kShowEveryMs = 40;
constexpr uint32_t kLookEveryMs = 25;

uint16_t line_of(int32_t row) {
  const text::TextBuffer& b = text::text_buffer();
  if (b.rows == nullptr || row < 1 || row >= b.row_limit) return 0;
  return static_cast<uint16_t>(b.rows[row].line);
}

// entry_bound, without a look at the rows where a text without references
// allows it (the phrases' rows lie anywhere in memory, and the walk hands
// them over by the thousand): a phrase within one row shows no more of it
// than its own stretch, and one over several rows no more than the longest
// row (longest) of each, when that is known (not 0).
size_t phrase_bound(const TextView& v, size_t longest, const Place& first, const Place& last) {
  if (v.line_refs != nullptr) return entry_bound(v, first, last);
  if (first.row == last.row) {
    const int n = last.end - first.start;
    return 4 + 24 + sizeof kLeader + static_cast<size_t>(n > 0 ? n : 0) + 2;
  }
  if (longest == 0 || last.row < first.row) return entry_bound(v, first, last);
  return static_cast<size_t>(last.row - first.row + 1) * (longest + 2) + 128;
}

void report_failed_write() {
  const uint16_t e = platform::dos_error();
  if (e == platform::kDosFailedOnCriticalError) {
    devices::CriticalErrorRecord& r = devices::critical_error();
    r.pending = 0;
    devices::report_critical_error(r.drive_and_flags, r.device_code);
  } else {
    devices::report_dos_error(e == 0 ? 29 : e);
  }
}

}  // namespace

// ---------------------------------------------------------------- writer

namespace {

LineEnd line_end_for(const ReportTarget& target) {
  if (!target.printer) return LineEnd::crlf;
  return core::settings().line_feed != 0 ? LineEnd::lfcr : LineEnd::cr;
}

}  // namespace

ReportWriter::ReportWriter(const ReportTarget& target, bool show_panel)
    : target_(target), show_panel_(show_panel), eol_(line_end_for(target)), pipeline_(*this, eol_) {
  // Two large buffers (one filled while the other is written), one, or a
  // small one.
  struct Choice {
    size_t bytes;
    int buffers;
  };
  // Each buffer's entries are listed before they are made (see
  // EntryBatch): the list's room is counted too.
  for (Choice c : {Choice{kLargeBufferBytes, 2}, Choice{kBufferBytes, 2}, Choice{kBufferBytes, 1},
                   Choice{kSmallBufferBytes, 1}}) {
    const size_t bytes = (c.bytes + EntryBatch::index_bytes(c.bytes)) * static_cast<size_t>(c.buffers);
    if (platform::pool_reserve(bytes)) {
      counted_ = bytes;
      buffer_limit_ = c.bytes;
      pipeline_.use_buffers(c.bytes, c.buffers);
      break;
    }
  }
  // Without room for a buffer every phrase goes out on its own.
  std::memcpy(value_table_, text::values().char_value, sizeof value_table_);
  std::memcpy(word_table_, text::values().word_char, sizeof word_table_);
  // The rows stay as they are for the whole run (nothing cuts them again
  // while a search runs), and the word table is always the same array.
  utf8_ = text::text_from_utf8();
  charset_ = text::current_charset();
  if (utf8_) text::make_utf8_table(charset_, utf8_table_);
  pipeline_.set_text(current_text(), utf8_ && !target_.printer ? &utf8_table_ : nullptr);
  if (target_.printer) {
    devices::set_before_printer_problem(before_printer_problem, this);
    devices::set_printer_pause(printer_pause, this);
  }
}

ReportWriter::~ReportWriter() {
  if (target_.printer) {
    devices::set_before_printer_problem(nullptr, nullptr);
    devices::set_printer_pause(nullptr, nullptr);
  }
  if (stream_ != nullptr) platform::close_stream(stream_);
  if (counted_ != 0) platform::pool_release(counted_);
  if (first_word_counted_ != 0) platform::pool_release(first_word_counted_);
}

// Where each row's first word character stands, so that an entry over
// several rows need not scan them; again whenever the word characters
// change. Without room for it the rows are scanned. It is worked out once
// the report has as many phrases as the text has rows (before then the
// rows an entry covers are scanned: cheaper than looking at every row), as
// a phrase is listed: while the walk holds its chain, so that the pool
// cannot let the chain go for this room while listed runs point into it.
void ReportWriter::want_first_words() {
  if (first_words_wanted_ || listed_total_ < static_cast<uint64_t>(text::text_buffer().row_limit)) return;
  first_words_wanted_ = true;
  find_first_words();
}

// The longest row, once the report has as many phrases as the text has
// rows (finding it looks at every row).
void ReportWriter::want_longest_row() {
  if (longest_row_ != 0 || listed_total_ < static_cast<uint64_t>(pipeline_.text().limit)) return;
  longest_row_ = std::max<size_t>(text::longest_row(), 1);
}

void ReportWriter::find_first_words() {
  const text::TextBuffer& b = text::text_buffer();
  TextView& text = pipeline_.text();
  text.first_word = nullptr;
  if (b.rows == nullptr || b.row_limit <= 0) return;
  const size_t n = static_cast<size_t>(b.row_limit);
  if (first_word_counted_ == 0) {
    if (!platform::pool_reserve(n * sizeof(int16_t))) return;
    first_word_counted_ = n * sizeof(int16_t);
    first_word_.resize(n);
  }
  const uint16_t* word = text::values().word_char;
  first_word_[0] = 0;
  for (size_t r = 1; r < n; ++r) {
    const text::Row& w = b.rows[r];
    const unsigned char* t = reinterpret_cast<const unsigned char*>(w.text);
    int i = 0;
    while (i < w.length && word[t[i]] == 0) ++i;
    first_word_[r] = static_cast<int16_t>(i);
  }
  text.first_word = first_word_.data();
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
    ui::panel_phrase(text::shown_text(w.text + from, 32).c_str());
  } else {
    ui::panel_phrase("");
  }
  ui::panel_number(ui::CURRENT_FOUND, view.current_found);
  ui::panel_grand_total(view.grand_total);
  shown_at_ = platform::milliseconds();
  view_unshown_ = false;
}

void ReportWriter::show_phrase(uint16_t value, uint16_t found, const Place& first, const Place& last) {
  WalkView v = view_;
  v.value = value;
  v.start = first;
  v.end = last;
  v.current_found = found;
  v.grand_total = written_ + unconfirmed_ + in_flight_ + pipeline_.making() + pipeline_.listed() + 1;
  show(v);
}

// A phrase on its way to the printer: on the panel at the panel's rate, and
// always before a printer box or the retry dialog opens (the hook below).
bool ReportWriter::note_printed_phrase(uint16_t value, uint16_t found, const Place& first,
                                       const Place& last) {
  WalkView& v = view_;
  v.value = value;
  v.start = first;
  v.end = last;
  v.current_found = found;
  v.grand_total = written_ + pipeline_.making() + pipeline_.listed() + 1;
  view_unshown_ = true;
  // The clock is read every few phrases only: phrases come by the million.
  if ((++printed_phrases_ & 31) != 0 || platform::milliseconds() - shown_at_ < kShowEveryMs) return false;
  show(v);
  return true;
}

// A piece made behind the walk (in one of two buffers) to the printer; its
// phrases count as written once the port took it. False when the user
// aborted the printing. The port takes the buffer and writes it behind the
// walk; the buffer it gives back (or none, when it held none before) is
// the free one from then on.
bool ReportWriter::put_buffer(std::unique_ptr<char[]>& bytes, size_t room, size_t n, uint32_t phrases,
                              bool& taken) {
  if (!target_.printer) return ReportSink::put_buffer(bytes, room, n, phrases, taken);
  taken = true;
  platform::PrintBuffer handed{std::move(bytes), room};
  const bool printed = devices::print_buffer(handed, n) == 1;
  if (handed.bytes != nullptr && handed.size >= room) bytes = std::move(handed.bytes);
  if (printed) written_ += phrases;
  return printed;
}

void ReportWriter::before_printer_problem(void* writer) {
  ReportWriter* w = static_cast<ReportWriter*>(writer);
  if (w->view_unshown_) w->show(w->view_);
}

// A key while the printer was slow: the pause prompt a key gives at any
// time of the search, over a panel brought up to date.
int ReportWriter::printer_pause(void* writer) {
  ReportWriter* w = static_cast<ReportWriter*>(writer);
  if (w->view_unshown_) w->show(w->view_);
  w->printer_paused_ = true;
  return ui::pause_prompt();
}

// The report file, opened for appending when it is not open.
bool ReportWriter::open_file() {
  if (stream_ == nullptr) stream_ = devices::open_or_report(target_.path.c_str(), "ab");
  return stream_ != nullptr;
}

// The end of a write call made under the critical-error handler: a failure
// shows its box and closes the file.
bool ReportWriter::written_or_closed(bool ok) {
  if (!ok) {
    report_failed_write();
    platform::close_stream(stream_);
    stream_ = nullptr;
  }
  devices::remove_critical_handler();
  return ok;
}

bool ReportWriter::append_to_file(const char* bytes, size_t n) {
  if (!settle_writes() || !open_file()) return false;
  devices::install_critical_handler();
  const size_t done = platform::write_stream(stream_, bytes, n);
  return written_or_closed(done == n && !platform::stream_error(stream_));
}

// A piece made on the walk's thread goes out at once: its phrases are
// written (the printer) or to be counted once the file closes. False (after
// the box) when it did not.
bool ReportWriter::put(const char* bytes, size_t n, uint32_t phrases) {
  if (target_.printer) {
    if (devices::print_bytes(bytes, n) != 1) return false;
    written_ += phrases;
    return true;
  }
  const bool ok = append_to_file(bytes, n);
  if (ok) unconfirmed_ += phrases;
  else unconfirmed_ = 0;
  return ok;
}

// A made piece goes to the file behind the walk. False (after the box)
// when the piece before it failed.
bool ReportWriter::put_behind(std::vector<PieceStretch> piece, uint32_t phrases) {
  if (!open_file()) return false;
  devices::install_critical_handler();
  const bool ok = written_or_closed(platform::write_stream_behind(stream_, piece[0].bytes, piece[0].n));
  if (ok) {
    unconfirmed_ += in_flight_;
    in_flight_ = phrases;
  } else {
    in_flight_ = 0;
    unconfirmed_ = 0;
  }
  return ok;
}

bool ReportWriter::wait(size_t) { return settle_writes(); }

// Waits for the piece written behind; false (after the box) when it failed.
bool ReportWriter::settle_writes() {
  if (stream_ == nullptr || in_flight_ == 0) return true;
  devices::install_critical_handler();
  const bool ok = written_or_closed(platform::finish_writes_behind(stream_));
  unconfirmed_ = ok ? unconfirmed_ + in_flight_ : 0;
  in_flight_ = 0;
  return ok;
}

bool ReportWriter::close_file() {
  if (!settle_writes()) return false;
  if (stream_ == nullptr) return true;
  const bool ok = devices::close_or_report(stream_) == 0;
  stream_ = nullptr;
  if (ok) written_ += unconfirmed_;
  unconfirmed_ = 0;
  return ok;
}

bool ReportWriter::flush(bool close) {
  // With two buffers, a full one is made and written behind the walk.
  if (pipeline_.listed() != 0 && !close && pipeline_.two_buffers()) return pipeline_.hand_over_listed();
  // Otherwise what is listed is made now and appended after the piece made
  // before it.
  if (!pipeline_.put_listed()) return false;
  return close ? close_file() : true;
}

bool ReportWriter::finish() {
  if (target_.printer) {
    const bool printed = flush(true);
    return devices::end_printing() == 1 && printed;
  }
  return flush(true);
}

bool ReportWriter::write_phrase(uint16_t value, uint16_t found, bool header, const Place& first,
                                const Place& last) {
  // A phrase on its way to the printer is on the panel at the panel's rate,
  // and whenever the panel is drawn what is listed goes to the printer, so
  // the paper never lags far behind the panel.
  const bool shown = target_.printer && note_printed_phrase(value, found, first, last);
  ++listed_total_;
  want_longest_row();
  want_first_words();
  if (!header && first_flushed_ && !shown) {
    // Most phrases: no header, and room in the buffer.
    const size_t bound = phrase_bound(pipeline_.text(), longest_row_, first, last);
    if (pipeline_.listed_bytes() + bound <= buffer_limit_) {
      pipeline_.list(found, first, last, bound);
      return true;
    }
  }
  const char* text_file = core::run_state().working_text_file;
  const int32_t cypher_number = cypher::cypher_state().number;
  std::string& header_text = header_text_;
  header_text.clear();
  if (header) append_value_header(header_text, value, cypher_number, text_file, eol_);
  const size_t bound = header_text.size() + entry_bound(pipeline_.text(), first, last);
  if (pipeline_.listed_bytes() + bound > buffer_limit_) {
    // A failing write stops with a box: the panel is up to date before it.
    // (A printer problem brings the panel up to date itself.)
    if (!target_.printer) show_phrase(value, found, first, last);
    if (!flush(false)) return false;
  }
  if (bound > buffer_limit_) {
    // A phrase larger than the buffer goes out on its own, after the piece
    // being made.
    if (!pipeline_.put_alone(header_text, found, first, last)) return false;
    first_flushed_ = true;
    return true;
  }
  pipeline_.list(found, first, last, header_text, bound);
  // The first phrase goes out at once: a file that cannot be written, or a
  // printer that is not ready, shows at the first phrase.
  if (!first_flushed_) {
    first_flushed_ = true;
    return flush(true);
  }
  if (shown) return flush(false);
  return true;
}

bool ReportWriter::write_phrase_run(uint16_t value, uint16_t found, bool header, const Place* places,
                                    const PhraseSpan* spans, size_t n) {
  for (size_t i = 0; i < n;) {
    const uint16_t number = static_cast<uint16_t>(found + i);
    const bool with_header = header && i == 0;
    const Place& first = places[spans[i].start];
    const Place& last = places[spans[i].end];
    // The first phrase of the report, and phrases while the list holds
    // single ones, go as single phrases.
    if (!first_flushed_ || !pipeline_.takes_runs_over(places)) {
      if (!write_phrase(value, number, with_header, first, last)) return false;
      ++i;
      continue;
    }
    std::string& header_text = header_text_;
    header_text.clear();
    if (with_header)
      append_value_header(header_text, value, cypher::cypher_state().number, core::run_state().working_text_file,
                          eol_);
    // As many as the buffer has room for go into the list as one run.
    size_t j = i;
    const size_t before = pipeline_.listed_bytes();
    size_t used = before + header_text.size();
    while (j < n) {
      const size_t bound = phrase_bound(pipeline_.text(), longest_row_, places[spans[j].start], places[spans[j].end]);
      if (used + bound > buffer_limit_) break;
      used += bound;
      ++j;
    }
    if (j == i) {
      // No room even for the first: it goes on its own, after a flush.
      if (!write_phrase(value, number, with_header, first, last)) return false;
      ++i;
      continue;
    }
    pipeline_.list_run(number, places, spans + i, j - i, header_text, used - before);
    listed_total_ += j - i;
    want_longest_row();
    want_first_words();
    i = j;
  }
  return true;
}

int ReportWriter::poll(const WalkView& view, bool& values_changed) {
  values_changed = false;
  const uint32_t now = platform::milliseconds();
  if (now - shown_at_ >= kShowEveryMs) show(view);
  if (printer_paused_) {
    printer_paused_ = false;
    values_changed = tables_changed();
    if (values_changed && pipeline_.text().first_word != nullptr) find_first_words();
  }
  const SearchState& state = search_state();
  if (state.before_look != nullptr) state.before_look(++looks_);
  if (!state.poll_by_steps && looked_ && now - looked_at_ < kLookEveryMs) return 0;
  looked_ = true;
  looked_at_ = now;
  if (!platform::char_waiting()) return 0;
  // Everything found so far is in the report and on the panel before the
  // user is asked.
  show(view);
  if (!flush(true)) return 2;
  const int answer = ui::pause_check();
  looked_at_ = platform::milliseconds();
  if (answer == 1) return 1;
  values_changed = tables_changed();
  if (values_changed && pipeline_.text().first_word != nullptr) find_first_words();
  return 0;
}

void ReportWriter::long_sum(bool begins) {
  if (!show_panel_) return;
  if (begins) {
    calculating_ = ui::save_region(1, 0, 0, 27);
    ui::put_text_reverse("Calculating...          ", ui::screen_offset(1, 0), 25);
  } else if (calculating_ != nullptr) {
    ui::restore_region(calculating_);
    calculating_ = nullptr;
  }
}

void ReportWriter::next_value(const WalkView& view) {
  view_ = view;
  if (platform::milliseconds() - shown_at_ >= kShowEveryMs) show(view);
}

}  // namespace search
