// Pieces the files of the command interpreter share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installer/command.h"

namespace installer {

// A command line cut into its name (upper case), its arguments and its
// switches ("/V", upper case).
struct CommandLine {
  std::string name;
  std::vector<std::string> args;
  std::vector<std::string> switches;
};
CommandLine parse_command(const std::string& line);

// Adds a message line and marks the command as failed.
void say(CommandResult& result, const std::string& line);
bool is_drive_spec(const std::string& s);  // "B:"
int drive_number(const std::string& name);
// "A:\DIR\" of "A:\DIR\NAME.EXT", and "NAME.EXT".
std::string folder_part(const std::string& path);
std::string name_part(const std::string& path);
// The message a DOS user sees for a DOS error number.
std::string dos_error_text(uint16_t error);

// The DOS device a path names ("CON", "NUL", "PRN" ...; any folder and
// extension), or "" for an ordinary name.
std::string device_name(const std::string& path);

void copy_command(const CommandLine& cl, CommandResult& result);
void sys_command(const CommandLine& cl, CommandResult& result);

}  // namespace installer
