// The real zepword in tmux with the Hebrew character set: a pointed UTF-8
// text handed over by the menu manager opens in Block View with its rows in
// right-to-left order on the terminal (checked against the bidi algorithm),
// and the character set chosen in Setup is kept in ZEPHRAN.OPT.
#include <fribidi.h>
#include <gtest/gtest.h>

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

std::string configured_settings() {
  core::Settings s;
  for (char* d : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    std::snprintf(d, 64, "C:\\ZEPHRAN\\");
  return core::settings_bytes(s);
}

std::u32string decode(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

std::string encode(const std::u32string& text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// What the bidi algorithm shows for a line of reading order.
std::string visual(const std::string& logical_utf8) {
  std::u32string logical = decode(logical_utf8);
  std::vector<FriBidiChar> in(logical.begin(), logical.end()), out(in.size());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  fribidi_log2vis(in.data(), static_cast<FriBidiStrIndex>(in.size()), &direction, out.data(), nullptr, nullptr,
                  nullptr);
  return encode(std::u32string(out.begin(), out.end()));
}

TEST(CharsetE2E, PointedHebrewOpensRightToLeftAndTheFileStaysAsItWas) {
  TmuxPane pane("charset-rtl");
  ASSERT_TRUE(pane.copy_demo_drive()) << "the build has no demo drive";
  std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << configured_settings();
  std::ofstream(pane.home() / "ZEPHRAN.OPT", std::ios::binary) << "charset=hebrew\n";
  // "shalom olam: alef-bet" pointed, with a maqaf, in UTF-8.
  const std::string file =
      "\xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D \xD7\xA2\xD7\x95\xD6\xB9\xD7\x9C\xD6\xB8\xD7\x9D"
      "\xD6\xBE\xD7\x90\xD7\x91\xD7\x92:\n";
  const std::string plain =
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D\xD6\xBE\xD7\x90\xD7\x91\xD7\x92:";
  std::ofstream(pane.home() / "HEB.TXT", std::ios::binary) << file;
  std::ofstream(pane.home() / "ZEPTALK.$$$", std::ios::binary) << "C:\\ZEPHRAN\\HEB.TXT";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11 X")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  // The line as the terminal shows it: the bidi algorithm's visual order of
  // the letters without their points, not the reading order.
  const std::string row = pane.line(3);
  EXPECT_NE(row.find(visual(plain)), std::string::npos) << row;
  EXPECT_EQ(row.find(plain), std::string::npos) << row;
  EXPECT_NE(visual(plain), plain);
  // Frames are the box-drawing characters of every set.
  EXPECT_NE(pane.line(2).find("┌───"), std::string::npos) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  pane.keys("C-c");
  EXPECT_EQ(pane.exit_code(), 1);
  EXPECT_EQ(read_host_file(pane.home() / "HEB.TXT"), file);
}

TEST(CharsetE2E, SetupChoiceIsKeptInTheOptionsFile) {
  TmuxPane pane("charset-setup");
  ASSERT_TRUE(pane.copy_demo_drive()) << "the build has no demo drive";
  std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << configured_settings();
  ASSERT_TRUE(pane.start_zepword()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  for (int i = 0; i < 4; ++i) pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Set Text Character Set")) << pane.screen();
  for (int i = 0; i < 5; ++i) pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("CHARACTER SET MANAGEMENT")) << pane.screen();
  EXPECT_NE(pane.screen().find("Latin (Code Page 437)"), std::string::npos) << pane.screen();
  pane.keys("Down");
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Character Set Change has Been Registered")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Greek (Code Page 737)")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("CHARACTER SET MANAGEMENT")) << pane.screen();
  // Leave through the Exit menu: the choice is saved on the way out.
  pane.keys("Right");
  pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Return to Main Menu")) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("Exit Text Analysis?")) << pane.screen();
  pane.keys("Enter");
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  EXPECT_EQ(read_host_file(pane.home() / "ZEPHRAN.OPT"), "charset=greek\n");
  EXPECT_EQ(read_host_file(pane.home() / "ZEPHRAN.CFG"), configured_settings());
}

}  // namespace
