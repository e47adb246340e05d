// The report pipeline: entries listed, made into pieces behind the caller
// (whole, into one or two buffers; or in parts, into a ring of pieces) and
// handed to a sink that writes them later, as a write behind does. The
// bytes the sink writes are the entries made one by one, in order, for each
// shape of piece, a sink that takes the buffer (a printer port) or not,
// UTF-8 or not, with entries too large for a piece among them; a failed
// write stops the hand-over.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/report_pipeline.h"
#include "engine/search/report_text.h"
#include "engine/text/text_buffer.h"

namespace {

using search::LineEnd;
using search::Place;

// Rows of lines (row 0 unused), a letter or the code 0x82 being a word
// character; the places of the words.
struct Text {
  std::vector<std::string> lines;
  std::vector<text::Row> rows;
  uint16_t word[256] = {};
  std::vector<Place> words;

  explicit Text(std::vector<std::string> texts) : lines(std::move(texts)) {
    for (int c = 'A'; c <= 'Z'; ++c) word[c] = word[c + 32] = 1;
    word[0x82] = 1;
    rows.resize(lines.size() + 1);
    for (size_t r = 0; r < lines.size(); ++r) {
      text::Row& row = rows[r + 1];
      row.text = lines[r].c_str();
      row.length = static_cast<int16_t>(lines[r].size());
      row.line = static_cast<int32_t>(r + 1);
      for (int i = 0; i < row.length;) {
        if (word[static_cast<unsigned char>(row.text[i])] == 0) {
          ++i;
          continue;
        }
        const int from = i;
        while (i < row.length && word[static_cast<unsigned char>(row.text[i])] != 0) ++i;
        words.push_back(Place{static_cast<int32_t>(r + 1), static_cast<int16_t>(from), static_cast<int16_t>(i)});
      }
    }
  }
  search::TextView view() const { return search::TextView{rows.data(), static_cast<int32_t>(rows.size()), word}; }
};

// Thirty lines of a few words each, "caf\x82" (code page 437) among them.
Text sample_text() {
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i)
    lines.push_back("In the beginning caf\x82 " + std::string(static_cast<size_t>(i % 7), 'x') +
                    " created the heaven, and the earth; line " + std::string(1, static_cast<char>('a' + i % 26)));
  return Text(lines);
}

// The UTF-8 of the sample's codes: ASCII as it is, 0x82 as U+00E9.
text::Utf8Table sample_utf8() {
  text::Utf8Table t{};
  for (int c = 0; c < 128; ++c) {
    t.length[c] = 1;
    t.bytes[c][0] = static_cast<char>(c);
  }
  t.length[0x82] = 2;
  t.bytes[0x82][0] = '\xC3';
  t.bytes[0x82][1] = '\xA9';
  return t;
}

std::string as_utf8(const std::string& codes) {
  std::string out;
  for (char c : codes) {
    if (c == '\x82') out += "\xC3\xA9";
    else out += c;
  }
  return out;
}

// An entry of the workload: the phrase from one word to a later one, a
// header before every 500th.
struct Item {
  uint16_t found;
  Place first, last;
  std::string header;
};

std::vector<Item> workload(const Text& t, size_t n) {
  std::vector<Item> items;
  const size_t w = t.words.size();
  for (size_t i = 0; i < n; ++i) {
    Item item;
    item.found = static_cast<uint16_t>(i + 1);
    const size_t a = (i * 7) % w;
    // Most within a few words, every 997th over every row of the text.
    const size_t b = i % 997 == 5 ? w - 1 : std::min(a + i % 4, w - 1);
    item.first = t.words[a];
    item.last = t.words[b];
    if (i % 500 == 0) item.header = "\r\nHEADER " + std::to_string(i) + "\r\n";
    items.push_back(item);
  }
  return items;
}

std::string one_by_one(const search::TextView& v, const std::vector<Item>& items) {
  std::string out;
  for (const Item& item : items) {
    out += item.header;
    search::append_phrase_entry(out, v, item.found, item.first, item.last, LineEnd::crlf);
  }
  return out;
}

// A sink that writes late: a piece handed over behind is written (its bytes
// read) only when the sink must, at the next hand-over (one_behind, as a
// stream of a drive does) or when the pipeline waits for room (as the
// command line's output does). A sink that takes buffers holds one and
// writes it when the next comes. fail_at: the piece handed over behind
// that fails (-1: none).
struct LateSink : search::ReportSink {
  bool one_behind = true;
  bool takes = false;
  int fail_at = -1;

  std::string written;
  uint64_t phrases = 0;
  int behind = 0;          // pieces handed over behind
  int calls_after_failure = 0;
  bool failed = false;

  std::deque<std::vector<search::PieceStretch>> queued;
  std::unique_ptr<char[]> held;
  size_t held_n = 0;

  void write_queued(size_t most) {
    while (queued.size() > most) {
      for (const search::PieceStretch& s : queued.front()) written.append(s.bytes, s.n);
      queued.pop_front();
    }
  }
  void write_held() {
    if (held != nullptr) written.append(held.get(), held_n);
    held_n = 0;
  }
  bool fails_now() {
    if (failed) ++calls_after_failure;
    if (fail_at >= 0 && behind == fail_at) failed = true;
    ++behind;
    return failed;
  }

  bool put(const char* bytes, size_t n, uint32_t count) override {
    if (failed) ++calls_after_failure;
    write_queued(0);
    write_held();
    written.append(bytes, n);
    phrases += count;
    return !failed;
  }
  bool put_behind(std::vector<search::PieceStretch> piece, uint32_t count) override {
    if (fails_now()) return false;
    if (one_behind) write_queued(0);
    queued.push_back(std::move(piece));
    phrases += count;
    return true;
  }
  bool put_buffer(std::unique_ptr<char[]>& bytes, size_t room, size_t n, uint32_t count, bool& taken) override {
    if (!takes) return ReportSink::put_buffer(bytes, room, n, count, taken);
    taken = true;
    if (fails_now()) return false;
    write_held();
    std::swap(held, bytes);
    held_n = n;
    phrases += count;
    return true;
  }
  bool wait(size_t most) override {
    if (failed) ++calls_after_failure;
    write_queued(most);
    if (most == 0) write_held();
    return !failed;
  }
};

enum class Shape { two_buffers, one_buffer, in_parts };

// Lists the items as the front ends do: a piece handed over (or made now,
// with one buffer) when the next entry would pass its limit, an entry
// larger than a piece on its own. False at the first call that failed.
bool run(search::ReportPipeline& p, Shape shape, const std::vector<Item>& items, LateSink& sink) {
  const search::TextView& v = p.text();
  for (const Item& item : items) {
    const size_t bytes = item.header.size() + search::entry_bound(v, item.first, item.last);
    const size_t limit = shape == Shape::in_parts ? p.piece_limit() : p.buffer_bytes();
    // In parts, the entry over every row of the text goes on its own too.
    const size_t alone = shape == Shape::in_parts ? 2000 : p.buffer_bytes();
    if (bytes > alone) {
      if (!p.put_alone(item.header, item.found, item.first, item.last)) return false;
      continue;
    }
    if (p.listed_bytes() + bytes > limit) {
      const bool ok = shape == Shape::one_buffer ? p.put_listed() : p.hand_over_listed();
      if (!ok) return false;
    }
    p.list(item.found, item.first, item.last, item.header, bytes);
  }
  if (shape == Shape::in_parts) return p.hand_over_listed() && p.hand_over_made() && sink.wait(0);
  return p.hand_over_made() && p.put_listed() && sink.wait(0);
}

TEST(ReportPipeline, WritesTheEntriesOneByOne) {
  const Text t = sample_text();
  const text::Utf8Table utf8 = sample_utf8();
  // Enough entries that pieces in parts are made by every helper thread and
  // the ring goes round more than once.
  const std::vector<Item> items = workload(t, 60000);
  const std::string expected = one_by_one(t.view(), items);
  struct Case {
    const char* name;
    Shape shape;
    bool takes;
    bool utf8;
  };
  const Case cases[] = {
      {"two buffers, written one behind", Shape::two_buffers, false, false},
      {"two buffers, taken by the sink", Shape::two_buffers, true, false},
      {"two buffers, in UTF-8", Shape::two_buffers, false, true},
      {"one buffer", Shape::one_buffer, false, false},
      {"one buffer, in UTF-8", Shape::one_buffer, false, true},
      {"in parts", Shape::in_parts, false, false},
      {"in parts, in UTF-8", Shape::in_parts, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LateSink sink;
    sink.takes = c.takes;
    sink.one_behind = c.shape != Shape::in_parts;
    search::ReportPipeline p(sink, LineEnd::crlf);
    p.set_text(t.view(), c.utf8 ? &utf8 : nullptr);
    // A buffer smaller than the entry over every row of the text.
    if (c.shape == Shape::in_parts) p.use_parts(size_t{64} << 10, size_t{1} << 20);
    else p.use_buffers(1500, c.shape == Shape::two_buffers ? 2 : 1);
    ASSERT_TRUE(run(p, c.shape, items, sink));
    const std::string& want = c.utf8 ? as_utf8(expected) : expected;
    ASSERT_EQ(sink.written.size(), want.size());
    EXPECT_TRUE(sink.written == want);
    EXPECT_EQ(sink.phrases, items.size());
    if (c.shape == Shape::one_buffer) EXPECT_EQ(sink.behind, 0);
    else EXPECT_GT(sink.behind, 4);
  }
}

TEST(ReportPipeline, AFailedWriteStopsTheHandOver) {
  const Text t = sample_text();
  const std::vector<Item> items = workload(t, 20000);
  for (Shape shape : {Shape::two_buffers, Shape::in_parts}) {
    SCOPED_TRACE(shape == Shape::in_parts ? "in parts" : "two buffers");
    LateSink sink;
    sink.one_behind = shape != Shape::in_parts;
    sink.fail_at = 2;
    search::ReportPipeline p(sink, LineEnd::crlf);
    p.set_text(t.view(), nullptr);
    if (shape == Shape::in_parts) p.use_parts(4096, 16384);
    else p.use_buffers(4096, 2);
    EXPECT_FALSE(run(p, shape, items, sink));
    // The entries listed when it failed are dropped, and in parts every
    // later hand-over fails without reaching the sink.
    EXPECT_EQ(p.listed(), 0u);
    if (shape == Shape::in_parts) {
      EXPECT_TRUE(p.failed());
      p.list(items[0].found, items[0].first, items[0].last, 100);
      EXPECT_FALSE(p.hand_over_listed());
      EXPECT_FALSE(p.hand_over_made());
      EXPECT_FALSE(p.put_alone("", items[0].found, items[0].first, items[0].last));
      EXPECT_EQ(sink.calls_after_failure, 0);
    }
    EXPECT_EQ(sink.behind, 3);
  }
}

}  // namespace
