// The report's entries made in parts: entry_size against the bytes
// put_entry makes, the exact form that writes nothing past the entry, and
// a batch made by the helper threads (at once, behind the caller, into a
// buffer that must grow, and taken in order as it is made) against the
// entries made one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/workers.h"
#include "engine/search/entry_batch.h"
#include "engine/search/report_text.h"
#include "engine/text/text_buffer.h"

namespace {

using search::LineEnd;
using search::Place;

// LF first: the others are checked against it.
constexpr LineEnd kLineEnds[] = {LineEnd::lf, LineEnd::crlf, LineEnd::lfcr, LineEnd::cr};

const char* name_of(LineEnd e) {
  switch (e) {
    case LineEnd::crlf: return "CR LF";
    case LineEnd::lf: return "LF";
    case LineEnd::lfcr: return "LF CR";
    case LineEnd::cr: return "CR";
  }
  return "";
}

// Rows cut from lines (row 0 is never used), a word character being a
// letter.
struct Rows {
  std::vector<std::string> lines;
  std::vector<text::Row> rows;
  std::vector<int16_t> first_word;
  uint16_t word[256] = {};

  explicit Rows(std::vector<std::string> texts, std::vector<int32_t> line_numbers = {}) : lines(std::move(texts)) {
    for (int c = 'A'; c <= 'Z'; ++c) word[c] = word[c + 32] = 1;
    rows.resize(lines.size() + 1);
    first_word.resize(lines.size() + 1);
    for (size_t r = 0; r < lines.size(); ++r) {
      rows[r + 1].text = lines[r].c_str();
      rows[r + 1].length = static_cast<int16_t>(lines[r].size());
      rows[r + 1].line = line_numbers.empty() ? static_cast<int32_t>(r + 1) : line_numbers[r];
      int16_t i = 0;
      while (i < rows[r + 1].length && word[static_cast<unsigned char>(lines[r][i])] == 0) ++i;
      first_word[r + 1] = i;
    }
  }
  search::TextView view(bool with_first_words) const {
    return search::TextView{rows.data(), static_cast<int32_t>(rows.size()), word,
                            with_first_words ? first_word.data() : nullptr};
  }
};

template <LineEnd kEol>
std::string one_entry(const search::TextView& v, uint16_t found, const Place& first, const Place& last) {
  std::string out(search::entry_bound(v, first, last), '\0');
  char* end = search::put_entry<kEol>(&out[0], v, found, first, last);
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

// The entry and its entry_size with the line end e.
template <LineEnd kEol>
void made_and_sized(const search::TextView& v, uint16_t found, const Place& first, const Place& last, std::string& made,
                    size_t& size) {
  made = one_entry<kEol>(v, found, first, last);
  size = search::entry_size<kEol>(v, found, first, last);
}

std::string one_entry(LineEnd e, const search::TextView& v, uint16_t found, const Place& first, const Place& last,
                      size_t* size = nullptr) {
  std::string made;
  size_t n = 0;
  search::with_line_end(e, [&](auto eol) { made_and_sized<decltype(eol)::value>(v, found, first, last, made, n); });
  if (size != nullptr) *size = n;
  return made;
}

TEST(EntrySize, IsWhatPutEntryMakes) {
  const Rows text({"In the beginning God", "  -- ", "", "created the heaven", "and the earth.", "x"},
                  {1, 1, 2, 3, 3, 65000});
  struct Case {
    const char* name;
    uint16_t found;
    Place first, last;
  };
  const std::vector<Case> cases = {
      {"one stretch of one row", 1, {1, 3, 6}, {1, 7, 16}},
      {"a whole row", 9, {1, 0, 2}, {1, 17, 20}},
      {"a stretch that begins with a blank", 12, {1, 2, 3}, {1, 7, 16}},
      {"rows of punctuation and an empty one between", 123, {1, 17, 20}, {4, 0, 7}},
      {"three rows, the last cut short", 65535, {4, 8, 11}, {5, 8, 13}},
      {"the no-word place of a row", 7, {2, 0, 1}, {2, 0, 1}},
      {"a line number of five digits", 40, {6, 0, 1}, {6, 0, 1}},
      {"rows beyond the text", 3, {5, 0, 3}, {9, 0, 2}},
      {"a first row before the text", 3, {0, 0, 1}, {1, 0, 2}},
  };
  for (const Case& c : cases) {
    for (bool with_first_words : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (with_first_words ? ", first words known" : ", rows scanned"));
      const search::TextView v = text.view(with_first_words);
      std::string with_lf;
      for (LineEnd e : kLineEnds) {
        SCOPED_TRACE(name_of(e));
        size_t size = 0;
        const std::string made = one_entry(e, v, c.found, c.first, c.last, &size);
        EXPECT_EQ(size, made.size());
        // Every line end is the same entry with another end to its lines.
        if (e == LineEnd::lf) with_lf = made;
        std::string from_lf;
        for (char ch : with_lf) {
          if (ch != '\n') from_lf += ch;
          else from_lf += e == LineEnd::crlf ? "\r\n" : e == LineEnd::lfcr ? "\n\r" : e == LineEnd::cr ? "\r" : "\n";
        }
        EXPECT_EQ(made, from_lf);
      }
      // The exact form makes the same bytes and nothing past them.
      const std::string made = one_entry<LineEnd::crlf>(v, c.found, c.first, c.last);
      std::string room(made.size() + 96, '#');
      char* end = search::put_entry<LineEnd::crlf, true>(&room[0], v, c.found, c.first, c.last);
      ASSERT_EQ(static_cast<size_t>(end - room.data()), made.size());
      EXPECT_EQ(room.substr(0, made.size()), made);
      EXPECT_EQ(room.substr(made.size()), std::string(96, '#'));
    }
  }
}

// A text of many rows and a list of entries over it, some after a value
// header; what a batch makes of them must be the entries one after the
// other.
struct Workload {
  std::vector<std::string> texts;
  std::unique_ptr<Rows> rows;
  struct Item {
    uint16_t found;
    Place first, last;
    std::string header;
  };
  std::vector<Item> items;

  explicit Workload(size_t entries) {
    std::mt19937 random(20261220);
    const char* words[] = {"lamp", "river", "of", "seven", "a", "keeper", "--", "gate"};
    for (int r = 0; r < 400; ++r) {
      std::string line;
      const int n = static_cast<int>(random() % 9);
      for (int w = 0; w < n; ++w) line += std::string(w ? " " : "") + words[random() % 8];
      texts.push_back(line);
    }
    rows = std::make_unique<Rows>(texts);
    for (size_t i = 0; i < entries; ++i) {
      const int32_t a = 1 + static_cast<int32_t>(random() % 400);
      const int32_t b = std::min<int32_t>(400, a + static_cast<int32_t>(random() % 3));
      const int16_t la = static_cast<int16_t>(texts[a - 1].size()), lb = static_cast<int16_t>(texts[b - 1].size());
      const int16_t s = la > 0 ? static_cast<int16_t>(random() % la) : 0;
      const int16_t e = static_cast<int16_t>(lb > 0 ? 1 + random() % lb : 1);
      Item item{static_cast<uint16_t>(1 + random() % 60000), Place{a, s, static_cast<int16_t>(s + 1)},
                Place{b, 0, a == b ? std::max(e, static_cast<int16_t>(s + 1)) : e}, std::string()};
      if (random() % 500 == 0) item.header = "\r\n\r\n--- value " + std::to_string(i) + " ---\r\n";
      items.push_back(item);
    }
  }
  std::string one_by_one(LineEnd e, const search::TextView& v) const {
    std::string out;
    for (const Item& item : items) out += item.header + one_entry(e, v, item.found, item.first, item.last);
    return out;
  }
  void list(search::EntryBatch& batch) const {
    for (const Item& item : items) {
      if (item.header.empty()) batch.add(item.found, item.first, item.last);
      else batch.add(item.found, item.first, item.last, item.header);
    }
  }
  size_t bound(const search::TextView& v) const {
    size_t n = 0;
    for (const Item& item : items) n += item.header.size() + search::entry_bound(v, item.first, item.last);
    return n;
  }
};

TEST(EntryBatch, MadeInPartsAsOneByOne) {
  // Enough entries for every helper thread to take a part, and a few.
  const size_t sizes[] = {0, 1, 5, 40000};
  for (size_t entries : sizes) {
    for (LineEnd e : kLineEnds) {
      SCOPED_TRACE(std::to_string(entries) + " entries, " + name_of(e));
      const Workload w(entries);
      const search::TextView v = w.rows->view(true);
      const std::string expected = w.one_by_one(e, v);
      search::EntryBatch batch(e);

      w.list(batch);
      std::string room(w.bound(v) + 1, '\0');
      const size_t made = batch.make(&room[0], v);
      EXPECT_TRUE(room.substr(0, made) == expected) << made << " bytes against " << expected.size();
      EXPECT_TRUE(batch.empty());

      // Behind the caller, into a buffer too small for them.
      w.list(batch);
      size_t size = 16;
      std::unique_ptr<char[]> grown(new char[size]);
      batch.start_make(grown, size, v);
      EXPECT_TRUE(batch.making());
      const size_t behind = batch.finish_make();
      EXPECT_FALSE(batch.making());
      ASSERT_EQ(behind, expected.size());
      EXPECT_GE(size, behind);
      EXPECT_TRUE(std::string(grown.get(), behind) == expected);

      // Behind the caller, the bytes taken in order as they are made: each
      // look gives more of them than the one before, until all are there.
      w.list(batch);
      std::fill(room.begin(), room.end(), '\0');
      batch.start_make_in_order(&room[0], v);
      std::string taken;
      for (size_t sent = 0;;) {
        const size_t made = batch.made_beyond(sent);
        ASSERT_GE(made, sent);
        if (made == sent) break;
        taken.append(room.data() + sent, made - sent);
        sent = made;
      }
      EXPECT_EQ(batch.finish_make(), expected.size());
      EXPECT_TRUE(batch.empty());
      EXPECT_TRUE(taken == expected) << taken.size() << " bytes taken against " << expected.size();

      // In one pass, each part into a buffer of its own: first with room
      // too small for most parts, then with the buffers kept from that.
      std::vector<search::EntryBatch::PartBuffer> buffers(search::EntryBatch::kMostParts);
      for (int round = 0; round < 2; ++round) {
        w.list(batch);
        batch.start_make_in_parts(buffers.data(), v, 64);
        const size_t n = batch.finish_make();
        std::string joined;
        for (unsigned p = 0; p < batch.parts(); ++p) joined.append(buffers[p].bytes.get(), buffers[p].used);
        ASSERT_EQ(n, joined.size()) << "round " << round;
        EXPECT_TRUE(joined == expected) << "round " << round << ": " << n << " bytes against " << expected.size();
      }

      // As runs of spans over an array of places: runs that go on from
      // the numbers before and runs that start afresh, a header before some.
      std::vector<Place> places;
      std::vector<search::PhraseSpan> spans;
      for (const Workload::Item& item : w.items) {
        spans.push_back(search::PhraseSpan{static_cast<uint32_t>(places.size()), static_cast<uint32_t>(places.size() + 1)});
        places.push_back(item.first);
        places.push_back(item.last);
      }
      for (size_t i = 0; i < w.items.size();) {
        size_t n = 1;
        while (i + n < w.items.size() && n < 50 && w.items[i + n].header.empty() && w.items[i + n].found == w.items[i].found + n) ++n;
        if (i % 3 == 0) n = std::min<size_t>(n, 1);
        batch.add_run(w.items[i].found, places.data(), spans.data() + i, n, w.items[i].header);
        i += n;
      }
      EXPECT_TRUE(entries == 0 || !batch.takes_entries());
      EXPECT_TRUE(batch.takes_runs_over(places.data()) || entries == 0);
      const size_t runs_made = batch.make(&room[0], v);
      EXPECT_TRUE(room.substr(0, runs_made) == expected) << runs_made << " bytes against " << expected.size();

      // The runs again, made in one pass into the parts' buffers.
      for (size_t i = 0; i < w.items.size(); ++i)
        batch.add_run(w.items[i].found, places.data(), spans.data() + i, 1, w.items[i].header);
      batch.start_make_in_parts(buffers.data(), v, 64);
      std::string joined;
      const size_t in_parts = batch.finish_make();
      for (unsigned p = 0; p < batch.parts(); ++p) joined.append(buffers[p].bytes.get(), buffers[p].used);
      EXPECT_EQ(in_parts, joined.size());
      EXPECT_TRUE(joined == expected) << in_parts << " bytes against " << expected.size();
    }
  }
}

TEST(EntryBatch, RunsNumberOnAcrossTheirEnds) {
  // Numbers go on from run to run and wrap after 65535, as the walk's do.
  const Rows text({"alpha beta", "gamma"});
  const search::TextView v = text.view(true);
  const std::vector<Place> places = {{1, 0, 5}, {1, 6, 10}, {2, 0, 5}};
  const std::vector<search::PhraseSpan> spans = {{0, 0}, {1, 1}, {2, 2}, {0, 2}};
  search::EntryBatch batch(LineEnd::crlf);
  batch.add_run(65534, places.data(), spans.data(), 1);
  batch.add_run(65535, places.data(), spans.data() + 1, 2);
  batch.add_run(7, places.data(), spans.data() + 3, 1, "\r\nHEADER\r\n");
  const std::string expected = one_entry<LineEnd::crlf>(v, 65534, places[0], places[0]) +
                               one_entry<LineEnd::crlf>(v, 65535, places[1], places[1]) +
                               one_entry<LineEnd::crlf>(v, 0, places[2], places[2]) + "\r\nHEADER\r\n" +
                               one_entry<LineEnd::crlf>(v, 7, places[0], places[2]);
  std::string room(4096, '\0');
  const size_t made = batch.make(&room[0], v);
  EXPECT_EQ(room.substr(0, made), expected);
}

}  // namespace
