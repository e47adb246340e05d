// Two phrase searches at once, on two threads, each over a text of its own
// in a buffer of its own under value tables of its own, through the report
// pipeline into a sink of its own: each report is its own search's, byte
// for byte, however the two share the helper threads and the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/search/phrase_walk.h"
#include "engine/search/report_pipeline.h"
#include "engine/search/report_text.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "platform/platform.h"
#include "platform/workers.h"
#include "support/phrase_report.h"

namespace {

using phrase_report::entry;
using phrase_report::header;

// Letters valued by their place in the alphabet, or every letter 1.
text::ValueTables tables(bool ordinal) {
  text::ValueTables t;
  for (int i = 0; i < 26; ++i) {
    const uint16_t v = ordinal ? static_cast<uint16_t>(i + 1) : 1;
    t.char_value['a' + i] = t.char_value['A' + i] = v;
    t.word_char['a' + i] = t.word_char['A' + i] = 1;
  }
  return t;
}

// A text buffer of its own, a row a line (each line shorter than a row),
// ended by an empty line and its empty row.
struct OwnText {
  std::vector<std::string> lines;
  std::vector<char*> line_table;
  std::vector<text::Row> rows;
  text::TextBuffer buffer;
  size_t longest = 0;

  explicit OwnText(const std::vector<std::string>& text) : lines(text) {
    lines.emplace_back();
    line_table.push_back(nullptr);
    rows.emplace_back();
    for (size_t n = 0; n < lines.size(); ++n) {
      line_table.push_back(lines[n].data());
      text::Row r;
      r.text = lines[n].c_str();
      r.length = static_cast<int16_t>(lines[n].size());
      r.line = static_cast<int32_t>(n + 1);
      rows.push_back(r);
      longest = std::max(longest, lines[n].size());
    }
    buffer.text_lines = line_table.data();
    buffer.line_count = static_cast<int32_t>(line_table.size());
    buffer.rows = rows.data();
    buffer.row_limit = static_cast<int32_t>(rows.size() - 1);
    buffer.fit_rows = false;
  }
  OwnText(const OwnText&) = delete;
  OwnText& operator=(const OwnText&) = delete;
};

// A collecting sink: every piece appended as it comes.
struct StringSink : search::ReportSink {
  std::string bytes;
  bool put(const char* b, size_t n, uint32_t) override {
    bytes.append(b, n);
    return true;
  }
  bool put_behind(std::vector<search::PieceStretch> piece, uint32_t) override {
    for (const search::PieceStretch& s : piece) bytes.append(s.bytes, s.n);
    return true;
  }
  bool wait(size_t) override { return true; }
};

struct Search {
  std::vector<std::string> text;
  bool ordinal;
  const char* name;
  const char* value_set;
  int32_t cypher;
  uint16_t first, last;
  std::string expected;
  uint32_t phrases;
};

}  // namespace

TEST(TwoSearches, AtOnceEachItsOwnReport) {
  // "ab ba" / "cab" with a=1, b=2, c=3: ab 3, ba 3, cab 6, and "ab ba" 6.
  const std::string a_line3 = "Phrase Value = 3     Cypher Number = 6    Text = A.TXT";
  const std::string a_line6 = "Phrase Value = 6     Cypher Number = 6    Text = A.TXT";
  Search a{{"ab ba", "cab"}, true, "A.TXT", nullptr, 6, 3, 6,
           header(a_line3) + entry("(1) - [1]", {"ab"}) + entry("(2) - [1]", {"ba"}) + header(a_line6) +
               entry("(1) - [1]", {"ab ba"}) + entry("(2) - [2]", {"cab"}),
           4};
  // "the cat" / "sat on" / "the mat", each letter 1: on 2, the other words
  // 3; 5 is "sat on" and "on the" (over the line end), 6 "the cat", "cat
  // sat" and "the mat"; nothing totals 4.
  auto b_line = [](int v) {
    return "Phrase Value = " + std::to_string(v) + "     Value Set = LETTERS    Text = B.TXT";
  };
  Search b{{"the cat", "sat on", "the mat"}, false, "B.TXT", "LETTERS", 0, 2, 6,
           header(b_line(2)) + entry("(1) - [2]", {"on"}) + header(b_line(3)) + entry("(1) - [1]", {"the"}) +
               entry("(2) - [1]", {"cat"}) + entry("(3) - [2]", {"sat"}) + entry("(4) - [3]", {"the"}) +
               entry("(5) - [3]", {"mat"}) + header(b_line(5)) + entry("(1) - [2]", {"sat on"}) +
               entry("(2) - [2]", {"on", "the"}) + header(b_line(6)) + entry("(1) - [1]", {"the cat"}) +
               entry("(2) - [1]", {"cat", "sat"}) + entry("(3) - [3]", {"the mat"}),
           11};

  platform::start_helpers();
  constexpr int kRounds = 2000;
  std::atomic<int> ready{0};
  std::atomic<int> wrong[2] = {};
  std::string last_report[2];
  auto run = [&](int who, const Search& s) {
    const text::ValueTables t = tables(s.ordinal);
    OwnText own(s.text);
    const text::TextBuffer& buffer = own.buffer;
    size_t bytes = 0;
    for (const std::string& line : s.text) bytes += line.size() + 1;
    search::KeptChain kept;
    // Both searches start together and run side by side.
    ++ready;
    while (ready.load() < 2) std::this_thread::yield();
    for (int round = 0; round < kRounds; ++round) {
      StringSink sink;
      search::PartsReport report(sink);
      search::PartsReport::Text text;
      text.view = search::text_view(buffer, t.word_char);
      text.longest_row = own.longest;
      text.name = s.name;
      text.value_set = s.value_set;
      text.cypher_number = s.cypher;
      text.bytes = bytes;
      report.start_text(text);
      const search::WalkInput input{buffer, t, nullptr, nullptr, &kept};
      const search::WalkResult result = search::walk_phrases(input, s.first, s.last, report);
      if (result.end != search::WalkEnd::finished || result.grand_total != s.phrases || !report.finish_text() ||
          sink.bytes != s.expected) {
        ++wrong[who];
        last_report[who] = sink.bytes;
      }
    }
    search::drop_chain(kept);
  };
  std::thread one(run, 0, std::cref(a));
  std::thread two(run, 1, std::cref(b));
  one.join();
  two.join();
  EXPECT_EQ(wrong[0].load(), 0) << last_report[0];
  EXPECT_EQ(wrong[1].load(), 0) << last_report[1];
}
