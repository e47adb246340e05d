// The scratch files of the command line's outputs and the one replace of
// every save: an output has no name until it is committed (so no end of
// the process leaves it), or, where it must have one, every ending signal
// removes it; the commit gives it a new file's permissions and the target's
// name in one step.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path path;
  Folder() {
    char name[] = "/tmp/zephran-scratch-XXXXXX";
    path = mkdtemp(name);
  }
  ~Folder() { fs::remove_all(path); }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(path)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using Opener = int (*)(const std::string&, platform::ScratchFile&);

struct Kind {
  const char* name;
  Opener open;
  bool named;  // the scratch file has a name while it is written
};
const Kind kKinds[] = {{"unnamed", platform::open_scratch_file, false},
                       {"named", platform::open_named_scratch_file, true}};

TEST(ScratchFiles, CommitAndDiscard) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    for (bool target_there : {false, true}) {
      SCOPED_TRACE(target_there ? "over an old file" : "a new file");
      Folder f;
      const std::string target = (f.path / "OUT.PHR").string();
      if (target_there) std::ofstream(target) << "old";
      const std::vector<std::string> before = f.names();
      platform::ScratchFile s;
      ASSERT_EQ(k.open(target, s), 0);
      EXPECT_EQ(s.name.empty(), !k.named);
      EXPECT_EQ(f.names().size(), before.size() + (k.named ? 1 : 0));
      ASSERT_EQ(write(s.fd, "new bytes", 9), 9);
      ASSERT_EQ(platform::commit_scratch_file(s), 0);
      EXPECT_EQ(f.names(), std::vector<std::string>{"OUT.PHR"});
      EXPECT_EQ(slurp(target), "new bytes");
      const mode_t mask = umask(0);
      umask(mask);
      struct stat st;
      ASSERT_EQ(stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a new file's permissions";

      ASSERT_EQ(k.open(target, s), 0);
      ASSERT_EQ(write(s.fd, "dropped", 7), 7);
      platform::discard_scratch_file(s);
      EXPECT_EQ(f.names(), std::vector<std::string>{"OUT.PHR"});
      EXPECT_EQ(slurp(target), "new bytes");
    }
  }
}

TEST(ScratchFiles, AMissingFolderIsTheError) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    platform::ScratchFile s;
    EXPECT_EQ(k.open("/tmp/zephran-no-such-folder/OUT.PHR", s), ENOENT);
  }
}

// A named scratch file is removed by every signal that ends the process
// (one the program was started ignoring stays ignored). The child is a
// fresh process: the signals as a program finds them.
TEST(ScratchFiles, EveryEndingSignalRemovesANamedScratchFile) {
  struct Case {
    int sig;
    bool ignored_at_start;
  };
  const Case cases[] = {{SIGTERM, false}, {SIGINT, false},  {SIGHUP, false},    {SIGQUIT, false},
                        {SIGUSR1, false}, {SIGUSR2, false}, {SIGALRM, false},   {SIGXCPU, false},
                        {SIGVTALRM, false}, {SIGPROF, false}, {SIGPIPE, false}, {SIGXFSZ, false},
                        {SIGABRT, false}, {SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.ignored_at_start ? " (ignored at start)" : ""));
    Folder f;
    const std::string target = (f.path / "OUT.PHR").string();
    const pid_t child = fork();
    if (child == 0) {
      for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
      if (c.ignored_at_start) signal(c.sig, SIG_IGN);
      platform::ScratchFile s;
      if (platform::open_named_scratch_file(target, s) != 0) _exit(3);
      if (write(s.fd, "half", 4) != 4) _exit(4);
      raise(c.sig);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.ignored_at_start) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(f.names().size(), 1u) << "ignored, so the run went on with its file";
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
      EXPECT_EQ(f.names(), std::vector<std::string>{});
    }
  }
}

}  // namespace
