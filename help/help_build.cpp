// Building ZEPHRAN.HLP from help source text: parsing the topics, checking
// them against the viewer's limits, and laying out the scrambled file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "core/run_state.h"
#include "help/help.h"
#include "help/help_format.h"

namespace help {

namespace {

// help_contents.cpp fetches the topic under this same spelling, and names are matched exactly, so
// the two constants have to change together.
constexpr const char* kContents = "TABLE OF CONTENTS";
constexpr int kMaxMenuEntries = 17;
// The 36-byte name field of an index entry keeps one byte for the NUL, which leaves 35 characters.
constexpr int kMaxNameLength = kNameSize - 1;

// Carriage returns go as well as blanks, but tabs stay. A line of nothing but blanks comes back
// empty, which is how the parser recognises blank lines.
std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// Writes over two bytes that must already exist in the string; it does not grow it. The value 300
// (0x012C) is stored as 2C 01.
void put_le16(std::string& out, size_t at, int16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}
void put_le32(std::string& out, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// The key stream restarts at the first byte of the block, so a reader has to unscramble the file
// in exactly the pieces used here: revision, whole index, each topic body.
void scramble(std::string& s, size_t from, size_t n) {
  help_scramble(reinterpret_cast<uint8_t*>(&s[from]), n);
}

}  // namespace

// Works line by line and stops at the first error, leaving the topics parsed up to then in the
// vector. Name length, duplicates and line width are not looked at here; build_help_file refuses
// those.
bool parse_help_source(const std::string& text, const std::string& source_name,
                       std::vector<HelpTopic>& topics, std::string& error) {
  size_t pos = 0;
  int line_number = 0;
  // Starts false on each call, so text at the top of a second source cannot run on into the last
  // topic of the first one.
  bool in_topic = false;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Steps over the newline. When the last line has none, this lands one past the end and the
    // loop stops; a newline at the very end adds no extra line.
    pos = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = source_name + ":" + std::to_string(line_number) + ": ";
    // Tested before the other checks, so a comment may hold tabs or bytes that a help line may
    // not.
    if (line.rfind("@#", 0) == 0) continue;  // a comment
    if (line.rfind("@ ", 0) == 0) {
      std::string name = trim_right(line.substr(2));
      if (name.empty()) {
        error = where + "topic without a name";
        return false;
      }
      topics.push_back(HelpTopic{name, {}});
      in_topic = true;
      continue;
    }
    if (!line.empty() && line[0] == '@') {
      error = where + "unknown directive (topics start with \"@ \", comments with \"@#\")";
      return false;
    }
    // The range check below would refuse a tab or a NUL too; testing them first gives the writer a
    // clearer message.
    if (line.find('\t') != std::string::npos) {
      error = where + "tab character (use blanks, the viewer shows lines as they are)";
      return false;
    }
    if (line.find('\0') != std::string::npos) {
      error = where + "NUL byte in a help line";
      return false;
    }
    // The viewer draws a byte as the cell of that code in the character set
    // in use: only printable ASCII looks the same in every set (UTF-8 would
    // come out as two or three strange cells).
    for (size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c >= 32 && c <= 126) continue;
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      error = where + "byte " + code + " in column " + std::to_string(i + 1) +
              " (help lines are printable ASCII: the viewer shows nothing else as written)";
      return false;
    }
    if (!in_topic) {
      if (!trim_right(line).empty()) {
        error = where + "text before the first topic";
        return false;
      }
      // Blank lines ahead of the first topic are allowed and dropped.
      continue;
    }
    topics.back().lines.push_back(trim_right(line));
  }
  // A blank source line is a blank help line (one blank, since an empty line
  // would end the topic); blank lines at the end of a topic are dropped.
  for (HelpTopic& t : topics) {
    while (!t.lines.empty() && t.lines.back().empty()) t.lines.pop_back();
    for (std::string& l : t.lines)
      if (l.empty()) l.assign(1, ' ');
  }
  return true;
}

bool build_help_file(const std::vector<HelpTopic>& topics, std::string& file,
                     std::string& error) {
  // The map holds pointers into topics, so that vector must stay unchanged while the file is laid
  // out. Going through the map also sorts the index, whatever the order of the source.
  std::map<std::string, const HelpTopic*> by_name;  // byte order, as the lookup
  for (const HelpTopic& t : topics) {
    if (t.name.size() > static_cast<size_t>(kMaxNameLength)) {
      error = "topic name longer than 35 characters: \"" + t.name + "\"";
      return false;
    }
    if (t.lines.empty() || t.lines.size() > static_cast<size_t>(kMaxTopicLines)) {
      error = "topic \"" + t.name + "\" must have 1 to 510 lines";
      return false;
    }
    for (const std::string& l : t.lines) {
      if (l.size() > static_cast<size_t>(kMaxLineWidth)) {
        error = "topic \"" + t.name + "\": line wider than " + std::to_string(kMaxLineWidth) +
                " characters: \"" + l + "\"";
        return false;
      }
    }
    if (!by_name.emplace(t.name, &t).second) {
      error = "topic \"" + t.name + "\" appears twice";
      return false;
    }
  }
  auto contents = by_name.find(kContents);
  if (contents == by_name.end()) {
    error = "no topic \"TABLE OF CONTENTS\"";
    return false;
  }
  // The table of contents: every name must be a topic, every menu must fit.
  {
    int chapters = 0, in_chapter = 0;
    std::string chapter;
    // Lines ahead of the first "++" belong to no chapter and are passed over, just as the menu
    // code does.
    for (const std::string& l : contents->second->lines) {
      if (l.rfind("++", 0) == 0) {
        chapter = l.substr(2);
        if (chapter.empty() || chapter.size() > static_cast<size_t>(kMaxNameLength)) {
          error = "chapter name must have 1 to 35 characters: \"" + chapter + "\"";
          return false;
        }
        ++chapters;
        in_chapter = 0;
      } else if (chapters > 0) {
        // The whole line is the topic name. A blank line inside a chapter, which the parser stores
        // as one blank, is looked up like any other and fails unless a topic has that name.
        if (!by_name.count(l)) {
          error = "chapter \"" + chapter + "\" names a missing topic \"" + l + "\"";
          return false;
        }
        if (++in_chapter > kMaxMenuEntries) {
          error = "chapter \"" + chapter + "\" lists more than 17 topics";
          return false;
        }
      }
    }
    if (chapters == 0 || chapters > kMaxMenuEntries) {
      error = "the table of contents must have 1 to 17 chapters";
      return false;
    }
  }
  // The count is stored as a signed 16-bit number, so 32767 is the most it can hold.
  if (by_name.size() > 32767) {
    error = "too many topics";
    return false;
  }

  const int count = static_cast<int>(by_name.size());
  // The zero fill supplies the NUL after each name and leaves bytes 0 to 7 zero. With two topics
  // the header and index take 14 + 2 * 42 = 98 bytes, so the first body begins at offset 98.
  file.assign(kIndexOffset + static_cast<size_t>(count) * kEntrySize, '\0');
  put_le16(file, kCountOffset, static_cast<int16_t>(count));
  std::memcpy(&file[kRevisionOffset], core::REVISION, kRevisionLength);
  scramble(file, kRevisionOffset, kRevisionLength);
  int i = 0;
  for (const auto& [name, topic] : by_name) {
    std::string body;
    for (const std::string& l : topic->lines) {
      body += l;
      body.push_back('\0');
    }
    // The line limits alone do not ensure this: 510 lines of 73 characters with their NULs make
    // 37740 bytes, more than the 16-bit length field holds.
    if (body.size() > 32767) {
      error = "topic \"" + name + "\" is longer than 32767 bytes";
      return false;
    }
    size_t entry = kIndexOffset + static_cast<size_t>(i) * kEntrySize;
    std::memcpy(&file[entry], name.data(), name.size());
    // Taken before the body is appended, so the current size is the offset where the body will
    // start. Even 32767 bodies of 32767 bytes stay below the int32 limit.
    put_le32(file, entry + kEntryOffsetField, static_cast<int32_t>(file.size()));
    put_le16(file, entry + kEntryLengthField, static_cast<int16_t>(body.size()));
    size_t at = file.size();
    file += body;
    scramble(file, at, body.size());
    ++i;
  }
  // Has to come after the loop, which writes plain names, offsets and lengths into the index, and
  // it covers all entries as one block with a single run of the key stream.
  scramble(file, kIndexOffset, static_cast<size_t>(count) * kEntrySize);
  return true;
}

}  // namespace help
