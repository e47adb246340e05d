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
#include "cypher/cypher.h"
#include "batch/host_files.h"
#include "platform/workers.h"
#include "engine/search/phrase_walk.h"
#include "engine/search/report_text.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"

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

// The first row of the file line a row belongs to (a long line is stored
// in pieces, each cut into rows).
int32_t first_row_of_line(int32_t row) {
  const uint32_t line = file_line(text::text_row(row).line);
  while (row > 1 && file_line(text::text_row(row - 1).line) == line) --row;
  return row;
}

}  // namespace

// A piece of the report: a first one of about kFirstPiece bytes of
// entries, so that the writing starts soon, then each twice as large as the
// one before up to the largest. That is sixteen times the text's bytes,
// from kLeastPiece to kMostPiece: the pieces in the ring are the memory the
// report takes, and a short text's report is written as fast from smaller
// ones.
constexpr size_t kFirstPiece = size_t{256} << 10;
constexpr size_t kLeastPiece = size_t{2} << 20;
constexpr size_t kMostPiece = size_t{8} << 20;

PhraseOutput::PhraseOutput(const Options& options, Output& output, Progress& progress)
    : listed_(std::make_unique<search::EntryBatch>(search::LineEnd::crlf)),
      made_(std::make_unique<search::EntryBatch>(search::LineEnd::crlf)),
      o_(options),
      out_(output),
      progress_(progress) {
  listed_->reserve_runs_for(kMostPiece);
  made_->reserve_runs_for(kMostPiece);
}

// The making and the writes under way are waited for before the buffers go.
PhraseOutput::~PhraseOutput() {
  made_.reset();
  out_.wait_quietly();
}

void PhraseOutput::start_text(const std::string& name, size_t text_bytes, const TextLabels* labels) {
  name_ = name;
  view_ = search::current_text();
  labels_ = labels != nullptr && labels->labelled ? labels : nullptr;
  if (labels_ != nullptr) view_.line_refs = labels_->refs.data();
  utf8_ = text::text_from_utf8();
  if (utf8_) text::make_utf8_table(core::options().charset, utf8_table_);
  longest_row_ = text::longest_row();
  chain_ = nullptr;  // a new text's chain may be where the last one was
  largest_piece_ = std::clamp(text_bytes * 16, kLeastPiece, kMostPiece);
  piece_limit_ = kFirstPiece;
}

// The text's last piece is made and written: the next text's rows take the
// place of this one's, and a failure of its last write is this text's.
bool PhraseOutput::finish_text() {
  if (failed_ || !hand_over_listed() || !hand_over_made()) return false;
  if (!out_.wait(o_, 0)) failed_ = true;
  return !failed_;
}

// The piece being made is waited for and handed to the output.
bool PhraseOutput::hand_over_made() {
  if (!made_->making()) return !failed_;
  made_->finish_make();
  const search::EntryBatch::PartBuffer* parts = rooms_[making_at_];
  std::vector<batch::OutputStretch> piece;
  if (utf8_) {
    for (unsigned p = 0; p < made_->parts(); ++p) piece.push_back({parts[p].utf8.get(), parts[p].utf8_used});
  } else {
    for (unsigned p = 0; p < made_->parts(); ++p) piece.push_back({parts[p].bytes.get(), parts[p].used});
  }
  if (!out_.write_behind(o_, std::move(piece))) failed_ = true;
  return !failed_;
}

// The piece made before goes to the output, and the entries listed begin to
// be made into the next buffer of the ring once the piece that was made in
// it has been written.
bool PhraseOutput::hand_over_listed() {
  if (!hand_over_made()) return false;
  if (listed_->empty()) return true;
  const int at = next_room_;
  if (!out_.wait(o_, kRing - 1)) {
    failed_ = true;
    return false;
  }
  listed_.swap(made_);
  // A part's buffer is given room for a whole piece: only the bytes its
  // entries fill are ever touched.
  made_->start_make_in_parts(rooms_[at], view_, largest_piece_ + largest_piece_ / 2,
                             utf8_ ? &utf8_table_ : nullptr);

  making_at_ = at;
  next_room_ = (at + 1) % kRing;
  used_ = 0;
  piece_limit_ = std::min(piece_limit_ * 2, largest_piece_);
  return true;
}

bool PhraseOutput::write_phrase(uint16_t value, uint16_t found, bool header, const search::Place& first,
                                const search::Place& last) {
  if (failed_) return false;
  ++phrases_;
  if (o_.format != Format::phr) return write_record(value, first, last);
  // About the bytes of the entry, from its places alone: its heading and
  // line ends, and its stretch of the rows.
  size_t rough = first.row == last.row
                     ? static_cast<size_t>(std::max(last.end - first.start, 0)) + 84
                     : static_cast<size_t>(last.row - first.row) * (longest_row_ + 2) +
                           static_cast<size_t>(std::max<int>(last.end, 0)) + 84;
  header_.clear();
  if (header) {
    search::append_value_header(header_, value, cypher::cypher_state().number, name_.c_str(), search::LineEnd::crlf);
    rough += header_.size();
  }
  if (rough > largest_piece_) {
    // A phrase larger than a piece goes out on its own, after the pieces
    // before it.
    if (!hand_over_listed() || !hand_over_made()) return false;
    std::string piece = header_;
    search::append_phrase_entry(piece, view_, found, first, last, search::LineEnd::crlf);
    record_.clear();
    if (utf8_) append_utf8(record_, piece.data(), piece.size());
    if (!out_.write(o_, utf8_ ? record_ : piece)) failed_ = true;
    return !failed_;
  }
  if ((used_ + rough > piece_limit_ || !listed_->takes_entries()) && !hand_over_listed()) return false;
  if (header) listed_->add(found, first, last, header_);
  else listed_->add(found, first, last);
  used_ += rough;
  return true;
}

std::string PhraseOutput::ref_utf8(int32_t row) const {
  std::string out;
  const std::string& ref = labels_->refs[static_cast<size_t>(text::text_row(row).line)];
  append_utf8(out, ref.data(), ref.size());
  return out;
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
  const std::string name_utf8 = name_as_utf8(name_);
  std::string& r = record_;
  r.clear();
  if (o_.format == Format::csv) {
    append_csv_field(r, name_utf8);
    r += ',' + std::to_string(file_line(first_row.line)) + ',' + std::to_string(word) + ',' + std::to_string(words) + ',' +
         std::to_string(value) + ',';
    append_csv_field(r, phrase);
    if (csv_refs) {
      r += ',';
      if (labels_ != nullptr) append_csv_field(r, ref_utf8(first.row));
      r += ',';
      if (labels_ != nullptr) append_csv_field(r, ref_utf8(last.row));
    }
    r += '\n';
  } else {
    r += records_ == 0 ? "{\"file\": " : ",\n{\"file\": ";
    append_json_string(r, name_utf8);
    r += ", \"line\": " + std::to_string(file_line(first_row.line)) + ", \"word\": " + std::to_string(word) +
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
  if (failed_) return false;
  phrases_ += n;
  header_.clear();
  if (header)
    search::append_value_header(header_, value, cypher::cypher_state().number, name_.c_str(), search::LineEnd::crlf);
  // About the bytes of the entries: a heading and line ends each, half the
  // longest row, and a whole row more for every row a phrase runs over
  // beyond its second, so that pieces of long phrases stay as small as
  // those of short ones. A phrase's rows are told from its words and the
  // rows a word takes on the average: the places of the phrases lie all
  // over the chain, and looking each one up held the walk up. A run's
  // phrases are of one value, so of about one length: when its first and
  // last take two rows at most, so do the others.
  if (n > 0) sample_rows_a_word(places, spans[0].start, spans[n - 1].end);
  auto rows_of = [&](size_t i) { return ((spans[i].end - spans[i].start) * rows_a_word_ + 0x8000) >> 16; };
  size_t rows_over = 0;
  if (n > 0 && (rows_of(0) > 1 || rows_of(n - 1) > 1)) {
    for (size_t i = 0; i < n; ++i) rows_over += rows_of(i) > 1 ? rows_of(i) - 1 : 0;
  }
  const size_t rough = n * (84 + longest_row_ / 2) + rows_over * (longest_row_ + 2) + header_.size();
  if ((used_ + rough > piece_limit_ || !listed_->takes_runs_over(places)) && !hand_over_listed()) return false;
  listed_->add_run(found, places, spans, n, header_);
  used_ += rough;
  return true;
}

// The rows a word takes, from the stretch of the chain between the words
// `from` and `to` when it is at least twice as wide as the widest one
// sampled in this chain: a few looks at the places a text.
void PhraseOutput::sample_rows_a_word(const search::Place* places, uint32_t from, uint32_t to) {
  if (places != chain_) {
    chain_ = places;
    rows_a_word_ = 0;
    chain_sampled_ = 0;
  }
  if (to <= from || to - from < 2 * chain_sampled_) return;
  chain_sampled_ = to - from;
  const int32_t rows = std::max(places[to].row - places[from].row, 0);
  rows_a_word_ = (static_cast<uint64_t>(rows) << 16) / chain_sampled_;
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

namespace {

// Whether any input is labelled, for the csv header's columns: each input
// is read (standard input once, kept in stdin_bytes).
bool any_input_labelled(const Options& o, std::string& stdin_bytes, bool& failed) {
  failed = false;
  std::string bytes;
  for (const std::string& path : o.inputs) {
    std::string& into = path == "-" ? stdin_bytes : bytes;
    if (path == "-" && !stdin_bytes.empty()) continue;
    if (!read_text(o, path, into)) {
      failed = true;
      return false;
    }
    const text::Utf8Conversion c = text::convert_utf8(into.data(), into.size(), core::options().charset);
    const std::string& codes = c.converted ? c.bytes : into;
    size_t at = 0;
    while (at < codes.size()) {
      size_t end = codes.find('\n', at);
      if (end == std::string::npos) end = codes.size();
      const int settled = engine::labelled_from(std::string_view(codes).substr(at, end - at));
      if (settled == 1) return true;
      if (settled == 0) break;
      at = end + 1;
    }
  }
  return false;
}

}  // namespace

int run_search(const Options& o) {
  // The helper threads that make the report, and the thread that writes it,
  // start while the first text is read.
  platform::start_helpers();
  Output out;
  if (!out.open(o)) return kFileError;
  out.start_writing_behind();
  Progress progress(true);
  PhraseOutput report(o, out, progress);
  std::string stdin_bytes;
  if (o.format == Format::csv) {
    bool failed = false;
    report.csv_refs = any_input_labelled(o, stdin_bytes, failed);
    if (failed) return kFileError;
    const std::string header =
        report.csv_refs ? "file,line,word,words,value,phrase,ref,end_ref\n" : "file,line,word,words,value,phrase\n";
    if (!out.write(o, header)) return kFileError;
  }
  if (o.format == Format::json && !out.write(o, std::string("[\n"))) return kFileError;
  std::string bytes;
  TextLabels labels;
  EngineText engine_text;
  uint64_t records = 0;
  for (const std::string& path : o.inputs) {
    if (path == "-" && !stdin_bytes.empty()) bytes.swap(stdin_bytes);
    else if (!read_text(o, path, bytes)) return kFileError;
    uint32_t unheld = 0;
    if (!load_into_buffer(bytes, &unheld, &labels)) {
      fail(o, (path == "-" ? std::string("standard input") : path) + ": Not enough memory for the text");
      return kFileError;
    }
    tell_unheld(o, path == "-" ? std::string("standard input") : path, unheld);
    const std::string name = display_name(path);
    report.start_text(name, bytes.size(), &labels);
    search::KeptChain chain;
    if (o.format == Format::phr && o.scope == engine::Scope::across) {
      const search::WalkResult result = search::walk_phrases(walk_input(chain), static_cast<uint16_t>(o.first_value),
                               static_cast<uint16_t>(o.last_value), report);
      if (result.end != search::WalkEnd::finished || !report.finish_text()) return kFileError;
      continue;
    }
    value_buffer(engine_text, &labels);
    if (o.format == Format::phr) {
      if (!write_engine_entries(o, report, engine_text) || !report.finish_text()) return kFileError;
    } else if (o.scope != engine::Scope::across || walk_matches_engine(engine_text)) {
      if (!write_engine_records(o, out, engine_text, name, &labels, report.csv_refs, records, progress))
        return kFileError;
    } else {
      // Words the walk counts below 0, or rows ending inside words: the
      // walk's own phrases, each record's words counted on its rows.
      report.set_records(records);
      const search::WalkResult result = search::walk_phrases(walk_input(chain), static_cast<uint16_t>(o.first_value),
                               static_cast<uint16_t>(o.last_value), report);
      if (result.end != search::WalkEnd::finished || !report.finish_text()) return kFileError;
      records = report.records();
    }
  }
  progress.done();
  if (o.format == Format::json && !out.write(o, std::string(records > 0 ? "\n]\n" : "]\n")))
    return kFileError;
  return out.commit(o) ? 0 : kFileError;
}

search::WalkInput walk_input(search::KeptChain& chain) {
  cypher::CypherState& cypher = cypher::cypher_state();
  return search::WalkInput{text::text_buffer(), text::values(), &cypher.number, &cypher.value_set_serial, &chain};
}

}  // namespace batch
