// zephran search: every phrase of consecutive valued words whose total is a
// value of the range, found by the workbench's phrase walk and written as
// its phrase report (byte for byte what the workbench writes to a .PHR
// file), or as one csv or json record a phrase.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_internal.h"
#include "batch/search_output.h"
#include "cypher/cypher.h"
#include "search/phrase_walk.h"
#include "search/report_text.h"
#include "text/charset.h"
#include "text/text_buffer.h"
#include "text/values.h"

namespace batch {

namespace {

// The valued words of a stretch of the text from (row, column) up to
// before (stop_row, stop_column): how many there are.
uint32_t valued_words_between(int32_t row, int column, int32_t stop_row, int stop_column) {
  uint32_t n = 0;
  for (int32_t r = row; r <= stop_row; ++r) {
    const text::Row& w = text::text_row(r);
    const int to = r == stop_row ? stop_column : w.length;
    const char* at = w.text + (r == row ? column : 0);
    int remaining = static_cast<int>(w.text + to - at);
    while (remaining > 0) {
      const text::WordScan s = text::next_word(at, remaining);
      if (!s.found) break;
      if (text::word_value(at + s.start, s.length) != 0) ++n;
      at += s.start + s.length;
      remaining -= s.after;
    }
  }
  return n;
}

// The first row of the line a row belongs to.
int32_t first_row_of_line(int32_t row) {
  while (row > 1 && text::text_row(row - 1).line == text::text_row(row).line) --row;
  return row;
}

}  // namespace

// Phrases formatted together, and the fewest a thread is given.
constexpr size_t kBatch = 32768;
constexpr size_t kPerThread = 2048;

PhraseOutput::PhraseOutput(const Options& options, Output& output, Progress& progress)
    : o_(options), out_(output), progress_(progress) {
  threads_ = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  pending_.reserve(kBatch);
  formatting_.reserve(kBatch);
}

PhraseOutput::~PhraseOutput() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : formatters_) t.join();
}

void PhraseOutput::start_text(const std::string& name) {
  name_ = name;
  view_ = search::current_text();
  utf8_ = text::text_from_utf8();
}

bool PhraseOutput::finish_text() { return hand_over() && collect() && !failed_; }

bool PhraseOutput::write_phrase(uint16_t value, uint16_t found, bool header, const search::Place& first,
                                const search::Place& last) {
  if (failed_) return false;
  ++phrases_;
  if (o_.format != Format::phr) return write_record(value, first, last);
  if (utf8_) {
    // A text read from UTF-8 gets its report in UTF-8, as the workbench
    // writes it.
    std::string codes;
    if (header)
      search::append_value_header(codes, value, cypher::cypher_state().number, name_.c_str(), "\r\n");
    search::append_phrase_entry(codes, view_, found, first, last, "\r\n");
    record_.clear();
    append_utf8(record_, codes.data(), codes.size());
    if (!out_.write(o_, record_)) failed_ = true;
    return !failed_;
  }
  pending_.push_back(Pending{first, last, value, found, header});
  return pending_.size() < kBatch || hand_over();
}

// The part-th of `parts` slices of the batch being formatted, into that
// part's room.
void PhraseOutput::format_part(size_t part, size_t parts) {
  const size_t n = formatting_.size();
  const size_t from = n * part / parts, to = n * (part + 1) / parts;
  // Room for each entry as the workbench's writer reckons it, and for the
  // value headers.
  size_t bound = 0;
  for (size_t i = from; i < to; ++i) {
    const Pending& p = formatting_[i];
    bound += search::entry_bound(view_, p.first, p.last) + (p.header ? 512 : 0);
  }
  Slice& slice = slices_[part];
  if (slice.room < bound) {
    slice.room = std::max(bound, slice.room * 2);
    slice.bytes.reset(new char[slice.room]);
  }
  char* at = slice.bytes.get();
  std::string header;
  for (size_t i = from; i < to; ++i) {
    const Pending& p = formatting_[i];
    if (p.header) {
      header.clear();
      search::append_value_header(header, p.value, cypher_number_, name_.c_str(), "\r\n");
      std::memcpy(at, header.data(), header.size());
      at += header.size();
    }
    at = search::put_entry<true>(at, view_, p.found, p.first, p.last);
  }
  slice.used = static_cast<size_t>(at - slice.bytes.get());
}

void PhraseOutput::formatter(size_t part) {
  uint64_t seen = 0;
  for (;;) {
    size_t parts;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      parts = parts_;
    }
    if (part >= parts) continue;
    format_part(part, parts);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (--left_ != 0) continue;
    }
    // The last of the batch's threads writes its slices, in order, while
    // the walk goes on; the output is the batch's alone until collect.
    bool failed = false;
    for (size_t t = 0; t < parts && !failed; ++t)
      failed = !out_.write(o_, slices_[t].bytes.get(), slices_[t].used);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      written_ = true;
      batch_failed_ = failed;
    }
    done_.notify_one();
  }
}

bool PhraseOutput::hand_over() {
  if (!collect()) return false;
  const size_t n = pending_.size();
  if (n == 0) return true;
  formatting_.swap(pending_);
  pending_.clear();
  cypher_number_ = cypher::cypher_state().number;
  const size_t parts = std::min<size_t>(threads_, (n + kPerThread - 1) / kPerThread);
  if (slices_.size() < threads_) slices_.resize(threads_);
  while (formatters_.size() < threads_) formatters_.emplace_back(&PhraseOutput::formatter, this, formatters_.size());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    parts_ = parts;
    left_ = parts;
    written_ = false;
    ++generation_;
    in_flight_ = true;
  }
  wake_.notify_all();
  return true;
}

bool PhraseOutput::collect() {
  if (!in_flight_) return !failed_;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return written_; });
    in_flight_ = false;
    if (batch_failed_) failed_ = true;
  }
  return !failed_;
}

bool PhraseOutput::write_record(uint16_t value, const search::Place& first, const search::Place& last) {
  const text::Row& first_row = text::text_row(first.row);
  const int32_t line_row = first_row_of_line(first.row);
  const uint32_t word = valued_words_between(line_row, 0, first.row, first.start) + 1;
  const uint32_t words = valued_words_between(first.row, first.start, last.row, last.end);
  std::string phrase;
  for (int32_t r = first.row; r <= last.row; ++r) {
    const text::Row& w = text::text_row(r);
    const int from = r == first.row ? first.start : 0;
    const int to = r == last.row ? last.end : w.length;
    if (to > from) append_utf8(phrase, w.text + from, static_cast<size_t>(to - from));
  }
  const std::string& name_utf8 = name_;  // a host name is bytes of its own
  std::string& r = record_;
  r.clear();
  if (o_.format == Format::csv) {
    append_csv_field(r, name_utf8);
    r += ',' + std::to_string(first_row.line) + ',' + std::to_string(word) + ',' + std::to_string(words) + ',' +
         std::to_string(value) + ',';
    append_csv_field(r, phrase);
    r += '\n';
  } else {
    r += records_ == 0 ? "{\"file\": " : ",\n{\"file\": ";
    append_json_string(r, name_utf8);
    r += ", \"line\": " + std::to_string(first_row.line) + ", \"word\": " + std::to_string(word) +
         ", \"words\": " + std::to_string(words) + ", \"value\": " + std::to_string(value) + ", \"phrase\": ";
    append_json_string(r, phrase);
    r += '}';
  }
  ++records_;
  if (!out_.write(o_, r)) {
    failed_ = true;
    return false;
  }
  return true;
}

int PhraseOutput::poll(const search::WalkView& view, bool& values_changed) {
  values_changed = false;
  // The line is only made for a terminal that shows it.
  if (progress_.on)
    progress_.show("zephran search: " + name_ + ": value " + std::to_string(view.value) + ", " +
                 std::to_string(phrases_) + " phrases");
  return failed_ ? 2 : 0;
}

void PhraseOutput::next_value(const search::WalkView& view) {}

int run_search(const Options& o) {
  Output out;
  if (!out.open(o)) return kFileError;
  Progress progress(true);
  PhraseOutput report(o, out, progress);
  if (o.format == Format::csv && !out.write(o, std::string("file,line,word,words,value,phrase\n"))) return kFileError;
  if (o.format == Format::json && !out.write(o, std::string("[\n"))) return kFileError;
  std::string bytes;
  for (const std::string& path : o.inputs) {
    if (!read_text(o, path, bytes)) return kFileError;
    if (!load_into_buffer(bytes)) {
      fail(o, (path == "-" ? std::string("standard input") : path) + ": not enough memory for the text");
      return kFileError;
    }
    report.start_text(display_name(path));
    const search::WalkResult result = search::walk_phrases(static_cast<uint16_t>(o.first_value),
                                                           static_cast<uint16_t>(o.last_value), report);
    if (result.end != search::WalkEnd::finished || !report.finish_text()) return kFileError;
  }
  progress.done();
  if (o.format == Format::json && !out.write(o, std::string(report.records() > 0 ? "\n]\n" : "]\n")))
    return kFileError;
  return out.commit(o) ? 0 : kFileError;
}

}  // namespace batch
