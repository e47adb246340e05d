// The shipped help texts (data/help): they build, and every topic name the
// program can ask for is in the built file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "help/help.h"
#include "help_fixture.h"
#include "platform/platform.h"
#include "startup/main_menu.h"

using help_testing::HelpSession;

namespace {

// The help sources as the builder sees them, read through drive S:.
std::vector<help::HelpTopic> shipped_topics(std::string& error) {
  std::vector<help::HelpTopic> topics;
  const char* source = std::getenv("ZEPHRAN_SOURCE_DIR");
  if (!source) {
    error = "ZEPHRAN_SOURCE_DIR is not set (ctest sets it)";
    return {};
  }
  std::string dir = std::string(source) + "/data/help";
  platform::map_drive('S', dir);
  platform::FindData data;
  int sources = 0;
  for (int r = platform::find_first("S:\\*.TXT", 0, data); r == 0; r = platform::find_next(data)) {
    std::string name = data.name();
    platform::Stream* s = platform::open_stream("S:\\" + name, "rb");
    if (!s) {
      error = "cannot read " + name;
      return {};
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = platform::read_stream(s, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    platform::close_stream(s);
    if (!help::parse_help_source(text, name, topics, error)) return {};
    ++sources;
  }
  if (sources == 0) error = "no help sources in " + dir;
  return topics;
}

// Every name the program passes to the help viewer, as the caller passes it
// (the viewer drops trailing blanks itself).
std::vector<std::string> requested_names() {
  std::vector<std::string> names = {
      "TABLE OF CONTENTS",
      "Entering a Number",
      "Entering File Names",
      "Entering Directory Paths",
      "Selecting Files",
      "Block View",
      "Line View",
      "Spreadsheet",
      "Word View",
      "Print Spreadsheet",
      "Print Word View",
      "Show Current System Setup",
      "Printer Line Feed Requirement",
      "Show Current Cypher    F7",
      "Set a Char to a Value  F6",
      "List Char Assignments  F5",
      "Print Char Assignments",
  };
  // Dialogs whose entries offer F1.
  const char* dialog_entries[] = {
      // Directory Configuration Manager
      "Default Text Directory       ", "Default Dictionary Directory ", "Default Phrase Directory     ",
      "Default Word View Directory  ", "Default Spreadsheet Directory", "Location of ZEPEDIT Text Edit",
      "Show Current System Setup    ", "Return to Main Setup Menu    ",
      // Screen Speed Management
      "FAST Screen Update", "SLOW Screen Update", "Exit Screen Update",
      // Printer Setup Option Menu
      "Select Printer Port         ", "Set Right Margin for Printer", "Set Page Length for Printer ",
      "Set Printer Line Feed Option", "Show Current System Setup   ", "Return to Main Setup Menu   ",
      // Text Process Selection Menu
      "Spreadsheet", "Word View", "Abort Selection",
      // Report and file dialogs
      "Overwrite File ", "Append to File ", "Abort File Save", "Word View Help ", "Printer      ",
      "ASCII File   ", "Abort Request", "Overwrite File", "Append to File", "Abort Request ",
      "YES - Abort   ", "NO  - Continue",
      // Dictionary listing options
      "Lexical Sort of Words with Values  ", "Numerical Sort of Words with Values",
      "Return to Main Menu                ",
      // Character assignment dialogs
      "Pressing the Character's Key       ", "Entering the Character's Ascii Code",
      "Help on Assigning Character Values ", "Exit and Return to Zephran Menu    ", "Yes ", "NO  ",
      "General Help",
  };
  for (const char* e : dialog_entries) names.push_back(e);

  // The menu bar's labels and every pull-down entry, with both texts of the
  // two toggles.
  std::string bar = startup::MENU_BAR_TEXT;
  for (size_t i = 0; i < bar.size();) {
    size_t j = bar.find(' ', i);
    if (j == std::string::npos) j = bar.size();
    if (j > i) names.push_back(bar.substr(i, j - i));
    i = j + 1;
  }
  for (const startup::PullDown& p : startup::pull_downs()) {
    for (const startup::MenuEntry& e : p.entries) {
      if (e.kind == ui::MenuKind::separator) continue;
      names.push_back(e.label);
      if (e.kind == ui::MenuKind::toggle) names.push_back(e.off_label);
    }
  }
  return names;
}

TEST(HelpTopics, ShippedTextsBuildAndAnswerEveryRequest) {
  HelpSession s;
  std::string error;
  std::vector<help::HelpTopic> topics = shipped_topics(error);
  ASSERT_TRUE(error.empty()) << error;
  std::string file;
  ASSERT_TRUE(help::build_help_file(topics, file, error)) << error;
  s.install(file);
  ASSERT_EQ(help::help_state().count, static_cast<int>(topics.size()));

  std::vector<std::string> names = requested_names();
  ASSERT_GT(names.size(), 60u);
  for (const std::string& requested : names) {
    std::string name = requested;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    EXPECT_GE(help::find_help_topic(name.c_str()), 0) << "no help topic \"" << name << "\"";
  }
}

// The real build tool over the shipped sources, and over the same with one
// line of UTF-8 letters: that is refused with its file and line, and no
// help file is written.
TEST(HelpTopics, TheBuildToolRefusesBytesTheViewerCannotShow) {
  const char* source = std::getenv("ZEPHRAN_SOURCE_DIR");
  const char* binary = std::getenv("ZEPHRAN_BINARY_DIR");
  if (!source || !binary) GTEST_SKIP() << "run through ctest";
  namespace fs = std::filesystem;
  const fs::path tool = fs::path(binary) / "bin" / "build_help";
  if (!fs::exists(tool)) GTEST_SKIP() << "build_help not built";
  const fs::path dir = fs::temp_directory_path() / ("zep-help-bytes-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "out");
  fs::copy(fs::path(source) / "data" / "help", dir / "src");
  auto run = [&] {
    const std::string command = tool.string() + " '" + (dir / "src").string() + "' '" +
                                (dir / "out" / "ZEPHRAN.HLP").string() + "' >'" + (dir / "said").string() +
                                "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(fs::exists(dir / "out" / "ZEPHRAN.HLP"));
  fs::remove(dir / "out" / "ZEPHRAN.HLP");
  std::ofstream(dir / "src" / "MENUS.TXT", std::ios::app) << "  \xD7\x90 1\n";
  EXPECT_EQ(run(), 1);
  std::ifstream said_in(dir / "said");
  const std::string said((std::istreambuf_iterator<char>(said_in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("MENUS.TXT:"), std::string::npos) << said;
  EXPECT_NE(said.find("byte 0xD7 in column 3"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(dir / "out" / "ZEPHRAN.HLP"));
  fs::remove_all(dir);
}

}  // namespace
