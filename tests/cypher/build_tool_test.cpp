// The command line of build_cypher_db: the file it writes, and its refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cypher/cypher.h"
#include "support/session.h"

namespace fs = std::filesystem;

namespace {

// Runs build_cypher_db through the shell and compares the file it writes with what
// cypher::build_database returns for the same longest cycle. The tool is looked up under
// ZEPHRAN_BINARY_DIR; without that variable the path is empty and the test is skipped.
std::string tool() {
  const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
  return bin ? (fs::path(bin) / "bin" / "build_cypher_db").string() : std::string();
}

// The arguments go to the shell as they are, so callers must quote paths themselves. Gives -1 if
// the command did not exit normally.
int run(const std::string& arguments) {
  int status = std::system((tool() + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(BuildCypherDbTool, WritesTheDatabaseAndRefusesBadArguments) {
  if (tool().empty() || !fs::exists(tool())) GTEST_SKIP() << "build_cypher_db not built";
  testing_support::Session session;
  const std::string out = session.host("ZEPHRAN.DAT");
  ASSERT_EQ(run("'" + out + "'"), 0);
  EXPECT_EQ(slurp(out), cypher::build_database(5)) << "cycles of up to five steps by default";
  ASSERT_EQ(run("'" + out + "' 2"), 0);
  EXPECT_EQ(slurp(out), cypher::build_database(2));
  const struct {
    const char* name;
    std::string arguments;
    // Bad arguments give 2, an output file that cannot be written gives 1.
    int code;
  } refusals[] = {
      {"no output path", "", 2},
      {"longest cycle 0", "'" + out + "' 0", 2},
      {"longest cycle 12", "'" + out + "' 12", 2},
      {"not a number", "'" + out + "' 3x", 2},
      {"too many arguments", "'" + out + "' 2 3", 2},
      {"folder that is not there", "'" + session.host("NO/WHERE.DAT") + "'", 1},
  };
  for (const auto& r : refusals) EXPECT_EQ(run(r.arguments), r.code) << r.name;
  // Still the file from the run with 2, so the refusals that name this path must not have emptied
  // it.
  EXPECT_EQ(slurp(out), cypher::build_database(2)) << "a refused run leaves the file alone";
}

}  // namespace
