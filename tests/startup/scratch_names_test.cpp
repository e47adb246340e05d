// Scratch files that prove a directory takes new files never harm a file of
// the user's that happens to bear the scratch name.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/testing.h"
#include "startup/setup_screens.h"
#include "support/session.h"
#include "ui/keys.h"

namespace {

TEST(ScratchNames, DirectoryEditorKeepsAUsersFileNamedLikeItsScratchFile) {
  testing_support::Session s;
  s.write_file("TEXTS/ZEPHRAN.$$$", "the user's own notes");
  char field[64] = "C:\\OLD\\";
  platform::headless_type("C:\\TEXTS");
  platform::headless_push_keys({ui::key::ENTER, ui::key::ENTER});  // the path, "Is this Correct?" YES
  EXPECT_EQ(startup::edit_directory("Title", field), 1);
  EXPECT_STREQ(field, "C:\\TEXTS\\");
  EXPECT_EQ(s.read_file("TEXTS/ZEPHRAN.$$$"), "the user's own notes");
}

}  // namespace
