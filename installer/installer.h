// ZEPSETUP, the installer: it puts the system on a hard disk under \ZEPHRAN
// or on a boot floppy and a work data floppy, makes further work data disks,
// prints the editor's manual and writes the first ZEPHRAN.CFG. Its screens
// are plain text on the character-cell screen; its commands go through the
// command interpreter named by COMSPEC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/run_state.h"

namespace installer {

// The diskettes the installation asks for. SYSTEM, DATA and DOS belong to
// the installation set; FIRST_FLOPPY and SECOND_FLOPPY are the newly
// formatted floppies (the first becomes the work data disk, the second the
// boot disk).
enum Diskette { NO_DISKETTE, SYSTEM, DATA, DOS, FIRST_FLOPPY, SECOND_FLOPPY, DISKETTE_COUNT };

struct InstallerState {
  // The installation settings that write_first_configuration writes.
  std::string home_directory;
  std::string text_dir, dictionary_dir, phrase_dir, spreadsheet_dir, word_view_dir, editor_dir;
  uint8_t slow_screen = 0;
  int number_of_drives = 0;

  // Host folder of each diskette ("" when unknown: the drive then keeps the
  // medium it has), and what is in drives A: and B: now.
  std::string diskette_folder[DISKETTE_COUNT];
  bool diskettes_known = false;
  bool floppies_known = false;
  Diskette in_drive_a = SYSTEM;
  Diskette in_drive_b = NO_DISKETTE;

  // Steps of the current installation that failed, one line each.
  std::vector<std::string> failures;
};
InstallerState& state();

// The work folders of a home, in the order they are made.
inline constexpr const char* kWorkFolders[] = {"TEXT", "DIC", "PHR", "SPD", "WV"};
// The installation's folders for a home (a DOS path ending with a
// backslash): each work folder under it, and the editor's the home itself.
void set_home_folders(InstallerState& s, const std::string& home);

// The whole program; ends through platform::exit_program.
[[noreturn]] void run();

// The installation set's diskettes found beside the folder drive A: holds.
void find_diskettes();
// The blank floppies of drive B:, looked for when a path first needs them.
void find_floppies();
// Puts a diskette into drive A: or B: (the user was asked to).
void insert_diskette(char drive, Diskette diskette);

// The screens and paths of the program.
void show_requirements();
void choose_configuration();
// The target drive number (A = 0), or -1 when the prompt was cancelled.
int ask_target_drive();
// True when the installation completed.
bool install_to_hard_disk(int drive);
void install_to_floppies();
void ask_screen_snow();
void print_editor_manual(int from_install);
void make_work_data_disk();
void write_first_configuration(const std::string& home);
// The shell script ZEPHRAN that a hard-disk installation leaves in the
// drive's \ZEPHRAN folder: it runs ZEPHRAN.EXE with that drive as C: and as
// itself. A failure is kept in the failures of the installation.
std::string starter_script(char drive_letter);
void write_starter(char drive_letter);
// The settings record write_first_configuration writes.
core::Settings first_settings();

// Runs one command line through the interpreter COMSPEC names; a failure is
// kept in the failures of the installation. Returns 0 or 1 (failed).
int run_command(const std::string& text);
// Copies a file the installed system cannot do without: the COPY command
// through run_command, and then a copy that came out empty (an empty file
// on the diskette) is a failed step as well. copied is the DOS path of the
// new file. Returns 0 or 1 (failed).
int copy_required(const std::string& from, const std::string& to, const std::string& copied);
// Replaces the COMSPEC entry of the program's environment ("COMSPEC=...").
void set_comspec(const std::string& text);

// ---------------------------------------------------------------- screen

// One key without echo: letters in upper case, extended keys as 500 plus
// the scan code; keys typed ahead are thrown away.
int read_installer_key();
// Text written at the cursor as the console does it: line ends, wrapping,
// scrolling, the bell.
void console_text(const std::string& text);
// A message line centred in a field of 79 columns that starts at column.
void show_centred(const std::string& text, int row, int column = 0);
// A message line from column 0.
void show_left(const std::string& text, int row);
void wait_for_enter();
// Waits for Enter, ringing the bell at every other key.
void wait_for_enter_ringing();
// Y or N (returned upper case); other keys are read again, with a short
// tone when sound_others is set.
int ask_yes_no(bool tone_others);
void short_tone();
// The installer's choice dialog: header lines (the first a title) and
// entries; the bar starts on entry start (from 1). The chosen ordinal or 27.
int installer_menu(const std::vector<std::string>& headers, const std::vector<std::string>& entries,
                   int start);
// Records a failed step.
void step_failed(const std::string& text);
// Shows the failed steps of an installation and waits for Enter.
void show_failures();
// Leaves the program with the screen shown on the console, as DOS leaves it.
[[noreturn]] void leave(int code);

}  // namespace installer
