// Running the text maker: posix_spawn with a pipe, read under a deadline.
#include "server/made_texts.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

// Starts a program without a shell and collects its output, and picks usable names out of a
// listing. run_program() gives the child one end of a pipe, polls the other until end of output,
// the size bound or the deadline, then reaps the child and judges its exit. The output is handed
// over only when the child ended by itself with status 0.
extern char** environ;

namespace server {

std::vector<std::string> parse_text_list(const std::string& listing) {
  std::vector<std::string> names;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    const bool books = line.rfind("  ", 0) == 0;
    // A source line's names stop at its "(...)".
    if (!books) line = line.substr(0, line.find('('));
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      // Letters and digits alone pass, so a name can hold neither a path nor a leading "-" that
      // would read as an option when it is later used as an argument.
      bool plain = !w.empty() && w.size() <= 16;
      for (char c : w) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) != 0);
      if (plain) names.push_back(w);
    }
  }
  return names;
}

bool run_program(const std::string& program, const std::vector<std::string>& args, size_t most, int seconds,
                 std::string& out, std::string& error) {
  out.clear();
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copy on descriptor 1 is made without close-on-exec, so it survives into the program while
  // the pipe's own two ends close there.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child starts with no signal blocked, whatever the server's thread has.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // While this process held a write end, the read below would not see the end of the output.
  close(pipe_fds[1]);
  if (started != 0) {
    close(pipe_fds[0]);
    error = program + " could not be started: " + std::strerror(started);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool over = false, late = false;
  char buffer[65536];
  for (;;) {
    // Worked out anew each round, so an interrupted poll or a slow trickle of output does not
    // extend the time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    pollfd p{pipe_fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      late = ready == 0;
      break;
    }
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Tested before the append, so out does not grow past most; exactly most bytes still pass.
    if (out.size() + static_cast<size_t>(n) > most) {
      over = true;
      break;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  // Killed before the wait, which could otherwise last as long as the child does. waitpid is
  // needed in every case, or the ended child would stay as a zombie.
  if (over || late) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (over) error = "the text is larger than " + std::to_string(most >> 20) + " MiB";
  else if (late) error = "making the text took longer than " + std::to_string(seconds) + " s";
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) error = "the text could not be made (zephran text failed)";
  else return true;
  out.clear();
  return false;
}

}  // namespace server
