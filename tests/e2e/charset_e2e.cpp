// The real zepword in tmux with the Hebrew character set: a pointed UTF-8
// text handed over by the menu manager opens in Block View with its rows in
// right-to-left order on the terminal (checked against the bidi algorithm),
// and the character set chosen in Setup is kept in ZEPHRAN.OPT.
#include <fribidi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>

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
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D-\xD7\x90\xD7\x91\xD7\x92:";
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
  // The row begins at the right edge of the view, where a Hebrew reader
  // begins: its last letter against the frame, blanks on its left.
  const std::string right_edge = " " + visual(plain) + "\u2502";
  EXPECT_EQ(row.size() >= right_edge.size() ? row.substr(row.size() - right_edge.size()) : row, right_edge) << row;
  EXPECT_EQ(row.substr(0, 4), "\u2502 ") << row;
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
  // The box's key ends the dialog: the choice is made.
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_gone("CHARACTER SET MANAGEMENT")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("Set Text Character Set")) << pane.screen();
  // F10's system setup names the set, and the value set (none).
  pane.keys("F10");
  ASSERT_TRUE(pane.wait_for("Character Set is Greek (Code Page 737)      Value Set is None")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("Current System Setup")) << pane.screen();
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

// A Hebrew text read from UTF-8 on the screen when the set becomes Greek:
// behind the box its letters are the placeholder the box speaks of, never
// the Greek letters of the same codes.
TEST(CharsetE2E, TheTextBehindTheDialogIsNotShownInTheNewSetsLetters) {
  TmuxPane pane("charset-behind");
  ASSERT_TRUE(pane.copy_demo_drive()) << "the build has no demo drive";
  std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << configured_settings();
  std::ofstream(pane.home() / "ZEPHRAN.OPT", std::ios::binary) << "charset=hebrew\n";
  // Alef, bet, gimel and a Latin word.
  std::ofstream(pane.home() / "HEB.TXT", std::ios::binary) << "\xD7\x90\xD7\x91\xD7\x92 abc\n";
  std::ofstream(pane.home() / "ZEPTALK.$$$", std::ios::binary) << "C:\\ZEPHRAN\\HEB.TXT";
  ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11 X")) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("[Block View Mode]")) << pane.screen();
  ASSERT_TRUE(pane.wait_for("\xD7\x92\xD7\x91\xD7\x90")) << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  for (int i = 0; i < 5; ++i) pane.keys("Right");
  ASSERT_TRUE(pane.wait_for("Set Text Character Set")) << pane.screen();
  for (int i = 0; i < 5; ++i) pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("CHARACTER SET MANAGEMENT")) << pane.screen();
  pane.keys("Down");
  pane.keys("Enter");
  // The text is read again in the new set (its box counts the letters Greek
  // lacks); whatever box comes, no Greek letter stands for a Hebrew one.
  bool registered = false;
  for (int i = 0; i < 4 && !registered; ++i) {
    ASSERT_TRUE(pane.wait_for("Any Key", 5) || pane.wait_for("Registered", 5)) << pane.screen();
    const std::string screen = pane.screen();
    for (const char* greek : {"\xCE\x91", "\xCE\x92", "\xCE\x93", "\xCE\xB1", "\xCE\xB2", "\xCE\xB3"})
      EXPECT_EQ(screen.find(greek), std::string::npos) << screen;
    registered = screen.find("Character Set Change has Been Registered") != std::string::npos;
    pane.keys("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(registered);
  ASSERT_TRUE(pane.wait_gone("CHARACTER SET MANAGEMENT")) << pane.screen();
  const std::string after = pane.screen();
  for (const char* greek : {"\xCE\x91", "\xCE\x92", "\xCE\x93", "\xCE\xB1", "\xCE\xB2", "\xCE\xB3"})
    EXPECT_EQ(after.find(greek), std::string::npos) << after;
  pane.kill();
}

// ZEPHRAN.OPT as an editor may save it, with a byte order mark and CR LF:
// the choices in it are the ones in force, and kept when it is written again.
TEST(CharsetE2E, AnOptionsFileWithAByteOrderMarkIsTaken) {
  TmuxPane pane("charset-bom");
  ASSERT_TRUE(pane.copy_demo_drive()) << "the build has no demo drive";
  std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << configured_settings();
  const std::string options = "\xEF\xBB\xBF" "charset=hebrew\r\nvalues=hebrew-standard\r\n";
  std::ofstream(pane.home() / "ZEPHRAN.OPT", std::ios::binary) << options;
  ASSERT_TRUE(pane.start_zepword()) << "zepword not built or tmux missing";
  ASSERT_TRUE(pane.wait_for("Display     Select    Search")) << pane.screen();
  pane.keys("F10");
  ASSERT_TRUE(pane.wait_for("Character Set is Hebrew (Code Page 862)      Value Set is Hebrew Standard"))
      << pane.screen();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_gone("Current System Setup")) << pane.screen();
  ASSERT_TRUE(pane.leave_through_exit()) << pane.screen();
  EXPECT_EQ(pane.exit_code(), 0) << pane.screen();
  const std::string kept = read_host_file(pane.home() / "ZEPHRAN.OPT");
  EXPECT_TRUE(kept == options || kept == "charset=hebrew\nvalues=hebrew-standard\n") << kept;
}

}  // namespace
