// A command-line input read from a host path: every byte of a file of any
// size, and in text mode without its carriage returns and ending at a
// Ctrl-Z, wherever those stand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "batch/host_files.h"
#include "support/line_ends.h"

namespace {

// Files are written to a temporary folder and read back through batch::read_host_input, and the
// bytes or the error text are compared with a table. The first test covers what the two modes keep
// or drop, the second the refusals of text mode and its size limit. Within a test the rows share
// one path, so each row truncates the file of the row before. The file is removed before its
// folder, since rmdir takes only an empty one.
struct Case {
  const char* name;
  std::string file;
  bool text_mode;
  std::string read;
};

// Bytes a..z over and over, with a line feed every 61.
std::string long_text(size_t n) {
  std::string s(n, 'x');
  // The letter follows the index, not the column: index 60 holds a line feed in place of 'i', and
  // index 61 goes on with 'j'. No carriage return, NUL or Ctrl-Z occurs, so text mode has nothing
  // to drop.
  for (size_t i = 0; i < n; ++i) s[i] = i % 61 == 60 ? '\n' : static_cast<char>('a' + i % 26);
  return s;
}

TEST(HostInput, FilesReadWholeAndInTextMode) {
  const std::string big = long_text((size_t{3} << 20) / 2 + 7);
  const std::vector<Case> cases = {
      {"no carriage return", "one\ntwo\n", true, "one\ntwo\n"},
      {"CR LF lines", "one\r\ntwo\r\n", true, "one\ntwo\n"},
      {"a carriage return first, last and doubled", "\rone\r\r\ntwo\r", true, "one\ntwo"},
      {"only carriage returns", "\r\r\r", true, ""},
      {"Ctrl-Z ends the text before a carriage return", "one\r\n\x1Atwo\r\n", true, "one\n"},
      {"Ctrl-Z first", "\x1A\r\n", true, ""},
      {"a NUL after the Ctrl-Z is never read", std::string("one\x1A\0two", 8), true, "one"},
      {"binary mode keeps every byte", std::string("a\r\n\x1A\0b", 6), false, std::string("a\r\n\x1A\0b", 6)},
      {"larger than one read", big, false, big},
      {"larger than one read, CR LF lines", support::crlf(big), true, big},
  };
  char dir[] = "/tmp/zephran-host-input-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/in.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The stream closes at the end of this block, which flushes the bytes before the read.
      std::ofstream f(path, std::ios::binary | std::ios::trunc);
      f.write(c.file.data(), static_cast<std::streamsize>(c.file.size()));
    }
    // Not empty at the start, so a read that appended would fail.
    std::string bytes = "left from before", error;
    ASSERT_TRUE(batch::read_host_input(path, c.text_mode, bytes, error)) << error;
    // Size and equality are checked apart, so a mismatch in the 1572871-byte text does not print
    // it whole.
    EXPECT_EQ(bytes.size(), c.read.size());
    EXPECT_TRUE(bytes == c.read);
  }
  unlink(path.c_str());
  rmdir(dir);
}

TEST(HostInput, TextModeRefusesBinaryDataAndTooMuch) {
  const struct {
    const char* name;
    std::string file;
    size_t most;
    const char* error;
  } cases[] = {
      {"a NUL", std::string("one\0two", 7), SIZE_MAX, "Binary data, not a text"},
      {"a NUL far into a long text", long_text(size_t{20} << 20) + std::string(1, '\0'), SIZE_MAX,
       "Binary data, not a text"},
      {"one byte more than the most", "abcde", 4, "Larger than the 4 bytes a text may take"},
  };
  char dir[] = "/tmp/zephran-host-input-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/in.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream is destroyed at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
    std::string bytes, error;
    EXPECT_FALSE(batch::read_host_input(path, true, bytes, error, c.most));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(bytes.empty());
  }
  // Exactly the most is still a text.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "abcd";
  std::string bytes, error;
  // The limit is inclusive: four bytes pass with 4, while five failed above.
  EXPECT_TRUE(batch::read_host_input(path, true, bytes, error, 4)) << error;
  EXPECT_EQ(bytes, "abcd");
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
