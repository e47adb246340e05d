#include "engine/search/entry_batch.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <thread>

#include "platform/workers.h"
#include "engine/text/text_buffer.h"

namespace search {

namespace {

// Fewer entries than this a part are made on one thread: waking the helpers
// would cost more than it saves.
constexpr size_t kEntriesPerPart = 256;
// The same for a making whose bytes are taken in order as they are made.
constexpr size_t kEntriesPerOrderedPart = 128;
// Parts a thread: the threads take them one after another, so that one
// that is slow (its entries longer, or its processor busy) holds up the
// others less.
constexpr unsigned kPartsPerThread = 2;

}  // namespace

EntryBatch::~EntryBatch() {
  if (making_) finish_make();
}

void EntryBatch::add(uint16_t found, const Place& first, const Place& last, const std::string& header) {
  if (!header.empty()) {
    header_list_.push_back(Header{entries_.size(), static_cast<uint32_t>(headers_.size()),
                                  static_cast<uint32_t>(header.size())});
    headers_ += header;
  }
  entries_.push_back(Entry{first, last.row, last.end, found});
}

void EntryBatch::add_run(uint16_t found, const Place* places, const PhraseSpan* spans, size_t n,
                         const std::string& header) {
  if (n == 0) return;
  places_ = places;
  if (!header.empty()) {
    header_list_.push_back(Header{spans_.size(), static_cast<uint32_t>(headers_.size()),
                                  static_cast<uint32_t>(header.size())});
    headers_ += header;
  }
  // A run that goes on from the last one's numbers continues it.
  if (runs_.empty() || static_cast<uint16_t>(runs_.back().found + (spans_.size() - runs_.back().first)) != found)
    runs_.push_back(Run{spans_.size(), found});
  spans_.insert(spans_.end(), spans, spans + n);
}

template <class Each>
void EntryBatch::for_each(size_t from, size_t to, Each each) const {
  if (places_ == nullptr) {
    for (size_t i = from; i < to; ++i) {
      const Entry& e = entries_[i];
      each(i, e.found, e.first, e.last());
    }
    return;
  }
  // The run that holds entry `from`.
  size_t r = static_cast<size_t>(std::upper_bound(runs_.begin(), runs_.end(), from,
                                                  [](size_t i, const Run& run) { return i < run.first; }) -
                                 runs_.begin()) - 1;
  // The places, their rows and the rows' text lie anywhere in memory: each
  // is asked for a few entries before it is needed, the rows once their
  // places have come, the text once its row has.
  constexpr size_t kPlacesAhead = 24, kRowsAhead = 12, kTextAhead = 6;
  const text::Row* rows = view_.rows;
  const int32_t limit = view_.limit;
  for (size_t i = from; i < to; ++i) {
    if (i + kPlacesAhead < to) {
      __builtin_prefetch(&places_[spans_[i + kPlacesAhead].start]);
      __builtin_prefetch(&places_[spans_[i + kPlacesAhead].end]);
    }
    if (i + kRowsAhead < to) {
      const int32_t row = places_[spans_[i + kRowsAhead].start].row;
      if (row >= 0 && row < limit) __builtin_prefetch(&rows[row]);
    }
    if (i + kTextAhead < to) {
      const Place& p = places_[spans_[i + kTextAhead].start];
      if (p.row >= 0 && p.row < limit && rows[p.row].text != nullptr) __builtin_prefetch(rows[p.row].text + p.start);
    }
    if (r + 1 < runs_.size() && runs_[r + 1].first == i) ++r;
    const PhraseSpan& span = spans_[i];
    each(i, static_cast<uint16_t>(runs_[r].found + (i - runs_[r].first)), places_[span.start], places_[span.end]);
  }
}

size_t EntryBatch::header_from(size_t i) const {
  return static_cast<size_t>(
      std::lower_bound(header_list_.begin(), header_list_.end(), i,
                       [](const Header& h, size_t entry) { return h.entry < entry; }) -
      header_list_.begin());
}

template <LineEnd kEol>
size_t EntryBatch::size_part(size_t from, size_t to) const {
  size_t n = 0;
  for (size_t h = header_from(from); h < header_list_.size() && header_list_[h].entry < to; ++h)
    n += header_list_[h].length;
  for_each(from, to, [&](size_t, uint16_t found, const Place& first, const Place& last) {
    n += entry_size<kEol>(view_, found, first, last);
  });
  return n;
}

template <LineEnd kEol>
char* EntryBatch::make_part(char* out, size_t from, size_t to) const {
  // Each entry but the last of the part may write past its end, where the
  // next one goes. The last one writes its own bytes only: the next part's
  // are being written meanwhile.
  char* p = out;
  size_t h = header_from(from);
  for_each(from, to, [&](size_t i, uint16_t found, const Place& first, const Place& last) {
    if (h < header_list_.size() && header_list_[h].entry == i) {
      std::memcpy(p, headers_.data() + header_list_[h].at, header_list_[h].length);
      p += header_list_[h].length;
      ++h;
    }
    p = i + 1 < to ? put_entry<kEol>(p, view_, found, first, last)
                   : put_entry<kEol, true>(p, view_, found, first, last);
  });
  return p;
}

template <LineEnd kEol>
void EntryBatch::make_own_part(PartBuffer& b, size_t from, size_t to) const {
  // Before each entry the buffer is made large enough for the most bytes
  // it can take: it grows seldom, as it is kept from piece to piece.
  size_t used = 0;
  if (b.bytes == nullptr) {
    b.bytes.reset(new char[own_room_]);
    b.room = own_room_;
  }
  size_t h = header_from(from);
  for_each(from, to, [&](size_t i, uint16_t found, const Place& first, const Place& last) {
    const bool header = h < header_list_.size() && header_list_[h].entry == i;
    const size_t most = entry_bound(view_, first, last) + (header ? header_list_[h].length : 0);
    if (used + most > b.room) {
      const size_t room = std::max(b.room * 2, used + most + (size_t{64} << 10));
      std::unique_ptr<char[]> grown(new char[room]);
      if (used != 0) std::memcpy(grown.get(), b.bytes.get(), used);
      b.bytes = std::move(grown);
      b.room = room;
    }
    char* p = b.bytes.get() + used;
    if (header) {
      std::memcpy(p, headers_.data() + header_list_[h].at, header_list_[h].length);
      p += header_list_[h].length;
      ++h;
    }
    used = static_cast<size_t>(put_entry<kEol>(p, view_, found, first, last) - b.bytes.get());
  });
  b.used = used;
}

void EntryBatch::work_own(void* batch, unsigned, unsigned part) {
  EntryBatch& b = *static_cast<EntryBatch*>(batch);
  const size_t n = b.size();
  const size_t from = platform::part_start(n, part, b.parts_), to = platform::part_start(n, part + 1, b.parts_);
  PartBuffer& own = b.own_[part];
  with_line_end(b.eol_, [&](auto e) { b.make_own_part<decltype(e)::value>(own, from, to); });
  if (b.utf8_ == nullptr) return;
  const size_t most = own.used * 3 + 1;
  if (most > own.utf8_room) {
    own.utf8_room = std::max(most, own.utf8_room * 2);
    own.utf8.reset(new char[own.utf8_room]);
  }
  own.utf8_used = text::put_utf8(own.utf8.get(), own.bytes.get(), own.used, *b.utf8_);
}

void EntryBatch::run_phase(unsigned phase, unsigned part) {
  const size_t n = size();
  const size_t from = platform::part_start(n, part, parts_), to = platform::part_start(n, part + 1, parts_);
  if (phase == 0) {
    // One part needs no sizes: it begins at the start.
    if (parts_ > 1)
      part_bytes_[part] = with_line_end(eol_, [&](auto e) { return size_part<decltype(e)::value>(from, to); });
    return;
  }
  char* begin = out_ + part_bytes_[part];
  char* end = with_line_end(eol_, [&](auto e) { return make_part<decltype(e)::value>(begin, from, to); });
  if (parts_ == 1) made_ = static_cast<size_t>(end - out_);
  assert(parts_ == 1 || end == out_ + (part + 1 < parts_ ? part_bytes_[part + 1] : made_));
  (void)end;
  if (in_order_) part_made_[part].store(true, std::memory_order_release);
}

void EntryBatch::work(void* batch, unsigned phase, unsigned part) {
  static_cast<EntryBatch*>(batch)->run_phase(phase, part);
}

// The bytes of the parts become the places they begin.
void EntryBatch::between(void* batch) {
  EntryBatch& b = *static_cast<EntryBatch*>(batch);
  if (b.parts_ == 1) {
    b.part_bytes_[0] = 0;
    return;
  }
  size_t at = 0;
  for (unsigned p = 0; p < b.parts_; ++p) {
    const size_t n = b.part_bytes_[p];
    b.part_bytes_[p] = at;
    at += n;
  }
  b.made_ = at;
  if (b.grown_ != nullptr && at > *b.room_) {
    b.grown_->reset(new char[at]);
    *b.room_ = at;
    b.out_ = b.grown_->get();
  }
}

void EntryBatch::prepare(char* out, const TextView& v, bool behind) {
  assert(!making_);
  out_ = out;
  grown_ = nullptr;
  own_ = nullptr;
  room_ = nullptr;
  view_ = v;
  const size_t wanted = (size() + kEntriesPerPart - 1) / kEntriesPerPart;
  // Made behind the caller, the job has the helpers alone.
  const unsigned most =
      kPartsPerThread * (behind ? platform::parallel_parts_behind() : platform::parallel_parts());
  parts_ = static_cast<unsigned>(std::clamp<size_t>(wanted, 1, std::min(most, kMostParts)));
  made_ = 0;
  in_order_ = false;
}

platform::PartsJob EntryBatch::job() {
  platform::PartsJob job;
  job.parts = parts_;
  job.phases = 2;
  job.work = &EntryBatch::work;
  job.between = &EntryBatch::between;
  job.context = this;
  return job;
}

size_t EntryBatch::make(char* out, const TextView& v) {
  prepare(out, v, false);
  if (parts_ == 1) {
    // One part on the caller's thread.
    run_phase(1, 0);
  } else {
    platform::run_parts(job());
  }
  clear();
  return made_;
}

void EntryBatch::start_make(char* out, const TextView& v) {
  prepare(out, v, true);
  making_ = true;
  platform::start_parts(job());
}

void EntryBatch::start_make(std::unique_ptr<char[]>& out, size_t& room, const TextView& v) {
  prepare(out.get(), v, true);
  grown_ = &out;
  room_ = &room;
  // One part knows its bytes only as it makes them: the sizes are found
  // first all the same.
  if (parts_ == 1) parts_ = 2;
  making_ = true;
  platform::start_parts(job());
}

void EntryBatch::start_make_in_parts(PartBuffer* buffers, const TextView& v, size_t room,
                                     const text::Utf8Table* utf8) {
  prepare(nullptr, v, true);
  own_ = buffers;
  own_room_ = room;
  utf8_ = utf8;
  making_ = true;
  platform::PartsJob j;
  j.parts = parts_;
  j.work = &EntryBatch::work_own;
  j.context = this;
  platform::start_parts(j);
}

void EntryBatch::start_make_in_order(char* out, const TextView& v) {
  prepare(out, v, true);
  // The caller takes the bytes while the helpers make the rest: a part of
  // fewer entries, so that the first ones are ready soon.
  const size_t wanted = (size() + kEntriesPerOrderedPart - 1) / kEntriesPerOrderedPart;
  parts_ = static_cast<unsigned>(std::clamp<size_t>(wanted, 1, kMostOrderedParts));
  for (unsigned p = 0; p < parts_; ++p) part_made_[p].store(false, std::memory_order_relaxed);
  parts_made_ = 0;
  in_order_ = true;
  making_ = true;
  platform::start_parts(job());
}

size_t EntryBatch::made_beyond(size_t from) {
  // part_bytes_ holds where each part begins once the first part is made
  // (the sizes are found before any part is made), made_ once the last is.
  auto made_bytes = [this] { return parts_made_ == parts_ ? made_ : part_bytes_[parts_made_]; };
  for (unsigned spins = 0;; ++spins) {
    while (parts_made_ < parts_ && part_made_[parts_made_].load(std::memory_order_acquire)) ++parts_made_;
    if (parts_made_ == parts_ || (parts_made_ > 0 && made_bytes() > from)) return made_bytes();
    if (spins < 4096) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else {
      std::this_thread::yield();
    }
  }
}

size_t EntryBatch::finish_make() {
  if (!making_) return 0;
  platform::finish_parts();
  making_ = false;
  clear();
  if (own_ != nullptr) {
    made_ = 0;
    for (unsigned p = 0; p < parts_; ++p) made_ += own_[p].used;
  }
  return made_;
}

}  // namespace search
