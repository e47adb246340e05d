// The installer's main flow: the start checks, the requirements screen, the
// configuration menu, the snow question and the target drive prompt; and the
// diskettes the installation moves in and out of the drives.
#include <cstdio>

#include "installer/installer.h"
#include "installer/command.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "ui/keys.h"

namespace installer {

// The one state of the program, made at the first call and shared by reference, so a change made
// by one step is seen by the steps after it.
InstallerState& state() {
  static InstallerState s;
  return s;
}

namespace {

// Drive numbers run from 0 to 25, A to Z, so 100 can never name a drive.
constexpr int NO_SUCH_DRIVE = 100;

// Ctrl-C and Ctrl-Break end the installation, as they end a DOS program.
void on_break() {
  console_text("^C\n");
  leave(1);
}

// The drives that exist are counted up to the highest mapped letter, as DOS
// counts logical drives up to the last one.
int count_drives() {
  // A gap in the letters is counted too: with only A: and D: mapped the result is 4, not 2. With
  // nothing mapped it is 0.
  int count = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (!platform::drive_host_directory(letter).empty()) count = letter - 'A' + 1;
  return count;
}

// Does not come back: leave ends the program, and run relies on that, as it has no return after
// the call.
void refuse_start() {
  ui::clear_screen();
  show_centred("This Installation Disk MUST be in Drive A: to Begin!", 1, 1);
  show_centred("Please Begin with this Disk in Drive A:", 2, 1);
  show_centred("Aborting...", 5, 1);
  leave(1);
}

// After a printout from the menu the data disk is still in drive A:; the
// hard-disk installation copies from the system disk first.
void want_system_disk() {
  InstallerState& s = state();
  // Nothing is asked when the system disk is already in the drive, or when its folder is unknown,
  // since insert_diskette could not change the drive then. A hard-disk installation that ended
  // with failed steps also leaves the data disk in A:, so a second try needs this as well.
  if (s.in_drive_a == SYSTEM || s.diskette_folder[SYSTEM].empty()) return;
  ui::clear_screen();
  show_centred("Please Insert the ZEPHRAN \"SYSTEM\" Disk in Drive A:", 1);
  show_centred("Press \"ENTER\" when Ready...", 3);
  wait_for_enter_ringing();
  insert_diskette('A', SYSTEM);
}

}  // namespace

// Takes whatever folder drive A: has now as the system diskette and looks for the other two beside
// it. It must therefore run before insert_diskette puts another medium into A:.
void find_diskettes() {
  InstallerState& s = state();
  s.diskette_folder[SYSTEM] = platform::drive_host_directory('A');
  s.diskette_folder[DATA] = installer::sibling_folder(s.diskette_folder[SYSTEM], "DATA");
  s.diskette_folder[DOS] = installer::sibling_folder(s.diskette_folder[SYSTEM], "DOS");
  s.diskettes_known = true;
}

// The search is done once, even if it finds nothing. A floppy that was not found keeps its empty
// folder, which insert_diskette treats as unknown.
void find_floppies() {
  InstallerState& s = state();
  if (s.floppies_known) return;
  std::vector<std::string> floppies = installer::blank_floppies();
  if (floppies.size() > 0) s.diskette_folder[FIRST_FLOPPY] = floppies[0];
  if (floppies.size() > 1) s.diskette_folder[SECOND_FLOPPY] = floppies[1];
  s.floppies_known = true;
}

// The record of what is in the drive changes even when the folder is unknown and the medium stays.
// A drive letter other than 'A' is recorded as B:, so pass the capital letter.
void insert_diskette(char drive, Diskette diskette) {
  InstallerState& s = state();
  (drive == 'A' ? s.in_drive_a : s.in_drive_b) = diskette;
  const std::string& folder = s.diskette_folder[diskette];
  // An unknown diskette leaves the drive as it is: a set kept in one folder
  // serves every request for drive A:.
  if (!folder.empty()) platform::set_drive_media(drive, {folder});
}

// The command's output is shown whether it worked or not. On failure its first line becomes the
// reason in the list: output "Disk full" and then more lines gives "COPY ...: Disk full". Output
// without a line end is taken whole.
int run_command(const std::string& text) {
  const std::string comspec = installer::program_environment("COMSPEC");
  if (comspec.empty()) {
    step_failed(text + ": COMSPEC is not set");
    return 1;
  }
  installer::CommandResult result = installer::run_interpreter(comspec, {"/C", text});
  console_text(result.output);
  if (result.status != 0) {
    std::string why = result.output.substr(0, result.output.find('\n'));
    step_failed(text + ": " + why);
    return 1;
  }
  return 0;
}

// A failed command returns at once, as run_command has already recorded it and a second entry
// would list the same step twice. Only after a successful COPY is the new file looked up, and one
// that is absent or has size 0 is recorded here.
int copy_required(const std::string& from, const std::string& to, const std::string& copied) {
  const std::string command = "COPY " + from + " " + to;
  if (run_command(command) != 0) return 1;
  platform::FindData data;
  if (platform::find_first(copied, 0, data) == 0 && data.size() > 0) return 0;
  step_failed(command + ": Empty file - " + from);
  return 1;
}

void set_comspec(const std::string& text) {
  // The split is at the first '=', so a later one stays in the value. Text without '=' changes
  // nothing.
  size_t eq = text.find('=');
  if (eq == std::string::npos) return;
  installer::set_program_environment(text.substr(0, eq), text.substr(eq + 1));
}

void show_requirements() {
  ui::clear_screen();
  char revision[32];
  std::snprintf(revision, sizeof revision, "Revision %s", "1.11");
  show_centred("Z E P H R A N", 1);
  show_centred(revision, 2);
  show_centred("This Program Requires the Following:", 6);
  show_centred("1 - Minimum of 512 k. of Memory  ", 7);
  show_centred("2 - DOS 3.0 (or a higher version)", 8);
  show_centred("And Either A", 9);
  show_centred("Hard Drive", 11);
  show_centred("Or", 13);
  show_centred("Two Floppy Drives (at least 360 k. each)", 15);
  show_centred("Press ENTER to Continue", 19);
  wait_for_enter();
}

// Only a colour display gets the question; on any other the slow screen setting is simply turned
// off.
void ask_screen_snow() {
  InstallerState& s = state();
  if (!ui::is_colour_display()) {
    s.slow_screen = 0;
    return;
  }
  int choice = installer_menu({"Screen Update Management", "Is there a \"SNOW\" Like  ", "Appearence on your Screen ",
                               "When Text is Being Printed", "                          ", " Try Pressing the Cursor  ",
                               " Keys and See if you are  ", " Experencing this Problem "},
                              {"NO, There is No \"SNOW\"", "YES, There is \"SNOW\"  "}, 1);
  // Esc gives 27, which matches neither line, so the setting keeps the value it had.
  if (choice == 1) s.slow_screen = 0;
  if (choice == 2) s.slow_screen = 1;
}

// The outer loop starts the prompt afresh after a refused drive or an answer of N or Esc. Only Esc
// at the letter prompt cancels and gives -1.
int ask_target_drive() {
  for (;;) {
    ui::clear_screen();
    console_text("Please Enter the Target Drive\n");
    console_text("for the ZEPHRAN Installation\n");
    console_text("\n                      ======> ");
    int key;
    for (;;) {
      key = read_installer_key();
      if (key == ui::key::ESC) return -1;
      // Letters arrive in upper case and extended keys as 500 or more, so this range lets through
      // plain letters only.
      if (key >= 'A' && key <= 'Z') break;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%c:\n", key);
    console_text(line);
    // With three drives D is refused, as 'D' - 'A' is 3. An unmapped letter below the highest one
    // passes, so install_to_hard_disk tests the drive again by selecting it.
    if (key - 'A' >= state().number_of_drives) {
      console_text("\n\nDrive Does Not Exist!!\n");
      console_text("Press \"ENTER\" to Continue\n");
      wait_for_enter();
      continue;
    }
    std::snprintf(line, sizeof line, "\n\nInstall ZEPHRAN on Drive %c:?  (Y / N) ", key);
    console_text(line);
    for (;;) {
      int answer = read_installer_key();
      if (answer == 'Y') return key - 'A';
      if (answer == 'N' || answer == ui::key::ESC) break;
    }
  }
}

// A case that returns lets run end the program normally; a case that breaks shows the menu again.
// That happens after a printout, a cancelled drive prompt or an installation with failed steps.
void choose_configuration() {
  const std::vector<std::string> headers = {"Select System Configuration:", "Press ENTER to Select"};
  const std::vector<std::string> entries = {"Hard Drive", "Two Floppy Drives (at Least 360 k. each)",
                                            "Make another Zephran Work Data Disk", "Print the Zephran Editor Manual",
                                            "ESC - Abort Installation"};
  int start = 1;
  for (;;) {
    ui::clear_screen();
    int choice = installer_menu(headers, entries, start);
    // The bar goes back to the first entry unless the case below sets it, as the printout does to
    // stay on its own entry.
    start = 1;
    switch (choice) {
      case 4:
        print_editor_manual(0);
        start = 4;
        break;
      case 1: {
        ui::clear_screen();
        ask_screen_snow();
        int drive = ask_target_drive();
        if (drive < 0) break;
        // Must come before the installation, whose first copies read the system disk in drive A:.
        want_system_disk();
        if (!install_to_hard_disk(drive)) break;
        ui::clear_screen();
        show_centred("Installation Complete!", 1, 1);
        show_centred("Type \"ZEPHRAN\"   (without the quotes) to Start.", 2, 1);
        return;
      }
      case 2:
        ui::clear_screen();
        ask_screen_snow();
        install_to_floppies();
        ui::clear_screen();
        show_centred("Installation Complete!", 1, 1);
        show_centred("Place your Zephran \"BOOT\" Disk in Drive A:", 2, 1);
        show_centred("and Your Zephran \"WORK DATA\" Disk in Drive B:", 3, 1);
        show_centred("After Doing this \"Re-BOOT\" (CTRL-ALT-DEL) the Computer", 6, 1);
        show_centred("It is Important to Note that ZEPHRAN needs to", 10, 1);
        show_centred("Write to both Disks while it is being Used.", 11, 1);
        show_centred("DO NOT place a Write Protect on either of", 12, 1);
        show_centred("these Disks.", 13, 1);
        return;
      case 3:
        make_work_data_disk();
        return;
      default:  // the abort entry, Esc
        console_text("\n\nInstallation ABORTED!\n");
        leave(0);
    }
  }
}

// The break handler is set first, so that Ctrl-C works on every screen that follows. The diskettes
// must be known before the menu, whose paths insert them.
[[noreturn]] void run() {
  platform::set_break_handler(on_break);
  const std::string path = platform::program_path();
  // The path of the program begins with its drive letter, and either case of A is accepted. An
  // empty path is refused as well.
  if (path.empty() || (path[0] != 'A' && path[0] != 'a')) refuse_start();
  InstallerState& s = state();
  // Selecting a drive that cannot exist answers with the number of drives.
  platform::set_current_drive(NO_SUCH_DRIVE);
  s.number_of_drives = count_drives();
  // Drive A: is made current again after the selection above, before the screens start.
  platform::set_current_drive(0);
  if (!s.diskettes_known) find_diskettes();
  s.in_drive_a = SYSTEM;
  show_requirements();
  choose_configuration();
  ui::set_cursor_position(5, 1);
  leave(0);
}

}  // namespace installer
