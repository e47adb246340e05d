// The csv and json records of zephran search, made from the engine's phrase
// finder over a held text: every record's line, word number and
// phrase come from the valued words' places, so no line is walked again
// for a record. The records are made into pieces that the output writes
// behind while the next ones are made.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch/search_output.h"
#include "engine/letters.h"
#include "engine/phrases.h"
#include "engine/valued_text.h"
#include "platform/workers.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "engine/text/charset.h"

namespace batch {

namespace {

// A code of the character set as it goes into a record: its UTF-8 bytes,
// escaped for the format.
struct Encoded {
  uint8_t n = 0;
  char bytes[7] = {};
};

void make_table(Encoded* table, bool json, core::Charset charset) {
  for (int c = 0; c < 256; ++c) {
    std::string out;
    const char code = static_cast<char>(c);
    if (json && (c == '"' || c == '\\')) {
      out = {'\\', code};
    } else if (json && c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out = escaped;
    } else if (!json && c == '"') {
      out = "\"\"";
    } else {
      text::append_utf8(out, &code, 1, charset);
    }
    table[c].n = static_cast<uint8_t>(out.size());
    std::memcpy(table[c].bytes, out.data(), out.size());
  }
}

char* put_u64(char* p, uint64_t n) {
  char digits[24];
  char* q = digits + sizeof digits;
  do {
    *--q = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const size_t len = static_cast<size_t>(digits + sizeof digits - q);
  std::memcpy(p, q, len);
  return p + len;
}

using PartBuffer = search::PieceRing::PartBuffer;

// Room in a part's buffer for n more bytes at p (which moves with the
// buffer); the buffer is kept from piece to piece.
void room(PartBuffer& b, char*& p, size_t n) {
  const size_t at = static_cast<size_t>(p - b.bytes.get());
  if (at + n <= b.room) return;
  const size_t grown = std::max(b.room + b.room / 2, at + n + (size_t{1} << 16));
  std::unique_ptr<char[]> bytes(new char[grown]);
  if (at != 0) std::memcpy(bytes.get(), b.bytes.get(), at);
  b.bytes = std::move(bytes);
  b.room = grown;
  p = b.bytes.get() + at;
}

// The records of the phrases found: the phrases are listed a batch at a
// time, and each batch is made into records by the helper threads (a part
// each, into a buffer of its own, in the report pipeline's ring of pieces)
// while the finder goes on; a made batch is written behind from its
// buffers as one piece.
class RecordSink final : public engine::PhraseSink {
 public:
  RecordSink(const Options& o, core::Charset charset, Output& out, const engine::ValuedText& text,
             const std::vector<std::string_view>& lines, const std::vector<uint32_t>& file_lines,
             const std::string& name, const TextLabels* labels, bool csv_refs, uint64_t& records, Progress& progress)
      : sink_(o, out),
        ring_(sink_),
        progress_(progress),
        name_(name),
        text_(text),
        lines_(lines),
        json_(o.format == Format::json),
        csv_refs_(csv_refs),
        records_(records),
        parts_(std::min<unsigned>(std::max(1u, platform::parallel_parts_behind()), kMostParts)) {
    make_table(table_, json_, charset);
    // The bytes a word takes in a record, with the blanks after it.
    size_t encoded = 0;
    for (std::string_view line : lines)
      for (char c : line) encoded += table_[static_cast<uint8_t>(c)].n;
    bytes_per_word_ = text.words.empty() ? 0.0 : static_cast<double>(encoded) / static_cast<double>(text.words.size());
    // A record's word is counted from the first word of its file line: a
    // line longer than a stored line is stored in pieces.
    line_first_word_.reserve(text.verses.size());
    for (size_t n = 0; n < text.verses.size(); ++n) {
      const bool piece =
          n > 0 && file_line(file_lines, static_cast<int32_t>(n + 1)) == file_line(file_lines, static_cast<int32_t>(n));
      line_first_word_.push_back(piece ? line_first_word_.back() : text.verses[n].first_word);
    }
    if (json_) {
      append_json_string(file_, name_as_utf8(name));
      file_ = "{\"file\": " + file_ + ", \"line\": ";
    } else {
      append_csv_field(file_, name_as_utf8(name));
      file_ += ',';
    }
    // The file's line of each stored line (a long one is stored in pieces).
    file_line_.reserve(lines.size());
    for (size_t n = 0; n < lines.size(); ++n) file_line_.push_back(file_line(file_lines, static_cast<int32_t>(n + 1)));
    if (labels != nullptr && labels->labelled) {
      // Each line's reference escaped once (stored line n is line n - 1 here).
      refs_.resize(lines.size());
      for (size_t n = 0; n < lines.size() && n + 1 < labels->refs.size(); ++n) {
        for (char c : labels->refs[n + 1]) {
          const Encoded& e = table_[static_cast<uint8_t>(c)];
          refs_[n].append(e.bytes, e.n);
        }
      }
    }
    listed_.reserve(kBatch);
    made_.reserve(kBatch);
  }
  RecordSink(const RecordSink&) = delete;
  RecordSink& operator=(const RecordSink&) = delete;
  ~RecordSink() { ring_.finish(); }

  // A batch holds kBatch phrases, or fewer long ones: about kBatchBytes of
  // records, judged from the words of each phrase alone (the text of a
  // phrase far away is not looked at here).
  // The phrases go into the list a stretch at a time: the helper threads
  // read the fields beside it for every record they make.
  bool take(const engine::Phrase* phrases, size_t n) override {
    size_t bytes = listed_bytes_, from = 0;
    size_t room = kBatch - listed_.size();
    for (size_t i = 0; i < n; ++i) {
      bytes += kRecordBytes + static_cast<size_t>(static_cast<double>(phrases[i].words) * bytes_per_word_);
      if (i + 1 - from < room && bytes < kBatchBytes) continue;
      listed_.insert(listed_.end(), phrases + from, phrases + i + 1);
      from = i + 1;
      if (!hand_over_listed()) return false;
      bytes = 0;
      room = kBatch;
    }
    listed_.insert(listed_.end(), phrases + from, phrases + n);
    listed_bytes_ = bytes;
    return true;
  }
  // The last records made and written.
  bool finish() { return hand_over_listed() && hand_over_made() && sink_.wait(0); }

 private:
  static constexpr size_t kBatch = size_t{1} << 16;
  static constexpr size_t kBatchBytes = size_t{6} << 20;
  static constexpr size_t kRecordBytes = 96;  // a record's fields and escapes, about
  static constexpr unsigned kMostParts = search::PieceRing::kMostParts;

  // The batch being made is waited for and goes to the output.
  bool hand_over_made() {
    if (!making_) return !ring_.failed();
    making_ = false;
    return ring_.hand_over(parts_, false, static_cast<uint32_t>(made_.size()));
  }

  // The batch made before goes out, and the listed one begins to be made
  // once the piece made in its place of the ring before was written.
  bool hand_over_listed() {
    if (!hand_over_made()) return false;
    if (listed_.empty()) return true;
    if (ring_.next_piece() == nullptr) return false;
    listed_.swap(made_);
    listed_.clear();
    listed_bytes_ = 0;
    made_first_ = records_;
    records_ += made_.size();
    // The line is only made for a terminal that shows it.
    if (progress_.on)
      progress_.show("zephran search: " + name_ + ": value " + std::to_string(made_.back().value) + ", " +
                     std::to_string(records_) + " phrases");
    making_ = true;
    ring_.start(parts_, [](void* context, unsigned part, PartBuffer& b) { static_cast<RecordSink*>(context)->make_part(part, b); },
                this);
    return true;
  }

  // Part k of the batch being made, into its buffer.
  void make_part(unsigned k, PartBuffer& b) {
    const size_t n = made_.size();
    const engine::Phrase* const made = made_.data();
    const size_t from = n * k / parts_, to = n * (k + 1) / parts_;
    const uint64_t first = made_first_;
    if (b.bytes == nullptr) {
      b.bytes.reset(new char[size_t{1} << 18]);
      b.room = size_t{1} << 18;
    }
    char* p = b.bytes.get();
    // Phrases come by value, so each lies somewhere else in the text: the
    // words of the phrases a few ahead, and the text of those nearer, are
    // fetched while a record is made.
    constexpr size_t kWordsAhead = 16, kTextAhead = 8;
    const engine::Word* words = text_.words.data();
    for (size_t i = from; i < to; ++i) {
      if (i + kWordsAhead < to) {
        const engine::Phrase& ahead = made[i + kWordsAhead];
        __builtin_prefetch(words + ahead.first_word);
        __builtin_prefetch(words + ahead.first_word + ahead.words - 1);
      }
      if (i + kTextAhead < to) {
        const engine::Word& w = words[made[i + kTextAhead].first_word];
        const char* at = lines_[w.line].data() + w.column;
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
        __builtin_prefetch(line_first_word_.data() + w.line);
        __builtin_prefetch(file_line_.data() + w.line);
      }
      put(b, p, made[i], first + i);
    }
    b.used = static_cast<size_t>(p - b.bytes.get());
  }

  // The bytes of codes [from, to) of a line, encoded.
  void put_codes(char*& p, const char* from, const char* to) const {
    for (const char* c = from; c < to; ++c) {
      const Encoded& e = table_[static_cast<uint8_t>(*c)];
      std::memcpy(p, e.bytes, sizeof e.bytes);
      p += e.n;
    }
  }

  // The record of a phrase, the index-th of the run.
  void put(PartBuffer& b, char*& p, const engine::Phrase& ph, uint64_t index) const {
    const engine::Word& first = text_.words[ph.first_word];
    const engine::Word& last = text_.words[ph.first_word + ph.words - 1];
    // Most phrases lie in one line; the bound counts every code of the
    // lines at its most (6 bytes each, plus 1 of the copy's slack).
    size_t codes = 0;
    if (first.line == last.line) {
      codes = last.column + last.length - first.column;
    } else {
      codes = lines_[first.line].size() - first.column + last.column + last.length;
      for (uint32_t l = first.line + 1; l < last.line; ++l) codes += lines_[l].size();
    }
    size_t bound = file_.size() + 160 + codes * 7;
    if (!refs_.empty()) bound += refs_[first.line].size() + refs_[last.line].size();
    room(b, p, bound);
    const uint32_t word = ph.first_word - line_first_word_[first.line] + 1;
    if (json_) {
      if (index != 0) {
        std::memcpy(p, ",\n", 2);
        p += 2;
      }
      put_text(p, file_);
      p = put_u64(p, file_line_[first.line]);
      put_text(p, ", \"word\": ");
      p = put_u64(p, word);
      put_text(p, ", \"words\": ");
      p = put_u64(p, ph.words);
      put_text(p, ", \"value\": ");
      p = put_u64(p, ph.value);
      put_text(p, ", \"phrase\": \"");
    } else {
      put_text(p, file_);
      p = put_u64(p, file_line_[first.line]);
      *p++ = ',';
      p = put_u64(p, word);
      *p++ = ',';
      p = put_u64(p, ph.words);
      *p++ = ',';
      p = put_u64(p, ph.value);
      put_text(p, ",\"");
    }
    const char* line = lines_[first.line].data();
    if (first.line == last.line) {
      put_codes(p, line + first.column, line + last.column + last.length);
    } else {
      put_codes(p, line + first.column, line + lines_[first.line].size());
      for (uint32_t l = first.line + 1; l < last.line; ++l)
        put_codes(p, lines_[l].data(), lines_[l].data() + lines_[l].size());
      put_codes(p, lines_[last.line].data(), lines_[last.line].data() + last.column + last.length);
    }
    *p++ = '"';
    if (json_) {
      if (!refs_.empty()) {
        put_text(p, ", \"ref\": \"");
        put_text(p, refs_[first.line]);
        put_text(p, "\", \"end_ref\": \"");
        put_text(p, refs_[last.line]);
        *p++ = '"';
      }
      *p++ = '}';
    } else {
      if (csv_refs_) {
        *p++ = ',';
        if (!refs_.empty()) {
          *p++ = '"';
          put_text(p, refs_[first.line]);
          *p++ = '"';
        }
        *p++ = ',';
        if (!refs_.empty()) {
          *p++ = '"';
          put_text(p, refs_[last.line]);
          *p++ = '"';
        }
      }
      *p++ = '\n';
    }
  }

  static void put_text(char*& p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  }

  OutputSink sink_;
  search::PieceRing ring_;
  Progress& progress_;
  const std::string name_;
  const engine::ValuedText& text_;
  const std::vector<std::string_view>& lines_;
  const bool json_;
  const bool csv_refs_;
  uint64_t& records_;
  const unsigned parts_;
  Encoded table_[256];
  std::string file_;
  std::vector<std::string> refs_;          // by line, escaped; empty when unlabelled
  std::vector<uint32_t> line_first_word_;  // by line: the first valued word of its file line
  std::vector<uint32_t> file_line_;        // by line: the line of the file it is on
  std::vector<engine::Phrase> made_;
  double bytes_per_word_ = 0;
  // What the finder's thread writes as it lists phrases, on a cache line of
  // its own away from what the helpers read.
  alignas(64) std::vector<engine::Phrase> listed_;
  size_t listed_bytes_ = 0;  // about the bytes of the listed phrases' records
  uint64_t made_first_ = 0;  // the run's index of made_'s first record
  bool making_ = false;
};

// The phrases in the phrase report's entries: each word's place on the
// rows of the text's buffer.
class EntrySink final : public engine::PhraseSink {
 public:
  EntrySink(PhraseOutput& report, const text::TextBuffer& buffer, const engine::ValuedText& text)
      : report_(report), buffer_(buffer), text_(text) {
    const text::TextBuffer& b = buffer_;
    first_row_.assign(static_cast<size_t>(b.line_count) + 2, 0);
    for (int32_t r = b.row_limit - 1; r >= 1; --r) first_row_[static_cast<size_t>(b.rows[r].line)] = r;
  }
  bool take(const engine::Phrase* phrases, size_t n) override {
    for (size_t i = 0; i < n; ++i) {
      const engine::Phrase& ph = phrases[i];
      const bool header = !started_ || ph.value != value_;
      if (header) found_ = 0;
      started_ = true;
      value_ = ph.value;
      ++found_;
      const engine::Word& a = text_.words[ph.first_word];
      const engine::Word& z = text_.words[ph.first_word + ph.words - 1];
      search::Place first = place(a.line, a.column);
      const search::Place first_end = place(a.line, a.column + a.length - 1);
      first.end = static_cast<int16_t>(first_end.row == first.row ? first_end.start + 1 : first.start + 1);
      search::Place last = place(z.line, z.column);
      const search::Place last_end = place(z.line, z.column + z.length - 1);
      if (last_end.row != last.row) last.start = 0;
      last.row = last_end.row;
      last.end = static_cast<int16_t>(last_end.start + 1);
      if (!report_.write_phrase(static_cast<uint16_t>(ph.value), found_, header, first, last)) return false;
    }
    return true;
  }

 private:
  // The row and column of a character of a line (from 0).
  search::Place place(uint32_t line, uint32_t column) const {
    const text::TextBuffer& b = buffer_;
    const uint32_t number = line + 1;
    const char* text = b.text_lines[number];
    int32_t r = first_row_[number];
    while (r + 1 < b.row_limit && b.rows[r + 1].line == static_cast<int32_t>(number) &&
           static_cast<uint32_t>(b.rows[r + 1].text - text) <= column)
      ++r;
    search::Place p;
    p.row = r;
    p.start = static_cast<int16_t>(column - static_cast<uint32_t>(b.rows[r].text - text));
    return p;
  }

  PhraseOutput& report_;
  const text::TextBuffer& buffer_;
  const engine::ValuedText& text_;
  std::vector<int32_t> first_row_;
  bool started_ = false;
  uint64_t value_ = 0;
  uint16_t found_ = 0;
};

}  // namespace

void value_buffer(const Session& s, const HeldText& t, EngineText& e) {
  const text::TextBuffer& b = t.buffer;
  const TextLabels* labels = &t.labels;
  e.lines.clear();
  for (int32_t n = 1; n < b.line_count; ++n) e.lines.emplace_back(b.text_lines[n]);
  const text::ValueTables& v = s.values;
  const engine::LetterTable table = engine::letters_from_cypher(v.char_value, v.word_char);
  std::vector<std::string_view> refs;
  if (labels != nullptr && labels->labelled) {
    for (size_t n = 1; n <= e.lines.size() && n < labels->refs.size(); ++n) refs.emplace_back(labels->refs[n]);
    refs.resize(e.lines.size());
  }
  e.text = engine::value_lines(e.lines, table, refs.empty() ? nullptr : &refs);
}

bool walk_matches_engine(const Session& s, const HeldText& t, const EngineText& e) {
  // A word of 32768 or more counts below 0 in the walk's totals.
  for (const engine::Word& w : e.text.words)
    if (w.value >= 32768) return false;
  // A row that ends inside a word splits the word for the walk.
  const text::TextBuffer& b = t.buffer;
  const uint16_t* word = s.values.word_char;
  for (int32_t r = 1; r + 1 < b.row_limit; ++r) {
    const text::Row& w = b.rows[r];
    if (w.length <= 0 || b.rows[r + 1].line != w.line) continue;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(w.text);
    if (word[t[w.length - 1]] != 0 && word[t[w.length]] != 0) return false;
  }
  return true;
}

bool write_engine_records(const Options& o, const Session& s, Output& out, const HeldText& t, const EngineText& e,
                          const std::string& name, bool csv_refs, uint64_t& records, Progress& progress) {
  RecordSink sink(o, s.charset, out, e.text, e.lines, t.file_lines, name, &t.labels, csv_refs, records, progress);
  const engine::Runs runs = engine::make_runs(e.text, o.scope);
  return engine::find_phrases(runs, o.first_value, o.last_value, sink) && sink.finish();
}

bool write_engine_entries(const Options& o, PhraseOutput& report, const HeldText& t, const EngineText& e) {
  EntrySink sink(report, t.buffer, e.text);
  const engine::Runs runs = engine::make_runs(e.text, o.scope);
  return engine::find_phrases(runs, o.first_value, o.last_value, sink);
}

}  // namespace batch
