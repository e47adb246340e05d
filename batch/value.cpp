// zephran value: the total of each text given (or of each line of standard
// input) as the workbench's running total counts it, and with --words the
// value of each valued word.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "batch/batch_internal.h"
#include "engine/valued_text.h"
#include "platform/platform.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace batch {

namespace {

struct Word {
  std::string text;
  uint16_t value;
};

// The text as a stored line holds it (codes below 32 are blanks), its
// valued words and its total. It is valued in the pieces the text buffer
// stores a text in (a line feed ends one, and so do kMaxStoredLine
// characters), so that a word counts here as search and dictionary count it.
void count(const Session& s, const std::string& given, std::string& stored, std::vector<Word>& words,
           uint32_t& total, uint32_t& unheld) {
  // A UTF-8 text is read in the character set, as the workbench reads it.
  const text::ValueTables& v = s.values;
  const text::Utf8Conversion conversion = text::convert_utf8(given.data(), given.size(), s.charset);
  unheld += conversion.placeholders;
  const std::string& codes = conversion.converted ? conversion.bytes : given;
  char* line = text::store_line(codes.data(), static_cast<int>(codes.size()));
  stored.assign(line != nullptr ? line : "");
  platform::pool_free(line);
  words.clear();
  int32_t sum = 0;
  std::string piece;
  for (size_t at = 0; at < stored.size();) {
    size_t n = std::min(stored.size() - at, static_cast<size_t>(text::kMaxStoredLine));
    const void* feed = std::memchr(codes.data() + at, '\n', n);
    if (feed != nullptr) n = static_cast<size_t>(static_cast<const char*>(feed) - (codes.data() + at)) + 1;
    // A piece of its own, ended by its NUL: a word ends with its piece.
    piece.assign(stored, at, n);
    at += n;
    sum += text::range_value(v, piece.c_str(), static_cast<int>(piece.size()));
    const char* from = piece.c_str();
    int remaining = static_cast<int>(piece.size());
    while (remaining > 0) {
      const text::WordScan w = text::next_word(v, from, remaining);
      if (!w.found) break;
      const int16_t value = text::word_value(v, from + w.start, w.length);
      if (value != 0)
        words.push_back(Word{std::string(from + w.start, static_cast<size_t>(w.length)), static_cast<uint16_t>(value)});
      from += w.start + w.length;
      remaining -= w.after;
    }
  }
  total = static_cast<uint32_t>(sum);
}

// A reference in UTF-8, read in the character set as its text is.
std::string ref_utf8(core::Charset set, std::string_view given) {
  const text::Utf8Conversion conversion = text::convert_utf8(given.data(), given.size(), set);
  std::string out;
  if (conversion.converted) text::append_utf8(out, conversion.bytes.data(), conversion.bytes.size(), set);
  else text::append_utf8(out, given.data(), given.size(), set);
  return out;
}

// ref: the text's reference when the texts are labelled (null otherwise).
std::string record(const Options& o, core::Charset set, const std::string& stored, const std::vector<Word>& words,
                   uint32_t total, const std::string* ref) {
  std::string out, utf8;
  text::append_utf8(utf8, stored.data(), stored.size(), set);
  if (o.format == Format::csv) {
    append_csv_field(out, utf8);
    out += ',' + std::to_string(total);
    if (o.words) {
      std::string list;
      for (const Word& w : words) {
        if (!list.empty()) list += ' ';
        text::append_utf8(list, w.text.data(), w.text.size(), set);
        list += '=' + std::to_string(w.value);
      }
      out += ',';
      append_csv_field(out, list);
    }
    if (ref != nullptr) {
      out += ',';
      append_csv_field(out, *ref);
    }
  } else if (o.format == Format::json) {
    out += "{\"text\": ";
    append_json_string(out, utf8);
    out += ", \"total\": " + std::to_string(total);
    if (o.words) {
      out += ", \"words\": [";
      for (size_t i = 0; i < words.size(); ++i) {
        std::string word;
        text::append_utf8(word, words[i].text.data(), words[i].text.size(), set);
        out += i == 0 ? "{\"word\": " : ", {\"word\": ";
        append_json_string(out, word);
        out += ", \"value\": " + std::to_string(words[i].value) + "}";
      }
      out += "]";
    }
    if (ref != nullptr) {
      out += ", \"ref\": ";
      append_json_string(out, *ref);
    }
    out += "}";
  } else {
    out = std::to_string(total) + '\t' + (ref != nullptr ? *ref + '\t' : std::string()) + utf8;
    if (o.words) {
      out += '\t';
      for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ' ';
        text::append_utf8(out, words[i].text.data(), words[i].text.size(), set);
        out += '=' + std::to_string(words[i].value);
      }
    }
  }
  return out;
}

}  // namespace

int run_value(const Options& o, Session& s) {
  std::vector<std::string> texts;
  if (!value_texts(o, texts)) return kFileError;
  Output out;
  if (!out.open(o)) return kFileError;
  // Labelled texts (REFERENCE<TAB>TEXT, see engine/valued_text.h): each
  // total is printed with its reference, which is never valued.
  bool labelled = false;
  for (const std::string& t : texts) {
    const int settled = engine::labelled_from(t);
    if (settled < 0) continue;
    labelled = settled == 1;
    break;
  }
  std::string all = o.format == Format::json ? "[\n"
                    : o.format == Format::csv
                        ? std::string(o.words ? "text,total,words" : "text,total") + (labelled ? ",ref\n" : "\n")
                        : "";
  std::string stored, ref;
  std::vector<Word> words;
  uint32_t unheld = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    uint32_t total = 0;
    if (labelled) {
      const engine::LabelledLine l = engine::split_label(texts[i]);
      ref = ref_utf8(s.charset, l.ref);
      count(s, std::string(l.text), stored, words, total, unheld);
    } else {
      count(s, texts[i], stored, words, total, unheld);
    }
    all += record(o, s.charset, stored, words, total, labelled ? &ref : nullptr);
    if (o.format == Format::json && i + 1 < texts.size()) all += ',';
    all += '\n';
  }
  if (o.format == Format::json) all += "]\n";
  // Once for all the texts of the command line and standard input.
  tell_unheld(o, s.charset, "", unheld, texts.size() == 1 ? "the text" : "the texts");
  if (!out.write(o, all)) return kFileError;
  return out.commit(o) ? 0 : kFileError;
}

}  // namespace batch
