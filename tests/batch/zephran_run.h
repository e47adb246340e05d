// Runs the real zephran binary as a script would: arguments, bytes on
// standard input, and standard output, standard error and the exit code
// back. The environment is the test's own without ZEPHRAN_ settings, with
// HOME in a folder of the test's so that no user's home is read.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace batch_testing {

struct RunResult {
  int code = -1;
  std::string out, err;
};

inline std::string zephran_binary() {
  const char* dir = std::getenv("ZEPHRAN_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/bin/zephran";
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of its own for each test, removed at the end.
struct Folder {
  std::string path;
  Folder() {
    char name[] = "/tmp/zephran-batch-XXXXXX";
    path = mkdtemp(name);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  std::string file(const std::string& name, const std::string& bytes) const {
    spill(path + "/" + name, bytes);
    return path + "/" + name;
  }
  std::string at(const std::string& name) const { return path + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(path)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
};

// extra_env: "NAME=value" entries added; file_limit: RLIMIT_FSIZE in bytes
// (0 none), to stand for a full disk; memory_limit: RLIMIT_AS in bytes (0
// none); input_path: standard input read from that path instead of input.
inline RunResult run_zephran(const std::vector<std::string>& args, const std::string& input,
                             const std::string& home, const std::vector<std::string>& extra_env = {},
                             long file_limit = 0, long memory_limit = 0, const std::string& input_path = "") {
  Folder io;
  const std::string in = io.file("in", input), out = io.at("out"), err = io.at("err");
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("ZEPHRAN_", 0) == 0 || v.rfind("HOME=", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back("HOME=" + home);
  for (const std::string& v : extra_env) env.push_back(v);
  std::vector<std::string> argv = {zephran_binary()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp, envp;
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    freopen(input_path.empty() ? in.c_str() : input_path.c_str(), "rb", stdin);
    freopen(out.c_str(), "wb", stdout);
    freopen(err.c_str(), "wb", stderr);
    if (file_limit > 0) {
      struct rlimit limit = {static_cast<rlim_t>(file_limit), static_cast<rlim_t>(file_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);
    }
    if (memory_limit > 0) {
      struct rlimit limit = {static_cast<rlim_t>(memory_limit), static_cast<rlim_t>(memory_limit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    // A run that never ends (a loop) ends by SIGALRM, which the test sees.
    alarm(120);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  RunResult r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

}  // namespace batch_testing
