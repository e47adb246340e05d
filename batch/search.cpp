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
#include "engine/valued_text.h"
#include "batch/host_files.h"
#include "platform/workers.h"
#include "engine/search/phrase_walk.h"
#include "engine/search/report_text.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace batch {

namespace {

// The valued words of a stretch of the text from (row, column) up to
// before (stop_row, stop_column): how many there are.
uint32_t valued_words_between(const text::TextBuffer& b, const text::ValueTables& v, int32_t row, int column,
                              int32_t stop_row, int stop_column) {
  // Each row is scanned by itself, so a word is not joined across a row end. Both ends are
  // half-open: the same start and stop give 0, and a word whose value is 0 is passed over without
  // being counted.
  uint32_t n = 0;
  for (int32_t r = row; r <= stop_row; ++r) {
    const text::Row& w = b.rows[r];
    const int to = r == stop_row ? stop_column : w.length;
    const char* at = w.text + (r == row ? column : 0);
    // On the start row this leaves only the bytes from column on. When start and stop share a row
    // it is stop_column less column, for example 12 - 5 = 7 bytes.
    int remaining = static_cast<int>(w.text + to - at);
    while (remaining > 0) {
      const text::WordScan s = text::next_word(v, at, remaining);
      if (!s.found) break;
      if (text::word_value(v, at + s.start, s.length) != 0) ++n;
      at += s.start + s.length;
      remaining -= s.after;
    }
  }
  return n;
}

// The first row of the file line a row belongs to (a long line is stored
// in pieces, each cut into rows).
int32_t first_row_of_line(const HeldText& t, int32_t row) {
  // Steps back while the row before belongs to the same file line. The test on row ends the search
  // at row 1, so row 0 is not looked at.
  const uint32_t line = file_line(t.file_lines, t.buffer.rows[row].line);
  while (row > 1 && file_line(t.file_lines, t.buffer.rows[row - 1].line) == line) --row;
  return row;
}

}  // namespace

// The phr report reaches the output through sink_, while csv and json records go to out_ directly.
PhraseOutput::PhraseOutput(const Options& options, const Session& session, Output& output, Progress& progress)
    : sink_(options, output), report_(sink_), o_(options), session_(session), out_(output), progress_(progress) {}

// The writes under way are waited for before the buffers go (the making,
// by the pipeline).
PhraseOutput::~PhraseOutput() { out_.wait_quietly(); }

// Must come before any phrase of the text is written, since write_record reads text_, name_ and
// labels_. Only a pointer to the text is kept, so the caller must leave it in place until its
// phrases are written.
void PhraseOutput::start_text(const std::string& name, const HeldText& text, size_t text_bytes, bool labelled) {
  name_ = name;
  text_ = &text;
  labels_ = labelled && text.labels.labelled ? &text.labels : nullptr;
  search::PartsReport::Text t;
  t.view = search::text_view(text.buffer, session_.values.word_char);
  if (labels_ != nullptr) t.view.line_refs = labels_->refs.data();
  t.longest_row = text::longest_row(text.buffer);
  // The report is given bare pointers, so they point at members (name_, value_set_, utf8_table_)
  // and not at arguments or locals that end with this call.
  t.name = name_.c_str();
  const char* set = session_.value_set_name();
  if (set != nullptr) value_set_ = set;
  t.value_set = set != nullptr ? value_set_.c_str() : nullptr;
  t.cypher_number = session_.cypher_number;
  t.bytes = text_bytes;
  if (text.buffer.from_utf8) {
    text::make_utf8_table(session_.charset, utf8_table_);
    t.utf8 = &utf8_table_;
  }
  report_.start_text(t);
}

bool PhraseOutput::finish_text() { return report_.finish_text(); }

// A failure sticks: once failed_ is set, nothing more is sent to the output and each later call
// answers false.
bool OutputSink::put(const char* bytes, size_t n, uint32_t) {
  if (failed_ || !out_.write(o_, bytes, n)) failed_ = true;
  return !failed_;
}

// Only the address and length of each stretch are passed on, not its bytes, so the buffers must
// stay unchanged until the write behind is done.
bool OutputSink::put_behind(std::vector<search::PieceStretch> piece, uint32_t) {
  if (failed_) return false;
  std::vector<batch::OutputStretch> stretches;
  stretches.reserve(piece.size());
  for (const search::PieceStretch& s : piece) stretches.push_back({s.bytes, s.n});
  if (!out_.write_behind(o_, std::move(stretches))) failed_ = true;
  return !failed_;
}

bool OutputSink::wait(size_t most) {
  if (failed_ || !out_.wait(o_, most)) failed_ = true;
  return !failed_;
}

// found and header matter to the phr report only. Phrases of the other formats are counted here in
// phrases_, those of the report by the report itself, which is why poll adds the two.
bool PhraseOutput::write_phrase(uint16_t value, uint16_t found, bool header, const search::Place& first,
                                const search::Place& last) {
  if (o_.format == Format::phr) return report_.write_phrase(value, found, header, first, last);
  if (failed_) return false;
  ++phrases_;
  return write_record(value, first, last);
}

// Needs labels_ to be set. The refs are indexed by the buffer's own line number, not by the file
// line that the record shows.
std::string PhraseOutput::ref_utf8(int32_t row) const {
  std::string out;
  const std::string& ref = labels_->refs[static_cast<size_t>(text_->buffer.rows[row].line)];
  text::append_utf8(out, ref.data(), ref.size(), session_.charset);
  return out;
}

bool PhraseOutput::write_record(uint16_t value, const search::Place& first, const search::Place& last) {
  const text::TextBuffer& b = text_->buffer;
  const text::ValueTables& v = session_.values;
  const text::Row& first_row = b.rows[first.row];
  const int32_t line_row = first_row_of_line(*text_, first.row);
  // Counted from the start of the file line, not of the row, and from 1: with two valued words
  // before the phrase on its line, word is 3.
  const uint32_t word = valued_words_between(b, v, line_row, 0, first.row, first.start) + 1;
  const uint32_t words = valued_words_between(b, v, first.row, first.start, last.row, last.end);
  std::string phrase;
  // A phrase over rows 4 to 6 takes row 4 from first.start, all of row 5, and row 6 up to
  // last.end. Nothing is put between the pieces.
  for (int32_t r = first.row; r <= last.row; ++r) {
    const text::Row& w = b.rows[r];
    const int from = r == first.row ? first.start : 0;
    const int to = r == last.row ? last.end : w.length;
    if (to > from) text::append_utf8(phrase, w.text + from, static_cast<size_t>(to - from), session_.charset);
  }
  const std::string name_utf8 = name_as_utf8(name_);
  std::string& r = record_;
  r.clear();
  if (o_.format == Format::csv) {
    append_csv_field(r, name_utf8);
    r += ',' + std::to_string(file_line(text_->file_lines, first_row.line)) + ',' + std::to_string(word) + ',' + std::to_string(words) + ',' +
         std::to_string(value) + ',';
    append_csv_field(r, phrase);
    // An unlabelled text still gets both commas with empty fields, so its lines keep the eight
    // columns of the header when another input is labelled.
    if (csv_refs) {
      r += ',';
      if (labels_ != nullptr) append_csv_field(r, ref_utf8(first.row));
      r += ',';
      if (labels_ != nullptr) append_csv_field(r, ref_utf8(last.row));
    }
    r += '\n';
  } else {
    // The comma goes in front of every record but the first, so none is left before the closing
    // bracket.
    r += records_ == 0 ? "{\"file\": " : ",\n{\"file\": ";
    append_json_string(r, name_utf8);
    r += ", \"line\": " + std::to_string(file_line(text_->file_lines, first_row.line)) + ", \"word\": " + std::to_string(word) +
         ", \"words\": " + std::to_string(words) + ", \"value\": " + std::to_string(value) + ", \"phrase\": ";
    append_json_string(r, phrase);
    if (labels_ != nullptr) {
      r += ", \"ref\": ";
      append_json_string(r, ref_utf8(first.row));
      r += ", \"end_ref\": ";
      append_json_string(r, ref_utf8(last.row));
    }
    r += '}';
  }
  ++records_;
  if (!out_.write(o_, r)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool PhraseOutput::write_phrase_run(uint16_t value, uint16_t found, bool header, const search::Place* places,
                                    const search::PhraseSpan* spans, size_t n) {
  return report_.write_phrase_run(value, found, header, places, spans, n);
}

// Answers 2 once a write has failed, by way of a record or of the report, and 0 otherwise.
// run_search takes any walk that did not finish as a file error.
int PhraseOutput::poll(const search::WalkView& view, bool& values_changed) {
  values_changed = false;
  // The line is only made for a terminal that shows it.
  if (progress_.on)
    progress_.show("zephran search: " + name_ + ": value " + std::to_string(view.value) + ", " +
                   std::to_string(phrases_ + report_.phrases()) + " phrases");
  return failed_ || report_.failed() ? 2 : 0;
}

void PhraseOutput::next_value(const search::WalkView& view) {}

namespace {

// Whether any input is labelled, for the csv header's columns: each input
// is read (standard input once, kept in stdin_bytes).
bool any_input_labelled(const Options& o, core::Charset charset, std::string& stdin_bytes, bool& failed) {
  failed = false;
  std::string bytes;
  for (const std::string& path : o.inputs) {
    std::string& into = path == "-" ? stdin_bytes : bytes;
    if (path == "-" && !stdin_bytes.empty()) continue;
    if (!read_text(o, path, into)) {
      failed = true;
      return false;
    }
    // The labels are looked for in the converted bytes when the input was UTF-8 that could be
    // converted, and otherwise in the bytes as read.
    const text::Utf8Conversion c = text::convert_utf8(into.data(), into.size(), charset);
    const std::string& codes = c.converted ? c.bytes : into;
    size_t at = 0;
    while (at < codes.size()) {
      size_t end = codes.find('\n', at);
      if (end == std::string::npos) end = codes.size();
      const int settled = engine::labelled_from(std::string_view(codes).substr(at, end - at));
      // A line settles the input as labelled (1) or not (0); any other answer moves on to the next
      // line. An input that ends unsettled counts as unlabelled. Inputs after the first labelled
      // one are not read here, so standard input may still be unread when the main loop comes to
      // it.
      if (settled == 1) return true;
      if (settled == 0) break;
      at = end + 1;
    }
  }
  return false;
}

}  // namespace

int run_search(const Options& o, Session& s) {
  // The helper threads that make the report, and the thread that writes it,
  // start while the first text is read.
  platform::start_helpers();
  Output out;
  if (!out.open(o)) return kFileError;
  out.start_writing_behind();
  Progress progress(true);
  // Declared after out, so it is destroyed first and its destructor can still wait on the output.
  PhraseOutput report(o, s, out, progress);
  std::string stdin_bytes;
  if (o.format == Format::csv) {
    bool failed = false;
    // The header goes out before any record, so the columns have to be settled over all the inputs
    // first.
    report.csv_refs = any_input_labelled(o, s.charset, stdin_bytes, failed);
    if (failed) return kFileError;
    const std::string header =
        report.csv_refs ? "file,line,word,words,value,phrase,ref,end_ref\n" : "file,line,word,words,value,phrase\n";
    if (!out.write(o, header)) return kFileError;
  }
  if (o.format == Format::json && !out.write(o, std::string("[\n"))) return kFileError;
  std::string bytes;
  HeldText& text = s.text;
  EngineText engine_text;
  // Runs on over all the inputs, since json puts the records of every text into one array.
  uint64_t records = 0;
  for (const std::string& path : o.inputs) {
    if (path == "-" && !stdin_bytes.empty()) bytes.swap(stdin_bytes);
    else if (!read_text(o, path, bytes)) return kFileError;
    uint32_t unheld = 0;
    // The session's chain was last used with the text before, so it is dropped before that text is
    // replaced.
    search::drop_chain(s.chain);
    if (!load_into(s, bytes, text, &unheld, true)) {
      fail(o, (path == "-" ? std::string("standard input") : path) + ": Not enough memory for the text");
      return kFileError;
    }
    tell_unheld(o, s.charset, path == "-" ? std::string("standard input") : path, unheld);
    const std::string name = display_name(path);
    report.start_text(name, text, bytes.size(), true);
    // A phr search across the text needs only the walk, so it skips the making of the engine's
    // text below.
    if (o.format == Format::phr && o.scope == engine::Scope::across) {
      const search::WalkResult result = search::walk_phrases(walk_input(s, text, s.chain), static_cast<uint16_t>(o.first_value),
                               static_cast<uint16_t>(o.last_value), report);
      if (result.end != search::WalkEnd::finished || !report.finish_text()) return kFileError;
      continue;
    }
    value_buffer(s, text, engine_text);
    if (o.format == Format::phr) {
      if (!write_engine_entries(o, report, text, engine_text) || !report.finish_text()) return kFileError;
    } else if (o.scope != engine::Scope::across || walk_matches_engine(s, text, engine_text)) {
      if (!write_engine_records(o, s, out, text, engine_text, name, report.csv_refs, records, progress))
        return kFileError;
    } else {
      // Words the walk counts below 0, or rows ending inside words: the
      // walk's own phrases, each record's words counted on its rows.
      report.set_records(records);
      const search::WalkResult result = search::walk_phrases(walk_input(s, text, s.chain), static_cast<uint16_t>(o.first_value),
                               static_cast<uint16_t>(o.last_value), report);
      if (result.end != search::WalkEnd::finished || !report.finish_text()) return kFileError;
      records = report.records();
    }
  }
  progress.done();
  // The last record ends without a line break, so one is added before the bracket. With no records
  // the opening line has already ended, and the output is just the two brackets on their own
  // lines.
  if (o.format == Format::json && !out.write(o, std::string(records > 0 ? "\n]\n" : "]\n")))
    return kFileError;
  // Reached only when every input went through; each failure above returns without a commit.
  return out.commit(o) ? 0 : kFileError;
}

search::WalkInput walk_input(const Session& s, const HeldText& text, search::KeptChain& chain) {
  // The input holds addresses inside the session, which must outlive the walk. The chain is a
  // separate argument because the session is const here and the chain is not.
  return search::WalkInput{text.buffer, s.values, &s.cypher_number, &s.value_set_serial, &chain};
}

}  // namespace batch
