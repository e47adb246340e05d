// The editing round trip for real: the menu manager zephran inside an 80x25
// tmux pane runs the workbench, the user asks to edit the current text, a
// scripted editor changes it, and the workbench comes back showing the
// changed text in Block View.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "startup/settings.h"
#include "support/tmux_pane.h"

namespace fs = std::filesystem;

namespace {

using testing_support::read_host_file;

class EditPane : public testing_support::TmuxPane {
 public:
  EditPane() : TmuxPane("edit") { fs::create_directories(home() / "TEXT"); }
  fs::path text() const { return home() / "TEXT" / "NOTE.TXT"; }
  fs::path editor_log() const { return dir() / "editor.log"; }

  void prepare() const {
    core::Settings s;
    for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.editor_dir})
      std::snprintf(d, 64, "C:\\ZEPHRAN\\");
    std::snprintf(s.text_dir, 64, "C:\\ZEPHRAN\\TEXT\\");
    std::ofstream(home() / "ZEPHRAN.CFG", std::ios::binary) << core::settings_bytes(s);
    std::ofstream(text(), std::ios::binary) << "In the beginning was the word\r\n";
    // The editor: notes the file it was given and appends a line to it.
    const fs::path editor = dir() / "editor.sh";
    std::ofstream(editor) << "#!/bin/sh\n"
                          << "echo \"$1\" >> '" << editor_log().string() << "'\n"
                          << "printf 'AND THE EDITOR ADDED THIS LINE\\r\\n' >> \"$1\"\n";
    fs::permissions(editor, fs::perms::owner_all);
  }

  // The menu manager with the scripted editor; the data files a home is
  // given are the build's (all of them: a missing one would be said, and
  // waited on, before the screen opens).
  bool start() {
    return start_manager({{"EDITOR", (dir() / "editor.sh").string()},
                          {"ZEPHRAN_DATA", (fs::path(testing_support::binary_dir()) / "dist" / "DATA").string()}},
                         {"VISUAL"});
  }
};

TEST(EditE2E, EditedTextComesBackInBlockView) {
  EditPane pane;
  pane.prepare();
  ASSERT_TRUE(pane.start()) << "zephran not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();

  // Load the text: Select a Text File, then the last entry of the list (the
  // one file, after any directories).
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("NOTE.TXT")) << pane.screen();
  pane.keys("End");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("In the beginning was the word")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display Current Text")) << pane.screen();

  // Select > Edit a Text File > Edit Current Text File.
  pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Review or Edit a Text File")) << pane.screen();
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("EDIT TEXT OPTIONS:")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("Edit Current Text File")) << pane.screen();
  pane.keys("Enter");

  // The editor ran on the host file, and the workbench is back with the
  // changed text open in Block View.
  ASSERT_TRUE(pane.wait_for("AND THE EDITOR ADDED THIS LINE", 20)) << pane.screen();
  EXPECT_NE(pane.screen().find("In the beginning was the word"), std::string::npos) << pane.screen();
  EXPECT_NE(read_host_file(pane.editor_log()).find("NOTE.TXT"), std::string::npos) << read_host_file(pane.editor_log());
  EXPECT_FALSE(fs::exists(pane.home() / "ZEPTALK.$$$"));
  EXPECT_EQ(read_host_file(pane.text()), "In the beginning was the word\r\nAND THE EDITOR ADDED THIS LINE\r\n");
}

}  // namespace
