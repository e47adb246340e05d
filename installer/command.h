// The command interpreter the installer runs its COPY and SYS commands
// through. It is our own small interpreter working on the drive layer: no
// host shell ever sees a command line. It knows COPY, SYS (which puts the
// start-up files of the current drive on a target drive), MD/MKDIR,
// CD/CHDIR, RD/RMDIR, DEL/ERASE and DIR, and answers with the messages a DOS
// user knows ("        1 File(s) copied", "File not found - A:\X").
#pragma once

#include <string>
#include <vector>

namespace installer {

// What one command did: status 0 when it did all it was asked, 1 when any
// part failed; output holds the lines it printed, each ended by '\n'.
struct CommandResult {
  int status = 0;
  std::string output;
};

// Runs one command line.
CommandResult interpret_command(const std::string& line);

// Starts the interpreter named by a COMSPEC value the way a program is
// started: with the arguments "/C" and a command line. Any interpreter path
// runs the built-in one; a missing "/C" is refused.
CommandResult run_interpreter(const std::string& interpreter, const std::vector<std::string>& args);

// DEL of every file of a folder asks "Are you sure (Y/N)?" first, as DOS
// does. The question goes to this function, which shows it, takes the
// answer and returns true for Y; without one (the default) the answer is N
// and the question and the answer are part of the command's output.
void set_command_confirmation(bool (*ask)(const std::string& question));

// The start-up files SYS transfers, in order, from the root of the current
// drive to the root of the target.
const std::vector<std::string>& startup_files();

// The program's own environment: an entry set here hides the one the
// platform gives (dos_environment) for the rest of the run.
std::string program_environment(const std::string& name);
void set_program_environment(const std::string& name, const std::string& value);
// Forgets every entry set with set_program_environment (tests, a new run).
void reset_program_environment();

// The diskettes of an installation set lie side by side in one folder
// (SYSTEM, DATA, DOS); this is the host folder named name beside the given
// host folder, "" when there is none. Case does not matter.
std::string sibling_folder(const std::string& host_folder, const std::string& name);
// Host folders of the newly formatted floppies for drive B:, in order:
// ZEPHRAN_FLOPPIES ("dir1;dir2") when set, otherwise B:'s own folder and the
// folder beside it with "-2" added. Folders that are missing are made, as a
// blank floppy is there once it is asked for.
std::vector<std::string> blank_floppies();

}  // namespace installer
