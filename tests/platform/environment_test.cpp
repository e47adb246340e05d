// What the real back end takes from the environment: the drive table, the
// current drive and directory from the host's working directory, the memory
// budget, the printer time-out and the display kind. A bad value keeps its
// default and gives the line start-up refuses with.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/internal.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object, or unsets it when the value is null,
// and puts the earlier state back on destruction.
struct Env {
  std::string name;
  // Keeps a variable that was unset apart from one that was set to an empty string, since both
  // leave old empty.
  bool had;
  std::string old;
  Env(const char* n, const char* value) : name(n) {
    const char* o = std::getenv(n);
    had = o != nullptr;
    if (o) old = o;
    if (value) setenv(n, value, 1);
    else unsetenv(n);
  }
  ~Env() {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

struct EnvironmentTest : ::testing::Test {
  fs::path home, other, old_cwd;
  void SetUp() override {
    char pattern[] = "/tmp/zepenv-XXXXXX";
    home = mkdtemp(pattern);
    // This folder lies inside home, so with both mapped as drives the two overlap.
    other = home / "other";
    fs::create_directories(home / "Work" / "Deep");
    fs::create_directories(other);
    old_cwd = fs::current_path();
  }
  void TearDown() override {
    // The tests change into folders below home, so the process has to leave them before they are
    // deleted.
    fs::current_path(old_cwd);
    fs::remove_all(home);
    platform::init_headless();
  }
};

TEST_F(EnvironmentTest, DriveTable) {
  struct Case {
    const char* name;
    std::string table;  // "" unsets the variable
    std::string c_drive;
    std::string a_drive;
  };
  // In the garbage row, items are split at the semicolons: junk and C have no equals sign, = has
  // no letter, and CC has two. Only A= counts, and C: stays at the home folder.
  const Case cases[] = {
      {"no table: C: is the home", "", home.string(), ""},
      {"two drives", "C=" + other.string() + ";A=" + home.string(), other.string(), home.string()},
      {"lower-case letter", "a=" + other.string(), home.string(), other.string()},
      {"garbage items are skipped", "junk;=;C;CC=/x;A=" + other.string(), home.string(), other.string()},
      {"empty folder is no mapping", "C=", home.string(), ""},
  };
  Env h("HOME", home.c_str());
  for (const Case& c : cases) {
    Env d("ZEPHRAN_DRIVES", c.table.empty() ? nullptr : c.table.c_str());
    // Every row needs a fresh start: the last one expects no drive A:, although the row before it
    // mapped one.
    platform::init_headless();
    platform::map_drives_from_environment();
    EXPECT_EQ(platform::drive_host_directory('C'), c.c_drive) << c.name;
    EXPECT_EQ(platform::drive_host_directory('A'), c.a_drive) << c.name;
  }
}

TEST_F(EnvironmentTest, CurrentDirectoryFollowsTheHost) {
  Env h("HOME", home.c_str());
  Env d("ZEPHRAN_DRIVES", ("C=" + home.string() + ";D=" + other.string()).c_str());
  struct Case {
    fs::path cwd;
    int drive;
    std::string directory;
  };
  // In the second row the folder is also C:\OTHER, but D: is mapped to it directly, so the more
  // specific drive is chosen, with its root as the current directory.
  const Case cases[] = {
      {home / "Work" / "Deep", 2, "WORK\\DEEP"},
      {other, 3, ""},
      {"/", 2, ""},  // outside every drive: C:\ .
  };
  for (const Case& c : cases) {
    // The working directory has to be set before the drives are mapped, because the current drive
    // and directory are derived from it then.
    fs::current_path(c.cwd);
    platform::init_headless();
    platform::map_drives_from_environment();
    EXPECT_EQ(platform::current_drive(), c.drive) << c.cwd;
    EXPECT_EQ(platform::current_directory(c.drive), c.directory) << c.cwd;
  }
}

// A setting that makes no sense keeps the default and gives the line that
// start-up refuses with; the budget is checked digit by digit, so a figure
// past the address space never wraps into a small or negative one.
TEST_F(EnvironmentTest, MemoryBudgetPrinterTimeOutAndDisplay) {
  struct Case {
    const char* memory;
    const char* time_out;
    const char* display;
    size_t budget;
    uint32_t time_out_ms;
    uint8_t mode;
    const char* problem;  // part of the refusal, "" for none
  };
  // 256 times 2^20, which is 268435456 bytes.
  const size_t fallback = size_t(256) << 20;
  // The table keeps only pointers into this string and the next, so both must outlive it.
  const std::string largest = std::to_string(platform::largest_pool_budget());
  const std::string past = std::to_string(platform::largest_pool_budget() + 1);
  // The time-out is given in seconds and kept in milliseconds, so "3" becomes 3000. Only the exact
  // word mono gives mode 7; colour, MONO and an empty value all give 3.
  const Case cases[] = {
      {"100000", "3", "mono", 100000, 3000, 7, ""},
      {nullptr, nullptr, nullptr, fallback, 10000, 3, ""},
      {largest.c_str(), nullptr, nullptr, platform::largest_pool_budget(), 10000, 3, ""},
      {"-5", nullptr, "colour", fallback, 10000, 3, "ZEPHRAN_MEMORY=\"-5\" is not a whole number"},
      {"12abc", nullptr, "MONO", fallback, 10000, 3, "is not a whole number of bytes"},
      {"abc", nullptr, nullptr, fallback, 10000, 3, "is not a whole number of bytes"},
      {"", nullptr, nullptr, fallback, 10000, 3, "is not a whole number of bytes"},
      {" 5", nullptr, nullptr, fallback, 10000, 3, "is not a whole number of bytes"},
      {"0", nullptr, "", fallback, 10000, 3, "ZEPHRAN_MEMORY=0 leaves no memory"},
      {past.c_str(), nullptr, nullptr, fallback, 10000, 3, "beyond this machine's address space"},
      {"100000000000000000", nullptr, nullptr, fallback, 10000, 3, "beyond this machine's address space"},
      {"99999999999999999999999", nullptr, nullptr, fallback, 10000, 3, "beyond this machine's address space"},
      {nullptr, "0", nullptr, fallback, 10000, 3, "ZEPHRAN_PRINTER_TIMEOUT=\"0\" is not a number of seconds"},
      {nullptr, "5s", nullptr, fallback, 10000, 3, "is not a number of seconds"},
      {nullptr, "3601", nullptr, fallback, 10000, 3, "is not a number of seconds"},
  };
  Env h("HOME", home.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory ? c.memory : "memory unset");
    SCOPED_TRACE(c.time_out ? c.time_out : "time-out unset");
    // These are destroyed at the end of each pass, so no row sees the settings of another.
    Env m("ZEPHRAN_MEMORY", c.memory), t("ZEPHRAN_PRINTER_TIMEOUT", c.time_out), v("ZEPHRAN_DISPLAY", c.display);
    platform::init_headless();
    std::string problem;
    // The result is true exactly when the row names no problem. This check carries the good rows,
    // since searching for an empty string on the next line succeeds in any text.
    EXPECT_EQ(platform::configure_from_environment(problem), *c.problem == '\0');
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    // The refusal has to fit on one line.
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    EXPECT_EQ(platform::pool_budget(), c.budget);
    EXPECT_EQ(platform::state().printer_time_out_ms, c.time_out_ms);
    EXPECT_EQ(platform::video_mode(), c.mode) << (c.display ? c.display : "unset");
  }
}

}  // namespace
