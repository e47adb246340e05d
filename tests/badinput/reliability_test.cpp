// Faults from outside the program's own files: links that lead out of a
// drive, pipes and devices where a file is expected, saves and merges killed
// between their steps, folders that cannot be listed, full disks during a
// report or a dictionary build, a range search whose report would not fit
// its disk, and a program folder too long for a DOS path. Each must end in
// the system's box or a sound file, never in a hang, a write outside the
// drive or a lost file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "badinput_fixture.h"
#include "devices/errors.h"
#include "platform/testing.h"
#include "search/search_fixture.h"
#include "spreadsheet/sheet_fixture.h"
#include "startup/settings.h"

namespace {

using badinput::Machine;
namespace fs = std::filesystem;
constexpr const char* CFG = "ZEPHRAN/ZEPHRAN.CFG";
constexpr const char* NEW = "ZEPHRAN/ZEPHRAN.NEW";

core::Settings configured(int16_t page_length) {
  core::Settings s;
  for (char* dir : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir})
    std::strcpy(dir, "C:\\ZEPHRAN\\");
  s.page_length = page_length;
  return s;
}

// The data files of an installed system, so that only the fault at hand
// shows a box.
void install(Machine& m) {
  m.home();
  m.session.write_file("ZEPHRAN/ZEPHRAN.DAT", cypher::build_database(2));
  m.session.write_file("ZEPHRAN/ZEPHRAN.HLP", badinput::good_help());
}

// Whether any screen of the run showed the text.
bool shown(const badinput::Run& r, const std::string& text) {
  for (const std::string& screen : r.screens)
    if (screen.find(text) != std::string::npos) return true;
  return false;
}

std::string read_host(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder outside every drive, holding the file a link points at.
struct Outside {
  std::string dir;
  Outside() {
    char pattern[] = "/tmp/zep-outside-XXXXXX";
    dir = mkdtemp(pattern);
    std::ofstream(dir + "/victim.txt", std::ios::binary) << "outside";
  }
  ~Outside() { fs::remove_all(dir); }
  std::string victim() const { return dir + "/victim.txt"; }
};

// ---------------------------------------------------------------- links

TEST(LinkOutOfTheDrive, NoWriteOfAnyKindReachesItsTarget) {
  struct Case {
    const char* name;
    std::function<bool()> write;  // true when the call claims success
  };
  const std::vector<Case> cases = {
      {"open to write", [] { return platform::open_stream("C:\\LINK.TXT", "w") != nullptr; }},
      {"open to append", [] { return platform::open_stream("C:\\LINK.TXT", "ab") != nullptr; }},
      {"open to update", [] { return platform::open_stream("C:\\LINK.TXT", "r+b") != nullptr; }},
      {"create anew", [] { return platform::create_new_stream("C:\\LINK.TXT", "wb") != nullptr; }},
      {"rename onto it",
       [] {
         platform::close_stream(platform::open_stream("C:\\MINE.TXT", "w"));
         platform::rename_file("C:\\MINE.TXT", "C:\\LINK.TXT");
         return false;
       }},
      {"replace it",
       [] {
         platform::Stream* s = platform::open_stream("C:\\MINE.TXT", "w");
         platform::write_text(s, "mine\n");
         platform::close_stream(s);
         platform::replace_file("C:\\MINE.TXT", "C:\\LINK.TXT");
         return false;
       }},
      {"delete it", [] { return platform::remove_file("C:\\LINK.TXT") == 0; }},
  };
  for (const char* target : {"victim.txt", "absent.txt"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " through a link to " + target);
      Machine m;
      Outside outside;
      fs::create_symlink(outside.dir + "/" + target, m.session.host("LINK.TXT"));
      EXPECT_FALSE(c.write());
      platform::close_all_streams();
      EXPECT_EQ(read_host(outside.victim()), "outside");
      EXPECT_FALSE(fs::exists(outside.dir + "/absent.txt"));
    }
  }
}

TEST(LinkInsideTheDrive, IsWrittenAtItsTarget) {
  Machine m;
  m.session.write_file("REAL.TXT", "old");
  fs::create_symlink(m.session.host("REAL.TXT"), m.session.host("ALIAS.TXT"));
  platform::Stream* s = platform::open_stream("C:\\ALIAS.TXT", "w");
  ASSERT_NE(s, nullptr);
  platform::write_text(s, "new");
  EXPECT_EQ(platform::close_stream(s), 0);
  EXPECT_EQ(m.session.read_file("REAL.TXT"), "new");
}

// The settings save's work file as a link out of the drive: the save is
// refused with the DOS box, the outside file stays and so does ZEPHRAN.CFG.
TEST(LinkOutOfTheDrive, SettingsSaveKeepsTheOldFile) {
  Machine m;
  install(m);
  Outside outside;
  const std::string old = core::settings_bytes(configured(60));
  m.session.write_file(CFG, old);
  fs::create_symlink(outside.victim(), m.session.host(NEW));
  const badinput::Run r = badinput::run_program(false);
  EXPECT_TRUE(r.exited);
  EXPECT_NE(r.problem().find("ZEPHRAN SYSTEM ERROR"), std::string::npos) << r.problem();
  EXPECT_FALSE(m.session.exists(NEW) && !fs::is_symlink(m.session.host(NEW)));
  EXPECT_EQ(read_host(outside.victim()), "outside");
  EXPECT_EQ(m.session.read_file(CFG), old);
}

// ---------------------------------------------------------------- kills

// The whole program, whose record changes (a right margin of 123) at its
// first key wait and whose settings save at the exit dies at the step.
bool run_killed_at(const char* step) {
  struct Change {
    static bool refill() {
      core::settings().right_margin = 123;
      core::settings_change();
      return badinput::leave_refill();
    }
  };
  badinput::Run r;
  badinput::leaving() = badinput::Leaving{&r, {}, 0};
  std::vector<int>& plan = badinput::leaving().plan;
  plan.insert(plan.end(), 12, ui::key::ESC);
  plan.insert(plan.end(), 2, ui::key::ENTER);
  platform::headless_set_script_refill(Change::refill);
  platform::headless_kill_at(step);
  std::vector<std::string> words = {"C:\\ZEPHRAN\\ZEPWORD.EXE", "ZEPTALK", "1.11"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  bool killed = false;
  try {
    startup::run_zepword(3, argv.data());
  } catch (const platform::Killed& k) {
    killed = k.step == step;
  } catch (const platform::ProgramExit&) {
  } catch (const platform::ScriptExhausted&) {
  }
  platform::headless_set_script_refill(nullptr);
  platform::headless_kill_at("");
  return killed;
}

// Killed before the rename, the complete new record waits in ZEPHRAN.NEW
// and the next start puts it in place; killed after it, the new record is
// already there. Either way the next start reads the new record.
TEST(SaveKilledBetweenSteps, NextStartHasTheNewRecord) {
  for (const char* step : {"replace-synced", "replace-renamed"}) {
    SCOPED_TRACE(step);
    Machine m;
    install(m);
    const std::string old = core::settings_bytes(configured(60));
    core::Settings changed = configured(60);
    changed.right_margin = 123;
    const std::string wanted = core::settings_bytes(changed);
    m.session.write_file(CFG, old);
    ASSERT_TRUE(run_killed_at(step));
    if (std::string(step) == "replace-synced") {
      EXPECT_EQ(m.session.read_file(CFG), old);
      EXPECT_EQ(m.session.read_file(NEW), wanted);
    } else {
      EXPECT_EQ(m.session.read_file(CFG), wanted);
      EXPECT_FALSE(m.session.exists(NEW));
    }
    badinput::release_subsystems();
    core::run_state() = core::RunState{};
    install(m);
    const badinput::Run r = badinput::run_program(false);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.problem(), "");
    EXPECT_EQ(core::settings().right_margin, 123);
    EXPECT_EQ(m.session.read_file(CFG), wanted);
    EXPECT_FALSE(m.session.exists(NEW));
  }
}

// What a save cut off earlier may have left: only a whole record of this
// revision takes the old file's place; anything else goes and the old file
// is read.
TEST(WorkFileLeftBySave, OnlyAWholeRecordIsRecovered) {
  const std::string old = core::settings_bytes(configured(60));
  const std::string whole = core::settings_bytes(configured(70));
  struct Case {
    const char* name;
    std::string cfg;  // "" none
    std::string work;
    int16_t page_length;  // what the run reads
    bool box;             // "missing" box
  };
  const std::vector<Case> cases = {
      {"whole record", old, whole, 70, false},
      {"whole record, old file already gone", "", whole, 70, false},
      {"cut short", old, whole.substr(0, 200), 60, false},
      {"of another revision", old, core::settings_bytes(configured(70), "1.10"), 60, false},
      {"longer than a record", old, whole + "x", 60, false},
      {"empty, no old file", "", "", 66, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    install(m);
    if (!c.cfg.empty()) m.session.write_file(CFG, c.cfg);
    m.session.write_file(NEW, c.work);
    const badinput::Run r = badinput::run_program(false);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(shown(r, "File is missing!"), c.box);
    EXPECT_EQ(core::settings().page_length, c.page_length);
    EXPECT_FALSE(m.session.exists(NEW));
    core::Settings saved;
    char version[5];
    core::settings_from_bytes(m.session.read_file(CFG), saved, version);
    EXPECT_EQ(saved.page_length, c.page_length);
  }
}

// A merge killed before or after its one rename: the dictionary is whole
// (old or new) at every moment, and the next merge goes through.
TEST(MergeKilledBetweenSteps, DictionaryIsNeverMissing) {
  const std::string old = "alpha\r\n", merged = "alpha\r\nbeta\r\nzebra\r\n";
  for (const char* step : {"replace-synced", "replace-renamed"}) {
    SCOPED_TRACE(step);
    Machine m;
    m.home();
    std::strcpy(core::settings().dictionary_dir, "C:\\WORDS\\");
    m.session.write_file("WORDS/W.DIC", old);
    char line1[] = "zebra beta";
    char ending[] = "";
    char* lines[] = {nullptr, line1, ending};
    platform::headless_kill_at(step);
    bool killed = false;
    try {
      badinput::run_keys({}, [&] { dictionary::merge_text_into_dictionary("C:\\WORDS\\W.DIC", lines, 2); });
    } catch (const platform::Killed&) {
      killed = true;
    }
    platform::headless_set_script_refill(nullptr);
    platform::headless_kill_at("");
    ASSERT_TRUE(killed);
    const bool before = std::string(step) == "replace-synced";
    EXPECT_EQ(m.session.read_file("WORDS/W.DIC"), before ? old : merged);
    EXPECT_EQ(m.session.exists("WORDS/DICTWRK.$$$"), before);
    platform::close_all_streams();
    int result = -1;
    badinput::run_keys({}, [&] { result = dictionary::merge_text_into_dictionary("C:\\WORDS\\W.DIC", lines, 2); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m.session.read_file("WORDS/W.DIC"), merged);
    EXPECT_FALSE(m.session.exists("WORDS/DICTWRK.$$$"));
  }
}

// ---------------------------------------------------------------- pipes and devices

TEST(PipeOrDevice, IsRefusedAtOnce) {
  Machine m;
  ASSERT_EQ(mkfifo(m.session.host("PIPE.TXT").c_str(), 0666), 0);
  platform::map_drive('D', "/dev");
  for (const char* path : {"C:\\PIPE.TXT", "D:\\NULL", "D:\\ZERO", "D:\\TTY"}) {
    for (const char* mode : {"r", "rb", "w", "ab", "r+b"}) {
      SCOPED_TRACE(std::string(path) + " " + mode);
      EXPECT_EQ(platform::open_stream(path, mode), nullptr);
      EXPECT_EQ(platform::dos_error(), 5);
    }
  }
}

// A pipe loaded as a text, named by a hand-off, or standing for the help
// file or the cypher database: the usual box or the built-in fallback, and
// the program goes on and ends normally.
TEST(PipeOrDevice, ProgramGoesOnWithoutIt) {
  struct Case {
    const char* name;
    const char* pipe;
    bool handoff;
    std::vector<int> keys;
  };
  const std::vector<Case> cases = {
      {"a text named by the hand-off", "TEXTS/PIPE.TXT", true, {}},
      {"the help file", "ZEPHRAN/ZEPHRAN.HLP", false, {ui::key::F1, ui::key::ESC}},
      {"the cypher database", "ZEPHRAN/ZEPHRAN.DAT", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.home();
    m.session.write_file(CFG, core::settings_bytes(configured(66)));
    fs::create_directories(fs::path(m.session.host(c.pipe)).parent_path());
    ASSERT_EQ(mkfifo(m.session.host(c.pipe).c_str(), 0666), 0);
    if (c.handoff) m.session.write_file("ZEPHRAN/ZEPTALK.$$$", "C:\\TEXTS\\PIPE.TXT");
    const badinput::Run r = badinput::run_program(c.handoff, c.keys);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(text::text_loaded());
  }
  Machine m;
  ASSERT_EQ(mkfifo(m.session.host("PIPE.TXT").c_str(), 0666), 0);
  int loaded = 1;
  const badinput::Run r = badinput::run_keys({}, [&] { loaded = text::load_text("C:\\PIPE.TXT"); });
  EXPECT_LE(loaded, 0);
  EXPECT_NE(r.problem(), "");
}

// ---------------------------------------------------------------- folders

// Runs body as an unprivileged user in a child process (permissions mean
// nothing to root); its result is the child's exit code.
int as_other_user(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(UnlistableFolder, GivesTheDosErrorBox) {
  for (const fs::perms mode : {fs::perms::none, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Machine m;
    m.home();
    m.session.write_file("LOCKED/A.TXT", "a text");
    fs::permissions(m.session.root, fs::perms::all);
    fs::permissions(m.session.host("LOCKED"), mode);
    const int listed = as_other_user([] {
      platform::FindData data;
      return platform::find_first("C:\\LOCKED\\*.*", 0, data);
    });
    EXPECT_EQ(listed, 5);
    const int boxed = as_other_user([] {
      char pattern[80] = "C:\\LOCKED\\*.TXT";
      badinput::Run r = badinput::run_keys({}, [&] { ui::select_file(pattern); });
      return r.problem().find("Drive Error") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(boxed, 0);
    fs::permissions(m.session.host("LOCKED"), fs::perms::owner_all);
  }
}

// ---------------------------------------------------------------- full disks

using sheet_testing::SheetSession;

// A report the user agreed to overwrite (or append to) on a disk that fills
// up: the old report stays whole and no scratch file is left.
TEST(ReportOnAFullDisk, KeepsTheOldReport) {
  struct Case {
    const char* name;
    const char* file;
    std::function<int()> save;
  };
  const std::vector<Case> cases = {
      {"spreadsheet overwrite", "OLD.SPD",
       [] {
         platform::headless_type("old");
         platform::headless_push_keys({ui::key::ENTER, ui::key::ENTER, ' ', ' ', ' ', ' '});
         return spreadsheet::file_spreadsheet();
       }},
      {"Word View append", "OLD.WV",
       [] {
         platform::headless_type("old");
         platform::headless_push_keys({ui::key::ENTER, ui::key::ENTER, ' ', ' ', ' ', ' '});
         return spreadsheet::file_word_view(4, "10");
       }},
      {"Word View overwrite", "OLD.WV",
       [] {
         platform::headless_type("old");
         platform::headless_push_keys({ui::key::ENTER, ui::key::UP, ui::key::ENTER, ' ', ' ', ' ', ' '});
         return spreadsheet::file_word_view(4, "10");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetSession session;
    ASSERT_EQ(sheet_testing::build("ab cd"), 0);
    const spreadsheet::Spreadsheet& sheet = spreadsheet::sheet();
    ASSERT_EQ(spreadsheet::build_word_view(sheet.word_line, spreadsheet::line_text(2, 0, 8), 8, 4), 4);
    session.write_file(c.file, "the old report\r\n");
    platform::headless_fail_writes_after('C', 30);
    int saved = 0;
    sheet_testing::runs_out([&] { saved = c.save(); });
    platform::headless_fail_writes_after('C', -1);
    EXPECT_EQ(saved, -1);
    EXPECT_EQ(session.read_file(c.file), "the old report\r\n");
    EXPECT_FALSE(session.exists("ZEPSAVE.$$$"));
  }
}

TEST(DictionaryBuildOnAFullDisk, LeavesNoEmptyDictionary) {
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "agreed overwrite" : "new name");
    Machine m;
    m.home();
    std::strcpy(core::settings().dictionary_dir, "C:\\");
    if (existing) m.session.write_file("WORDS.DIC", "alpha\r\n");
    platform::headless_fail_writes_after('C', 0);
    char target[80] = {};
    std::vector<int> keys = {'W', 'O', 'R', 'D', 'S', ui::key::ENTER};
    if (existing) keys.push_back(ui::key::ENTER);  // YES to "Overwrite?"
    int built = 0;
    badinput::Run r = badinput::run_keys(keys, [&] { built = dictionary::build_new_dictionary(target); });
    platform::headless_fail_writes_after('C', -1);
    EXPECT_EQ(built, -1);
    EXPECT_TRUE(shown(r, "File Error!"));
    EXPECT_EQ(m.session.exists("WORDS.DIC"), existing);
    if (existing) {
      EXPECT_EQ(m.session.read_file("WORDS.DIC"), "alpha\r\n");
    }
    EXPECT_FALSE(m.session.exists("ZEPSAVE.$$$"));
  }
}

// ---------------------------------------------------------------- program folder

TEST(ProgramFolder, LongerThanADosPathIsRefused) {
  for (const size_t length : {size_t{63}, size_t{64}, size_t{120}}) {
    SCOPED_TRACE(length);
    Machine m;
    // "C:\", folders of 8.3 names each with its backslash: length characters.
    std::string dos = "C:\\", folder;
    while (dos.size() < length) {
      const size_t name = std::min<size_t>(8, length - dos.size() - 1);
      folder += (folder.empty() ? "" : "/") + std::string(name, 'G');
      dos += std::string(name, 'G') + "\\";
    }
    ASSERT_EQ(dos.size(), length);
    fs::create_directories(m.session.host(folder));
    platform::headless_set_program_path(dos + "ZEPWORD.EXE");
    const badinput::Run r = badinput::run_program(false);
    if (length <= 63) {
      EXPECT_TRUE(r.exited);
      EXPECT_EQ(r.code, 0);
      EXPECT_TRUE(m.session.exists(folder + "/ZEPHRAN.CFG"));
    } else {
      EXPECT_FALSE(r.exited);
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.problem().find("Longer than 63 Characters!"), std::string::npos) << r.problem();
      EXPECT_TRUE(fs::is_empty(m.session.host(folder)));
    }
  }
}

// ---------------------------------------------------------------- a report larger than the disk

// A range search whose report would not fit the free space of its drive
// says both figures first; Abort leaves no report, Continue runs it. The
// estimate it shows is of the size the report then has.
TEST(RangeSearchOnASmallDisk, WarnsWithTheFreeSpaceFirst) {
  std::string text;
  const char* words[] = {"a", "bb", "cde", "f", "gh", "ijk", "l"};
  for (int i = 0; i < 400; ++i) text += std::string(words[i % 7]) + (i % 10 == 9 ? "\n" : " ");
  struct Case {
    const char* name;
    int64_t free_bytes;
    int answer;  // the key on the alert: Enter takes the highlighted Abort, Up Continue
    bool alert;
  };
  const std::vector<Case> cases = {
      {"room enough", int64_t{1} << 30, 0, false},
      {"too small, stopped", 4096, ui::key::ENTER, true},
      {"too small, gone on with", 4096, ui::key::UP, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    search_testing::SearchSession session;
    session.load(text);
    platform::headless_set_free_space('C', c.free_bytes);
    std::vector<int> keys = {ui::key::DOWN, ui::key::ENTER, 'O', 'U', 'T', ui::key::ENTER};
    if (c.answer == ui::key::UP) keys.insert(keys.end(), {ui::key::UP, ui::key::ENTER});
    else if (c.answer != 0) keys.push_back(c.answer);
    keys.push_back(ui::key::ENTER);
    int64_t found = 0;
    const badinput::Run r = badinput::run_keys(keys, [&] { found = search::phrase_search(1, 60); });
    bool alerted = false;
    std::string need;
    for (const std::string& screen : r.screens) {
      const size_t at = screen.find("The Report May Need About ");
      if (at == std::string::npos) continue;
      alerted = true;
      need = screen.substr(at + 26, screen.find(" KB", at) - at - 26);
      EXPECT_NE(screen.find("Drive C: Has 4 KB Free"), std::string::npos) << screen;
    }
    EXPECT_EQ(alerted, c.alert);
    const bool stopped = c.answer == ui::key::ENTER;
    EXPECT_EQ(found, stopped ? search::SEARCH_CANCELLED : int64_t{1705});
    EXPECT_EQ(session.exists("PHR/OUT.PHR"), !stopped);
    if (c.answer == ui::key::UP) {
      const double real = static_cast<double>(session.read_file("PHR/OUT.PHR").size()) / 1024;
      const double estimate = std::atof(need.c_str());
      EXPECT_GT(estimate, real * 0.75);
      EXPECT_LT(estimate, real * 1.5);
    }
  }
}

}  // namespace
