// Finding ZEPHRAN.HLP, reading and checking its index, the topic lookup and
// reading a topic's text.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "devices/data_file.h"
#include "devices/errors.h"
#include "help/help.h"
#include "help/help_format.h"
#include "help/help_internal.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace help {

// Keeps the help file's index in memory and reads topic texts from disk when they are asked for.
// check_help_header verifies the file and stores the unscrambled index in the one state object
// returned here. find_help_topic searches that index, and fetch_topic uses the entry it finds to
// reopen the file, read one text and split it into lines. Without a loaded index no topic can be
// found, so the header check has to come first.
HelpState& help_state() {
  static HelpState state;
  return state;
}

namespace {

constexpr const char* kFileName = "ZEPHRAN.HLP";

void problem(const ui::LineArray& lines) { ui::message_box(lines, 1, 1); }

void box_file_not_found() {
  problem({"P R O B L E M", "Can Not Process Request!", "File Not Found!"});
}

// Stays silent while first_start is set, as open_help_file does about a missing file; the other
// boxes here appear regardless.
void box_incompatible() {
  if (core::run_state().first_start) return;
  problem({"P R O B L E M", "Your ZEPHRAN Help File", "is NOT Compatible With This",
           "Revision of ZEPHRAN!", " ", "Please Check that you have", "Installed the Correct",
           "Help File \"ZEPHRAN.HLP\"", "With your Current Version", "of ZEPHRAN", " ",
           "No Context Sensitive", "Help is Available!"});
}

void box_memory() {
  problem({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"});
}

// Assembles single bytes because the field may be unaligned: entries lie 42 bytes apart, so their
// offsets fall at 36, 78 and so on.
int32_t read_le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}
// Keeps the sign, so bytes FF FF give -1, which the callers refuse as a count or a length.
int16_t read_le16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

const uint8_t* entry_at(int i) { return help_state().index + static_cast<size_t>(i) * kEntrySize; }

// Every entry must name itself within its 36 bytes and point at text that
// lies inside the file; anything else is not a help file of ours.
bool index_sound(const uint8_t* index, int count, long file_size) {
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = index + static_cast<size_t>(i) * kEntrySize;
    // The NUL inside the name field is what lets find_help_topic run strcmp on an entry without
    // reading past it.
    if (!std::memchr(e, 0, kNameSize) || e[0] == 0) return false;
    int32_t offset = read_le32(e + kEntryOffsetField);
    int16_t length = read_le16(e + kEntryLengthField);
    if (offset < kIndexOffset || length <= 0) return false;
    // An offset of 140 with a length of 20 needs a file of at least 160 bytes. If the size could
    // not be determined it is -1, and each entry fails here.
    if (static_cast<long>(offset) + length > file_size) return false;
  }
  return true;
}

}  // namespace

void release_help_index() {
  HelpState& st = help_state();
  if (st.index) platform::pool_free(st.index);
  st.index = nullptr;
  st.count = 0;
}

platform::Stream* open_help_file() {
  platform::Stream* s = devices::open_data_file(help_state().path, kFileName);
  if (!s) {
    if (!core::run_state().first_start)
      problem({"P R O B L E M", "Your ZEPHRAN.HLP", "File is missing!", " ", "Help Option requires",
               "this file to be in", "the ZEPHRAN directory", "or On the",
               "Environmental Search Path", "(see your DOS manual)", " ", "No Context Sensitive",
               "Help is Available!"});
  }
  return s;
}

// Drops the old index first and stores the new one only after the last check. Any failure on the
// way therefore leaves no index, and find_help_topic answers -1 until a later call succeeds.
void check_help_header() {
  release_help_index();
  platform::Stream* s = open_help_file();
  if (!s) return;
  uint8_t header[kIndexOffset];
  // The header is read in two parts to tell the failures apart: a file too short for its first 10
  // bytes counts as not found, one that ends within the revision as incompatible.
  if (platform::read_stream(s, header, kRevisionOffset) != static_cast<size_t>(kRevisionOffset)) {
    platform::close_stream(s);
    box_file_not_found();
    return;
  }
  if (platform::read_stream(s, header + kRevisionOffset, kRevisionLength) !=
      static_cast<size_t>(kRevisionLength)) {
    platform::close_stream(s);
    box_incompatible();
    return;
  }
  help_scramble(header + kRevisionOffset, kRevisionLength);
  if (std::memcmp(header + kRevisionOffset, core::REVISION, kRevisionLength) != 0) {
    platform::close_stream(s);
    box_incompatible();
    return;
  }
  int count = read_le16(header + kCountOffset);
  // Has to be refused before the size is computed, where a negative count would become a huge
  // size_t.
  if (count < 0) {
    platform::close_stream(s);
    box_incompatible();
    return;
  }
  long file_size = -1;
  if (platform::stream_seek(s, 0, SEEK_END) == 0) file_size = platform::stream_tell(s);
  platform::stream_seek(s, kIndexOffset, SEEK_SET);
  size_t bytes = static_cast<size_t>(count) * kEntrySize;
  // Refuses a count the file cannot hold before memory is requested for it: 5 topics need 14 + 5 *
  // 42 = 224 bytes.
  if (file_size >= 0 && static_cast<long>(kIndexOffset + bytes) > file_size) {
    platform::close_stream(s);
    box_file_not_found();
    return;
  }
  uint8_t* index = static_cast<uint8_t*>(platform::pool_alloc(bytes ? bytes : 1));
  if (!index) {
    platform::close_stream(s);
    box_memory();
    return;
  }
  if (platform::read_stream(s, index, bytes) != bytes) {
    platform::close_stream(s);
    platform::pool_free(index);
    box_file_not_found();
    return;
  }
  platform::close_stream(s);
  help_scramble(index, bytes);
  if (!index_sound(index, count, file_size)) {
    platform::pool_free(index);
    box_incompatible();
    return;
  }
  help_state().index = index;
  help_state().count = count;
}

// Binary search for the exact name, giving its position in the index, or -1 for a null name, an
// unloaded index or no match. Trailing blanks count in the comparison, which is why show_help
// strips them first.
int find_help_topic(const char* topic) {
  const HelpState& st = help_state();
  if (st.count <= 0 || !st.index || !topic) return -1;
  int lo = 0, hi = st.count, mid = st.count / 2;
  for (;;) {
    int c = std::strcmp(reinterpret_cast<const char*>(entry_at(mid)), topic);
    if (c == 0) return mid;
    // Worked out before lo and hi move, so it judges the probe just made. Searching D among A, B,
    // C probes 1, 2 and 2 again; at the repeat lo is already 2, so the search ends.
    bool narrowing = lo < mid && mid < hi;
    if (c > 0) {
      hi = mid;
      mid = lo + (mid - lo) / 2;
    } else {
      lo = mid;
      mid = mid + (hi - mid) / 2;
    }
    // A probe outside (lo, hi) leaves no entry between the neighbours
    // already compared: the name is not there.
    if (!narrowing) return -1;
  }
}

void problem_box_not_available() {
  problem({"P R O B L E M", "Can Not Process Request!", "Help File Not Found!", "or",
           "Help is Not Available", "For this item"});
}

// Also accepts a half-filled topic, as left by a failed allocation, and empties it so that a
// second call frees nothing. The line pointers point into the text and become invalid with it.
void release_topic(TopicText& topic) {
  if (topic.text) platform::pool_free(topic.text);
  if (topic.lines) platform::pool_free(topic.lines);
  topic = TopicText{};
}

// Overwrites topic without freeing what it held, so pass an empty or released one. On success the
// caller owns both blocks and gives them back with release_topic.
bool fetch_topic(const char* name, TopicText& topic) {
  topic = TopicText{};
  int entry = find_help_topic(name);
  if (entry < 0) {
    problem_box_not_available();
    return false;
  }
  const uint8_t* e = entry_at(entry);
  int32_t offset = read_le32(e + kEntryOffsetField);
  size_t length = static_cast<size_t>(static_cast<uint16_t>(read_le16(e + kEntryLengthField)));
  topic.text = static_cast<uint8_t*>(platform::pool_calloc(length + kTextSpare, 1));
  topic.lines = static_cast<const char**>(platform::pool_calloc(kLineTableSize, sizeof(char*)));
  if (!topic.text || !topic.lines) {
    release_topic(topic);
    box_memory();
    problem_box_not_available();
    return false;
  }
  topic.text_size = length;
  platform::Stream* s = open_help_file();
  if (!s) {
    release_topic(topic);
    problem_box_not_available();
    return false;
  }
  bool read_ok = platform::stream_seek(s, offset, SEEK_SET) == 0 &&
                 platform::read_stream(s, topic.text, length) == length;
  platform::close_stream(s);
  if (!read_ok) {
    release_topic(topic);
    problem_box_not_available();
    return false;
  }
  help_scramble(topic.text, length);
  // Lines end at NULs; an empty line or the end of the text ends the topic.
  // The spare zero bytes after the text stop the last line in any case.
  size_t pos = 0;
  int count = 0;
  // The bytes "AB", NUL, "C", NUL give lines at 0 and 3, and pos reaches the length of 5. Two NULs
  // in a row would stop after "AB", so the builder stores a blank line as one blank.
  while (pos < length && topic.text[pos] != 0) {
    // The table has 512 slots; when a 512th line turns up, the count is set to 512, which the
    // limit of 510 below rejects.
    if (count >= kLineTableSize - 1) {
      count = kLineTableSize;  // too many: reported below
      break;
    }
    topic.lines[count++] = reinterpret_cast<const char*>(topic.text + pos);
    while (pos < length && topic.text[pos] != 0) ++pos;
    ++pos;  // the line's NUL
  }
  topic.count = count;
  if (count == 0 || count > kMaxTopicLines) {
    release_topic(topic);
    problem({"P R O B L E M", "Can Not Process Help Request!", "Help File Error!"});
    problem_box_not_available();
    return false;
  }
  return true;
}

void draw_help_frame(int top, int left, int bottom, int right) {
  const ui::BoxStyle& m = ui::MESSAGE;
  int width = right - left;
  // The two edge characters need 2 columns; a smaller width would make width - 2 negative, and
  // that would turn into a huge string length.
  if (width < 2) return;
  std::string fill_top(width - 2, static_cast<char>(m[0]));
  std::string fill_line(width - 2, static_cast<char>(m[1]));
  std::string blank(width - 2, ' ');
  for (int row = top; row <= bottom; ++row) {
    if (row < 0 || row >= 25) continue;
    std::string line;
    if (row == top)
      line = std::string(1, static_cast<char>(m[5])) + fill_top + static_cast<char>(m[4]);
    else if (row == bottom)
      line = std::string(1, static_cast<char>(m[7])) + fill_line + static_cast<char>(m[6]);
    else if (row == top + 2 || row == bottom - 2)
      line = std::string(1, static_cast<char>(m[3])) + fill_line + static_cast<char>(m[2]);
    else
      line = std::string(1, static_cast<char>(m[3])) + blank + static_cast<char>(m[2]);
    ui::put_text(line.c_str(), ui::screen_offset(row, left), width);
  }
}

}  // namespace help
