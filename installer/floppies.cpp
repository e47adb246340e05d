// The two-floppy installation (a boot disk for drive A: and a work data disk
// for drive B:) and the further work data disk.
#include "installer/file_lists.h"
#include "installer/installer.h"
#include "platform/platform.h"
#include "ui/console.h"

namespace installer {

namespace {

// Leads the user through preparing floppies in drive B: while the diskette in A: changes between
// DOS, system and data. install_to_floppies puts the command interpreter on the first floppy, has
// make_boot_floppy turn the second into the boot disk, then returns to the first for the data
// files; make_work_data_disk prepares just a data disk. The steps share the current drive and
// folder, the COMSPEC entry and the list of failures in the installer state. Many paths carry no
// drive, so B: must be current before the folders and files are made.
const char* const AUTOEXEC_LINES[] = {
    "echo off",
    "REM",
    "REM Zephran AutoBoot File",
    "REM For Two Floppy Based System",
    "REM Requires PATH Setup to be",
    "REM As Indicated Below.",
    "REM     \"SET PATH=A:\\;B:\\\"",
    "REM",
    "REM SETCLK Sets the System Time",
    "REM and Date but is NOT Critical",
    "REM to the Performance of ZEPHRAN.",
    "REM",
    "REM COMMAND.COM MUST be Available",
    "REM During RunTime!",
    "REM See COMSPEC Below.",
    "REM",
    "set path=A:\\;B:\\",
    "set comspec=A:\\COMMAND.COM",
    "SETCLK",
    "ZEPHRAN",
};
const char* const CONFIG_SYS_LINES[] = {"FILES=16", "BUFFERS=16", "BREAK=ON"};

// Writes a text file of lines, each followed by a line end; false when the
// file could not be created or written completely.
template <size_t N>
bool write_lines(const std::string& path, const char* const (&lines)[N]) {
  // Opened as text, so the line ends follow the platform's text mode.
  platform::Stream* file = platform::open_stream(path, "w");
  if (!file) return false;
  bool ok = true;
  for (const char* line : lines) {
    // A failed write does not leave the loop, so the stream is still closed below.
    if (platform::write_text(file, line) < 0 || platform::write_text(file, "\n") < 0) ok = false;
  }
  if (platform::close_stream(file) != 0) ok = false;
  return ok;
}

void make_work_folders() {
  // The path has no drive letter: the folders land in the root of the current drive, which the
  // caller must have set to B:. set_home_folders uses the same list, so the settings name the
  // folders made here.
  for (const char* folder : kWorkFolders) make_folder(std::string("\\") + folder);
}

void copy_data_files_here() {
  // The target is a bare name, so the files go to the current folder; both callers change to the
  // root of B: first.
  for (const auto& name : data_files()) copy_required("A:\\" + name, name, name);
}

void show_work_disk_done() {
  show_left("This Second Disk is Your ZEPHRAN \"WORK DATA\" Disk", 1);
  show_left("You should always have this in Drive B: before", 2);
  show_left("you Start using ZEPHRAN", 3);
  show_left("You Should Label it \"ZEPHRAN WORK DATA DISK - DRIVE B:\"", 5);
}

// A path that failed somewhere ends here with the failed steps, not with
// the message of success.
void end_if_failed() {
  if (state().failures.empty()) return;
  show_failures();
  leave(1);
}

// The second new disk becomes the boot disk: the system and the command
// interpreter from the DOS diskette, the start-up files, then the system
// disk's programs and the first settings.
void make_boot_floppy() {
  ui::clear_screen();
  show_left("Now Remove the First Formatted Disk From Drive B:", 1);
  show_left("And Insert the Second Formatted Disk in Drive B:", 2);
  show_left("Press ENTER when Ready", 4);
  wait_for_enter();
  insert_diskette('B', SECOND_FLOPPY);

  ui::clear_screen();
  // SYS reads the start-up files from the current drive and refuses that drive as its target, so
  // this has to run while A: is current and still holds the DOS diskette.
  run_command("SYS B:");
  copy_required("A:\\COMMAND.COM", "B:\\", "B:\\COMMAND.COM");
  // The DOS diskette leaves A: next, so COMSPEC has to name the copy on B: from here on.
  set_comspec("COMSPEC=B:\\COMMAND.COM");

  // Unlike the copies, which are followed by an end_if_failed later on, a failure here ends the
  // installation at once.
  if (!write_lines("B:\\AUTOEXEC.BAT", AUTOEXEC_LINES) || !write_lines("B:\\CONFIG.SYS", CONFIG_SYS_LINES)) {
    ui::clear_screen();
    console_text("Error On Drive B:!!\n\nAborting Installation...\n");
    short_tone();
    leave(1);
  }

  ui::clear_screen();
  show_left("Now Remove the DOS 3.0 (or Higher) Disk From Drive A:", 1);
  show_left("And Insert the ZEPHRAN \"SYSTEM\" Disk Back in Drive A:", 2);
  show_left("Press ENTER when Ready", 4);
  wait_for_enter();
  insert_diskette('A', SYSTEM);

  // Drive 1 is B:, counted from A: as 0. It stays current after this function returns, and the
  // data disk steps of install_to_floppies rely on that.
  platform::set_current_drive(1);
  platform::change_directory("\\");
  for (const auto& name : system_files()) copy_required("A:\\" + name, name, name);
  write_first_configuration("B:\\");

  ui::clear_screen();
  show_left("This is Now Your ZEPHRAN Boot Disk", 1);
  show_left("You should \"BOOT\" from this disk before", 2);
  show_left("you Start using ZEPHRAN", 3);
  show_left("Now Remove Your ZEPHRAN BOOT Disk From Drive B:", 7);
  show_left("And Label it \"ZEPHRAN BOOT DISK - DRIVE A:\"", 8);
  show_left("Press \"ENTER\" to Continue", 11);
  wait_for_enter();
}

}  // namespace

void install_to_floppies() {
  InstallerState& s = state();
  // Entries of an earlier run would otherwise make end_if_failed stop this one.
  s.failures.clear();
  find_floppies();
  ui::clear_screen();
  // Must precede write_first_configuration, which takes the folders of the settings record from
  // this state.
  set_home_folders(s, "B:\\");

  show_centred("At this Point You Must Have Two Newly Formatted Floppies", 1, 1);
  show_centred("Ready for Installation", 2, 1);
  show_centred("Do You Have these two Newly Formatted Floppies Now?  (Y/N): ", 5, 1);
  if (ask_yes_no(false) == 'N') {
    show_centred("***  NO!  ***", 6, 1);
    show_centred("Please Format Two Floppies and Re-Start", 9, 1);
    show_centred("The Zephran \"Zepsetup\" Program", 10, 1);
    show_centred("Aborting...", 11, 1);
    leave(1);
  }

  ui::clear_screen();
  show_left("Good!!!", 2);
  show_left("Now Remove the ZEPHRAN \"SYSTEM\" Disk From Drive A:", 5);
  show_left("Next Insert Your DOS 3.0 (or Higher) Diskette in Drive A:", 9);
  show_left("This disk must contain \"COMMAND.COM\" and \"SYS.COM\"", 10);
  show_left("And Insert One Newly Formatted Floppy in Drive B:", 11);
  show_left("Press ENTER when Ready", 13);
  wait_for_enter();
  insert_diskette('A', DOS);
  insert_diskette('B', FIRST_FLOPPY);

  // The first new disk becomes the work data disk; it carries the command
  // interpreter while the data files are copied onto it.
  ui::clear_screen();
  copy_required("A:\\COMMAND.COM", "B:\\", "B:\\COMMAND.COM");

  make_boot_floppy();

  ui::clear_screen();
  show_left("Remove the ZEPHRAN \"SYSTEM\" DISK from Drive A:", 1);
  show_left("And Insert the ZEPHRAN \"DATA\" DISK in Drive A:", 2);
  show_left("Insert the Other Newly Formatted Disk in Drive B:", 6);
  show_left("Press ENTER when Ready", 7);
  wait_for_enter();
  insert_diskette('A', DATA);
  // The same floppy as at the start comes back. It already holds COMMAND.COM, so the COMSPEC set
  // for the boot disk still names a file in B:.
  insert_diskette('B', FIRST_FLOPPY);

  ui::clear_screen();
  // Gives no drive, so it acts on B:, left current by make_boot_floppy.
  platform::change_directory("\\");
  make_work_folders();
  copy_data_files_here();

  platform::change_directory("\\TEXT");
  ui::clear_screen();
  // Builds "COPY A:\CODEXA.TXT CODEXA.TXT". The target is a bare name, so the change to \TEXT
  // above decides where the text goes.
  ask_sample_text(10, 1, std::string("COPY A:\\") + SAMPLE_TEXT + " " + SAMPLE_TEXT);

  platform::change_directory("\\");
  // Has to run before the switch to drive 0: the bare name means B: here and would mean the
  // diskette in A: afterwards.
  platform::remove_file("COMMAND.COM");
  platform::set_current_drive(0);
  platform::change_directory("\\");

  ui::clear_screen();
  show_work_disk_done();
  show_left("If you Need More than one Data Disk", 8);
  show_left("They may be Created from the Main Menu of", 9);
  show_left("ZEPSETUP", 10);
  show_centred("Do you what to Print the Zephran Editor Manual? (Y / N): ", 14, 1);
  // Asked while the data disk is still in A:, where EDITOR_MANUAL points.
  if (ask_yes_no(false) == 'Y') print_editor_manual(1);

  ui::clear_screen();
  end_if_failed();
}

void make_work_data_disk() {
  InstallerState& s = state();
  s.failures.clear();
  find_floppies();
  ui::clear_screen();
  console_text("At this Point You Must Have One Newly Formatted Floppy\n\n");
  console_text("Do You Have these a Newly Formatted Floppy Now?  (Y/N): ");
  if (ask_yes_no(false) == 'N') {
    console_text("\n\nPlease Format One Floppy and Re-Start\n");
    console_text("The Zephran \"Zepsetup\" Program\n");
    console_text("Aborting...\n");
    leave(1);
  }

  ui::clear_screen();
  console_text("\n\nGood!\n");
  console_text("Insert Your DOS 3.0 (or Higher) Diskette in Drive A:\n");
  console_text("This disk must contain \"COMMAND.COM\"\n");
  console_text("                  and\n");
  console_text("Insert One Newly Formatted Floppy in Drive B:\n\n");
  console_text("Press ENTER when Ready\n");
  wait_for_enter();
  insert_diskette('A', DOS);
  insert_diskette('B', FIRST_FLOPPY);

  copy_required("A:\\COMMAND.COM", "B:\\", "B:\\COMMAND.COM");
  // A: is about to lose the DOS diskette, so the interpreter is now named on B:.
  set_comspec("COMSPEC=B:\\COMMAND.COM");

  // The data files are on the data disk, so that is the disk asked for.
  ui::clear_screen();
  console_text("Now Remove the DOS 3.0 (or Higher) Disk From Drive A:\n");
  console_text("And Insert the ZEPHRAN \"DATA\" Disk in Drive A:\n\n");
  console_text("Press ENTER when Ready\n");
  wait_for_enter();
  insert_diskette('A', DATA);

  // make_work_folders and copy_data_files_here give no drive and would otherwise write to A:.
  platform::set_current_drive(1);
  platform::change_directory("\\");
  make_work_folders();
  copy_data_files_here();

  // Set back before the copy on B: is deleted, so COMSPEC does not name a file that is gone.
  set_comspec("COMSPEC=A:\\COMMAND.COM");
  platform::remove_file("B:\\COMMAND.COM");
  platform::set_current_drive(0);
  platform::change_directory("\\");

  ui::clear_screen();
  // Comes before the closing text, so that a failed step is shown in place of the message that the
  // disk is ready.
  end_if_failed();
  show_work_disk_done();
}

}  // namespace installer
