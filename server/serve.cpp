// The run of zephran serve: the home's TEXT folder found, the address bound
// and said, the browser started when asked, and a clean end on Ctrl-C.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "server/server.h"

extern char** environ;

namespace server {

namespace {

void say(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of that name in dir, whatever its letter case, or "".
std::string folder_in(const std::string& dir, const char* name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return "";
  std::string found;
  while (const dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name) == 0 && is_directory(dir + "/" + e->d_name)) found = dir + "/" + e->d_name;
  }
  closedir(d);
  return found;
}

// Starts the browser without a shell; it is not waited for.
void open_browser(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid, "xdg-open", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    say("zephran serve: could not start the browser (xdg-open); open " + url + "\n");
  } else {
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

int run(ServeOptions o, const std::vector<std::string>& extra) {
  if (o.home.empty()) {
    // The menu manager's home: the ZEPHRAN folder of drive C:, which is the
    // home directory unless ZEPHRAN_DRIVES maps C: elsewhere.
    std::string c = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/";
    if (const char* drives = std::getenv("ZEPHRAN_DRIVES")) {
      const std::string table = std::string(";") + drives;
      for (const char* key : {";C=", ";c="}) {
        const size_t at = table.find(key);
        if (at != std::string::npos) c = table.substr(at + 3, table.find(';', at + 3) - at - 3);
      }
    }
    const std::string found = folder_in(c, "ZEPHRAN");
    o.home = found.empty() ? c + "/ZEPHRAN" : found;
  }
  while (o.home.size() > 1 && o.home.back() == '/') o.home.pop_back();
  if (!o.home.empty() && !is_directory(o.home) && extra.empty())
    say("zephran serve: the Zephran home " + o.home + " does not exist yet: no texts of its own\n");
  const std::string home_texts = o.home.empty() ? "" : folder_in(o.home, "TEXT");
  if (!home_texts.empty()) o.text_folders.push_back(home_texts);
  if (!o.home.empty()) o.dictionary_folder = folder_in(o.home, "DIC");
  // This program's own text subcommand makes the Bibles of the machine.
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) o.text_program.assign(self, static_cast<size_t>(n));
  for (const std::string& dir : extra) {
    if (!is_directory(dir)) {
      say("zephran serve: --texts " + dir + ": not a folder\n");
      return 1;
    }
    o.text_folders.push_back(dir);
  }

  // The signals that end the server are taken by this thread alone: every
  // thread started from here on has them blocked.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  signal(SIGPIPE, SIG_IGN);

  WebServer web(o);
  std::string error;
  if (!web.bind(error)) {
    say("zephran serve: " + error + "\n");
    return 1;
  }
  const std::string shown = o.address.find(':') != std::string::npos ? "[" + o.address + "]" : o.address;
  const std::string url = "http://" + (o.listen_given ? shown : std::string("127.0.0.1")) + ":" +
                          std::to_string(web.port()) + "/";
  std::printf("zephran serve: %s\n", url.c_str());
  if (o.listen_given)
    std::printf("zephran serve: listening on %s: other machines that reach it can use the server\n", shown.c_str());
  for (const std::string& f : o.text_folders) std::printf("zephran serve: texts of %s\n", f.c_str());
  std::printf("zephran serve: Ctrl-C ends it\n");
  std::fflush(stdout);
  std::thread serving([&web] { web.serve(); });
  if (o.open) open_browser(url);
  int sig = 0;
  sigwait(&ending, &sig);
  web.stop();
  serving.join();
  std::printf("zephran serve: ended\n");
  return 0;
}

}  // namespace server
