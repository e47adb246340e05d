#include "engine/search/report_pipeline.h"

#include <algorithm>

#include "platform/workers.h"

namespace search {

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
  const size_t n = listed_->make(free_.get(), text_);
  const uint32_t phrases = listed_phrases_;
  listed_phrases_ = 0;
  listed_bytes_ = 0;
  if (utf8_ != nullptr) {
    const std::string& piece = utf8_piece(free_.get(), n);
    return sink_.put(piece.data(), piece.size(), phrases);
  }
  return sink_.put(free_.get(), n, phrases);
}

bool ReportPipeline::put_alone(const std::string& header, uint16_t found, const Place& first, const Place& last) {
  if (!hand_over_listed() || !hand_over_made()) return false;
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

}  // namespace search
