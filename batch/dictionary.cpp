// zephran dictionary: the valued words of texts, collected, sorted and
// merged as the workbench's "Add Text to Dictionary" does, one of each
// whatever its letter case, into a .DIC file or csv or json records. Each
// text is merged into the words so far, as if each were added in turn.
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch_internal.h"
#include "core/run_state.h"
#include "engine/dictionary/merge_words.h"
#include "engine/dictionary/words.h"
#include "platform/platform.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace batch {

namespace {

// The words so far: sorted, distinct, each its own string.
struct Words {
  std::vector<std::string> words;
  std::vector<char*> lines;  // words as dictionary lines 1 .. n (0 unused)

  // The words merged with the sorted list (whose words it copies).
  void merge(const Session& s, const dictionary::WordList& list) {
    lines.assign(1, nullptr);
    for (std::string& w : words) lines.push_back(w.data());
    lines.push_back(nullptr);
    std::vector<dictionary::Piece> merged;
    merged.reserve(words.size() + list.count);
    dictionary::merge_sorted(dictionary::sort_keys(s.charset), s.values, list, lines.data(),
                             static_cast<uint32_t>(words.size() + 1), merged);
    std::vector<std::string> next;
    next.reserve(merged.size());
    for (const dictionary::Piece& p : merged) next.emplace_back(p.text, static_cast<size_t>(p.length));
    words.swap(next);
  }
};

// Nothing shown; the collection ends as the workbench's does when memory
// runs short.
const dictionary::WordListWatch kQuiet{nullptr, nullptr, nullptr, &core::memory_low};

// The words of stored lines 1 .. line_count-1 into the words so far; false
// when memory ran out.
bool add_lines(const Session& s, char** lines, uint32_t line_count, Words& into) {
  dictionary::WordList list = dictionary::collect_words(s.values, lines, line_count, kQuiet);
  if (list.entries == nullptr) return false;
  dictionary::sort_words_alphabetically(dictionary::sort_keys(s.charset), list, kQuiet);
  into.merge(s, list);
  dictionary::release_word_list(list);
  return true;
}

// The words written in the order asked for.
int write_dictionary(const Options& o, const Session& s, const std::vector<std::string>& words, bool utf8) {
  // The words in the order to write, with their values.
  std::vector<std::pair<const char*, int>> order;
  std::vector<char*> lines(1, nullptr);
  std::vector<std::string> as_lines;
  dictionary::WordList list;
  if (o.sort_by_value) {
    // The words as the lines of a dictionary, collected and sorted by value.
    as_lines = words;
    for (std::string& w : as_lines) lines.push_back(w.data());
    lines.push_back(nullptr);
    list = dictionary::collect_words(s.values, lines.data(), static_cast<uint32_t>(as_lines.size() + 1), kQuiet);
    if (list.entries == nullptr) {
      fail(o, "Not enough memory for the words");
      return kFileError;
    }
    dictionary::sort_words_numerically(dictionary::sort_keys(s.charset), list, kQuiet);
    for (uint32_t i = 0; i < list.count; ++i) order.emplace_back(list.entries[i].word, list.entries[i].length);
  } else {
    for (const std::string& w : words) order.emplace_back(w.c_str(), static_cast<int>(w.size()));
  }
  Output out;
  if (!out.open(o)) {
    dictionary::release_word_list(list);
    return kFileError;
  }
  std::string all;
  if (o.format == Format::csv) all = "word,value\n";
  if (o.format == Format::json) all = "[\n";
  for (size_t i = 0; i < order.size(); ++i) {
    const char* w = order[i].first;
    const int n = order[i].second;
    const int16_t value = text::word_value(s.values, w, n);
    if (o.format == Format::dic) {
      // Words of a UTF-8 text or dictionary are written in UTF-8.
      if (utf8) text::append_utf8(all, w, static_cast<size_t>(n), s.charset);
      else all.append(w, static_cast<size_t>(n));
      all += "\r\n";
      continue;
    }
    std::string utf8;
    text::append_utf8(utf8, w, static_cast<size_t>(n), s.charset);
    if (o.format == Format::csv) {
      append_csv_field(all, utf8);
      all += ',' + std::to_string(value) + '\n';
    } else {
      all += i == 0 ? "{\"word\": " : ",\n{\"word\": ";
      append_json_string(all, utf8);
      all += ", \"value\": " + std::to_string(value) + "}";
    }
  }
  dictionary::release_word_list(list);
  // A dictionary without words holds one empty line, as a new one does.
  if (o.format == Format::dic && order.empty()) all = "\r\n";
  if (o.format == Format::json) all += order.empty() ? "]\n" : "\n]\n";
  if (!out.write(o, all)) return kFileError;
  return out.commit(o) ? 0 : kFileError;
}

}  // namespace

int run_dictionary(const Options& o, Session& s) {
  if (!o.hyphen) {
    fail(o, "The dictionary build always joins hyphenated words (leave out --hyphen off)");
    return kUsageError;
  }
  Words words;
  std::string bytes;
  bool utf8 = false;
  std::vector<std::string> sources;
  if (!o.merge.empty()) sources.push_back(o.merge);
  for (const std::string& path : o.inputs) sources.push_back(path);
  for (size_t k = 0; k < sources.size(); ++k) {
    const std::string& path = sources[k];
    const std::string name = path == "-" ? std::string("standard input") : path;
    if (!read_text(o, path, bytes)) return kFileError;
    uint32_t unheld = 0;
    if (!load_into(s, bytes, s.text, &unheld)) {
      fail(o, name + ": Not enough memory for the text");
      return kFileError;
    }
    tell_unheld(o, s.charset, name, unheld);
    text::TextBuffer& b = s.text.buffer;
    utf8 = utf8 || b.from_utf8;
    if (!o.merge.empty() && k == 0) {
      // The dictionary's lines, sorted, give their leading words as the
      // merge reads them.
      const dictionary::SortKeys& keys = dictionary::sort_keys(s.charset);
      dictionary::sort_lines_alphabetically(keys, b.text_lines, static_cast<uint32_t>(b.line_count), kQuiet);
      std::vector<dictionary::Piece> merged;
      dictionary::merge_sorted(keys, s.values, dictionary::WordList{}, b.text_lines,
                               static_cast<uint32_t>(b.line_count), merged);
      for (const dictionary::Piece& p : merged) words.words.emplace_back(p.text, static_cast<size_t>(p.length));
      continue;
    }
    if (!add_lines(s, b.text_lines, static_cast<uint32_t>(b.line_count), words)) {
      fail(o, name + ": Not enough memory for its words");
      return kFileError;
    }
  }
  return write_dictionary(o, s, words.words, utf8);
}

}  // namespace batch
