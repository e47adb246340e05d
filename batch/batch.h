// The subcommands of zephran for scripts: totals of texts (value), every
// phrase of consecutive valued words with a total (search, with a check of
// how far a count of hits stands from chance), and the words of texts as a
// dictionary (dictionary). They run the workbench's own value, word, row,
// phrase-walk and dictionary rules on texts named by host paths, without a
// screen.
#pragma once

#include <string>
#include <vector>

namespace batch {

// True when the word names a subcommand (the menu manager's first argument
// decides whether it runs at all).
bool is_subcommand(const char* word);
// Runs the subcommand of argv[1]; the exit code: 0 done, 1 a file or its
// contents could not be used, 2 the command line was wrong. Not serve,
// which the menu manager runs with the line read_serve_line gives.
int run(int argc, char** argv);

// What the command line of zephran serve asks for.
struct ServeLine {
  std::string address = "127.0.0.1";  // --listen
  bool listen_given = false;
  int port = 8266;                     // --port (0: any free port)
  std::string home;                    // --home ("" the menu manager's)
  std::vector<std::string> texts;      // each --texts, in order
  bool open = false;                   // --open
};
// Reads argv (argv[1] is "serve") by the table of subcommands: true with the
// line; false with the exit code when there is nothing to serve: 0 after
// --help or --version, 2 after the message of a wrong line.
bool read_serve_line(int argc, char** argv, ServeLine& line, int& code);

}  // namespace batch
