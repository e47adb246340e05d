// The hard-disk installation: the \ZEPHRAN tree, the system and data files,
// the sample text and the manual questions, and the first settings file.
#include <cstdio>

#include "installer/file_lists.h"
#include "installer/installer.h"
#include "platform/platform.h"
#include "ui/console.h"

namespace installer {

// A first result of 0 means the folder was made. Otherwise a folder that is already there counts
// as success, so installing again over an existing \ZEPHRAN tree records no failure. A plain file
// of that name lacks the directory attribute and becomes a failed step, and the installation still
// goes on.
void make_folder(const std::string& dos_path) {
  if (platform::make_directory(dos_path) == 0) return;
  int attributes = platform::file_attributes(dos_path);
  if (attributes >= 0 && (attributes & platform::kDirectory) != 0) return;
  step_failed("MD " + dos_path + ": Unable to create directory");
}

// The result of run_command is not looked at here, because a failed copy is already in the
// failures that install_to_hard_disk checks at its end.
void ask_sample_text(int first_row, int column, const std::string& copy_command) {
  show_centred("Install Codexa Text File? (Y/N)", first_row, column);
  if (ask_yes_no(true) == 'Y') {
    show_centred("***  YES  ***", first_row + 1, column);
    show_centred("Installing Codexa", first_row + 2, column);
    run_command(copy_command);
  } else {
    show_centred("***  NO!  ***", first_row + 1, column);
  }
}

bool install_to_hard_disk(int drive) {
  InstallerState& s = state();
  // The menu can start a second installation in the same run; without this the failures of the
  // first would be reported again.
  s.failures.clear();
  ui::clear_screen();
  if (platform::set_current_drive(drive) != 0 || platform::current_drive() != drive) {
    ui::clear_screen();
    console_text("Drive Does Not Exist!!\n\n");
    console_text("Press \"ENTER\" to Continue\n");
    wait_for_enter();
    return false;
  }
  const std::string d(1, static_cast<char>('A' + drive));
  platform::change_directory("\\");
  make_folder("\\ZEPHRAN");
  for (const char* folder : kWorkFolders) make_folder(std::string("\\ZEPHRAN\\") + folder);
  set_home_folders(s, d + ":\\ZEPHRAN\\");
  platform::change_directory("\\ZEPHRAN");

  // These copies read the system diskette, so they must come before the data disk goes into drive
  // A: further down.
  for (const auto& name : system_files())
    copy_required("A:\\" + name, d + ":\\ZEPHRAN\\" + name, d + ":\\ZEPHRAN\\" + name);
  write_starter(d[0]);

  ui::clear_screen();
  show_centred("Please Insert the ZEPHRAN \"Data Disk\" in Drive A:", 1);
  show_centred("Press \"ENTER\" when Ready...", 3);
  wait_for_enter_ringing();
  insert_diskette('A', DATA);

  ui::clear_screen();
  platform::change_directory("\\");
  for (const auto& name : data_files())
    copy_required("A:\\" + name, d + ":\\ZEPHRAN\\" + name, d + ":\\ZEPHRAN\\" + name);

  platform::change_directory("\\ZEPHRAN\\TEXT");
  ui::clear_screen();
  ask_sample_text(2, 0, std::string("COPY A:\\") + SAMPLE_TEXT + " " + d + ":\\ZEPHRAN\\TEXT\\" + SAMPLE_TEXT);

  platform::change_directory("\\ZEPHRAN");
  ui::clear_screen();
  show_centred("Print the Zephran Editor Manual? (Y / N):", 2);
  if (ask_yes_no(true) == 'Y') {
    // The 1 tells the printout that the data disk is already in drive A:, so it does not ask for
    // it.
    print_editor_manual(1);
  } else {
    show_centred("***  NO!  ***", 4);
    short_tone();
  }

  ui::clear_screen();
  // The settings are written even when earlier steps failed. The failures are looked at only after
  // this last step, and false sends the caller back to the menu.
  write_first_configuration(s.home_directory);
  if (!s.failures.empty()) {
    show_failures();
    return false;
  }
  return true;
}

}  // namespace installer
