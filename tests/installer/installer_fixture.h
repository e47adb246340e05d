// A headless machine with an installation set: the SYSTEM, DATA and DOS
// diskettes and two blank floppies as folders, drive A: holding SYSTEM,
// B: the first floppy and C: an empty hard disk.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "installer/command.h"
#include "platform/platform.h"
#include "support/session.h"

namespace installer_tests {

namespace fs = std::filesystem;

inline std::string read_host(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
inline void write_host(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}
// What every file of the fixture set holds: its own name, so a file that
// lands in the wrong place or comes from the wrong diskette shows.
inline std::string content_of(const std::string& name) { return "contents of " + name + "\n"; }

// The lines of the screen as text, for failure messages and searches.
inline std::string screen() { return testing_support::screen_dump(); }
inline bool screen_has(const std::string& text) { return screen().find(text) != std::string::npos; }

struct InstallerTest : ::testing::Test {
  testing_support::Session session;
  fs::path set;

  fs::path system() const { return set / "SYSTEM"; }
  fs::path data() const { return set / "DATA"; }
  fs::path dos() const { return set / "DOS"; }
  fs::path floppy1() const { return set / "FLOPPY1"; }
  fs::path floppy2() const { return set / "FLOPPY2"; }
  fs::path hard_disk() const { return session.root; }

  void SetUp() override {
    set = fs::path(session.root).parent_path() / (fs::path(session.root).filename().string() + "-set");
    fs::remove_all(set);
    for (const char* name : {"ZEPSETUP.EXE", "ZEPHRAN.EXE", "ZEPWORD.EXE", "ZEPORDER.DOC", "SETCLK.COM"})
      write_host(system() / name, content_of(name));
    for (const char* name : {"ZEPEDIT.EXE", "ZEPEDIT.DOC", "ZEPEDIT.HLP", "ZEPHRAN.DAT", "ZEPHRAN.HLP", "CODEXA.TXT"})
      write_host(data() / name, content_of(name));
    for (const char* name : {"COMMAND.COM", "SYS.COM", "IO.SYS", "DOS.SYS"}) write_host(dos() / name, content_of(name));
    fs::create_directories(floppy1());
    fs::create_directories(floppy2());
    // The session made C:\ZEPHRAN for the workbench; an installation starts
    // from an empty hard disk.
    fs::remove_all(hard_disk() / "ZEPHRAN");

    platform::map_drive('C', session.root);
    platform::map_drive('A', system().string());
    platform::map_drive('B', floppy1().string());
    platform::set_current_drive(2);
    platform::headless_set_program_path("A:\\ZEPSETUP.EXE");
    platform::headless_set_environment("COMSPEC", "A:\\COMMAND.COM");
    installer::reset_program_environment();

    installer::state() = installer::InstallerState{};
    auto& folders = installer::state().diskette_folder;
    folders[installer::SYSTEM] = system().string();
    folders[installer::DATA] = data().string();
    folders[installer::DOS] = dos().string();
    folders[installer::FIRST_FLOPPY] = floppy1().string();
    folders[installer::SECOND_FLOPPY] = floppy2().string();
    installer::state().diskettes_known = true;
    installer::state().floppies_known = true;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(set, ec);
  }

  // Runs the installer on a script of keys to its exit; the exit code.
  int run(const std::vector<int>& keys) {
    platform::headless_push_keys(keys);
    try {
      installer::run();
    } catch (const platform::ProgramExit& e) {
      return e.code;
    }
    return -1;
  }
  // Runs the installer until the script runs out, to look at the screen it
  // then waits on. False when the program ended instead.
  bool run_until_waiting(const std::vector<int>& keys) {
    platform::headless_push_keys(keys);
    try {
      installer::run();
    } catch (const platform::ScriptExhausted&) {
      return true;
    } catch (const platform::ProgramExit&) {
      return false;
    }
    return false;
  }

  // Every file and folder under a host folder, relative, sorted.
  static std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      out.push_back(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace installer_tests
