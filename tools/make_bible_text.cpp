// make_bible_text: one book (or a passage) of the Hebrew Bible or the Greek
// New Testament of the bibledit-data package as a plain UTF-8 text, one verse
// a line, for the end-to-end tests and the benchmarks. The Hebrew comes from
// the OSIS XML of the Open Scriptures Hebrew Bible (one file a book, read
// with libxml2), the Greek from the word table of sblgnt.sqlite (read with
// libsqlite3). No text is kept anywhere: it is made when it is needed.
//
//   make_bible_text [-u] [-r] [--hebrew DIR] [--greek FILE] BOOK [FROM[-TO]]
//
// BOOK is an OSIS book name (Gen, Exod, ... Mal, Matt, Mark, ... Rev); FROM
// and TO are "C" or "C:V". -u drops the points and accents (every
// non-spacing mark), -r starts each line with its reference ("Gen 1:1 ").
// Exit code 0, 1 for a bad call, 2 when the source is missing or unreadable.
#include <libxml/xmlreader.h>
#include <sqlite3.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kHebrewDir = "/usr/share/bibledit/sources/morphhb";
constexpr const char* kGreekFile = "/usr/share/bibledit/databases/sblgnt.sqlite";

// The New Testament's books in the order of their numbers 40-66.
constexpr const char* kGreekBooks[] = {"Matt", "Mark",  "Luke",  "John",  "Acts",  "Rom",   "1Cor",
                                       "2Cor", "Gal",   "Eph",   "Phil",  "Col",   "1Thess", "2Thess",
                                       "1Tim", "2Tim",  "Titus", "Phlm",  "Heb",   "Jas",   "1Pet",
                                       "2Pet", "1John", "2John", "3John", "Jude",  "Rev"};

struct Place {
  int chapter = 0;
  int verse = 0;  // 0: the whole chapter
};

struct Request {
  bool unpointed = false;
  bool references = false;
  std::string hebrew_dir = kHebrewDir;
  std::string greek_file = kGreekFile;
  std::string book;
  Place from{0, 0};
  Place to{0, 0};  // chapter 0: to the end
};

bool parse_place(const char* text, Place& p) {
  char* end = nullptr;
  const long c = std::strtol(text, &end, 10);
  if (end == text || c < 1 || c > 200) return false;
  p.chapter = static_cast<int>(c);
  p.verse = 0;
  if (*end == ':') {
    const char* v = end + 1;
    const long n = std::strtol(v, &end, 10);
    if (end == v || n < 1 || n > 200) return false;
    p.verse = static_cast<int>(n);
  }
  return *end == '\0';
}

bool parse_range(const std::string& text, Request& r) {
  const size_t dash = text.find('-');
  if (!parse_place(text.substr(0, dash).c_str(), r.from)) return false;
  if (dash == std::string::npos) {
    r.to = r.from;
    return true;
  }
  std::string to = text.substr(dash + 1);
  // "1:1-5" ends at a verse of the same chapter.
  if (r.from.verse != 0 && to.find(':') == std::string::npos) to = std::to_string(r.from.chapter) + ":" + to;
  if (!parse_place(to.c_str(), r.to)) return false;
  return r.to.chapter > r.from.chapter || (r.to.chapter == r.from.chapter &&
                                           (r.to.verse == 0 || r.to.verse >= r.from.verse));
}

bool wanted(const Request& r, int chapter, int verse) {
  if (r.from.chapter == 0) return true;
  if (chapter < r.from.chapter || (chapter == r.from.chapter && verse < r.from.verse)) return false;
  if (chapter > r.to.chapter) return false;
  return !(chapter == r.to.chapter && r.to.verse != 0 && verse > r.to.verse);
}

// The text without its non-spacing marks (points, cantillation, accents,
// breathings): decomposed, the marks dropped, composed again.
std::string without_marks(const std::string& s) {
  icu::UnicodeString decomposed;
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);
  if (U_FAILURE(err)) return s;
  nfd->normalize(icu::UnicodeString::fromUTF8(s), decomposed, err);
  if (U_FAILURE(err)) return s;
  icu::UnicodeString kept;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
    i += U16_LENGTH(c);
  }
  std::string out;
  return kept.toUTF8String(out);
}

void put_line(const Request& r, int chapter, int verse, const std::string& words) {
  std::string line = r.unpointed ? without_marks(words) : words;
  if (r.references) line = r.book + " " + std::to_string(chapter) + ":" + std::to_string(verse) + " " + line;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

std::string attribute(xmlTextReaderPtr reader, const char* name) {
  xmlChar* v = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
  if (v == nullptr) return {};
  std::string s = reinterpret_cast<const char*>(v);
  xmlFree(v);
  return s;
}

// The verses of one OSIS book. Inside a verse the words are the <w>
// elements (their "/" marks the morphemes and is dropped); between them the
// maqaf joins, sof pasuq and paseq stay, and the paragraph marks (pe,
// samekh), the inverted nun and the notes (with their alternative readings)
// are left out.
int hebrew_book(const Request& r) {
  const std::string path = r.hebrew_dir + "/" + r.book + ".xml";
  xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOENT);
  if (reader == nullptr) {
    std::fprintf(stderr, "make_bible_text: cannot read %s\n", path.c_str());
    return 2;
  }
  bool in_verse = false;
  int chapter = 0, verse = 0;
  int word_depth = -1;  // depth of the <w> being read
  int skip_depth = -1;  // depth of a <note> or a left-out <seg>
  bool joined = true;   // no blank before the next word
  std::string words;
  int found = 0;
  int status;
  while ((status = xmlTextReaderRead(reader)) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    const int depth = xmlTextReaderDepth(reader);
    const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
    if (skip_depth >= 0) {
      if (type == XML_READER_TYPE_END_ELEMENT && depth == skip_depth) skip_depth = -1;
      continue;
    }
    if (type == XML_READER_TYPE_ELEMENT) {
      const bool empty = xmlTextReaderIsEmptyElement(reader);
      if (std::strcmp(name, "verse") == 0) {
        const std::string id = attribute(reader, "osisID");  // "Gen.1.1"
        const size_t a = id.find('.'), b = id.rfind('.');
        if (a == std::string::npos || b == a) continue;
        chapter = std::atoi(id.c_str() + a + 1);
        verse = std::atoi(id.c_str() + b + 1);
        in_verse = !empty && wanted(r, chapter, verse);
        words.clear();
        joined = true;
      } else if (!in_verse) {
        continue;
      } else if (std::strcmp(name, "note") == 0) {
        if (!empty) skip_depth = depth;
      } else if (std::strcmp(name, "w") == 0) {
        if (!joined) words += ' ';
        joined = false;
        if (!empty) word_depth = depth;
      } else if (std::strcmp(name, "seg") == 0 && word_depth < 0) {
        const std::string kind = attribute(reader, "type");
        if (kind == "x-maqqef") {
          words += "\xD6\xBE";  // maqaf
          joined = true;
          if (!empty) skip_depth = depth;
        } else if (kind == "x-sof-pasuq") {
          words += "\xD7\x83";
          if (!empty) skip_depth = depth;
        } else if (kind == "x-paseq") {
          words += " \xD7\x80";
          if (!empty) skip_depth = depth;
        } else if (!empty) {
          skip_depth = depth;  // pe, samekh, inverted nun
        }
      }
    } else if (type == XML_READER_TYPE_END_ELEMENT) {
      if (std::strcmp(name, "w") == 0 && depth == word_depth) word_depth = -1;
      if (std::strcmp(name, "verse") == 0 && in_verse) {
        put_line(r, chapter, verse, words);
        ++found;
        in_verse = false;
      }
    } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) &&
               word_depth >= 0) {
      for (const char* p = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)); *p; ++p)
        if (*p != '/') words += *p;
    }
  }
  xmlFreeTextReader(reader);
  if (status != 0) {
    std::fprintf(stderr, "make_bible_text: %s is not well-formed XML\n", path.c_str());
    return 2;
  }
  if (found == 0) {
    std::fprintf(stderr, "make_bible_text: no verse of %s in that range\n", r.book.c_str());
    return 1;
  }
  return 0;
}

// The verses of one New Testament book: the table holds one word a row, in
// the order of the text.
int greek_book(const Request& r, int number) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(r.greek_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "make_bible_text: cannot open %s\n", r.greek_file.c_str());
    sqlite3_close(db);
    return 2;
  }
  sqlite3_stmt* q = nullptr;
  const char* sql = "SELECT chapter, verse, greek FROM sblgnt WHERE book = ? ORDER BY rowid";
  if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "make_bible_text: %s has no word table: %s\n", r.greek_file.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 2;
  }
  sqlite3_bind_int(q, 1, number);
  int chapter = -1, verse = -1, found = 0;
  std::string words;
  auto flush = [&] {
    if (chapter >= 0 && wanted(r, chapter, verse)) {
      put_line(r, chapter, verse, words);
      ++found;
    }
  };
  int step;
  while ((step = sqlite3_step(q)) == SQLITE_ROW) {
    const int c = sqlite3_column_int(q, 0), v = sqlite3_column_int(q, 1);
    const unsigned char* w = sqlite3_column_text(q, 2);
    if (c != chapter || v != verse) {
      flush();
      chapter = c;
      verse = v;
      words.clear();
    }
    if (w == nullptr) continue;
    if (!words.empty()) words += ' ';
    words += reinterpret_cast<const char*>(w);
  }
  flush();
  const bool failed = step != SQLITE_DONE;
  if (failed) std::fprintf(stderr, "make_bible_text: reading %s: %s\n", r.greek_file.c_str(), sqlite3_errmsg(db));
  sqlite3_finalize(q);
  sqlite3_close(db);
  if (failed) return 2;
  if (found == 0) {
    std::fprintf(stderr, "make_bible_text: no verse of %s in that range\n", r.book.c_str());
    return 1;
  }
  return 0;
}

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
  Request r;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-u") {
      r.unpointed = true;
    } else if (a == "-r") {
      r.references = true;
    } else if ((a == "--hebrew" || a == "--greek") && i + 1 < argc) {
      (a == "--hebrew" ? r.hebrew_dir : r.greek_file) = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      rest.push_back(a);
    }
  }
  if (rest.empty() || rest.size() > 2) return usage();
  r.book = rest[0];
  // A book name is a plain name, never a path.
  if (r.book.find_first_of("/\\.") != std::string::npos) return usage();
  if (rest.size() == 2 && !parse_range(rest[1], r)) return usage();
  for (int i = 0; i < 27; ++i)
    if (r.book == kGreekBooks[i]) return greek_book(r, 40 + i);
  return hebrew_book(r);
}
