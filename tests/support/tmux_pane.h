// The end-to-end harness: one real program of the build in an 80x25 tmux
// pane of its own, on a drive C: of its own, driven by keys and read back as
// screen text.
//
// Usage (see tests/e2e/startup_e2e.cpp, installer_e2e.cpp, platform_e2e.cpp):
//   testing_support::TmuxPane pane("area-what");  // own tmux socket + temp dir,
//                                                  // drive() holds an empty ZEPHRAN/
//   pane.copy_demo_drive();                        // or: the build's demo drive as C:
//   std::ofstream(pane.home() / "ZEPHRAN.CFG", std::ios::binary) << bytes;
//   ASSERT_TRUE(pane.start_zepword("ZEPTALK 1.11")) << "zepword not built or tmux missing";
//   ASSERT_TRUE(pane.wait_for("Select a Text File")) << pane.screen();
//   pane.keys("Enter");                            // one key, then a short pause
//   EXPECT_NE(pane.line(1).find("..."), std::string::npos);
//   EXPECT_EQ(pane.exit_code(), 0);
// start_zepword(args, {{"ZEPHRAN_LPT1", "|cat > f"}}) adds environment;
// start_manager(...) runs the menu manager zephran; start(Run) runs any
// program with its own environment, unset variables, pane size or argv[0].
// TmuxPane(name, Drive::empty) starts with a bare drive (no ZEPHRAN/).
// When the program ends the pane shows one line
// "STTY=<icanon/echo flags> EXIT=<code>" and exit_code() returns the code.
// The workbench throws away keys typed ahead of the screen: send one key per
// keys() call and wait_for the screen when a key opens something new.
// status()/status_after()/wait_status() read the "[row][total]" of row 1.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// $ZEPHRAN_BINARY_DIR / $ZEPHRAN_SOURCE_DIR, or "" when unset.
std::string binary_dir();
std::string source_dir();

// The whole content of a host file ("" when it cannot be read).
std::string read_host_file(const std::filesystem::path& path);

// What a shell command writes on its standard output.
std::string capture(const std::string& command);

// Shell words: the text in single quotes, safe for any content.
std::string shell_quote(const std::string& text);

// The first child process of a process id, or "" ("pgrep -P").
std::string child_process(const std::string& pid);

class TmuxPane {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // What runs in the pane. ZEPHRAN_DRIVES maps C: to drive() unless env sets
  // it; env is exported in order, then unset is unset.
  struct Run {
    std::filesystem::path program;
    std::string argv0;      // the name the program sees (exec -a), "" for its path
    std::string arguments;  // shell words after the program
    Environment env;
    std::vector<std::string> unset;
    int columns = 80;
    int rows = 25;
    bool discard_stderr = false;
    bool clear_after = false;  // clear the pane before the STTY/EXIT line
  };

  // How drive() starts: with an empty home directory ZEPHRAN, or bare.
  enum class Drive { with_home, empty };

  // `name` makes the tmux socket and the temporary directory unique together
  // with the process id.
  explicit TmuxPane(const std::string& name, Drive drive = Drive::with_home);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path drive() const { return dir_ / "drive"; }
  std::filesystem::path home() const { return drive() / "ZEPHRAN"; }

  // Copies $ZEPHRAN_BINARY_DIR/demo onto drive(); false when the build has
  // no demo drive (no CODEXA.TXT in its text directory).
  bool copy_demo_drive() const;

  // Starts the program in a fresh pane, ending one that still runs. False
  // when the program does not exist or tmux could not start.
  bool start(const Run& run);
  // zepword from the build as C:\ZEPHRAN\ZEPWORD.EXE with these arguments.
  bool start_zepword(const std::string& arguments = "ZEPINIT 1.11", const Environment& env = {});
  // The menu manager zephran from the build.
  bool start_manager(const Environment& env = {}, const std::vector<std::string>& unset = {},
                     bool discard_stderr = false, bool clear_after = false, int columns = 80,
                     int rows = 25);
  // Ends the tmux server of this pane and everything in it.
  void kill() const;

  // The pane as text (UTF-8), and with its attributes as escape sequences.
  std::string screen() const;
  std::string styled() const;
  // Line r of the pane, "" past the end.
  std::string line(int r) const;

  // Sends one tmux key name (or several words) and pauses, so the program
  // reads it before the next one comes.
  void keys(const std::string& k) const;
  // Sends a key and waits until the screen changed (at most two seconds).
  void press(const std::string& k) const;
  // Pastes the text as a terminal does: inside the bracketed-paste marks
  // when the program asked for them.
  void paste(const std::string& text) const;
  void set_key_pause_ms(int ms) { key_pause_ms_ = ms; }

  bool wait_for(const std::string& text, int seconds = 10) const;
  bool wait_gone(const std::string& text, int seconds = 10) const;

  // Leaves the workbench from its Select pull-down: Left twice reaches
  // Exit, and its question is answered Yes. False when a step's screen did
  // not come.
  bool leave_through_exit() const;

  // The "[row][total]" status at the start of row 1 of the text views.
  std::string status() const;
  // Waits until the status differs from `before` and is a whole status, and
  // returns it (the current one after `seconds`).
  std::string status_after(const std::string& before, int seconds = 10) const;
  bool wait_status(const std::string& want, int seconds = 10) const;

  // The exit code of the program once it ended, or -1 after `seconds`.
  int exit_code(int seconds = 10) const;

  void resize(int columns, int rows) const;
  // A tmux format of the pane, e.g. "#{alternate_on} #{cursor_flag}".
  std::string display(const std::string& format) const;
  // The process id of the pane's shell, "" when there is none.
  std::string pane_pid() const;

 private:
  std::string tmux(const std::string& arguments) const;

  std::string base_;
  std::string socket_;
  int starts_ = 0;
  std::filesystem::path dir_;
  int key_pause_ms_ = 100;
};

}  // namespace testing_support
