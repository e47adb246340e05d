// Cutting lines into valued words.
#include "engine/valued_text.h"

namespace engine {

// Words of all lines go into one list in line order, and each line gets a verse holding its range
// there, end excluded. Lines with 3, 0 and 2 valued words get the ranges 0-3, 3-3 and 3-5.
ValuedText value_lines(const std::vector<std::string_view>& lines, const LetterTable& t,
                       const std::vector<std::string_view>* refs) {
  ValuedText out;
  out.labelled = refs != nullptr;
  out.verses.reserve(lines.size());
  for (uint32_t line = 0; line < lines.size(); ++line) {
    const std::string_view s = lines[line];
    Verse verse;
    verse.line = line;
    verse.first_word = static_cast<uint32_t>(out.words.size());
    // refs may be shorter than lines; the lines past its end are given no reference.
    if (refs != nullptr && line < refs->size()) verse.ref = std::string((*refs)[line]);
    size_t i = 0;
    while (i < s.size()) {
      if (!t.word[static_cast<unsigned char>(s[i])]) {
        ++i;
        continue;
      }
      const size_t start = i;
      while (i < s.size() && t.word[static_cast<unsigned char>(s[i])]) ++i;
      const uint64_t v = word_value(t, s.data() + start, i - start);
      if (v != 0) {
        out.words.push_back(Word{line, static_cast<uint32_t>(start), static_cast<uint32_t>(i - start), v});
      }
    }
    verse.end_word = static_cast<uint32_t>(out.words.size());
    out.verses.push_back(std::move(verse));
  }
  return out;
}

// Control codes count as blanks too, the tab among them; taking the code unsigned keeps those from
// 128 up out.
bool is_blank(unsigned char c) { return c <= ' '; }

bool is_labelled_line(std::string_view line) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return false;
  // The digit must come before the first tab, so "1:2\tab" passes and "ab\t12" does not.
  for (size_t i = 0; i < tab; ++i)
    if (line[i] >= '0' && line[i] <= '9') return true;
  return false;
}

LabelledLine split_label(std::string_view line) {
  LabelledLine out;
  out.text = line;
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return out;
  // Only the part before the first tab is trimmed: " 1:2 \t ab" gives "1:2" and " ab". If it is
  // all blanks the reference is empty.
  size_t from = 0, to = tab;
  while (from < to && is_blank(static_cast<unsigned char>(line[from]))) ++from;
  while (to > from && is_blank(static_cast<unsigned char>(line[to - 1]))) --to;
  out.ref = line.substr(from, to - from);
  out.text = line.substr(tab + 1);
  return out;
}

int labelled_from(std::string_view line) {
  for (char c : line) {
    if (!is_blank(static_cast<unsigned char>(c))) return is_labelled_line(line) ? 1 : 0;
  }
  // An empty or all-blank line settles nothing either way.
  return -1;
}

uint64_t words_total(const ValuedText& text, uint32_t first, uint32_t count) {
  uint64_t sum = 0;
  // A count reaching past the last word is cut off there.
  for (uint32_t i = first; i < first + count && i < text.words.size(); ++i) sum += text.words[i].value;
  return sum;
}

}  // namespace engine
