// zephran serve: the workbench's engine behind a local web page. The server
// answers the page's files (built into the program) and the JSON API of
// server/api.h, only to requests addressed to itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace server {

struct ServeOptions {
  std::string address = "127.0.0.1";  // --listen
  bool listen_given = false;
  int port = 8266;                    // 0: any free port
  std::string home;                   // --home (the Zephran home)
  std::vector<std::string> text_folders;  // the home's TEXT folder, then --texts
  std::string dictionary_folder;          // the home's DIC folder (read only)
  std::string text_program;               // the zephran whose text subcommand makes Bibles ("" none)
  bool open = false;                  // --open
};

class WebServer {
 public:
  explicit WebServer(const ServeOptions& o);
  ~WebServer();
  // Binds the address; false with the reason.
  bool bind(std::string& error);
  int port() const;
  // Serves until stop (from another thread).
  void serve();
  void stop();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Serves until SIGINT, SIGTERM or SIGHUP: o as the command line gave it
// (address, port, home, open; the home "" for the menu manager's) and the
// folders of each --texts. The exit code: 0 ended by a signal, 1 could not
// start.
int run(ServeOptions o, const std::vector<std::string>& extra);

}  // namespace server
