// The programs that ship hold none of the test controls: no ZEPHRAN_KILL_AT,
// no scripted keys, no injected full disk. The workbench built on the test
// platform for the end-to-end tests holds them, which shows the search
// finds them where they are.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The bytes of a program of the build, or "" when it is not there.
std::string program_bytes(const char* name) {
  const char* dir = std::getenv("ZEPHRAN_BINARY_DIR");
  if (!dir) return "";
  std::ifstream in(fs::path(dir) / "bin" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What only the test platform has: the variable that names a kill point,
// and the names of controls of platform/testing.h as their symbols carry them.
constexpr const char* kHookMarks[] = {"ZEPHRAN_KILL_AT", "headless_push_keys", "headless_fail_writes_after",
                                      "headless_kill_at", "headless_set_free_space"};

TEST(TestHooks, ShippedProgramsHaveNone) {
  for (const char* program : {"zepword", "zephran", "zepsetup"}) {
    const std::string bytes = program_bytes(program);
    ASSERT_FALSE(bytes.empty()) << program << " not built";
    for (const char* mark : kHookMarks)
      EXPECT_EQ(bytes.find(mark), std::string::npos) << program << " holds " << mark;
  }
}

TEST(TestHooks, TheTestWorkbenchHasThem) {
  const std::string bytes = program_bytes("zepword_test_hooks");
  ASSERT_FALSE(bytes.empty()) << "zepword_test_hooks not built";
  for (const char* mark : kHookMarks) EXPECT_NE(bytes.find(mark), std::string::npos) << mark;
}

}  // namespace
