// The manual page's synopsis of each subcommand against the subcommand's own
// --help from the real binary: the same options, and the same --format list
// as the usage lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "zephran_run.h"

namespace {

using batch_testing::Folder;
using batch_testing::run_zephran;

std::set<std::string> matches(const std::string& text, const std::regex& pattern, const std::string& prefix) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.insert(prefix + (*it)[1].str());
  return found;
}

// The synopsis of `command` under zephran(1)'s SUBCOMMANDS: from its
// ".B zephran COMMAND" line to the next .br or .PP.
std::string manual_synopsis(const std::string& manual, const std::string& command) {
  const size_t section = manual.find("\n.SH SUBCOMMANDS\n");
  if (section == std::string::npos) return std::string();
  const size_t start = manual.find("\n.B zephran " + command + "\n", section);
  if (start == std::string::npos) return std::string();
  size_t end = manual.find("\n.br\n", start + 1);
  end = std::min(end, manual.find("\n.PP\n", start + 1));
  return manual.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(BatchManual, SynopsesNameTheOptionsAndFormatsOfHelp) {
  const char* source = std::getenv("ZEPHRAN_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "run through ctest: ZEPHRAN_SOURCE_DIR is not set";
  const std::string manual = batch_testing::slurp(std::string(source) + "/packaging/zephran.1");
  ASSERT_FALSE(manual.empty());
  const std::regex help_option(R"((?:^|[\s\[(|,])--([a-z]+))");
  const std::regex manual_option(R"(\\-\\-([a-z]+))");
  const std::regex help_format(R"(--format ([a-z|]+)\])");
  const std::regex manual_format(R"re(\\-\\-format " ([a-z|]+)\])re");
  Folder home;
  for (const char* command : {"value", "search", "dictionary", "serve"}) {
    SCOPED_TRACE(command);
    const std::string help = run_zephran({command, "--help"}, "", home.path).out;
    const std::string synopsis = manual_synopsis(manual, command);
    ASSERT_FALSE(synopsis.empty()) << "zephran.1 has no synopsis of " << command;
    std::set<std::string> in_help = matches(help, help_option, "--");
    in_help.erase("--help");  // every subcommand takes these; the page says so once
    in_help.erase("--version");
    // The synopsis gives the output by its short name, as the usage does.
    if (help.find("-o, --output") != std::string::npos && in_help.erase("--output") == 1) in_help.insert("-o");
    std::set<std::string> in_manual = matches(synopsis, manual_option, "--");
    if (synopsis.find("\\-o\n") != std::string::npos) in_manual.insert("-o");
    EXPECT_EQ(in_manual, in_help);
    const std::string usage = help.substr(0, help.find("\n\n"));
    EXPECT_EQ(matches(synopsis, manual_format, ""), matches(usage, help_format, ""));
  }
}

}  // namespace
