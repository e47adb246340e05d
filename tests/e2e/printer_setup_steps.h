// Steps the printer end-to-end tests share: a settings file whose folders are
// all C:\ZEPHRAN\, and the keys from the first screen to the printer setup's
// line-feed screen (Setup, "Set Printer Defaults", "Set Printer Line Feed
// Option").
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/run_state.h"
#include "support/tmux_pane.h"

namespace testing_support {

inline void write_settings_in_zephran_home(const TmuxPane& pane) {
  core::Settings s;
  for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    std::snprintf(d, 64, "C:\\ZEPHRAN\\");
  std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << core::settings_bytes(s);
}

// From "Select a Text File" to the line-feed screen; use under
// ASSERT_NO_FATAL_FAILURE.
inline void open_line_feed_screen(TmuxPane& pane) {
  for (int i = 0; i < 4; ++i) pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Set Printer Defaults")) << pane.screen();
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("PRINTER SETUP OPTION MENU")) << pane.screen();
  for (int i = 0; i < 3; ++i) pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("SET PRINTER LINE FEED (LF) DEFAULT")) << pane.screen();
}

}  // namespace testing_support
