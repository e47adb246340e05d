// Phrase entries listed for one piece of a report and then made all at
// once, split among the helper threads when there are many: first each
// part of the list finds the bytes of its entries, then each part makes its
// entries at its own place in the piece. The making can run behind the
// caller (start_make, finish_make) while it lists the next piece. A piece
// that may be written as several stretches is made in one pass instead,
// each part into a buffer of its own (start_make_in_parts).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/workers.h"
#include "engine/search/phrase_walk.h"
#include "engine/search/report_text.h"
#include "engine/text/charset.h"

namespace search {

class EntryBatch {
 public:
  // Entries made with the given line ends.
  explicit EntryBatch(LineEnd eol) : eol_(eol) {}
  ~EntryBatch();
  EntryBatch(const EntryBatch&) = delete;
  EntryBatch& operator=(const EntryBatch&) = delete;

  // The bytes the list of the entries of a piece of `bytes` bytes needs at
  // most, and that room taken from the start.
  static size_t index_bytes(size_t bytes) { return (bytes / kSmallestEntry + 1) * sizeof(Entry); }
  void reserve_for(size_t bytes) { entries_.reserve(bytes / kSmallestEntry + 1); }
  void reserve_runs_for(size_t bytes) { spans_.reserve(bytes / kSmallestEntry + 1); }

  // Lists an entry.
  void add(uint16_t found, const Place& first, const Place& last) {
    // The list is far larger than the cache: the lines a few entries ahead
    // are asked for while this one is stored.
    if (entries_.size() + kAhead < entries_.capacity()) __builtin_prefetch(entries_.data() + entries_.size() + kAhead, 1);
    entries_.push_back(Entry{first, last.row, last.end, found});
  }
  // Lists an entry after a value header.
  void add(uint16_t found, const Place& first, const Place& last, const std::string& header);
  // Lists n entries numbered from found on, the places of each given by a
  // span of places (which stay as they are until the batch is made), the
  // first after the header when it is not empty. A batch lists entries
  // one way or the other, not both (see holds_runs).
  void add_run(uint16_t found, const Place* places, const PhraseSpan* spans, size_t n,
               const std::string& header = std::string());
  // True when the batch lists runs of spans over `places`, false when it
  // lists entries; either when it is empty.
  bool takes_runs_over(const Place* places) const { return empty() || (places_ == places); }
  bool takes_entries() const { return empty() || places_ == nullptr; }
  size_t size() const { return places_ != nullptr ? spans_.size() : entries_.size(); }
  bool empty() const { return entries_.empty() && spans_.empty(); }

  // Makes every entry listed, from the rows of v, into out, which has room
  // for them (their entry_bound and headers); returns the bytes made and
  // empties the list.
  size_t make(char* out, const TextView& v);
  // The same behind the caller: the list, v's rows and out stay untouched
  // until finish_make, which returns the bytes made. The caller starts no
  // other making (of any batch) meanwhile.
  void start_make(char* out, const TextView& v);
  // The same into a buffer of `room` bytes that is made larger (by the
  // making, once it knows the bytes) when the entries need more.
  void start_make(std::unique_ptr<char[]>& out, size_t& room, const TextView& v);
  size_t finish_make();
  bool making() const { return making_; }

  // start_make into out, in more parts, whose bytes can be taken in order
  // while the rest is made: made_beyond(from) waits until more than the
  // first `from` bytes of the piece are made (or all of it is) and returns
  // how many bytes from its start are made now. finish_make ends it.
  void start_make_in_order(char* out, const TextView& v);
  size_t made_beyond(size_t from);

  // A part's own buffer for start_make_in_parts: kept from piece to piece
  // and made larger when the entries of a part need more.
  struct PartBuffer {
    std::unique_ptr<char[]> bytes;
    size_t room = 0;
    size_t used = 0;  // the bytes made into it
    // The same bytes in UTF-8, when the making was asked to turn them.
    std::unique_ptr<char[]> utf8;
    size_t utf8_room = 0;
    size_t utf8_used = 0;
  };
  // Two a thread of the helper pool (eight threads at most).
  static constexpr unsigned kMostParts = 16;
  // Makes the entries listed behind the caller in one pass, each part into
  // a buffer of its own (buffers has kMostParts of them), with no sizes
  // found first: the piece is the parts() buffers one after the other, and
  // finish_make returns the bytes of them all. A buffer is first given
  // `room` bytes (only those its entries fill are ever touched, so it may
  // be far more than they need), and more should its part need it. With
  // utf8, each part also turns its bytes into UTF-8 (for a text read from
  // UTF-8), on its own thread.
  void start_make_in_parts(PartBuffer* buffers, const TextView& v, size_t room,
                           const text::Utf8Table* utf8 = nullptr);
  unsigned parts() const { return parts_; }
  // Empties the list (not while it is being made).
  void clear() {
    entries_.clear();
    spans_.clear();
    runs_.clear();
    places_ = nullptr;
    header_list_.clear();
    headers_.clear();
  }

 private:
  // An entry: the places of its first and last words (of the last only
  // what an entry is cut by).
  struct Entry {
    Place first;
    int32_t last_row;
    int16_t last_end;
    uint16_t found;
    Place last() const { return Place{last_row, 0, last_end}; }
  };
  // The entries that follow a value header (a few among many), in order.
  struct Header {
    size_t entry;
    uint32_t at;  // in headers_
    uint32_t length;
  };
  // The first header at or after entry i.
  size_t header_from(size_t i) const;
  // No entry is shorter than its two line ends, its heading (77 at least)
  // and one character with its line end.
  static constexpr size_t kSmallestEntry = 82;
  static constexpr size_t kAhead = 32;
  // The entries from..to one by one: each(found, first, last).
  template <class Each>
  void for_each(size_t from, size_t to, Each each) const;
  template <LineEnd kEol>
  size_t size_part(size_t from, size_t to) const;
  template <LineEnd kEol>
  char* make_part(char* out, size_t from, size_t to) const;
  template <LineEnd kEol>
  void make_own_part(PartBuffer& b, size_t from, size_t to) const;
  platform::PartsJob job();
  static void work(void* batch, unsigned phase, unsigned part);
  static void work_own(void* batch, unsigned phase, unsigned part);
  static void between(void* batch);
  // behind: made by the helpers alone (start_make), not with the caller.
  void prepare(char* out, const TextView& v, bool behind);
  void run_phase(unsigned phase, unsigned part);

  LineEnd eol_;
  std::vector<Entry> entries_;
  // Or entries as spans over places_, numbered run by run.
  const Place* places_ = nullptr;
  std::vector<PhraseSpan> spans_;
  struct Run {
    size_t first;    // its first entry
    uint16_t found;  // that entry's number
  };
  std::vector<Run> runs_;
  std::vector<Header> header_list_;
  std::string headers_;
  // The making under way.
  bool making_ = false;
  char* out_ = nullptr;
  std::unique_ptr<char[]>* grown_ = nullptr;  // out_'s buffer, when it may grow
  PartBuffer* own_ = nullptr;                 // or the parts' own buffers
  size_t own_room_ = 0;                       // the room each of them is given at first
  const text::Utf8Table* utf8_ = nullptr;     // what each part is turned into UTF-8 with
  size_t* room_ = nullptr;
  TextView view_;
  unsigned parts_ = 1;
  // Parts of a making in order: smaller ones, so that the first are made
  // soon.
  static constexpr unsigned kMostOrderedParts = 64;
  size_t part_bytes_[kMostOrderedParts] = {};  // found in the first phase, then where each part begins
  // A making in order: each part marked once it is made, and the parts
  // from the start known to be made.
  bool in_order_ = false;
  std::atomic<bool> part_made_[kMostOrderedParts] = {};
  unsigned parts_made_ = 0;
  size_t made_ = 0;
};

}  // namespace search
