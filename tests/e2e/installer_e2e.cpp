// A whole hard-disk installation for real: ZEPSETUP from the distribution
// set in an 80x25 tmux pane, answered key by key, then the installed menu
// manager starting the installed workbench from the new \ZEPHRAN tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "support/tmux_pane.h"

namespace fs = std::filesystem;

namespace {

using testing_support::read_host_file;

class Pane : public testing_support::TmuxPane {
 public:
  Pane() : TmuxPane("setup", Drive::empty) {}
  fs::path printer() const { return dir() / "lpt1.txt"; }

  // Runs one program with these exports in a fresh pane; no floppies or
  // command shell of the caller's leak in.
  bool run(const fs::path& program, Environment env, std::vector<std::string> unset = {}) {
    Run r;
    r.program = program;
    r.env = std::move(env);
    r.unset = {"ZEPHRAN_COMSPEC", "ZEPHRAN_FLOPPIES"};
    r.unset.insert(r.unset.end(), unset.begin(), unset.end());
    return start(r);
  }

  // Answers each prompt with its key as the prompt appears; the first one
  // that does not appear fails, with the screen.
  testing::AssertionResult answer(std::initializer_list<std::pair<const char*, const char*>> steps) const {
    for (const auto& [prompt, key] : steps) {
      if (!wait_for(prompt)) return testing::AssertionFailure() << "no \"" << prompt << "\" on\n" << screen();
      keys(key);
    }
    return testing::AssertionSuccess();
  }
};

TEST(InstallerE2E, HardDiskInstallationThenTheInstalledSystemStarts) {
  const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
  ASSERT_NE(bin, nullptr);
  const fs::path set = fs::path(bin) / "dist";
  ASSERT_TRUE(fs::exists(set / "SYSTEM" / "ZEPSETUP.EXE")) << "distribution set not built";
  ASSERT_TRUE(fs::exists(set / "DATA" / "ZEPEDIT.DOC"));

  Pane pane;
  ASSERT_TRUE(pane.run(set / "SYSTEM" / "ZEPSETUP.EXE",
                       {{"ZEPHRAN_DRIVES", "A=" + (set / "SYSTEM").string() + ";C=" + pane.drive().string()},
                        {"ZEPHRAN_LPT1", pane.printer().string()}}));
  ASSERT_TRUE(pane.answer({{"This Program Requires the Following:", "Enter"},
                           {"SELECT SYSTEM CONFIGURATION:", "Enter"},  // Hard Drive
                           {"SCREEN UPDATE MANAGEMENT", "Enter"},      // no snow
                           {"Please Enter the Target Drive", "c"},
                           {"Install ZEPHRAN on Drive C:?", "y"},
                           {"Please Insert the ZEPHRAN \"Data Disk\" in Drive A:", "Enter"},
                           {"Install Codexa Text File? (Y/N)", "y"},
                           {"Print the Zephran Editor Manual? (Y / N):", "y"},
                           {"Get the Printer Ready!", "Enter"}}));
  ASSERT_TRUE(pane.wait_for("EXIT=0", 20)) << pane.screen();
  EXPECT_NE(pane.screen().find("Installation Complete!"), std::string::npos) << pane.screen();

  // The tree, the programs (still runnable), the data and the settings.
  for (const char* d : {"TEXT", "DIC", "PHR", "SPD", "WV"}) EXPECT_TRUE(fs::is_directory(pane.home() / d)) << d;
  for (const char* f : {"ZEPHRAN.EXE", "ZEPWORD.EXE", "ZEPORDER.DOC", "SETCLK.COM", "ZEPEDIT.EXE", "ZEPEDIT.DOC",
                        "ZEPEDIT.HLP", "ZEPHRAN.DAT", "ZEPHRAN.HLP"})
    EXPECT_EQ(read_host_file(pane.home() / f), read_host_file(set / (fs::exists(set / "SYSTEM" / f) ? "SYSTEM" : "DATA") / f)) << f;
  EXPECT_TRUE((fs::status(pane.home() / "ZEPWORD.EXE").permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_EQ(read_host_file(pane.home() / "TEXT" / "CODEXA.TXT"), read_host_file(set / "DATA" / "CODEXA.TXT"));
  const std::string cfg = read_host_file(pane.home() / "ZEPHRAN.CFG");
  ASSERT_EQ(cfg.size(), 418u);
  EXPECT_EQ(cfg.substr(0, 4), "1.11");
  EXPECT_EQ(std::string(cfg.c_str() + 276), "C:\\ZEPHRAN\\TEXT\\");
  // The manual went to LPT1, with DOS line ends.
  const std::string printed = read_host_file(pane.printer());
  EXPECT_NE(printed.find("THE ZEPHRAN TEXT EDITOR\r\n"), std::string::npos);

  // The starter the last screen speaks of runs the installed menu manager
  // on the installed drive, which starts the installed workbench.
  // ZEPHRAN.EXE finds ZEPWORD.EXE beside it; nothing else on the path may
  // stand in for it.
  ASSERT_TRUE(pane.run(pane.home() / "ZEPHRAN", {{"PATH", "/usr/bin:/bin"}}, {"ZEPHRAN_ZEPWORD", "ZEPHRAN_DRIVES"}));
  ASSERT_TRUE(pane.wait_for("Display     Select    Search", 20)) << pane.screen();
  EXPECT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
  EXPECT_EQ(pane.screen().find("File is missing!"), std::string::npos) << pane.screen();
}

TEST(InstallerE2E, TwoFloppyInstallationFillsBothDisks) {
  const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
  ASSERT_NE(bin, nullptr);
  const fs::path set = fs::path(bin) / "dist";
  ASSERT_TRUE(fs::exists(set / "DOS" / "COMMAND.COM")) << "distribution set not built";

  Pane pane;
  const fs::path work = pane.drive() / "FLOPPY";  // the first new floppy
  const fs::path boot = pane.drive() / "FLOPPY-2";
  fs::create_directories(work);
  ASSERT_TRUE(pane.run(set / "SYSTEM" / "ZEPSETUP.EXE",
                       {{"ZEPHRAN_DRIVES", "A=" + (set / "SYSTEM").string() + ";B=" + work.string()}}));
  ASSERT_TRUE(pane.answer({{"This Program Requires the Following:", "Enter"}}));
  ASSERT_TRUE(pane.wait_for("SELECT SYSTEM CONFIGURATION:")) << pane.screen();
  pane.keys("Down");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for("SCREEN UPDATE MANAGEMENT")) << pane.screen();
  pane.keys("Down");
  pane.keys("Enter");  // snow: slow screen
  ASSERT_TRUE(pane.answer({{"Newly Formatted Floppies Now?", "y"},
                           {"Next Insert Your DOS 3.0 (or Higher) Diskette in Drive A:", "Enter"},
                           {"And Insert the Second Formatted Disk in Drive B:", "Enter"},
                           {"And Insert the ZEPHRAN \"SYSTEM\" Disk Back in Drive A:", "Enter"},
                           {"This is Now Your ZEPHRAN Boot Disk", "Enter"},
                           {"Insert the Other Newly Formatted Disk in Drive B:", "Enter"},
                           {"Install Codexa Text File? (Y/N)", "y"},
                           {"Do you what to Print the Zephran Editor Manual?", "n"}}));
  ASSERT_TRUE(pane.wait_for("EXIT=0", 20)) << pane.screen();
  EXPECT_NE(pane.screen().find("and Your Zephran \"WORK DATA\" Disk in Drive B:"), std::string::npos);

  for (const char* f : {"IO.SYS", "DOS.SYS", "COMMAND.COM", "AUTOEXEC.BAT", "CONFIG.SYS", "ZEPHRAN.EXE",
                        "ZEPWORD.EXE", "ZEPORDER.DOC", "SETCLK.COM", "ZEPHRAN.CFG"})
    EXPECT_TRUE(fs::exists(boot / f)) << f;
  const std::string cfg = read_host_file(boot / "ZEPHRAN.CFG");
  ASSERT_EQ(cfg.size(), 418u);
  EXPECT_EQ(std::string(cfg.c_str() + 276), "B:\\TEXT\\");
  EXPECT_EQ(cfg[416], 1);  // the snow answer
  for (const char* f : {"ZEPEDIT.EXE", "ZEPEDIT.DOC", "ZEPEDIT.HLP", "ZEPHRAN.DAT", "ZEPHRAN.HLP", "TEXT/CODEXA.TXT"})
    EXPECT_EQ(read_host_file(work / f), read_host_file(set / "DATA" / fs::path(f).filename())) << f;
  EXPECT_FALSE(fs::exists(work / "COMMAND.COM"));
  EXPECT_FALSE(fs::exists(work / "ZEPHRAN.CFG"));
}

// A distribution set with an empty cypher database and an empty manual: the
// manual's printout says it printed nothing, and the last screen lists the
// empty file instead of calling the installation complete.
TEST(InstallerE2E, EmptyRequiredFilesAreFailedSteps) {
  const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
  ASSERT_NE(bin, nullptr);
  Pane pane;
  const fs::path set = pane.dir() / "set";
  fs::copy(fs::path(bin) / "dist", set, fs::copy_options::recursive);
  ASSERT_TRUE(fs::exists(set / "SYSTEM" / "ZEPSETUP.EXE")) << "distribution set not built";
  fs::resize_file(set / "DATA" / "ZEPHRAN.DAT", 0);
  fs::resize_file(set / "DATA" / "ZEPEDIT.DOC", 0);
  ASSERT_TRUE(pane.run(set / "SYSTEM" / "ZEPSETUP.EXE",
                       {{"ZEPHRAN_DRIVES", "A=" + (set / "SYSTEM").string() + ";C=" + pane.drive().string()},
                        {"ZEPHRAN_LPT1", pane.printer().string()}}));
  ASSERT_TRUE(pane.answer({{"This Program Requires the Following:", "Enter"},
                           {"SELECT SYSTEM CONFIGURATION:", "Enter"},
                           {"SCREEN UPDATE MANAGEMENT", "Enter"},
                           {"Please Enter the Target Drive", "c"},
                           {"Install ZEPHRAN on Drive C:?", "y"},
                           {"Please Insert the ZEPHRAN \"Data Disk\" in Drive A:", "Enter"},
                           {"Install Codexa Text File? (Y/N)", "n"},
                           {"Print the Zephran Editor Manual? (Y / N):", "y"},
                           {"Get the Printer Ready!", "Enter"},
                           {"Text File ZEPEDIT.DOC is Empty!!", "Enter"}}));
  ASSERT_TRUE(pane.wait_for("Installation NOT Complete!")) << pane.screen();
  EXPECT_NE(pane.screen().find("COPY A:\\ZEPHRAN.DAT C:\\ZEPHRAN\\ZEPHRAN.DAT: Empty file - A:\\ZEPHRAN.DAT"),
            std::string::npos)
      << pane.screen();
  EXPECT_EQ(pane.screen().find("Installation Complete!"), std::string::npos);
  EXPECT_EQ(read_host_file(pane.printer()), "");
}

}  // namespace
