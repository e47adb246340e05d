// The phrase report's pipeline, the same for every front end: the entries
// of the phrases found are listed, made into pieces of text by the helper
// threads behind the walk (turned into UTF-8 there for a text read from
// UTF-8), and each made piece is handed to a sink, which writes it behind
// while the next is listed and made. Sinks differ only in where the bytes
// go: a file or a printer port of the workbench, a host output of the
// command line.
//
// A piece takes one of two shapes, chosen once:
// - whole: one buffer of a fixed size (or two, so that one is made behind
//   while the other is written), the entries' sizes found first and each
//   part made at its place in it; for a sink that takes one buffer (a
//   stream of a drive, a printer port that holds it while it prints).
// - in parts: a ring of pieces, each part of a piece made into a buffer of
//   its own that is kept from piece to piece; the sink gathers the parts.
//   Pieces grow from a small first one (so that writing starts soon) to
//   the largest given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/entry_batch.h"
#include "engine/search/phrase_walk.h"
#include "engine/search/report_text.h"
#include "engine/text/charset.h"

namespace search {

// Made bytes, a stretch of a piece.
struct PieceStretch {
  const char* bytes;
  size_t n;
};

// Where the pieces go.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // A piece made on the caller's thread, of `phrases` entries, written (or
  // taken) before this returns; false when it was not.
  virtual bool put(const char* bytes, size_t n, uint32_t phrases) = 0;
  // A piece made behind, its stretches one after the other, to be written
  // behind: their bytes stay as they are until the next piece is handed
  // over, or wait says they were written. False when this piece or one
  // before it failed.
  virtual bool put_behind(std::vector<PieceStretch> piece, uint32_t phrases) = 0;
  // A whole piece of n bytes made behind into a buffer of `room` bytes. A
  // sink that holds the buffer itself while it writes takes it, leaves a
  // free one of `room` bytes or more (or null) in its place and sets taken;
  // otherwise the piece is one stretch for put_behind.
  virtual bool put_buffer(std::unique_ptr<char[]>& bytes, size_t room, size_t n, uint32_t phrases, bool& taken) {
    taken = false;
    return put_behind({PieceStretch{bytes.get(), n}}, phrases);
  }
  // Waits until at most `most` of the pieces handed over behind are not yet
  // written; false once one failed.
  virtual bool wait(size_t most) = 0;
  // A sink whose put writes the bytes at once (a file) is given a large
  // piece made on the caller's thread a stretch at a time, each as soon as
  // the helpers have made it, so that writing goes on while the rest is
  // made: put is called for each stretch, the piece's phrases counted with
  // its last.
  virtual bool puts_as_made() const { return false; }
};

// The ring of pieces made in parts: the buffers of kRing pieces, kept from
// piece to piece so that the memory they take is touched once, each piece
// made into the next place of the ring once the piece made there before was
// written, and handed to the sink as its parts one after the other. The
// phrase report's entries are made into it, and so are a front end's own
// records (csv, json) by a maker of their own.
class PieceRing {
 public:
  using PartBuffer = EntryBatch::PartBuffer;
  static constexpr int kRing = 4;
  static constexpr unsigned kMostParts = EntryBatch::kMostParts;

  explicit PieceRing(ReportSink& sink) : sink_(sink) {}
  ~PieceRing();
  PieceRing(const PieceRing&) = delete;
  PieceRing& operator=(const PieceRing&) = delete;

  // The kMostParts buffers of the next piece, once the piece made in them
  // before was written; null (nothing more is handed over) once a write
  // failed.
  PartBuffer* next_piece();
  // Makes the piece in the buffers next_piece gave behind the caller:
  // make(context, part, buffer) for each of `parts` parts (at most
  // kMostParts) on the helper threads. The caller starts no other job of
  // the helpers before hand_over.
  using Make = void (*)(void* context, unsigned part, PartBuffer& buffer);
  void start(unsigned parts, Make make, void* context);
  // The piece made (by start, or by an EntryBatch into those buffers,
  // already waited for) handed to the sink: the bytes of its `parts`
  // buffers, their UTF-8 bytes with utf8, of `phrases` entries. False once
  // this or an earlier piece failed.
  bool hand_over(unsigned parts, bool utf8, uint32_t phrases);
  // Waits for the piece started with start.
  void finish();
  bool failed() const { return failed_; }

 private:
  ReportSink& sink_;
  PartBuffer rooms_[kRing][kMostParts];
  int making_at_ = 0;
  int next_ = 0;
  bool failed_ = false;
  // The job under way (start).
  bool making_ = false;
  unsigned parts_ = 0;
  Make make_ = nullptr;
  void* context_ = nullptr;
};

class ReportPipeline {
 public:
  // Entries with the line end eol, their pieces handed to sink.
  ReportPipeline(ReportSink& sink, LineEnd eol);
  ~ReportPipeline();
  ReportPipeline(const ReportPipeline&) = delete;
  ReportPipeline& operator=(const ReportPipeline&) = delete;

  // The text the entries are cut from, and the UTF-8 table every piece is
  // turned into UTF-8 with (null: the bytes as they are); the table stays
  // as it is meanwhile. Not while a piece is being made.
  void set_text(const TextView& text, const text::Utf8Table* utf8);
  TextView& text() { return text_; }
  const TextView& text() const { return text_; }

  // Whole pieces of `bytes` bytes, in `buffers` buffers (1 or 2); 0 bytes:
  // no buffer, every entry goes out on its own (put_alone).
  void use_buffers(size_t bytes, int buffers);
  size_t buffer_bytes() const { return buffer_bytes_; }
  bool two_buffers() const { return buffers_ == 2; }
  // Pieces in parts, the first of `first` bytes, each after it twice the
  // one before, up to `largest` bytes.
  void use_parts(size_t first, size_t largest);
  // Room in the lists for the runs of a piece of `bytes` bytes.
  void reserve_runs_for(size_t bytes);
  // The bytes the current piece may take (growing piece by piece).
  size_t piece_limit() const { return piece_limit_; }

  // Lists an entry (with the value header before it when header is not
  // empty), of about `bytes` bytes.
  void list(uint16_t found, const Place& first, const Place& last, size_t bytes) {
    listed_->add(found, first, last);
    listed_bytes_ += bytes;
    ++listed_phrases_;
  }
  void list(uint16_t found, const Place& first, const Place& last, const std::string& header, size_t bytes);
  // Lists a run of entries (see WalkOutput::write_phrase_run).
  void list_run(uint16_t found, const Place* places, const PhraseSpan* spans, size_t n, const std::string& header,
                size_t bytes);
  bool takes_entries() const { return listed_->takes_entries(); }
  bool takes_runs_over(const Place* places) const { return listed_->takes_runs_over(places); }
  // The phrases listed and the bytes counted for them; the phrases in the
  // piece being made.
  uint32_t listed() const { return listed_phrases_; }
  size_t listed_bytes() const { return listed_bytes_; }
  uint32_t making() const { return making_phrases_; }

  // The piece being made is waited for and handed to the sink; false when
  // the sink did not take it (or, in parts, an earlier piece failed).
  bool hand_over_made();
  // The piece made before goes to the sink, and the entries listed begin to
  // be made behind into the free buffer (in parts: into the next piece of
  // the ring, once the piece made there before was written). False, the
  // listed entries dropped, when the sink did not take the piece before.
  bool hand_over_listed();
  // The entries listed made now, on the caller's thread (with the helpers),
  // into the free buffer, and put to the sink after the piece being made.
  bool put_listed();
  // One entry (after its header) made on its own and put to the sink, after
  // the pieces before it.
  bool put_alone(const std::string& header, uint16_t found, const Place& first, const Place& last);
  // Empties the list.
  void drop_listed();
  // True once a piece in parts failed: nothing more is handed over.
  bool failed() const { return failed_ || ring_.failed(); }

 private:
  // The UTF-8 of n bytes, in one of two strings (one may be on its way
  // behind while the other is filled).
  const std::string& utf8_piece(const char* bytes, size_t n);
  bool put_as_made(uint32_t phrases);
  bool put_stretch(const char* bytes, size_t n, uint32_t phrases);

  ReportSink& sink_;
  const LineEnd eol_;
  TextView text_;
  const text::Utf8Table* utf8_ = nullptr;
  std::unique_ptr<EntryBatch> listed_;
  std::unique_ptr<EntryBatch> made_;  // the one being made
  uint32_t listed_phrases_ = 0;
  size_t listed_bytes_ = 0;
  uint32_t making_phrases_ = 0;
  bool failed_ = false;

  // Whole pieces: free_ is made into; other_, when there are two buffers
  // and the sink does not hold one, is the one on its way.
  bool in_parts_ = false;
  size_t buffer_bytes_ = 0;
  std::unique_ptr<char[]> free_;
  std::unique_ptr<char[]> other_;
  int buffers_ = 0;
  std::string utf8_pieces_[2];
  int utf8_next_ = 0;

  // Pieces in parts.
  PieceRing ring_;
  size_t largest_piece_ = 0;
  size_t piece_limit_ = 0;
};

// The phrase report of the walks over a text, text after text, into a
// pipeline of pieces in parts: what the command line writes, with the
// entries' line ends CR LF as in a report file. Each piece is listed by
// about the bytes of its entries, judged from their places alone.
class PartsReport : public WalkOutput {
 public:
  explicit PartsReport(ReportSink& sink);
  PartsReport(const PartsReport&) = delete;
  PartsReport& operator=(const PartsReport&) = delete;

  // What the report of a text is made from: its rows and word characters
  // (view), with its longest row; the name the value headers give it and
  // the value set they name (null: the cypher's number); the bytes it was
  // read from (a longer text gets larger pieces); the UTF-8 table of a text
  // read from UTF-8 (null: the bytes as they are). The strings and tables
  // stay as they are until finish_text.
  struct Text {
    TextView view;
    size_t longest_row = 0;
    const char* name = "";
    const char* value_set = nullptr;
    int32_t cypher_number = 0;
    size_t bytes = 0;
    const text::Utf8Table* utf8 = nullptr;
  };
  void start_text(const Text& text);
  // Everything of the text handed to the sink and written; false once a
  // write failed.
  bool finish_text();

  bool write_phrase(uint16_t value, uint16_t found, bool header, const Place& first, const Place& last) override;
  bool takes_phrase_runs() const override { return true; }
  bool write_phrase_run(uint16_t value, uint16_t found, bool header, const Place* places, const PhraseSpan* spans,
                        size_t n) override;
  // 2 once a write failed, 0 otherwise.
  int poll(const WalkView& view, bool& values_changed) override;
  void next_value(const WalkView& view) override {}
  // The phrases handed to the report.
  uint64_t phrases() const { return phrases_; }
  bool failed() const { return failed_; }

  // A piece: a first one of about kFirstPiece bytes of entries, so that the
  // writing starts soon, then each twice as large as the one before up to
  // the largest. That is sixteen times the text's bytes, from kLeastPiece
  // to kMostPiece: the pieces in the ring are the memory the report takes,
  // and a short text's report is written as fast from smaller ones.
  static constexpr size_t kFirstPiece = size_t{256} << 10;
  static constexpr size_t kLeastPiece = size_t{2} << 20;
  static constexpr size_t kMostPiece = size_t{8} << 20;

 private:
  void header(uint16_t value);
  void sample_rows_a_word(const Place* places, uint32_t from, uint32_t to);

  ReportSink& sink_;
  ReportPipeline pipeline_;
  Text text_;
  size_t largest_piece_ = 0;
  // The rows a word of the walk's chain takes, on the average, in 1/65536
  // of a row, worked out from the widest stretch of the chain seen so far
  // (chain_sampled_ words of it, in the chain at chain_): the piece estimate
  // counts a phrase's rows from its words, which the walk's spans give,
  // without looking up the places of every phrase.
  const Place* chain_ = nullptr;
  uint64_t rows_a_word_ = 0;
  uint64_t chain_sampled_ = 0;
  std::string header_;
  uint64_t phrases_ = 0;
  bool failed_ = false;
};

}  // namespace search
