// Two zephran search runs at once, in this process on two threads, through
// the batch mode's own entry point: each over a text of its own under a
// value set of its own, each writing its phr report to a file of its own.
// Each report is its own run's, byte for byte, however often the two meet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch.h"
#include "zephran_run.h"
#include "support/phrase_report.h"

namespace {

using phrase_report::entry;
using phrase_report::header;

struct BatchRun {
  std::vector<std::string> args;
  std::string expected;
  int code = -1;
  std::string report;
  int wrong = 0;
};

}  // namespace

TEST(TwoBatchRuns, AtOnceEachItsOwnTextValuesAndReport) {
  batch_testing::Folder home, files;
  // The home the runs' C: drive is, holding a value set of the user's.
  setenv("HOME", home.path.c_str(), 1);
  unsetenv("ZEPHRAN_DRIVES");
  unsetenv("ZEPHRAN_DATA");
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c) letters += std::string(1, c) + " 1\n";
  std::filesystem::create_directories(home.path + "/ZEPHRAN");
  batch_testing::spill(home.path + "/ZEPHRAN/LETTERS.VAL", letters);

  // "ab ba" / "cab" under english-ordinal (a=1, b=2, c=3): ab 3, ba 3, cab
  // 6, and "ab ba" 6; nothing totals 4 or 5.
  const std::string a = files.file("A.TXT", "ab ba\ncab\n");
  auto a_line = [](int v) {
    return "Phrase Value = " + std::to_string(v) + "     Value Set = english-ordinal    Text = A.TXT";
  };
  BatchRun one;
  one.args = {"zephran", "search", "--values", "english-ordinal", "--range", "3-6", "--format", "phr",
              "-o", files.at("a.phr"), a};
  one.expected = header(a_line(3)) + entry("(1) - [1]", {"ab"}) + entry("(2) - [1]", {"ba"}) + header(a_line(6)) +
                 entry("(1) - [1]", {"ab ba"}) + entry("(2) - [2]", {"cab"});
  // "the cat" / "sat on" / "the mat", each letter 1: on 2, the other words
  // 3; 5 is "sat on" and "on the" (over the line end), 6 "the cat", "cat
  // sat" and "the mat"; nothing totals 4. A stored line keeps its line feed
  // as a blank, which a phrase over the line end shows at its row's end.
  const std::string b = files.file("B.TXT", "the cat\nsat on\nthe mat\n");
  auto b_line = [](int v) {
    return "Phrase Value = " + std::to_string(v) + "     Value Set = LETTERS    Text = B.TXT";
  };
  BatchRun two;
  two.args = {"zephran", "search", "--values", "LETTERS", "--range", "2-6", "--format", "phr",
              "-o", files.at("b.phr"), b};
  two.expected = header(b_line(2)) + entry("(1) - [2]", {"on"}) + header(b_line(3)) + entry("(1) - [1]", {"the"}) +
                 entry("(2) - [1]", {"cat"}) + entry("(3) - [2]", {"sat"}) + entry("(4) - [3]", {"the"}) +
                 entry("(5) - [3]", {"mat"}) + header(b_line(5)) + entry("(1) - [2]", {"sat on"}) +
                 entry("(2) - [2]", {"on ", "the"}) + header(b_line(6)) + entry("(1) - [1]", {"the cat"}) +
                 entry("(2) - [1]", {"cat ", "sat"}) + entry("(3) - [3]", {"the mat"});

  constexpr int kRounds = 150;
  auto run = [&](BatchRun& r) {
    for (int round = 0; round < kRounds; ++round) {
      std::vector<std::string> words = r.args;
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      r.code = batch::run(static_cast<int>(words.size()), argv.data());
      const std::string report = batch_testing::slurp(words[words.size() - 2]);
      if (r.code != 0 || report != r.expected) {
        ++r.wrong;
        r.report = report;
      }
    }
  };
  std::thread first(run, std::ref(one));
  std::thread second(run, std::ref(two));
  first.join();
  second.join();
  EXPECT_EQ(one.wrong, 0) << one.code << "\n" << one.report;
  EXPECT_EQ(two.wrong, 0) << two.code << "\n" << two.report;
}
