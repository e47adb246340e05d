// What the real back end takes from the environment: the drive table, the
// current drive and directory from the host's working directory, the memory
// budget and the display kind. Bad values fall back to the defaults.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/internal.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

struct Env {
  std::string name;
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
    other = home / "other";
    fs::create_directories(home / "Work" / "Deep");
    fs::create_directories(other);
    old_cwd = fs::current_path();
  }
  void TearDown() override {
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
  const Case cases[] = {
      {home / "Work" / "Deep", 2, "WORK\\DEEP"},
      {other, 3, ""},
      {"/", 2, ""},  // outside every drive: C:\ .
  };
  for (const Case& c : cases) {
    fs::current_path(c.cwd);
    platform::init_headless();
    platform::map_drives_from_environment();
    EXPECT_EQ(platform::current_drive(), c.drive) << c.cwd;
    EXPECT_EQ(platform::current_directory(c.drive), c.directory) << c.cwd;
  }
}

TEST_F(EnvironmentTest, MemoryBudgetAndDisplay) {
  struct Case {
    const char* memory;
    const char* display;
    size_t budget;
    uint8_t mode;
  };
  const size_t fallback = size_t(256) << 20;
  const Case cases[] = {
      {"100000", "mono", 100000, 7}, {nullptr, nullptr, fallback, 3}, {"-5", "colour", fallback, 3},
      {"12abc", "MONO", fallback, 3}, {"0", "", fallback, 3},
  };
  Env h("HOME", home.c_str());
  for (const Case& c : cases) {
    Env m("ZEPHRAN_MEMORY", c.memory), v("ZEPHRAN_DISPLAY", c.display);
    platform::init_headless();
    platform::configure_from_environment();
    EXPECT_EQ(platform::pool_budget(), c.budget) << (c.memory ? c.memory : "unset");
    EXPECT_EQ(platform::video_mode(), c.mode) << (c.display ? c.display : "unset");
  }
}

}  // namespace
