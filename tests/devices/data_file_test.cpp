// Finding a data file: the remembered place, the bare name in the current
// directory and along the DOS PATH, the home directory last, and what is
// recorded as the place it was found.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "devices/data_file.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"

namespace {

// Each row gets a fresh session: its files are written, PATH is set, and one call runs the whole
// search. Several rows leave a second copy in a later place, so the expected path proves the order
// as well as the find.
TEST(DataFile, PlacesAreTriedInTurnAndTheFindIsRecorded) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // relative to C:'s root
    const char* remembered;
    const char* path_variable;
    // Caps the characters recorded, not the search: with 9, C:\DATA\Z.DAT still opens but is
    // recorded as C:\DATA\Z. npos means no cap.
    size_t path_limit;
    const char* found_at;  // nullptr: not found
  };
  const Case cases[] = {
      {"remembered place first", {"OLD/Z.DAT", "DATA/Z.DAT"}, "C:\\OLD\\Z.DAT", "C:\\DATA",
       std::string::npos, "C:\\OLD\\Z.DAT"},
      {"current directory before PATH", {"Z.DAT", "DATA/Z.DAT"}, "Z.DAT", "C:\\DATA", std::string::npos,
       "Z.DAT"},
      {"PATH directories with empty entries and trailing backslashes",
       {"DATA/Z.DAT", "ZEPHRAN/Z.DAT"}, "Z.DAT", "C:\\NOPE;;C:\\DATA\\\\", std::string::npos,
       "C:\\DATA\\Z.DAT"},
      {"a lost remembered place is searched afresh", {"DATA/Z.DAT"}, "C:\\OLD\\Z.DAT", "C:\\DATA",
       std::string::npos, "C:\\DATA\\Z.DAT"},
      {"home directory last", {"ZEPHRAN/Z.DAT"}, "Z.DAT", "C:\\NOPE", std::string::npos,
       "C:\\ZEPHRAN\\Z.DAT"},
      {"a find along PATH is recorded within the limit", {"DATA/Z.DAT"}, "Z.DAT", "C:\\DATA", 9,
       "C:\\DATA\\Z"},
      {"nowhere leaves the bare name", {}, "C:\\OLD\\Z.DAT", "C:\\NOPE", std::string::npos, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::Session s;
    std::strcpy(core::run_state().home_directory, "C:\\ZEPHRAN\\");
    for (const std::string& f : c.files) s.write_file(f, "data");
    platform::headless_set_environment("PATH", c.path_variable);
    // Goes in as the remembered place and comes back as the place of the find.
    std::string path = c.remembered;
    platform::Stream* found = devices::open_data_file(path, "Z.DAT", c.path_limit);
    if (c.found_at == nullptr) {
      EXPECT_EQ(found, nullptr);
      // A failed search also drops the stale place: C:\OLD\Z.DAT goes in and Z.DAT comes out.
      EXPECT_EQ(path, "Z.DAT");
    } else {
      // Fatal, because the stream is closed next and must not be null.
      ASSERT_NE(found, nullptr);
      platform::close_stream(found);
      EXPECT_EQ(path, c.found_at);
    }
  }
}

}  // namespace
