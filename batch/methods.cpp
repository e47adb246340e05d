// The subcommands under methods: zephran methods (the table), zephran value
// and zephran search under several methods at once or under one the
// workbench's 16-bit tables do not hold (a word rule, letters beyond 16
// bits). Those are counted by the engine: 64-bit totals, each method's
// rule, each method in the character set that holds its letters. A method
// the workbench's tables hold is searched for a phr report by the phrase
// walk, byte for byte as on its own.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_internal.h"
#include "batch/search_output.h"
#include "engine/cypher/value_sets.h"
#include "engine/methods.h"
#include "engine/phrases.h"
#include "engine/valued_text.h"
#include "platform/platform.h"
#include "engine/search/phrase_walk.h"
#include "engine/search/report_text.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace batch {

// The texts of zephran value: each TEXT, then (for - or none) each line of
// standard input.
bool value_texts(const Options& o, std::vector<std::string>& texts) {
  bool from_input = o.inputs.empty();
  for (const std::string& a : o.inputs) {
    if (a == "-") from_input = true;
    else texts.push_back(a);
  }
  if (!from_input) return true;
  std::string bytes;
  if (!read_text(o, "-", bytes)) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    texts.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The built-in names --values takes for a group of methods.
bool group_of(const std::string& name, std::vector<std::string>& names) {
  const std::string n = lower(name);
  for (const engine::Method& m : engine::builtin_methods()) {
    const std::string script = lower(engine::script_title(m.script));
    if (n == "all" || n == "all-" + script) names.push_back(m.name);
  }
  return !names.empty();
}

// The tables of the cypher state as every subcommand starts from them.
// Control codes are blanks in a stored line.
std::string blanked(std::string s) {
  for (char& c : s)
    if (static_cast<uint8_t>(c) < 32) c = ' ';
  return s;
}

// A text's codes in the character set as a stored line holds them; utf8
// tells whether the text was read from UTF-8, unheld counts the characters
// the set lacks. starts holds where each of the pieces the text buffer
// would store it in begins (a line feed ends one, and so do kMaxStoredLine
// characters), so that a word ends with its piece here too.
std::string stored_codes(const std::string& given, core::Charset charset, bool& utf8, uint32_t& unheld,
                         std::vector<size_t>& starts) {
  text::Utf8Conversion conversion = text::convert_utf8(given.data(), given.size(), charset);
  utf8 = conversion.converted;
  unheld += conversion.placeholders;
  const std::string codes = conversion.converted ? std::move(conversion.bytes) : given;
  starts.clear();
  for (size_t at = 0; at < codes.size();) {
    size_t n = std::min(codes.size() - at, static_cast<size_t>(text::kMaxStoredLine));
    const void* feed = std::memchr(codes.data() + at, '\n', n);
    if (feed != nullptr) n = static_cast<size_t>(static_cast<const char*>(feed) - (codes.data() + at)) + 1;
    starts.push_back(at);
    at += n;
  }
  return blanked(codes);
}


}  // namespace

bool resolve_methods(Options& o) {
  if (o.value_set.empty()) return true;
  std::vector<std::string> names;
  if (group_of(o.value_set, names)) {
    o.several_methods = true;
  } else {
    o.several_methods = o.value_set.find(',') != std::string::npos;
    size_t at = 0;
    for (;;) {
      const size_t comma = o.value_set.find(',', at);
      std::string name = o.value_set.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      while (!name.empty() && name.front() == ' ') name.erase(0, 1);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name.empty()) {
        fail(o, "The list of --values \"" + o.value_set + "\" holds an empty name");
        return false;
      }
      std::vector<std::string> group;
      if (group_of(name, group)) {
        o.several_methods = true;
        names.insert(names.end(), group.begin(), group.end());
      } else {
        names.push_back(name);
      }
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  for (const std::string& name : names) {
    const cypher::SetRead read = cypher::find_value_set(name, kHomeDirectory);
    if (read.fault != cypher::SetFault::none) {
      fail(o, value_set_fault(name, read));
      return false;
    }
    o.methods.push_back(read.set);
  }
  return true;
}

core::Charset charset_for(const Options& o, const cypher::ValueSet& set) {
  if (o.charset_given) return o.charset;
  core::Charset best = core::Charset::latin;
  int placed = -1;
  for (core::Charset cs : {core::Charset::latin, core::Charset::hebrew, core::Charset::greek}) {
    const int n = cypher::value_set_placement(set, cs).placed;
    if (n > placed) {
      placed = n;
      best = cs;
    }
  }
  return best;
}

bool needs_methods_path(const Options& o) {
  if (o.methods.empty()) return false;
  return o.several_methods || o.explain || !cypher::set_fits_16_bits(o.methods.front()) ||
         o.wide_last > kLargestValue;
}

// ---------------------------------------------------------------- methods

int run_methods(const Options& o) {
  std::string out;
  if (o.inputs.empty()) {
    for (const engine::Method& m : engine::builtin_methods()) {
      std::string line = m.name;
      line.resize(std::max<size_t>(27, line.size() + 1), ' ');
      line += engine::script_title(m.script);
      line.resize(std::max<size_t>(36, line.size() + 1), ' ');
      line += m.title;
      if (m.rule != engine::WordRule::none) line += std::string(" (rule ") + engine::rule_name(m.rule) + ")";
      out += line + '\n';
    }
  } else {
    const cypher::SetRead read = cypher::find_value_set(o.inputs.front(), kHomeDirectory);
    if (read.fault != cypher::SetFault::none) {
      fail(o, value_set_fault(o.inputs.front(), read));
      return kFileError;
    }
    const engine::Method m = cypher::method_of(read.set);
    out += m.name + ": " + m.title + " (" + engine::script_title(m.script) + ")\n";
    if (!read.set.base.empty()) out += "Starts from: " + read.set.base + "\n";
    if (!m.description.empty()) out += m.description + "\n";
    out += std::string("Word rule: ") + engine::rule_name(m.rule) + " - " + engine::rule_description(m.rule) + "\n";
    for (const engine::MethodLetter& l : m.letters) {
      std::string letter;
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(l.character));
      const char32_t c = l.character;
      if (c < 0x80) {
        letter += static_cast<char>(c);
      } else if (c < 0x800) {
        letter += static_cast<char>(0xC0 | (c >> 6));
        letter += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        letter += static_cast<char>(0xE0 | (c >> 12));
        letter += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        letter += static_cast<char>(0x80 | (c & 0x3F));
      }
      out += letter + '\t' + code + '\t' + std::to_string(l.value) + '\n';
    }
  }
  Output output;
  if (!output.open(o) || !output.write(o, out)) return kFileError;
  return output.commit(o) ? 0 : kFileError;
}

// ---------------------------------------------------------------- value

int run_value_methods(const Options& o, Session& s) {
  struct Counted {
    core::Charset charset;
    engine::LetterTable table;
  };
  std::vector<Counted> counted;
  if (o.methods.empty()) {
    // --explain under a cypher: its tables as the workbench holds them, a
    // word's sum wrapping at 16 bits.
    if (!set_values(o, s)) return kFileError;
    const text::ValueTables& t = s.values;
    counted.push_back({s.charset, engine::letters_from_cypher(t.char_value, t.word_char)});
  } else {
    start_values(o, s);
  }
  std::vector<std::string> texts;
  if (!value_texts(o, texts)) return kFileError;
  for (const cypher::ValueSet& set : o.methods) {
    const core::Charset cs = charset_for(o, set);
    counted.push_back({cs, cypher::letters_of_set(set, cs, o.hyphen)});
  }
  Output out;
  if (!out.open(o)) return kFileError;
  const bool several = o.several_methods;
  std::string all;
  if (o.format == Format::json) all = "[\n";
  if (o.format == Format::csv)
    all = std::string(several ? "method," : "") + (o.words ? "text,total,words\n" : "text,total\n");
  size_t records = 0, record_count = texts.size() * counted.size();
  std::vector<uint32_t> unheld(counted.size(), 0);
  for (const std::string& given : texts) {
    for (size_t k = 0; k < counted.size(); ++k) {
      const Counted& c = counted[k];
      bool from_utf8 = false;
      std::vector<size_t> starts;
      const std::string stored = stored_codes(given, c.charset, from_utf8, unheld[k], starts);
      std::vector<std::string_view> lines;
      for (size_t p = 0; p < starts.size(); ++p) {
        const size_t end = p + 1 < starts.size() ? starts[p + 1] : stored.size();
        lines.emplace_back(stored.data() + starts[p], end - starts[p]);
      }
      engine::ValuedText valued = engine::value_lines(lines, c.table);
      // Columns from the start of the text.
      for (engine::Word& w : valued.words) w.column += static_cast<uint32_t>(starts[w.line]);
      uint64_t total = 0;
      for (const engine::Word& w : valued.words) total += w.value;
      // Several methods show the text as it was given, whatever character
      // set each counts it in.
      std::string utf8;
      if (several && from_utf8) utf8 = blanked(given);
      else text::append_utf8(utf8, stored.data(), stored.size(), c.charset);
      auto word_text = [&](const engine::Word& w) {
        std::string s;
        text::append_utf8(s, stored.data() + w.column, w.length, c.charset);
        return s;
      };
      const std::string name = o.methods.empty() ? std::string() : o.methods[k].name;
      std::string r;
      if (o.format == Format::csv) {
        if (several) {
          append_csv_field(r, name);
          r += ',';
        }
        append_csv_field(r, utf8);
        r += ',' + std::to_string(total);
        if (o.words) {
          std::string list;
          for (const engine::Word& w : valued.words)
            list += (list.empty() ? "" : " ") + word_text(w) + '=' + std::to_string(w.value);
          r += ',';
          append_csv_field(r, list);
        }
      } else if (o.format == Format::json) {
        r += "{";
        if (several) {
          r += "\"method\": ";
          append_json_string(r, name);
          r += ", ";
        }
        r += "\"text\": ";
        append_json_string(r, utf8);
        r += ", \"total\": " + std::to_string(total);
        if (o.words) {
          r += ", \"words\": [";
          for (size_t i = 0; i < valued.words.size(); ++i) {
            r += i == 0 ? "{\"word\": " : ", {\"word\": ";
            append_json_string(r, word_text(valued.words[i]));
            r += ", \"value\": " + std::to_string(valued.words[i].value) + "}";
          }
          r += "]";
        }
        r += "}";
        if (++records < record_count) r += ',';
      } else {
        if (several) r += name + '\t';
        r += std::to_string(total) + '\t' + utf8;
        if (o.words) {
          r += '\t';
          for (size_t i = 0; i < valued.words.size(); ++i)
            r += (i > 0 ? " " : "") + word_text(valued.words[i]) + '=' + std::to_string(valued.words[i].value);
        }
        if (o.explain) {
          // Each word: its letters and their values, then the rule's steps.
          for (const engine::Word& w : valued.words) {
            r += "\n  " + word_text(w) + " =";
            std::vector<uint32_t> values;
            for (uint32_t i = 0; i < w.length; ++i) {
              const uint8_t code = static_cast<uint8_t>(stored[w.column + i]);
              const uint32_t v = c.table.value[code];
              if (v == 0) continue;
              values.push_back(v);
              r += ' ';
              text::append_utf8(r, code, c.charset);
              r += std::to_string(v);
            }
            r += "; " + engine::rule_steps(c.table.rule, values);
          }
        }
      }
      all += r + '\n';
    }
  }
  if (o.format == Format::json) all += "]\n";
  // Once for all the texts, and for each character set the methods use.
  std::vector<bool> told(3, false);
  for (size_t k = 0; k < counted.size(); ++k) {
    const size_t set = static_cast<size_t>(counted[k].charset);
    if (set >= told.size() || told[set]) continue;
    told[set] = true;
    uint32_t most = 0;
    for (size_t j = 0; j < counted.size(); ++j)
      if (counted[j].charset == counted[k].charset) most = std::max(most, unheld[j]);
    tell_unheld(o, counted[k].charset, "", most, texts.size() == 1 ? "the text" : "the texts");
  }
  if (!out.write(o, all)) return kFileError;
  return out.commit(o) ? 0 : kFileError;
}

// ---------------------------------------------------------------- search

namespace {

// The input bytes of the texts a search under several methods keeps loaded,
// the one it searches among them (each load holds the text's stored lines
// and its rows); the one it searches is kept whatever its size.
constexpr size_t kHeldBytes = size_t{64} << 20;

// The phrases the engine finds, written as csv or json records or as the
// phrase report's entries, from the rows of a held text.
class MethodSink : public engine::PhraseSink {
 public:
  MethodSink(const Options& o, const Session& s, Output& out, const HeldText& held, const engine::ValuedText& text,
             const std::string& file, const std::string& method, uint64_t& records)
      : o_(o),
        session_(s),
        out_(out),
        held_(held),
        text_(text),
        file_(file),
        file_utf8_(name_as_utf8(file)),
        method_(method),
        records_(records) {
    // Each word's number among the valued words of its file line, from 1.
    ordinal_.resize(text.words.size());
    uint32_t line = 0;
    uint32_t n = 0;
    for (size_t i = 0; i < text.words.size(); ++i) {
      const uint32_t l =
          file_line(held.file_lines, held.buffer.rows[static_cast<int32_t>(text.words[i].line) + 1].line);
      n = l == line ? n + 1 : 1;
      line = l;
      ordinal_[i] = n;
    }
    view_ = search::text_view(held.buffer, s.values.word_char);
    utf8_ = held.buffer.from_utf8;
  }

  bool take(const engine::Phrase* phrases, size_t n) override {
    for (size_t i = 0; i < n; ++i) {
      const engine::Phrase& p = phrases[i];
      const engine::Word& a = text_.words[p.first_word];
      const engine::Word& b = text_.words[p.first_word + p.words - 1];
      const search::Place first{static_cast<int32_t>(a.line) + 1, static_cast<int16_t>(a.column),
                                static_cast<int16_t>(a.column + a.length)};
      const search::Place last{static_cast<int32_t>(b.line) + 1, static_cast<int16_t>(b.column),
                               static_cast<int16_t>(b.column + b.length)};
      if (o_.format == Format::phr) {
        const bool header = !started_ || p.value != value_;
        if (header) found_ = 0;
        started_ = true;
        value_ = p.value;
        ++found_;
        if (header)
          search::append_value_header(piece_, static_cast<uint16_t>(p.value), session_.value_set_name(),
                                      session_.cypher_number, file_.c_str(), search::LineEnd::crlf);
        search::append_phrase_entry(piece_, view_, found_, first, last, search::LineEnd::crlf);
      } else {
        record(p, first, last);
      }
      if (piece_.size() >= (size_t{1} << 20) && !flush()) return false;
    }
    return true;
  }

  bool flush() {
    if (piece_.empty()) return !failed_;
    bool good;
    if (o_.format == Format::phr && utf8_) {
      std::string converted;
      text::append_utf8(converted, piece_.data(), piece_.size(), session_.charset);
      good = out_.write(o_, converted);
    } else {
      good = out_.write(o_, piece_);
    }
    piece_.clear();
    if (!good) failed_ = true;
    return good;
  }

 private:
  void record(const engine::Phrase& p, const search::Place& first, const search::Place& last) {
    std::string phrase;
    for (int32_t r = first.row; r <= last.row; ++r) {
      const text::Row& w = held_.buffer.rows[r];
      const int from = r == first.row ? first.start : 0;
      const int to = r == last.row ? last.end : w.length;
      if (to > from) text::append_utf8(phrase, w.text + from, static_cast<size_t>(to - from), session_.charset);
    }
    const std::string line = std::to_string(file_line(held_.file_lines, held_.buffer.rows[first.row].line));
    const std::string word = std::to_string(ordinal_[p.first_word]);
    if (o_.format == Format::csv) {
      if (o_.several_methods) {
        append_csv_field(piece_, method_);
        piece_ += ',';
      }
      append_csv_field(piece_, file_utf8_);
      piece_ += ',' + line + ',' + word + ',' + std::to_string(p.words) + ',' + std::to_string(p.value) + ',';
      append_csv_field(piece_, phrase);
      piece_ += '\n';
    } else {
      piece_ += records_ == 0 ? "{" : ",\n{";
      if (o_.several_methods) {
        piece_ += "\"method\": ";
        append_json_string(piece_, method_);
        piece_ += ", ";
      }
      piece_ += "\"file\": ";
      append_json_string(piece_, file_utf8_);
      piece_ += ", \"line\": " + line + ", \"word\": " + word + ", \"words\": " + std::to_string(p.words) +
                ", \"value\": " + std::to_string(p.value) + ", \"phrase\": ";
      append_json_string(piece_, phrase);
      piece_ += '}';
    }
    ++records_;
  }

  const Options& o_;
  const Session& session_;
  Output& out_;
  const HeldText& held_;
  const engine::ValuedText& text_;
  const std::string& file_;
  const std::string file_utf8_;  // csv and json are UTF-8
  const std::string& method_;
  uint64_t& records_;
  std::vector<uint32_t> ordinal_;
  search::TextView view_;
  bool utf8_ = false;
  std::string piece_;
  bool started_ = false;
  uint64_t value_ = 0;
  uint16_t found_ = 0;  // wraps at 65536, as the walk numbers phrases
  bool failed_ = false;
};

// The valued words of the rows of the text under the table.
engine::ValuedText valued_rows(const text::TextBuffer& b, const engine::LetterTable& table) {
  std::vector<std::string_view> rows;
  rows.reserve(b.row_limit > 1 ? static_cast<size_t>(b.row_limit - 1) : 0);
  for (int32_t r = 1; r < b.row_limit; ++r) {
    const text::Row& row = b.rows[r];
    rows.emplace_back(row.text, static_cast<size_t>(std::max<int16_t>(row.length, 0)));
  }
  return engine::value_lines(rows, table);
}

}  // namespace

int run_search_methods(const Options& o, Session& s) {
  if (o.wide_last - o.wide_first >= engine::kMaxRangeWidth) {
    fail(o, "A range under methods spans at most " + std::to_string(engine::kMaxRangeWidth) + " values");
    return kUsageError;
  }
  start_values(o, s);
  const bool phr = o.format == Format::phr;
  if (phr) platform::start_helpers();
  Output out;
  if (!out.open(o)) return kFileError;
  if (phr) out.start_writing_behind();
  Progress progress(true);
  PhraseOutput report(o, s, out, progress);
  if (o.format == Format::csv &&
      !out.write(o, std::string(o.several_methods ? "method," : "") + "file,line,word,words,value,phrase\n"))
    return kFileError;
  if (o.format == Format::json && !out.write(o, std::string("[\n"))) return kFileError;
  // The texts are read once. A text is loaded again when the method's
  // character set or the text changes (its rows are cut by the word
  // characters of the method it is loaded under); a load already made under
  // the same word characters is kept and taken again, while the texts kept
  // stay within kHeldBytes of input.
  std::vector<std::string> texts(o.inputs.size());
  for (size_t i = 0; i < o.inputs.size(); ++i)
    if (!read_text(o, o.inputs[i], texts[i])) return kFileError;
  struct Held {
    size_t text;
    core::Charset charset;
    uint32_t unheld;
    HeldText held;
  };
  std::vector<std::unique_ptr<Held>> held;
  size_t held_bytes = 0;
  uint64_t records = 0;
  const Held* loaded = nullptr;  // the text searched last
  for (const cypher::ValueSet& set : o.methods) {
    const core::Charset cs = charset_for(o, set);
    use_value_set(s, set, cs);
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string& path = o.inputs[i];
      const Held* h = loaded;
      if (h == nullptr || h->text != i || h->charset != cs) {
        h = nullptr;
        for (const auto& k : held)
          if (k->text == i && k->charset == cs && !text::word_table_changed(k->held.buffer, s.values)) h = k.get();
        if (h == nullptr) {
          // The texts kept longest give way to this one.
          while (!held.empty() && held_bytes + texts[i].size() > kHeldBytes) {
            held_bytes -= texts[held.front()->text].size();
            held.erase(held.begin());
          }
          held.push_back(std::make_unique<Held>());
          Held& fresh = *held.back();
          fresh.text = i;
          fresh.charset = cs;
          fresh.unheld = 0;
          held_bytes += texts[i].size();
          if (!load_into(s, texts[i], fresh.held, &fresh.unheld)) {
            fail(o, (path == "-" ? std::string("standard input") : path) + ": Not enough memory for the text");
            return kFileError;
          }
          h = &fresh;
        }
        // Once a file and character set: what it cannot hold counts 0.
        tell_unheld(o, cs, path == "-" ? std::string("standard input") : path, h->unheld);
        loaded = h;
      }
      const HeldText& text = h->held;
      const std::string name = display_name(path);
      if (phr && cypher::set_fits_16_bits(set)) {
        // The phrase walk, as a search under this method alone.
        report.start_text(name, text, texts[i].size());
        search::KeptChain chain;
        const search::WalkResult result = search::walk_phrases(walk_input(s, text, chain),
                                                               static_cast<uint16_t>(o.first_value),
                                                               static_cast<uint16_t>(o.last_value), report);
        if (result.end != search::WalkEnd::finished || !report.finish_text()) return kFileError;
        continue;
      }
      const engine::LetterTable table = cypher::letters_of_set(set, cs, o.hyphen);
      const engine::ValuedText valued = valued_rows(text.buffer, table);
      const engine::Runs runs = engine::make_runs(valued, engine::Scope::across);
      MethodSink sink(o, s, out, text, valued, name, set.name, records);
      if (!engine::find_phrases(runs, o.wide_first, o.wide_last, sink) || !sink.flush()) return kFileError;
      if (phr && !out.wait(o, 0)) return kFileError;
    }
  }
  progress.done();
  if (o.format == Format::json && !out.write(o, std::string(records + report.records() > 0 ? "\n]\n" : "]\n")))
    return kFileError;
  return out.commit(o) ? 0 : kFileError;
}

}  // namespace batch
