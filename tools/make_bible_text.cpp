// make_bible_text: one book (or a passage) of the Hebrew Bible or the Greek
// New Testament of the bibledit-data package as a plain UTF-8 text, one verse
// a line, for the end-to-end tests and the benchmarks, read by the same
// code as zephran text (batch/bible_sources.h). No text is kept anywhere:
// it is made when it is needed.
//
//   make_bible_text [-u] [-r] [--hebrew DIR] [--greek FILE] BOOK [FROM[-TO]]
//
// BOOK is an OSIS book name (Gen, Exod, ... Mal, Matt, Mark, ... Rev); FROM
// and TO are "C" or "C:V". -u drops the points and accents (every
// non-spacing mark), -r starts each line with its reference ("Gen 1:1 ").
// Exit code 0, 1 for a bad call, 2 when the source is missing or unreadable.
#include <cstdio>
#include <string>
#include <vector>

#include "batch/bible_sources.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: make_bible_text [-u] [-r] [--hebrew DIR] [--greek FILE] BOOK [FROM[-TO]]\n"
               "  BOOK  an OSIS book name: Gen ... Mal (Hebrew), Matt ... Rev (Greek)\n"
               "  FROM, TO  a chapter C or a verse C:V\n"
               "  -u  without points and accents   -r  each line starts with its reference\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool unpointed = false, references = false;
  batch::BibleSources sources;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-u") {
      unpointed = true;
    } else if (a == "-r") {
      references = true;
    } else if ((a == "--hebrew" || a == "--greek") && i + 1 < argc) {
      (a == "--hebrew" ? sources.hebrew_dir : sources.greek_file) = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      rest.push_back(a);
    }
  }
  if (rest.empty() || rest.size() > 2) return usage();
  const std::string book = rest[0];
  // A book name is a plain name, never a path.
  if (book.find_first_of("/\\.") != std::string::npos) return usage();
  std::vector<batch::BibleRange> ranges;
  if (rest.size() == 2) {
    batch::BibleRange r;
    if (!batch::parse_bible_range(rest[1], r)) return usage();
    ranges.push_back(r);
  }
  auto put = [&](int chapter, int verse, const std::string& words) {
    std::string line = unpointed ? batch::without_marks(words) : words;
    if (references) line = book + " " + std::to_string(chapter) + ":" + std::to_string(verse) + " " + line;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  };
  std::string error;
  const int result = batch::is_greek_book(book) ? batch::read_greek_book(sources, book, ranges, put, error)
                                                : batch::read_hebrew_book(sources, book, ranges, put, error);
  if (result != 0) std::fprintf(stderr, "make_bible_text: %s\n", error.c_str());
  return result;
}
