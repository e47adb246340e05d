// COMMAND.COM of the installation set: the built-in command interpreter as a
// program of its own, on the drive table of ZEPHRAN_DRIVES. "/C command"
// runs one command; without arguments it reads commands line by line until
// EXIT or the end of its input. It never hands anything to a host shell.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/command.h"
#include "platform/internal.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::reset_state();
  platform::state().headless = false;
  platform::map_drives_from_environment();

  if (argc > 1) {
    std::vector<std::string> args(argv + 1, argv + argc);
    platform::CommandResult r = platform::run_interpreter(argv[0], args);
    std::fputs(r.output.c_str(), stdout);
    return r.status;
  }
  int status = 0;
  std::string line;
  for (;;) {
    int drive = platform::current_drive();
    std::printf("%c:\\%s>", 'A' + drive, platform::current_directory(drive).c_str());
    std::fflush(stdout);
    if (!std::getline(std::cin, line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string word = line.substr(0, line.find_first_of(" \t"));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word == "EXIT") break;
    platform::CommandResult r = platform::interpret_command(line);
    std::fputs(r.output.c_str(), stdout);
    status = r.status;
  }
  std::printf("\n");
  return status;
}
