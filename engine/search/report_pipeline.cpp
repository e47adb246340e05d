#include "engine/search/report_pipeline.h"

#include <algorithm>

#include "platform/workers.h"

namespace search {

namespace {

// A piece of as many phrases as this, made on the caller's thread, goes to
// a sink that writes at once a stretch at a time as it is made.
constexpr uint32_t kPhrasesMadeInOrder = 512;

}  // namespace

PieceRing::~PieceRing() { finish(); }

PieceRing::PartBuffer* PieceRing::next_piece() {
  if (failed_) return nullptr;
  if (!sink_.wait(kRing - 1)) {
    failed_ = true;
    return nullptr;
  }
  making_at_ = next_;
  next_ = (next_ + 1) % kRing;
  return rooms_[making_at_];
}

void PieceRing::start(unsigned parts, Make make, void* context) {
  parts_ = std::min(parts, kMostParts);
  make_ = make;
  context_ = context;
  platform::PartsJob job;
  job.parts = parts_;
  job.context = this;
  job.work = [](void* ring, unsigned, unsigned part) {
    PieceRing& r = *static_cast<PieceRing*>(ring);
    r.make_(r.context_, part, r.rooms_[r.making_at_][part]);
  };
  making_ = true;
  platform::start_parts(job);
}

void PieceRing::finish() {
  if (!making_) return;
  platform::finish_parts();
  making_ = false;
}

bool PieceRing::hand_over(unsigned parts, bool utf8, uint32_t phrases) {
  finish();
  if (failed_) return false;
  // The parts one after the other, each turned into UTF-8 by the thread
  // that made it when the text came from UTF-8.
  const PartBuffer* made = rooms_[making_at_];
  std::vector<PieceStretch> piece;
  piece.reserve(parts);
  for (unsigned p = 0; p < parts; ++p) {
    const PieceStretch s = utf8 ? PieceStretch{made[p].utf8.get(), made[p].utf8_used}
                                : PieceStretch{made[p].bytes.get(), made[p].used};
    if (s.n != 0) piece.push_back(s);
  }
  if (!sink_.put_behind(std::move(piece), phrases)) failed_ = true;
  return !failed_;
}

ReportPipeline::ReportPipeline(ReportSink& sink, LineEnd eol)
    : sink_(sink),
      eol_(eol),
      listed_(std::make_unique<EntryBatch>(eol)),
      made_(std::make_unique<EntryBatch>(eol)),
      ring_(sink) {}

// The making under way is waited for before its buffers go.
ReportPipeline::~ReportPipeline() { made_.reset(); }

void ReportPipeline::set_text(const TextView& text, const text::Utf8Table* utf8) {
  text_ = text;
  utf8_ = utf8;
}

void ReportPipeline::use_buffers(size_t bytes, int buffers) {
  in_parts_ = false;
  buffer_bytes_ = bytes;
  buffers_ = bytes == 0 ? 0 : buffers;
  if (bytes == 0) return;
  // Every byte of a buffer is written before it is read: it is not cleared.
  free_.reset(new char[bytes]);
  if (buffers == 2) {
    other_.reset(new char[bytes]);
    made_->reserve_for(bytes);
  }
  listed_->reserve_for(bytes);
}

void ReportPipeline::use_parts(size_t first, size_t largest) {
  in_parts_ = true;
  largest_piece_ = largest;
  piece_limit_ = std::min(first, largest);
}

void ReportPipeline::reserve_runs_for(size_t bytes) {
  listed_->reserve_runs_for(bytes);
  made_->reserve_runs_for(bytes);
}

void ReportPipeline::list(uint16_t found, const Place& first, const Place& last, const std::string& header,
                          size_t bytes) {
  listed_->add(found, first, last, header);
  listed_bytes_ += bytes;
  ++listed_phrases_;
}

void ReportPipeline::list_run(uint16_t found, const Place* places, const PhraseSpan* spans, size_t n,
                              const std::string& header, size_t bytes) {
  listed_->add_run(found, places, spans, n, header);
  listed_bytes_ += bytes;
  listed_phrases_ += static_cast<uint32_t>(n);
}

void ReportPipeline::drop_listed() {
  listed_->clear();
  listed_phrases_ = 0;
  listed_bytes_ = 0;
}

const std::string& ReportPipeline::utf8_piece(const char* bytes, size_t n) {
  std::string& piece = utf8_pieces_[utf8_next_];
  utf8_next_ ^= 1;
  piece.resize(n * 3 + 1);
  piece.resize(text::put_utf8(piece.data(), bytes, n, *utf8_));
  return piece;
}

bool ReportPipeline::hand_over_made() {
  if (!made_->making()) return !failed();
  const size_t n = made_->finish_make();
  const uint32_t phrases = making_phrases_;
  making_phrases_ = 0;
  if (in_parts_) return ring_.hand_over(made_->parts(), utf8_ != nullptr, phrases);
  // The piece was made into free_: the other buffer is free once the piece
  // before it was waited for, or the one the sink gave back when it took
  // this one.
  if (utf8_ != nullptr) {
    const std::string& piece = utf8_piece(free_.get(), n);
    const bool ok = sink_.put_behind({PieceStretch{piece.data(), piece.size()}}, phrases);
    free_.swap(other_);
    return ok;
  }
  bool taken = false;
  const bool ok = sink_.put_buffer(free_, buffer_bytes_, n, phrases, taken);
  if (!taken) {
    free_.swap(other_);
  } else if (free_ == nullptr) {
    // The sink held no buffer before: the other one is free.
    if (other_ != nullptr) free_ = std::move(other_);
    else free_.reset(new char[buffer_bytes_]);
  }
  return ok;
}

bool ReportPipeline::hand_over_listed() {
  if (!hand_over_made()) {
    drop_listed();
    return false;
  }
  if (listed_->empty()) return true;
  if (in_parts_) {
    EntryBatch::PartBuffer* buffers = ring_.next_piece();
    if (buffers == nullptr) {
      drop_listed();
      return false;
    }
    listed_.swap(made_);
    // A part's buffer is given room for a whole piece: only the bytes its
    // entries fill are ever touched.
    made_->start_make_in_parts(buffers, text_, largest_piece_ + largest_piece_ / 2, utf8_);
    piece_limit_ = std::min(piece_limit_ * 2, largest_piece_);
  } else {
    // free_ is free: the piece written from it before has been waited for.
    listed_.swap(made_);
    made_->start_make(free_.get(), text_);
  }
  making_phrases_ = listed_phrases_;
  listed_phrases_ = 0;
  listed_bytes_ = 0;
  return true;
}

bool ReportPipeline::put_listed() {
  if (!hand_over_made()) {
    drop_listed();
    return false;
  }
  if (listed_phrases_ == 0) return true;
  const uint32_t phrases = listed_phrases_;
  listed_phrases_ = 0;
  listed_bytes_ = 0;
  if (phrases >= kPhrasesMadeInOrder && sink_.puts_as_made()) return put_as_made(phrases);
  const size_t n = listed_->make(free_.get(), text_);
  if (utf8_ != nullptr) {
    const std::string& piece = utf8_piece(free_.get(), n);
    return sink_.put(piece.data(), piece.size(), phrases);
  }
  return sink_.put(free_.get(), n, phrases);
}

// The listed entries made into the free buffer by the helpers, each stretch
// put to the sink once the stretch after it is made too (the last with the
// piece's phrases), so that the sink writes while the rest is made: the
// bytes are those of the piece made whole.
bool ReportPipeline::put_as_made(uint32_t phrases) {
  char* room = free_.get();
  listed_->start_make_in_order(room, text_);
  bool ok = true;
  size_t from = 0, to = 0;  // the stretch made and not yet put
  for (;;) {
    const size_t made = listed_->made_beyond(to);
    if (made == to) break;
    if (to > from && !put_stretch(room + from, to - from, 0)) {
      ok = false;
      break;
    }
    from = to;
    to = made;
  }
  listed_->finish_make();
  return ok && (to == from || put_stretch(room + from, to - from, phrases));
}

bool ReportPipeline::put_stretch(const char* bytes, size_t n, uint32_t phrases) {
  if (utf8_ == nullptr) return sink_.put(bytes, n, phrases);
  const std::string& piece = utf8_piece(bytes, n);
  return sink_.put(piece.data(), piece.size(), phrases);
}

bool ReportPipeline::put_alone(const std::string& header, uint16_t found, const Place& first, const Place& last) {
  // The entries listed go first: made behind and handed over, or with one
  // buffer (which is never on its way) made now.
  const bool listed_out = in_parts_ || buffers_ == 2 ? hand_over_listed() : put_listed();
  if (!listed_out || !hand_over_made()) return false;
  std::string piece = header;
  append_phrase_entry(piece, text_, found, first, last, eol_);
  bool ok;
  if (utf8_ != nullptr) {
    std::string converted(piece.size() * 3 + 1, '\0');
    converted.resize(text::put_utf8(converted.data(), piece.data(), piece.size(), *utf8_));
    ok = sink_.put(converted.data(), converted.size(), 1);
  } else {
    ok = sink_.put(piece.data(), piece.size(), 1);
  }
  if (!ok && in_parts_) failed_ = true;
  return ok;
}

// ---------------------------------------------------------------- parts report

PartsReport::PartsReport(ReportSink& sink) : sink_(sink), pipeline_(sink, LineEnd::crlf) {
  pipeline_.reserve_runs_for(kMostPiece);
}

void PartsReport::start_text(const Text& text) {
  text_ = text;
  pipeline_.set_text(text.view, text.utf8);
  chain_ = nullptr;  // a new text's chain may be where the last one was
  largest_piece_ = std::clamp(text.bytes * 16, kLeastPiece, kMostPiece);
  pipeline_.use_parts(kFirstPiece, largest_piece_);
}

// The text's last piece is made and written: the next text's rows take the
// place of this one's, and a failure of its last write is this text's.
bool PartsReport::finish_text() {
  if (failed_ || !pipeline_.hand_over_listed() || !pipeline_.hand_over_made() || !sink_.wait(0)) failed_ = true;
  return !failed_;
}

void PartsReport::header(uint16_t value) {
  append_value_header(header_, value, text_.value_set, text_.cypher_number, text_.name, LineEnd::crlf);
}

bool PartsReport::write_phrase(uint16_t value, uint16_t found, bool header, const Place& first,
                               const Place& last) {
  if (failed_) return false;
  ++phrases_;
  // About the bytes of the entry, from its places alone: its heading and
  // line ends, and its stretch of the rows.
  size_t rough = first.row == last.row
                     ? static_cast<size_t>(std::max(last.end - first.start, 0)) + 84
                     : static_cast<size_t>(last.row - first.row) * (text_.longest_row + 2) +
                           static_cast<size_t>(std::max<int>(last.end, 0)) + 84;
  header_.clear();
  if (header) {
    this->header(value);
    rough += header_.size();
  }
  if (rough > largest_piece_) {
    // A phrase larger than a piece goes out on its own, after the pieces
    // before it.
    if (!pipeline_.put_alone(header_, found, first, last)) failed_ = true;
    return !failed_;
  }
  if ((pipeline_.listed_bytes() + rough > pipeline_.piece_limit() || !pipeline_.takes_entries()) &&
      !pipeline_.hand_over_listed()) {
    failed_ = true;
    return false;
  }
  if (header) pipeline_.list(found, first, last, header_, rough);
  else pipeline_.list(found, first, last, rough);
  return true;
}

bool PartsReport::write_phrase_run(uint16_t value, uint16_t found, bool header, const Place* places,
                                   const PhraseSpan* spans, size_t n) {
  if (failed_) return false;
  phrases_ += n;
  header_.clear();
  if (header) this->header(value);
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
  const size_t longest = text_.longest_row;
  const size_t rough = n * (84 + longest / 2) + rows_over * (longest + 2) + header_.size();
  if ((pipeline_.listed_bytes() + rough > pipeline_.piece_limit() || !pipeline_.takes_runs_over(places)) &&
      !pipeline_.hand_over_listed()) {
    failed_ = true;
    return false;
  }
  pipeline_.list_run(found, places, spans, n, header_, rough);
  return true;
}

// The rows a word takes, from the stretch of the chain between the words
// `from` and `to` when it is at least twice as wide as the widest one
// sampled in this chain: a few looks at the places a text.
void PartsReport::sample_rows_a_word(const Place* places, uint32_t from, uint32_t to) {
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

int PartsReport::poll(const WalkView&, bool& values_changed) {
  values_changed = false;
  return failed_ ? 2 : 0;
}

}  // namespace search
