// A command-line result written behind the caller in pieces of several
// stretches: the file holds every stretch once, in order, among the bytes
// written before and after, whatever the stretches' sizes (empty ones,
// more of them than one system call gathers, more than the largest write);
// the room the writer takes ahead of its writes is the file's and no more;
// a writer thread started before its first piece ends with the output; a
// disk that fills fails the output and leaves no file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/host_files.h"
#include "support/small_file_system.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Stretch sizes of one piece each.
struct Shape {
  const char* name;
  std::vector<size_t> sizes;
};

TEST(HostOutput, PiecesOfStretchesGoOutWholeAndInOrder) {
  const std::vector<Shape> shapes = {
      {"one large stretch", {(size_t{5} << 20) / 2}},
      {"three hundred small ones", std::vector<size_t>(300, 97)},
      {"empty ones between", {0, 10, 0, 0, 4096, 0}},
      {"around the largest write", {size_t{1} << 20, (size_t{1} << 20) + 1, (size_t{1} << 20) - 1, 1}},
      {"all empty", {0, 0}},
  };
  char dir[] = "/tmp/zephran-host-output-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/out.txt";
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::string error;
    batch::HostOutput* out = batch::open_host_output(path, error);
    ASSERT_NE(out, nullptr) << error;
    std::string expected = "before\n";
    ASSERT_TRUE(batch::write_host_output(out, "before\n", 7, error)) << error;
    // Two pieces of the shape, each stretch of its own bytes; they stay
    // untouched until the output is committed.
    std::vector<std::string> bytes;
    for (int piece = 0; piece < 2; ++piece)
      for (size_t i = 0; i < shape.sizes.size(); ++i)
        bytes.push_back(std::string(shape.sizes[i], static_cast<char>('a' + (piece * 7 + i) % 26)));
    size_t at = 0;
    for (int piece = 0; piece < 2; ++piece) {
      std::vector<batch::OutputStretch> stretches;
      for (size_t i = 0; i < shape.sizes.size(); ++i, ++at) {
        stretches.push_back({bytes[at].data(), bytes[at].size()});
        expected += bytes[at];
      }
      ASSERT_TRUE(batch::write_host_output_behind(out, stretches, error)) << error;
    }
    ASSERT_TRUE(batch::write_host_output(out, "after\n", 6, error)) << error;
    expected += "after\n";
    ASSERT_TRUE(batch::commit_host_output(out, error)) << error;
    const std::string written = slurp(path);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    // The blocks of the file are those of its bytes: room taken ahead of a
    // write and left unused would stay on the disk.
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const long long slack = 64 << 10;
    EXPECT_LE(static_cast<long long>(st.st_blocks) * 512, static_cast<long long>(written.size()) + slack);
  }
  unlink(path.c_str());
  rmdir(dir);
}

TEST(HostOutput, AWriterStartedBeforeItsFirstPiece) {
  // The writer thread started at once waits for pieces; an output that
  // never gets one still ends (no thread left waiting) with its bytes, or
  // without a file when abandoned.
  struct Case {
    const char* name;
    bool behind;
    bool commit;
    std::string expected;  // the file's bytes; none when there is no file
  };
  const std::vector<Case> cases = {
      {"plain writes only", false, true, "one\ntwo\n"},
      {"a piece behind between them", true, true, "one\nbehind\ntwo\n"},
      {"abandoned before any piece", false, false, ""},
      {"abandoned after a piece", true, false, ""},
  };
  char dir[] = "/tmp/zephran-host-writer-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/out.txt";
  const std::string behind = "behind\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    batch::HostOutput* out = batch::open_host_output(path, error);
    ASSERT_NE(out, nullptr) << error;
    batch::start_host_writer(out);
    ASSERT_TRUE(batch::write_host_output(out, "one\n", 4, error)) << error;
    if (c.behind) {
      ASSERT_TRUE(batch::write_host_output_behind(out, {{behind.data(), behind.size()}}, error)) << error;
    }
    ASSERT_TRUE(batch::write_host_output(out, "two\n", 4, error)) << error;
    if (c.commit) {
      ASSERT_TRUE(batch::commit_host_output(out, error)) << error;
      EXPECT_EQ(slurp(path), c.expected);
    } else {
      batch::abandon_host_output(out);
      EXPECT_TRUE(std::filesystem::is_empty(dir));
    }
    unlink(path.c_str());
  }
  rmdir(dir);
}

TEST(HostOutput, ADiskThatFillsFailsTheOutputAndLeavesNoFile) {
  support::SmallFileSystem small("1m");
  if (!small.mounted) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  std::string error;
  batch::HostOutput* out = batch::open_host_output(small.dir + "/OUT.PHR", error);
  ASSERT_NE(out, nullptr) << error;
  const std::string piece(512 << 10, 'x');
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i)
    ok = batch::write_host_output_behind(out, {{piece.data(), piece.size()}}, error);
  if (ok) ok = batch::commit_host_output(out, error);
  else batch::abandon_host_output(out);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "No space left on device");
  EXPECT_TRUE(std::filesystem::is_empty(small.dir));
}

}  // namespace
