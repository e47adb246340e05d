// COMMAND.COM of the installation set: the built-in command interpreter as a
// program of its own, on the drive table of ZEPHRAN_DRIVES. "/C command"
// runs one command; without arguments it reads commands line by line until
// EXIT or the end of its input. It never hands anything to a host shell.
#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "installer/command.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace {

// The question of DEL *.* on the console: asked again until the answer is
// Y or N; the end of the input answers N.
bool ask_on_console(const std::string& question) {
  for (;;) {
    std::printf("%s", question.c_str());
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) {
      std::printf("\n");
      return false;
    }
    const size_t first = line.find_first_not_of(" \t");
    const char c = first == std::string::npos ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(line[first])));
    if (c == 'Y' || c == 'N') return c == 'Y';
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::init_without_screen(false);
  installer::set_command_confirmation(ask_on_console);

  if (argc > 1) {
    std::vector<std::string> args(argv + 1, argv + argc);
    installer::CommandResult r = installer::run_interpreter(argv[0], args);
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
    installer::CommandResult r = installer::interpret_command(line);
    std::fputs(r.output.c_str(), stdout);
    status = r.status;
  }
  std::printf("\n");
  return status;
}
