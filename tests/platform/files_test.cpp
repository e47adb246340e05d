// Streams as the DOS C library gives them (text mode drops CR, ends at
// Ctrl-Z and writes CR LF; binary mode is untouched), failing writes, the
// replacement of a file by one rename, a drive's free space, the errno table
// and directory listings.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"

namespace fs = std::filesystem;
using testing_support::Session;

namespace {

// Reads the whole file in pieces of at most seven bytes; a count of 0 ends the loop. For
// "one\r\ntwo\r\n" binary mode needs two reads with data, 7 and 3 bytes, and text mode two as
// well, 7 and 1.
std::string read_all(const std::string& dos, const char* mode) {
  platform::Stream* s = platform::open_stream(dos, mode);
  if (!s) return "<error>";
  std::string out;
  char buffer[7];  // small reads cross CR LF pairs
  size_t n;
  while ((n = platform::read_stream(s, buffer, sizeof buffer)) > 0) out.append(buffer, n);
  platform::close_stream(s);
  return out;
}

TEST(Streams, ReadingInTextAndBinaryMode) {
  struct Case {
    const char* name;
    std::string stored;
    std::string text;
    std::string binary;
  };
  // Text mode drops each CR, even one without an LF, and stops before the first Ctrl-Z; NUL and
  // bytes above 127 pass through. The strings with a NUL give their length, since a std::string
  // made from the bare literal would end at the NUL.
  const Case cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"bare LF lines", "one\ntwo", "one\ntwo", "one\ntwo"},
      {"Ctrl-Z ends the text", "one\r\n\x1azzz", "one\n", "one\r\n\x1azzz"},
      {"lone CR dropped", "a\rb", "ab", "a\rb"},
      {"empty", "", "", ""},
      {"bytes above 127 and NUL", std::string("\xe9\0\xff", 3), std::string("\xe9\0\xff", 3),
       std::string("\xe9\0\xff", 3)},
  };
  for (const Case& c : cases) {
    // A new session for each case, so that no file is left over from the case before.
    Session session;
    session.write_file("F.TXT", c.stored);
    EXPECT_EQ(read_all("C:\\F.TXT", "r"), c.text) << c.name;
    EXPECT_EQ(read_all("C:\\F.TXT", "rb"), c.binary) << c.name;
  }
}

TEST(Streams, LinesAndCharacters) {
  Session session;
  // The literal is split because "a" and "f" are hex digits: written as one, the escape would run
  // on into "after" instead of ending at 1A.
  session.write_file("F.TXT", "first line\r\nsecond\r\n\x1a" "after");
  platform::Stream* s = platform::open_stream("C:\\F.TXT", "r");
  ASSERT_NE(s, nullptr);
  // Room for seven characters and the closing NUL. The first line is longer than that, so it takes
  // two calls, and only the second piece ends in a newline.
  char line[8];
  ASSERT_TRUE(platform::stream_gets(s, line, sizeof line));
  EXPECT_STREQ(line, "first l");  // size-1 characters at most
  ASSERT_TRUE(platform::stream_gets(s, line, sizeof line));
  EXPECT_STREQ(line, "ine\n");
  ASSERT_TRUE(platform::stream_gets(s, line, sizeof line));
  EXPECT_STREQ(line, "second\n");
  // Ctrl-Z counts as the end of the file, so "after" is not delivered although it is stored.
  EXPECT_FALSE(platform::stream_gets(s, line, sizeof line));
  EXPECT_TRUE(platform::stream_eof(s));
  EXPECT_EQ(platform::stream_getc(s), -1);
  // Seeking back clears the end-of-file state, and reading starts again at the first byte.
  EXPECT_EQ(platform::stream_seek(s, 0, SEEK_SET), 0);
  EXPECT_FALSE(platform::stream_eof(s));
  EXPECT_EQ(platform::stream_getc(s), 'f');
  EXPECT_EQ(platform::close_stream(s), 0);
}

TEST(Streams, WritingInTextAndBinaryMode) {
  struct Case {
    const char* mode;
    std::string written;
    std::string stored;
  };
  // Without a "b" in the mode each LF is stored as CR LF; the "b" is honoured in third place too,
  // as in "w+b". Nothing is added to a last line that has no newline.
  const Case cases[] = {
      {"w", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"w", "\n", "\r\n"},
      {"wt", "no end", "no end"},
      {"wb", "one\ntwo\n", "one\ntwo\n"},
      {"w+b", "\r\n", "\r\n"},
  };
  for (const Case& c : cases) {
    Session session;
    platform::Stream* s = platform::open_stream("C:\\OUT.TXT", c.mode);
    ASSERT_NE(s, nullptr) << c.mode;
    // The count is of the caller's bytes, not of those stored: "one\ntwo\n" counts as 8 although
    // 10 reach the disk.
    EXPECT_EQ(platform::write_stream(s, c.written.data(), c.written.size()), c.written.size());
    EXPECT_EQ(platform::close_stream(s), 0);
    EXPECT_EQ(session.read_file("OUT.TXT"), c.stored) << c.mode;
  }
}

TEST(Streams, AppendAddsAndCreateNewRefusesAnExistingName) {
  Session session;
  session.write_file("LOG.TXT", "a\r\n");
  platform::Stream* s = platform::open_stream("C:\\LOG.TXT", "a");
  ASSERT_NE(s, nullptr);
  // Two characters are counted, while three bytes, b CR LF, are added to the file.
  EXPECT_EQ(platform::write_text(s, "b\n"), 2);
  EXPECT_EQ(platform::close_stream(s), 0);
  EXPECT_EQ(session.read_file("LOG.TXT"), "a\r\nb\r\n");

  // Unlike opening with "w", this refuses an existing name with error 80 and leaves the contents
  // alone.
  EXPECT_EQ(platform::create_new_stream("C:\\LOG.TXT", "wb"), nullptr);
  EXPECT_EQ(platform::dos_error(), 80);
  EXPECT_EQ(session.read_file("LOG.TXT"), "a\r\nb\r\n");
  s = platform::create_new_stream("C:\\NEW.TXT", "wb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(platform::close_stream(s), 0);
  EXPECT_EQ(platform::open_stream("C:\\LOG.TXT", "rx"), nullptr);  // no such mode
  // A null stream is refused like an invalid handle: -1, with error 6.
  EXPECT_EQ(platform::close_stream(nullptr), -1);
  EXPECT_EQ(platform::dos_error(), 6);
}

// One rename over the old name; what it refuses leaves both files as they
// were.
TEST(Replace, PutsTheNewFileInPlaceOrRefuses) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; whatever they need
    // comes in as arguments.
    void (*arrange)(Session&, const std::string& d);  // d: drive D:'s folder
    const char* from;
    int error;  // 0: replaced
  };
  const std::vector<Case> cases = {
      {"over an old file", [](Session&, const std::string&) {}, "C:\\NEW.TMP", 0},
      {"where there was none", [](Session& s, const std::string&) { fs::remove(s.host("OLD.TXT")); }, "C:\\NEW.TMP",
       0},
      {"a missing new file", [](Session&, const std::string&) {}, "C:\\NONE.TMP", 2},
      {"from another drive", [](Session&, const std::string& d) { std::ofstream(d + "/NEW.TMP") << "x"; },
       "D:\\NEW.TMP", 17},
      {"over a read-only file",
       [](Session& s, const std::string&) {
         // Takes away only the owner's write bit. Without perm_options::remove the call would
         // replace all the permissions by that one bit.
         fs::permissions(s.host("OLD.TXT"), fs::perms::owner_write, fs::perm_options::remove);
       },
       "C:\\NEW.TMP", 5},
      {"over a folder",
       [](Session& s, const std::string&) {
         // The file has to go first, because a folder cannot be created under a name that is in
         // use.
         fs::remove(s.host("OLD.TXT"));
         fs::create_directory(s.host("OLD.TXT"));
       },
       "C:\\NEW.TMP", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    const std::string d = session.add_drive('D');
    session.write_file("OLD.TXT", "old");
    session.write_file("NEW.TMP", "new");
    // Runs after both files are written, because the cases change or delete what is already there.
    c.arrange(session, d);
    // False when the target is absent or is a folder. The folder case fails too, but has no old
    // text to compare.
    const bool had_old = fs::is_regular_file(session.host("OLD.TXT"));
    EXPECT_EQ(platform::replace_file(c.from, "C:\\OLD.TXT"), c.error == 0 ? 0 : -1);
    if (c.error == 0) {
      EXPECT_EQ(session.read_file("OLD.TXT"), "new");
      EXPECT_FALSE(session.exists("NEW.TMP"));
    } else {
      EXPECT_EQ(platform::dos_error(), c.error);
      // A refused replacement must not use up the new file. When NONE.TMP is asked for, NEW.TMP is
      // simply not involved.
      EXPECT_TRUE(session.exists("NEW.TMP"));
      if (had_old) {
        EXPECT_EQ(session.read_file("OLD.TXT"), "old");
      }
    }
  }
}

TEST(Drives, FreeSpace) {
  Session session;
  // The host decides this figure, so the test only asks that it is above zero. The next call sets
  // a fixed one.
  EXPECT_GT(platform::disk_free_space(2), 0);
  platform::headless_set_free_space('C', 4096);
  EXPECT_EQ(platform::disk_free_space(2), 4096);
  // Drive 3 is D:, which this session does not map: -1 with error 15, so that a missing drive
  // differs from a full one, which has 0 bytes.
  EXPECT_EQ(platform::disk_free_space(3), -1);
  EXPECT_EQ(platform::dos_error(), 15);
}

TEST(Streams, FullDiskFailsTheWriteAndTheClose) {
  struct Case {
    const char* name;
    bool handler;
    // 83 when a handler has been called; otherwise 19 plus the device code, here 19 + 10 = 29 for
    // a write fault.
    uint16_t error;
  };
  const Case cases[] = {{"with a critical-error handler", true, 83},
                        {"without one", false, 29}};
  for (const Case& c : cases) {
    Session session;
    // Static for the sake of the lambda, which has no capture. The count must be set to 0 for each
    // case, since statics outlive a turn of the loop.
    static int calls;
    static uint8_t code;
    static uint16_t word;
    calls = 0;
    if (c.handler) {
      platform::set_critical_handler([](uint8_t d, uint16_t w) {
        ++calls;
        code = d;
        word = w;
      });
    }
    // The limit counts bytes on disk, after LF has become CR LF. "abc\n" fills the five bytes
    // exactly, so the next write finds no room at all.
    platform::headless_fail_writes_after('C', 5);
    platform::Stream* s = platform::open_stream("C:\\BIG.TXT", "w");
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(platform::write_text(s, "abc\n"), 4) << "5 bytes on disk: a b c CR LF";
    EXPECT_EQ(platform::write_text(s, "more\n"), -1) << c.name;
    EXPECT_EQ(platform::dos_error(), c.error) << c.name;
    EXPECT_TRUE(platform::stream_error(s));
    // The failure stays with the stream: closing reports it again, so a caller that checks only
    // the close still learns of the loss.
    EXPECT_EQ(platform::close_stream(s), -1) << "a stream that lost bytes is not saved";
    EXPECT_EQ(session.read_file("BIG.TXT"), "abc\r\n");
    if (c.handler) {
      // The number of calls is left open; code and word hold what the last one received.
      EXPECT_GE(calls, 1);
      EXPECT_EQ(code, 10);            // write fault
      EXPECT_EQ(word, 0x0100 | 2);    // a write on drive C:
    }
    platform::set_critical_handler(nullptr);
  }
}

// Pieces written behind: in order, a failure told at the next call on the
// stream (the piece after it is not taken), and text streams written at once.
TEST(Streams, WritesBehind) {
  struct Case {
    const char* name;
    const char* mode;
    // Counted over the whole file: with 4, "abc" fits and only the "d" of the second piece
    // follows.
    long disk_takes;                   // bytes before the disk is full (-1: all)
    // True means that the piece was accepted, not that it is on disk.
    std::vector<bool> handed_over;     // write_stream_behind of "abc", "def", "ghi"
    bool finished;                     // finish_writes_behind after them
    std::string file;
  };
  // With room for 4 bytes the second piece is still accepted, since its failure shows only later;
  // the third call returns false and "ghi" is not taken. With 7 it is the last piece that fails,
  // after its "g", and no further write is left to tell, so the finish does.
  const std::vector<Case> cases = {
      {"every piece in order", "wb", -1, {true, true, true}, true, "abcdefghi"},
      {"the second piece fails: told when the third is handed over", "wb", 4, {true, true, false}, false,
       "abcd"},
      {"the last piece fails: told by the finish", "ab", 7, {true, true, true}, false, "abcdefg"},
      {"a text stream is written at once", "w", -1, {true, true, true}, true, "abcdefghi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    platform::headless_fail_writes_after('C', c.disk_takes);
    platform::Stream* s = platform::open_stream("C:\\B.PHR", c.mode);
    ASSERT_NE(s, nullptr);
    // String literals last as long as the program, so these pointers stay valid however late the
    // bytes are written.
    const char* pieces[] = {"abc", "def", "ghi"};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(platform::write_stream_behind(s, pieces[i], 3), c.handed_over[i]) << i;
    // Needed before the result can be trusted: it reports a failure even if an earlier call has
    // already told of it, as in the second case.
    EXPECT_EQ(platform::finish_writes_behind(s), c.finished);
    EXPECT_EQ(platform::stream_error(s), !c.finished);
    if (!c.finished) {
      EXPECT_EQ(platform::dos_error(), 29);  // write fault, no handler
    }
    // A failed write behind also makes the close fail, just as a direct write does.
    EXPECT_EQ(platform::close_stream(s), c.finished ? 0 : -1);
    // Lifted only after the close, which still belongs to the case, so that the limit is not left
    // behind for later code.
    platform::headless_fail_writes_after('C', -1);
    EXPECT_EQ(session.read_file("B.PHR"), c.file);
  }
}

TEST(Streams, WritingAStreamOpenedForReadingFails) {
  Session session;
  session.write_file("R.TXT", "r");
  platform::Stream* s = platform::open_stream("C:\\R.TXT", "r");
  ASSERT_NE(s, nullptr);
  // Opening for reading gives no right to write: the call fails, marks the stream and leaves the
  // file as it was.
  EXPECT_EQ(platform::write_text(s, "x"), -1);
  EXPECT_TRUE(platform::stream_error(s));
  platform::close_stream(s);
  EXPECT_EQ(session.read_file("R.TXT"), "r");
}

TEST(Errors, ErrnoToDosErrors) {
  struct Case {
    int host;
    uint16_t dos;
    // -1 when the error does not come from the device. Those that do all become DOS error 83, and
    // only this code tells them apart, for example 10 for a full disk and 12 for EIO.
    int device;
  };
  const Case cases[] = {
      {ENOENT, 2, -1},  {ENOTDIR, 3, -1}, {EMFILE, 4, -1}, {EACCES, 5, -1},
      {EPERM, 5, -1},   {EBADF, 6, -1},   {ENOMEM, 8, -1}, {EEXIST, 80, -1},
      {EROFS, 83, 0},   {EIO, 83, 12},    {ENOSPC, 83, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::dos_error_from_errno(c.host), c.dos) << c.host;
    EXPECT_EQ(platform::device_error_from_errno(c.host), c.device) << c.host;
  }
}

// ------------------------------------------------------------ listings

struct Listing {
  std::string name;
  uint8_t attribute;
  uint32_t size;
};

// Collects all matches of a search. The optional result receives what find_first returned, so a
// caller can tell error 18, no match, from 3, no such path; both give an empty list.
std::vector<Listing> list(const std::string& pattern, uint8_t mask, int* result = nullptr) {
  std::vector<Listing> out;
  // Holds the current match and is handed back to find_next, so one object must serve the whole
  // search.
  platform::FindData data;
  int r = platform::find_first(pattern, mask, data);
  if (result) *result = r;
  if (r != 0) return out;
  // find_first has already delivered an entry, so it is stored before find_next is asked for
  // another.
  do {
    out.push_back({data.name(), data.attribute(), data.size()});
  } while (platform::find_next(data) == 0);
  return out;
}

// Joins the names with a space after each, the last included. The expected strings therefore end
// in a space, and an empty list gives "".
std::string names(const std::vector<Listing>& l) {
  std::string s;
  for (const Listing& e : l) s += e.name + " ";
  return s;
}

TEST(Find, PatternsAttributesAndErrors) {
  Session session;
  session.write_file("DIR/b.txt", "12345");
  session.write_file("DIR/A.TXT", "");
  session.write_file("DIR/readme", "r");
  // Has no 8.3 name, so no listing below may show it.
  session.write_file("DIR/long-file-name.txt", "x");
  session.write_file("DIR/NOTE.DOC", "x");
  fs::create_directories(session.host("DIR/Sub"));
  struct Case {
    const char* pattern;
    uint8_t mask;
    int result;
    std::string names;
  };
  // The mask adds directories to the files rather than selecting them alone. A pattern without a
  // dot matches only names without an extension, so NOTE does not find NOTE.DOC, while README.*
  // does find README. Entries are expected in sorted order, with the dots first.
  const Case cases[] = {
      {"C:\\DIR\\*.*", 0, 0, "A.TXT B.TXT NOTE.DOC README "},
      {"C:\\DIR\\*.*", platform::kDirectory, 0, ". .. A.TXT B.TXT NOTE.DOC README SUB "},
      {"C:\\DIR\\*.TXT", 0, 0, "A.TXT B.TXT "},
      {"C:\\dir\\?.txt", 0, 0, "A.TXT B.TXT "},
      {"C:\\DIR\\README.*", 0, 0, "README "},
      {"C:\\DIR\\NOTE", 0, 18, ""},
      {"C:\\DIR\\*.XYZ", 0, 18, ""},
      {"C:\\NODIR\\*.*", 0, 3, ""},
      {"C:\\*.*", platform::kDirectory, 0, "DIR ZEPHRAN "},  // no dots at the root
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so the check fails if the result is not filled in.
    int result = -1;
    std::vector<Listing> l = list(c.pattern, c.mask, &result);
    EXPECT_EQ(result, c.result) << c.pattern;
    EXPECT_EQ(names(l), c.names) << c.pattern;
  }
  for (const Listing& e : list("C:\\DIR\\*.*", platform::kDirectory)) {
    if (e.name == "B.TXT") {
      // The five bytes of "12345". The attribute is compared whole, so a plain file must carry the
      // archive bit and nothing else.
      EXPECT_EQ(e.size, 5u);
      EXPECT_EQ(e.attribute, platform::kArchive);
    }
    if (e.name == "SUB") {
      EXPECT_EQ(e.attribute, platform::kDirectory);
    }
  }
}

TEST(Find, NameValidity) {
  struct Case {
    const char* name;
    bool valid;
  };
  // One to eight characters, then at most three after a single dot: 12345678.123 just fits,
  // 123456789 and A.1234 are one too long. The extension may be empty, as in "NAME.", but the part
  // before the dot may not, which rules out .HIDDEN. Lower case is accepted.
  const Case cases[] = {
      {"A", true},           {"ZEPHRAN.CFG", true}, {"ZEPTALK.$$$", true}, {"notes.txt", true},
      {"12345678.123", true}, {"123456789", false},  {"A.1234", false},     {".HIDDEN", false},
      {"A.B.C", false},      {"WITH SPACE", false}, {"", false},          {"..", false},
      {"A+B.TXT", false},    {"A*.TXT", false},     {"NAME.", true},      {"~$TMP.DOC", true},
      {"caf\xc3\xa9.txt", false},  // a UTF-8 host name has no DOS spelling
  };
  for (const Case& c : cases) EXPECT_EQ(platform::valid_dos_name(c.name), c.valid) << c.name;
}

}  // namespace
