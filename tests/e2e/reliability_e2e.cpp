// The real programs against faults from outside: zepword's settings save
// killed between its steps, a pipe or a device handed over as the text, a
// program folder too long for its DOS path; the installation set's command
// interpreter asked to delete every file or to copy onto a device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/run_state.h"
#include "support/tmux_pane.h"

namespace fs = std::filesystem;

namespace {

using testing_support::read_host_file;
using testing_support::TmuxPane;

std::string record(int16_t page_length) {
  core::Settings s;
  for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    std::snprintf(d, 64, "C:\\ZEPHRAN\\");
  s.page_length = page_length;
  return core::settings_bytes(s);
}

// SIGKILL after the new record is on the disk but before the rename: the old
// file is still whole, and the next start puts the new record in its place
// before anything else. The old record's page length of 5 is out of range:
// the run repairs it to 66, so the record it saves differs.
TEST(ReliabilityE2E, SettingsSaveKilledBeforeItsRenameIsRecoveredAtTheNextStart) {
  TmuxPane pane("reliability-kill");
  ASSERT_TRUE(pane.copy_demo_drive()) << "no demo drive in the build";
  const fs::path cfg = pane.home() / "ZEPHRAN.CFG", work = pane.home() / "ZEPHRAN.NEW";
  std::ofstream(cfg, std::ios::binary) << record(5);
  ASSERT_TRUE(pane.start_zepword_with_test_hooks("ZEPTALK 1.11", {{"ZEPHRAN_KILL_AT", "replace-synced"}}))
      << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  ASSERT_TRUE(pane.leave_through_exit()) << pane.screen();
  EXPECT_EQ(pane.exit_code(), 128 + 9) << pane.screen();
  EXPECT_EQ(read_host_file(cfg), record(5));
  EXPECT_EQ(read_host_file(work), record(66));

  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11"));
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  EXPECT_EQ(pane.screen().find("File is missing!"), std::string::npos);
  EXPECT_EQ(read_host_file(cfg), record(66));
  EXPECT_FALSE(fs::exists(work));
  ASSERT_TRUE(pane.leave_through_exit()) << pane.screen();
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  EXPECT_EQ(read_host_file(cfg), record(66));
}

// A pipe or a terminal device handed over as the text: the DOS error box at
// once, the menu after it, and Ctrl-C still ends the program.
TEST(ReliabilityE2E, PipeOrDeviceHandedOverIsRefusedAndCtrlCWorks) {
  for (const char* text : {"C:\\ZEPHRAN\\PIPE.TXT", "D:\\TTY"}) {
    SCOPED_TRACE(text);
    TmuxPane pane("reliability-pipe");
    ASSERT_TRUE(pane.copy_demo_drive()) << "no demo drive in the build";
    std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << record(66);
    ASSERT_EQ(mkfifo((pane.home() / "PIPE.TXT").c_str(), 0666), 0);
    std::ofstream(pane.home() / "ZEPTALK.$$$", std::ios::binary) << text;
    const std::string drives = "C=" + pane.drive().string() + ";D=/dev";
    ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11 EDIT", {{"ZEPHRAN_DRIVES", drives}}));
    ASSERT_TRUE(pane.wait_for("Drive Error")) << pane.screen();
    pane.keys("Space");
    ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
    pane.keys("C-c");
    ASSERT_TRUE(pane.wait_for("Leaving Zephran...")) << pane.screen();
    EXPECT_EQ(pane.exit_code(), 1);
  }
}

// A folder whose DOS path, with its backslash, is over 63 characters.
TEST(ReliabilityE2E, ProgramFolderTooLongIsRefused) {
  TmuxPane pane("reliability-long");
  std::string dos = "C:\\", host;
  for (int i = 0; i < 7; ++i) {
    dos += "GGGGGGGG\\";
    host += "GGGGGGGG/";
  }
  ASSERT_GT(dos.size(), 63u);
  const fs::path folder = pane.drive() / host;
  fs::create_directories(folder);
  TmuxPane::Run run;
  run.program = fs::path(testing_support::binary_dir()) / "bin" / "zepword";
  run.argv0 = dos + "ZEPWORD.EXE";
  run.arguments = "ZEPTALK 1.11";
  ASSERT_TRUE(pane.start(run)) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("is Longer than 63 Characters!")) << pane.screen();
  pane.keys("Space");
  EXPECT_EQ(pane.exit_code(), 1) << pane.screen();
  EXPECT_TRUE(fs::is_empty(folder));
}

// The interpreter of the installation set asks before DEL *.* and takes an
// N for an answer; CON shows a copy, NUL swallows it, neither becomes a file.
TEST(ReliabilityE2E, CommandInterpreterAsksBeforeDeletingEveryFile) {
  TmuxPane pane("reliability-command", TmuxPane::Drive::empty);
  std::ofstream(pane.drive() / "A.TXT", std::ios::binary) << "the text of A\r\n";
  TmuxPane::Run run;
  run.program = fs::path(testing_support::binary_dir()) / "bin" / "zepcommand";
  ASSERT_TRUE(pane.start(run)) << "zepcommand not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("C:\\>")) << pane.screen();
  auto command = [&](const std::string& line) {
    pane.keys("-l " + testing_support::shell_quote(line));
    pane.keys("Enter");
  };
  command("DEL C:\\*.*");
  ASSERT_TRUE(pane.wait_for("Are you sure (Y/N)?")) << pane.screen();
  command("n");
  command("COPY C:\\A.TXT C:\\CON");
  ASSERT_TRUE(pane.wait_for("the text of A")) << pane.screen();
  command("COPY C:\\A.TXT C:\\NUL");
  command("EXIT");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  EXPECT_TRUE(fs::exists(pane.drive() / "A.TXT"));
  EXPECT_FALSE(fs::exists(pane.drive() / "CON"));
  EXPECT_FALSE(fs::exists(pane.drive() / "NUL"));
}

}  // namespace
