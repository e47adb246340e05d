// Reading the Bibles of bibledit-data and bible-kjv verse by verse: the
// Hebrew with libxml2's reader, the Greek with SQLite, the English from the
// bible program's output, the marks dropped with ICU's normalizer.
#include "batch/bible_sources.h"

#include <libxml/xmlreader.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each reader walks its source once, gathers the words of one verse at a time and hands them to
// the caller's sink, keeping no book in memory. The Hebrew and Greek readers take a book's name
// and put the passages through wanted; the English reader delivers the whole Bible and names books
// by counting them. Sinks run while the source is still being read, so a caller may already hold
// verses when the result is 2 and must drop them then. The book lists are more than names: their
// order numbers the Greek books and names the English ones.
extern char** environ;

namespace batch {

// These names also form the Hebrew file names, as in Gen.xml, so the spelling must match the files
// in hebrew_dir.
const std::vector<std::string> kTorah = {"Gen", "Exod", "Lev", "Num", "Deut"};
const std::vector<std::string> kProphets = {"Josh", "Judg", "1Sam", "2Sam", "1Kgs",  "2Kgs", "Isa",
                                            "Jer",  "Ezek", "Hos",  "Joel", "Amos",  "Obad", "Jonah",
                                            "Mic",  "Nah",  "Hab",  "Zeph", "Hag",   "Zech", "Mal"};
const std::vector<std::string> kWritings = {"Ps",   "Prov", "Job", "Song", "Ruth", "Lam",  "Eccl",
                                            "Esth", "Dan",  "Ezra", "Neh", "1Chr", "2Chr"};
// read_greek_book derives the database's book number from the position here, so an entry moved or
// inserted would fetch another book's words.
const std::vector<std::string> kNewTestament = {"Matt", "Mark",  "Luke",   "John",   "Acts", "Rom",  "1Cor",
                                                "2Cor", "Gal",   "Eph",    "Phil",   "Col",  "1Thess", "2Thess",
                                                "1Tim", "2Tim",  "Titus",  "Phlm",   "Heb",  "Jas",  "1Pet",
                                                "2Pet", "1John", "2John",  "3John",  "Jude", "Rev"};
// read_kjv steps through this list whenever the printed abbreviation changes; the order must be
// that of the program's output.
const std::vector<std::string> kEnglishOrder = {
    "Gen",  "Exod", "Lev",  "Num",  "Deut", "Josh",  "Judg", "Ruth", "1Sam", "2Sam", "1Kgs",   "2Kgs",
    "1Chr", "2Chr", "Ezra", "Neh",  "Esth", "Job",   "Ps",   "Prov", "Eccl", "Song", "Isa",    "Jer",
    "Lam",  "Ezek", "Dan",  "Hos",  "Joel", "Amos",  "Obad", "Jonah", "Mic", "Nah",  "Hab",    "Zeph",
    "Hag",  "Zech", "Mal",  "Matt", "Mark", "Luke",  "John", "Acts", "Rom",  "1Cor", "2Cor",   "Gal",
    "Eph",  "Phil", "Col",  "1Thess", "2Thess", "1Tim", "2Tim", "Titus", "Phlm", "Heb", "Jas", "1Pet",
    "2Pet", "1John", "2John", "3John", "Jude", "Rev"};

namespace {

bool among(const std::vector<std::string>& books, const std::string& book) {
  return std::find(books.begin(), books.end(), book) != books.end();
}

// Takes "C" or "C:V" with nothing after it; "3:" and "3a" are refused. On false, p may already be
// partly filled.
bool parse_place(const std::string& text, BiblePlace& p) {
  const char* s = text.c_str();
  char* end = nullptr;
  const long c = std::strtol(s, &end, 10);
  // strtol would skip blanks and accept a sign, so the first character must be a digit. The limits
  // are tested on the long, before the cast to int can cut off a huge number.
  if (end == s || *s < '0' || *s > '9' || c < 1 || c > 200) return false;
  p.chapter = static_cast<int>(c);
  p.verse = 0;
  if (*end == ':') {
    const char* v = end + 1;
    const long n = std::strtol(v, &end, 10);
    if (end == v || *v < '0' || *v > '9' || n < 1 || n > 200) return false;
    p.verse = static_cast<int>(n);
  }
  return *end == '\0';
}

// A verse passes when it lies in at least one range, both ends included. For 1:5-2:3, verse 1:4
// fails the start, 1:30 passes because the end verse counts in chapter 2 alone, and 2:4 fails the
// end.
bool wanted(const std::vector<BibleRange>& ranges, int chapter, int verse) {
  if (ranges.empty()) return true;
  for (const BibleRange& r : ranges) {
    if (r.from.chapter == 0) return true;
    if (chapter < r.from.chapter || (chapter == r.from.chapter && verse < r.from.verse)) continue;
    // An end chapter of 0 leaves the range open; an end verse of 0, tested below, takes in the
    // whole last chapter.
    if (r.to.chapter != 0 && chapter > r.to.chapter) continue;
    if (chapter == r.to.chapter && r.to.verse != 0 && verse > r.to.verse) continue;
    return true;
  }
  return false;
}

// A missing attribute and an empty one both give "". libxml2 hands over a copy that must be freed
// with xmlFree.
std::string attribute(xmlTextReaderPtr reader, const char* name) {
  xmlChar* v = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
  if (v == nullptr) return {};
  std::string s = reinterpret_cast<const char*>(v);
  xmlFree(v);
  return s;
}

}  // namespace

// Without a dash both ends are the same place: "3" becomes chapter 3 with verse 0 at each end,
// which wanted reads as the whole chapter. On false, r may be partly filled.
bool parse_bible_range(const std::string& text, BibleRange& r) {
  const size_t dash = text.find('-');
  if (!parse_place(text.substr(0, dash), r.from)) return false;
  if (dash == std::string::npos) {
    r.to = r.from;
    return true;
  }
  std::string to = text.substr(dash + 1);
  // "1:1-5" ends at a verse of the same chapter.
  if (r.from.verse != 0 && to.find(':') == std::string::npos) to = std::to_string(r.from.chapter) + ":" + to;
  if (!parse_place(to, r.to)) return false;
  // Refuses a range that runs backwards: "1:5-3" has become 1:5 to 1:3 by now and fails, while
  // "2-2" passes since an end verse of 0 means the whole chapter.
  return r.to.chapter > r.from.chapter ||
         (r.to.chapter == r.from.chapter && (r.to.verse == 0 || r.to.verse >= r.from.verse));
}

bool is_hebrew_book(const std::string& book) {
  return among(kTorah, book) || among(kProphets, book) || among(kWritings, book);
}

bool is_greek_book(const std::string& book) { return among(kNewTestament, book); }

// Decomposing first splits a letter such as an accented alpha into the base letter and its mark,
// so that the mark can be dropped alone. Maqaf and sof pasuq are punctuation and stay. When ICU
// reports an error the text comes back unchanged.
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
    // A character beyond the 16-bit range takes two units, so the step depends on the character.
    i += U16_LENGTH(c);
  }
  std::string out;
  return kept.toUTF8String(out);
}

// Inside a verse the words are the <w> elements (their "/" marks the
// morphemes and is dropped); between them the maqaf joins, sof pasuq and
// paseq stay, and the paragraph marks (pe, samekh), the inverted nun and
// the notes (with their alternative readings) are left out.
int read_hebrew_book(const BibleSources& s, const std::string& book, const std::vector<BibleRange>& ranges,
                     const VerseSink& sink, std::string& error) {
  const std::string path = s.hebrew_dir + "/" + book + ".xml";
  // NONET keeps libxml2 from fetching anything over the network while it parses.
  xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOENT);
  if (reader == nullptr) {
    error = "cannot read " + path;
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
  // Read gives 1 for a node, 0 at the end of the document and a negative number on an error; the
  // last value is judged after the loop.
  while ((status = xmlTextReaderRead(reader)) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    const int depth = xmlTextReaderDepth(reader);
    const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
    // Tested before anything else, so that words inside a note are not taken for words of the
    // verse. The end tag has the depth of its start tag, and elements nested within lie deeper.
    if (skip_depth >= 0) {
      if (type == XML_READER_TYPE_END_ELEMENT && depth == skip_depth) skip_depth = -1;
      continue;
    }
    if (type == XML_READER_TYPE_ELEMENT) {
      const bool empty = xmlTextReaderIsEmptyElement(reader);
      if (std::strcmp(name, "verse") == 0) {
        const std::string id = attribute(reader, "osisID");  // "Gen.1.1"
        // The first and last dots frame the chapter: in "Gen.1.1" they are at 3 and 5, and atoi
        // stops at the second. With fewer than two dots the element is passed over.
        const size_t a = id.find('.'), b = id.rfind('.');
        if (a == std::string::npos || b == a) continue;
        chapter = std::atoi(id.c_str() + a + 1);
        verse = std::atoi(id.c_str() + b + 1);
        // An empty element has no end tag to deliver the verse at, so it never opens one.
        in_verse = !empty && wanted(ranges, chapter, verse);
        words.clear();
        joined = true;
      } else if (!in_verse) {
        continue;
      } else if (std::strcmp(name, "note") == 0) {
        // An empty element sends no end event; skipping from it would swallow the text that
        // follows.
        if (!empty) skip_depth = depth;
      } else if (std::strcmp(name, "w") == 0) {
        // The blank goes before a word, not after it, so the first word and one after a maqaf
        // follow directly.
        if (!joined) words += ' ';
        joined = false;
        if (!empty) word_depth = depth;
      } else if (std::strcmp(name, "seg") == 0 && word_depth < 0) {
        const std::string kind = attribute(reader, "type");
        if (kind == "x-maqqef") {
          words += "\xD6\xBE";  // maqaf
          // Skipping the element's content keeps its own text out; the mark has just been added by
          // hand.
          joined = true;
          if (!empty) skip_depth = depth;
        } else if (kind == "x-sof-pasuq") {
          words += "\xD7\x83";
          if (!empty) skip_depth = depth;
        } else if (kind == "x-paseq") {
          // Paseq stands apart: a blank before it here, and joined is still false, so the next
          // word adds one after it.
          words += " \xD7\x80";
          if (!empty) skip_depth = depth;
        } else if (!empty) {
          skip_depth = depth;  // pe, samekh, inverted nun
        }
      }
    } else if (type == XML_READER_TYPE_END_ELEMENT) {
      // The depth must match the opening w before text stops being collected.
      if (std::strcmp(name, "w") == 0 && depth == word_depth) word_depth = -1;
      if (std::strcmp(name, "verse") == 0 && in_verse) {
        sink(chapter, verse, words);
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
  // Checked before the count: a file that breaks off halfway is an error even if verses were
  // delivered.
  if (status != 0) {
    error = path + " is not well-formed XML";
    return 2;
  }
  if (found == 0) {
    error = "no verse of " + book + " in that range";
    return 1;
  }
  return 0;
}

// The table holds one word a row, in the order of the text.
int read_greek_book(const BibleSources& s, const std::string& book, const std::vector<BibleRange>& ranges,
                    const VerseSink& sink, std::string& error) {
  const auto at = std::find(kNewTestament.begin(), kNewTestament.end(), book);
  // The books count on from the 39 of the Old Testament: Matt at position 0 is 40, Rev at position
  // 26 is 66.
  const int number = 40 + static_cast<int>(at - kNewTestament.begin());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(s.greek_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = "cannot open " + s.greek_file;
    // SQLite usually gives a handle even when opening fails, and it has to be closed all the same.
    sqlite3_close(db);
    return 2;
  }
  sqlite3_stmt* q = nullptr;
  // Words carry no position of their own in this query, so the rowid order is what keeps the
  // sentence together.
  const char* sql = "SELECT chapter, verse, greek FROM sblgnt WHERE book = ? ORDER BY rowid";
  if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK) {
    error = s.greek_file + " has no word table: " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return 2;
  }
  sqlite3_bind_int(q, 1, number);
  int chapter = -1, verse = -1, found = 0;
  std::string words;
  // Delivers the verse gathered so far if it is wanted. The chapter of -1 at the start keeps the
  // first row from delivering an empty verse.
  auto flush = [&] {
    if (chapter >= 0 && wanted(ranges, chapter, verse)) {
      sink(chapter, verse, words);
      ++found;
    }
  };
  int step;
  while ((step = sqlite3_step(q)) == SQLITE_ROW) {
    const int c = sqlite3_column_int(q, 0), v = sqlite3_column_int(q, 1);
    const unsigned char* w = sqlite3_column_text(q, 2);
    // Consecutive rows with the same chapter and verse form one verse; a change of either closes
    // it.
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
  // No row follows the last verse to close it, so it is delivered here.
  flush();
  const bool failed = step != SQLITE_DONE;
  // The message belongs to the connection and must be copied before the statement and database are
  // closed.
  if (failed) error = "reading " + s.greek_file + ": " + sqlite3_errmsg(db);
  sqlite3_finalize(q);
  sqlite3_close(db);
  if (failed) return 2;
  if (found == 0) {
    error = "no verse of " + book + " in that range";
    return 1;
  }
  return 0;
}

// The bible program prints a verse a line, "Ge1:1 In the beginning ...":
// its book abbreviations come in the order of the English Bible.
int read_kjv(const BibleSources& s, const NamedVerseSink& sink, std::string& error) {
  if (access(s.kjv_program.c_str(), X_OK) != 0) {
    error = s.kjv_program + " is missing (install bible-kjv)";
    return 2;
  }
  int pipe_ends[2];
  // The child writes the Bible into this pipe as its standard output, and the parent reads it line
  // by line.
  if (pipe(pipe_ends) != 0) {
    error = std::string("cannot start ") + s.kjv_program + ": " + std::strerror(errno);
    return 2;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  // argv needs writable characters, so the arguments are held in strings that outlive the call.
  std::string program = s.kjv_program, format = "-f", passage = "Gen1:1-Rev22:21";
  char* argv[] = {program.data(), format.data(), passage.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its writing end, or reading would never meet the end of the output.
  close(pipe_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    error = "cannot start " + s.kjv_program + ": " + std::strerror(spawned);
    return 2;
  }
  FILE* in = fdopen(pipe_ends[0], "r");
  std::string line, last_prefix;
  size_t book = 0;
  int found = 0;
  bool odd = false;
  // Splits one output line: "Ge1:1 In" gives the prefix "Ge", chapter 1, verse 1 and the text
  // "In". Blank lines are ignored; a line of another shape sets odd, which fails the whole run at
  // the end.
  auto take_line = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    size_t i = 0;
    // One leading digit belongs to the book's name, as in the books of Samuel; the digits after
    // the letters are the chapter.
    if (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    while (i < line.size() && ((line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= 'a' && line[i] <= 'z'))) ++i;
    const std::string prefix = line.substr(0, i);
    char* end = nullptr;
    const long chapter = std::strtol(line.c_str() + i, &end, 10);
    if (prefix.empty() || end == line.c_str() + i || *end != ':') {
      // Reading goes on after an odd line, so the child can finish writing and exit normally.
      odd = true;
      return;
    }
    const char* v = end + 1;
    const long verse = std::strtol(v, &end, 10);
    if (end == v) {
      odd = true;
      return;
    }
    if (prefix != last_prefix) {
      // The first prefix stays at book 0; each later change moves on by one, so the abbreviations
      // themselves need not be known, only differ between neighbours.
      if (!last_prefix.empty()) ++book;
      last_prefix = prefix;
    }
    // More changes of prefix than there are books means the output is not in the expected order.
    if (book >= kEnglishOrder.size()) {
      odd = true;
      return;
    }
    while (*end == ' ') ++end;
    sink(kEnglishOrder[book], static_cast<int>(chapter), static_cast<int>(verse), std::string(end));
    ++found;
  };
  if (in != nullptr) {
    char buffer[65536];
    while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
      line += buffer;
      // A line longer than the buffer arrives in pieces, which are joined until the newline comes.
      if (line.back() != '\n') continue;
      line.pop_back();
      take_line();
      line.clear();
    }
    // Takes a last line that has no newline; when there is none, line is empty and nothing
    // happens.
    take_line();
    std::fclose(in);
  } else {
    close(pipe_ends[0]);
  }
  int status = 0;
  // Waits only after the pipe is drained and closed, since a child blocked on a full pipe would
  // never exit. It also keeps the child from staying behind as a zombie.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || found == 0 || odd) {
    error = s.kjv_program + " did not give the King James Version verse by verse";
    return 2;
  }
  return 0;
}

}  // namespace batch
