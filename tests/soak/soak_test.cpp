// The seeded random walk: the whole workbench on the headless screen, started
// as the menu manager starts it on a copy of the demo drive, given a loaded
// text, a spreadsheet and a dictionary, and then fed random keys one at a
// time through every menu, view, dialog and hot key. At every key wait the
// walk checks that the screen holds 80x25 valid cells and that, back at the
// main menu with the same texts and tables held, the memory pool is where it
// was the last time; a watchdog turns a hang into a failure with its seed.
//
// Each CI run walks a bounded number of keys. Longer walks by hand, on the
// demo drive of the build folder ZEPHRAN_BINARY_DIR names (without it the
// test skips):
//   ZEPHRAN_BINARY_DIR=$PWD/build ZEPHRAN_SOAK_KEYS=1000000 ZEPHRAN_SOAK_SEED=7 build/bin/test_soak
// ZEPHRAN_SOAK_KEYS is the number of keys over all seeds (default 24000),
// ZEPHRAN_SOAK_SEED the first seed (default 1; 0 takes one from the clock,
// printed), ZEPHRAN_SOAK_EPISODE the keys per seed (default 3000), and
// ZEPHRAN_SOAK_TRACE=1 prints every key with the screen it was typed on,
// ZEPHRAN_SOAK_FORK=0 walks every seed in the test's own process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/run_state.h"
#include "dictionary/dictionary.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "ui/console.h"
#include "engine/search/phrase_walk.h"
#include "search/search.h"
#include "spreadsheet/spreadsheet.h"
#include "startup/main_menu.h"
#include "support/session.h"
#include "engine/text/text_buffer.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace fs = std::filesystem;

namespace {

namespace k = ui::key;

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  return (end && *end == '\0' && n >= 0) ? n : fallback;
}

// The demo drive of the build: settings, cypher database, help file, text.
fs::path demo_drive() {
  const char* bin = std::getenv("ZEPHRAN_BINARY_DIR");
  if (!bin) return {};
  fs::path demo = fs::path(bin) / "demo";
  if (!fs::exists(demo / "ZEPHRAN" / "ZEPHRAN.DAT") || !fs::exists(demo / "ZEPHRAN" / "TEXT" / "CODEXA.TXT"))
    return {};
  return demo;
}

std::string key_name(int code) {
  switch (code) {
    case k::ENTER: return "Enter";
    case k::ESC: return "Esc";
    case k::BACKSPACE: return "Backspace";
    case k::TAB: return "Tab";
    case k::UP: return "Up";
    case k::DOWN: return "Down";
    case k::LEFT: return "Left";
    case k::RIGHT: return "Right";
    case k::HOME: return "Home";
    case k::END: return "End";
    case k::PGUP: return "PgUp";
    case k::PGDN: return "PgDn";
    case k::INS: return "Ins";
    case k::DEL: return "Del";
    case k::SHIFT_F10: return "S-F10";
    case platform::kBreakKey: return "Break";
    default: break;
  }
  if (code >= k::F1 && code <= k::F10) return "F" + std::to_string(code - k::F1 + 1);
  if (code == ' ') return "Space";
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "#" + std::to_string(code);
}

// The keys of the walk with their weights. Esc and Enter lead in and out of
// everything; the letters are the commands of the views and the answers of
// the dialogs; Ctrl-Break is rare, since it ends the run.
struct WeightedKey {
  int code;
  int weight;
};
std::vector<WeightedKey> walk_keys() {
  std::vector<WeightedKey> keys = {
      {k::ESC, 40},   {k::ENTER, 40}, {k::UP, 20},    {k::DOWN, 24},  {k::LEFT, 20},   {k::RIGHT, 24},
      {k::HOME, 6},   {k::END, 6},    {k::PGUP, 6},   {k::PGDN, 6},   {k::INS, 2},     {k::DEL, 2},
      {k::TAB, 2},    {k::BACKSPACE, 4}, {' ', 3},   {'+', 10},      {'-', 6},        {k::F1, 3},
      {k::F2, 2},     {k::F3, 1},     {k::F4, 1},     {k::F5, 3},     {k::F6, 3},      {k::F7, 3},
      {k::F8, 3},     {k::F9, 1},     {k::F10, 3},    {k::SHIFT_F10, 2}, {platform::kBreakKey, 1},
      {'.', 1},       {'\\', 1},      {':', 1},       {'*', 1},       {'?', 1},
  };
  for (char c = '0'; c <= '9'; ++c) keys.push_back({c, 4});
  // The view and dialog commands more often than the other letters.
  const std::string common = "BLWSFNPHQYRTCDE";
  for (char c = 'A'; c <= 'Z'; ++c) keys.push_back({c, common.find(c) != std::string::npos ? 5 : 1});
  for (char c = 'a'; c <= 'z'; c += 5) keys.push_back({c, 1});
  return keys;
}

// A loaded text, a block marked in Block View and built into a spreadsheet,
// and a dictionary built from the text; then the walk starts at the menu.
std::vector<int> preamble() {
  return {
      // Select a Text File: the last entry of the text directory, Block View.
      k::ENTER, k::END, k::ENTER,
      // Mark eight words and build their spreadsheet, find a number, leave.
      '+', k::RIGHT, k::RIGHT, k::RIGHT, k::RIGHT, k::RIGHT, k::RIGHT, k::RIGHT, k::ENTER, k::ENTER,
      k::ESC, k::ESC,
      // Zephran: Build a New Dictionary.
      k::RIGHT, k::RIGHT, k::RIGHT, k::DOWN, k::DOWN, k::DOWN, k::DOWN, k::ENTER, 'S', 'O', 'A', 'K', k::ENTER,
      // Add Text to Dictionary: the merge, its last key.
      k::UP, k::ENTER, k::ENTER,
  };
}

// Everything a walk learns and checks. One at a time: the refill is a plain
// function.
struct Walk {
  uint32_t seed = 0;
  std::mt19937 rng;
  std::vector<WeightedKey> keys = walk_keys();
  int total_weight = 0;
  long keys_left = 0;
  std::vector<int> script;  // keys queued ahead of the random ones
  std::vector<int> history;
  bool trace = false;
  std::string failure;
  // Pool use at the main menu for each set of held buffers.
  using Held = std::tuple<int, const void*, uint32_t, uint32_t, size_t, const void*, size_t, size_t, size_t,
                          size_t, const void*, uint32_t, size_t, size_t>;
  struct MenuPool {
    Held held;
    size_t used;
    size_t at_key;  // when it was first seen
  };
  std::vector<MenuPool> menu_pool;
  long menu_checks = 0;
  int last_menu_item = 0;
  long run = 0;
};
Walk* g_walk = nullptr;
std::atomic<long> g_progress{0};

std::string recent_keys(const Walk& w, size_t n = 40) {
  std::string s;
  size_t from = w.history.size() > n ? w.history.size() - n : 0;
  for (size_t i = from; i < w.history.size(); ++i) s += key_name(w.history[i]) + " ";
  return s;
}

void fail(Walk& w, const std::string& what) {
  if (!w.failure.empty()) return;
  w.failure = what + "\nrun " + std::to_string(w.run) + " of seed " + std::to_string(w.seed) + " after " +
              std::to_string(w.history.size()) +
              " keys; last keys: " + recent_keys(w) + "\n" + testing_support::screen_dump();
}

// Every cell a character with the normal or reverse attribute (or dimmed: a
// file whose first line has a digit before a TAB reads as a labelled text,
// whose references are dimmed), the video mode one of the two text modes,
// the cursor on the screen.
void check_screen(Walk& w) {
  const uint16_t* cells = platform::screen_cells();
  for (int i = 0; i < platform::kCells; ++i) {
    const uint8_t a = static_cast<uint8_t>(cells[i] >> 8);
    if (a != 0x07 && a != 0x70 && a != ui::DIM) {
      fail(w, "cell " + std::to_string(i / 80) + "," + std::to_string(i % 80) + " has attribute " +
                  std::to_string(a));
      return;
    }
  }
  const uint8_t mode = platform::video_mode();
  if (mode != 3 && mode != 7) fail(w, "video mode " + std::to_string(mode));
  int row = 0, column = 0;
  platform::get_cursor_position(row, column);
  if (row < 0 || row >= platform::kRows || column < 0 || column >= platform::kColumns)
    fail(w, "cursor at " + std::to_string(row) + "," + std::to_string(column));
}

// The bar item whose pull-down the main menu shows and waits on, or 0: its
// description on row 1 and every one of its items under the bar.
int main_menu_item() {
  // A hot key's box may sit beside the pull-down at the same wait.
  const ui::KeyState& keys = ui::key_state();
  if (keys.help_busy || keys.f5_busy || keys.f6_busy || keys.f7_busy || keys.f8_busy || keys.f9_busy ||
      keys.f10_busy || keys.shift_f10_busy)
    return 0;
  const std::string description = testing_support::row_text(1);
  const startup::MenuLists& lists = startup::menu_lists();
  for (int item = 1; item <= startup::MENU_BAR_ITEMS; ++item) {
    const ui::MenuList& list = lists.list[item];
    if (list.size() < 2) continue;
    std::string want = list[0].label;
    want.resize(80, ' ');
    if (description != want) continue;
    bool all = true;
    for (size_t i = 1; i < list.size() && all; ++i)
      all = testing_support::row_text(2 + static_cast<int>(i)).find(list[i].label) != std::string::npos;
    if (all) return item;
  }
  return 0;
}

// Back at the main menu with the same buffers held, the pool holds what it
// held the last time: whatever the views and dialogs took in between, they
// gave back.
// The bytes of a table's stored lines: a text loaded again at the same
// address may hold other lines (a part of it, after a memory refusal).
size_t line_bytes(char* const* lines, uint32_t capacity, uint16_t count) {
  if (!lines) return 0;
  size_t n = 0;
  for (uint32_t i = 1; i < count && i < capacity; ++i)
    if (lines[i]) n += std::strlen(lines[i]) + 1;
  return n;
}

std::string describe(const Walk::Held& h) {
  char s[400];
  std::snprintf(s, sizeof s,
                "menu item %d; text %p, %u lines, %u rows, %zu bytes; sheet %p, %zu + %zu bytes, hits %zu; "
                "word view %zu; dictionary %p, %u lines, %zu bytes; word chain %zu bytes",
                std::get<0>(h), std::get<1>(h), std::get<2>(h), std::get<3>(h), std::get<4>(h), std::get<5>(h),
                std::get<6>(h), std::get<7>(h), std::get<8>(h), std::get<9>(h), std::get<10>(h), std::get<11>(h),
                std::get<12>(h), std::get<13>(h));
  return s;
}

void check_pool(Walk& w) {
  // Only a wait where the bar moved to another pull-down since the last one
  // is surely the menu's own: a box of a hot key or of context help may
  // stand beside a pull-down, but then the bar does not move.
  const int item = main_menu_item();
  const int before = w.last_menu_item;
  w.last_menu_item = item;
  if (item == 0 || before == 0 || item == before) return;
  const text::TextBuffer& t = text::text_buffer();
  const spreadsheet::Spreadsheet& s = spreadsheet::sheet();
  const dictionary::DictionaryState& d = dictionary::dictionary_state();
  const Walk::Held held{item,
                        t.text_lines,
                        t.line_capacity,
                        t.row_capacity,
                        line_bytes(t.text_lines, t.line_capacity, t.line_count),
                        s.sums,
                        s.sums_bytes,
                        s.counted,
                        spreadsheet::viewer_state().hits_counted,
                        spreadsheet::word_view_buffer().counted,
                        d.table.lines,
                        d.table.capacity,
                        line_bytes(d.table.lines, d.table.capacity, d.table.line_count),
                        search::kept_chain_bytes()};
  const size_t used = platform::pool_used();
  ++w.menu_checks;
  for (const Walk::MenuPool& seen : w.menu_pool) {
    if (seen.held != held) continue;
    if (seen.used != used)
      fail(w, "pool holds " + std::to_string(used) + " bytes at the menu, " + std::to_string(seen.used) +
                  " at key " + std::to_string(seen.at_key) + " with the same buffers (" + describe(held) + ")");
    return;
  }
  w.menu_pool.push_back({held, used, w.history.size()});
}

// Errands that random keys seldom finish: from the main menu to a deep
// dialog, after which the walk goes on at random from there.
struct Errand {
  int item;    // bar item
  int choice;  // ordinal in its pull-down
  std::vector<int> keys;
};

void type_number(std::vector<int>& keys, uint32_t n) {
  for (char c : std::to_string(n)) keys.push_back(c);
}

std::vector<Errand> errands(Walk& w) {
  const uint32_t a = 1 + w.rng() % 400, b = a + w.rng() % 6;
  std::vector<int> range, exact, first;
  type_number(range, a);
  range.push_back(k::ENTER);
  type_number(range, b);
  range.push_back(k::ENTER);
  if (w.rng() % 2) range.push_back(k::DOWN);  // to a file rather than the printer
  range.insert(range.end(), {k::ENTER, 'R', static_cast<int>('0' + w.rng() % 3), k::ENTER});
  type_number(exact, a);
  exact.push_back(k::ENTER);
  type_number(first, a);
  first.push_back(k::ENTER);
  // A block of a few words from a random place of the text into the
  // spreadsheet, then its print menu or a cell's Word View and its menu.
  std::vector<int> sheet = {k::ENTER, k::END, k::ENTER};
  for (uint32_t i = w.rng() % 6; i > 0; --i) sheet.push_back(k::DOWN);
  sheet.push_back('+');
  for (uint32_t i = 1 + w.rng() % 9; i > 0; --i) sheet.push_back(k::RIGHT);
  sheet.insert(sheet.end(), {k::ENTER, k::ENTER});
  if (w.rng() % 2) {
    sheet.push_back('P');
  } else {
    sheet.insert(sheet.end(), {k::DOWN, k::DOWN, k::ENTER, 'P'});
  }
  return {
      {3, 3, range}, {3, 2, exact}, {3, 1, first}, {2, 1, sheet}, {6, 2, {}}, {6, 4, {}},
      {6, 5, {}},    {4, 2, {k::ENTER}}, {4, 3, {k::ENTER}}, {5, 8, {}}, {7, 1, {}},
  };
}

// At the main menu now and then: the keys of an errand, starting with the
// moves along the bar and down the pull-down.
void maybe_run_errand(Walk& w) {
  const int item = main_menu_item();
  if (item == 0 || w.rng() % 5 != 0) return;
  std::vector<Errand> all = errands(w);
  const Errand& e = all[w.rng() % all.size()];
  // A move along the bar opens the pull-down at its first entry.
  if (item == e.item) w.script.insert(w.script.end(), {k::RIGHT, k::LEFT});
  for (int i = (e.item - item + 8) % 8; i > 0; --i) w.script.push_back(k::RIGHT);
  for (int i = 1; i < e.choice; ++i) w.script.push_back(k::DOWN);
  w.script.push_back(k::ENTER);
  w.script.insert(w.script.end(), e.keys.begin(), e.keys.end());
}

int random_key(Walk& w) {
  int pick = static_cast<int>(w.rng() % static_cast<uint32_t>(w.total_weight));
  for (const WeightedKey& key : w.keys) {
    if (pick < key.weight) return key.code;
    pick -= key.weight;
  }
  return k::ESC;
}

// The program waits for a key: check what it shows, then give it one more.
bool refill() {
  Walk& w = *g_walk;
  ++g_progress;
  check_screen(w);
  check_pool(w);
  if (!w.failure.empty() || w.keys_left <= 0) return false;
  if (w.trace) std::fprintf(stderr, "%s\n", testing_support::screen_dump().c_str());
  int code;
  const std::string screen = testing_support::screen_dump();
  if (w.script.empty() && screen.find("Exit Text Analysis?") != std::string::npos && w.rng() % 8 != 0) {
    // Most exit questions are answered NO, so a run goes deep before it ends.
    w.script.push_back(k::ESC);
  }
  if (w.script.empty()) maybe_run_errand(w);
  if (!w.script.empty()) {
    code = w.script.front();
    w.script.erase(w.script.begin());
  } else {
    code = random_key(w);
    // Now and then a key arrives while a long operation runs, so its pause
    // prompt comes up.
    if (w.rng() % 64 == 0) platform::headless_key_pending(true);
  }
  if (w.trace)
    std::fprintf(stderr, "key %ld: %s (pool %zu)\n", static_cast<long>(w.history.size()), key_name(code).c_str(),
                 platform::pool_used());
  w.history.push_back(code);
  --w.keys_left;
  platform::headless_push_keys({code});
  return true;
}

// The buffers the workbench keeps between menu choices, given back before
// the platform under them is reset for the next run.
void release_held() {
  spreadsheet::free_word_view();
  spreadsheet::clear_hits();
  spreadsheet::release_spreadsheet();
  dictionary::release_dictionary();
  text::release_text();
}

// A walk that stops reading keys for this long is a hang: the watchdog
// reports it and ends the process the run goes on in.
class Watchdog {
 public:
  explicit Watchdog(uint32_t seed) : seed_(seed), thread_([this] { watch(); }) {}
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }

 private:
  void watch() {
    long last = g_progress.load();
    auto since = std::chrono::steady_clock::now();
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const long now = g_progress.load();
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(120)) {
        std::fprintf(stderr, "soak: no key read for 120 s (a hang) in the walk of seed %u\n", seed_);
        if (g_walk)
          std::fprintf(stderr, "last keys: %s\n%s\n", recent_keys(*g_walk).c_str(),
                       testing_support::screen_dump().c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }
  uint32_t seed_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// What one run of zepword did.
struct RunResult {
  long keys = 0;        // keys it read
  std::string failure;  // "" when all was well
};

// One run of zepword until it ends or `keys` keys are spent. The run's keys
// come from the seed and the run's number alone, so any run replays by
// itself.
RunResult run_once(uint32_t seed, long run, long keys, const fs::path& demo) {
  Walk w;
  w.seed = seed;
  w.run = run;
  w.rng.seed(seed * 7919u + static_cast<uint32_t>(run));
  w.keys_left = keys;
  w.trace = env_number("ZEPHRAN_SOAK_TRACE", 0) != 0;
  for (const WeightedKey& key : w.keys) w.total_weight += key.weight;
  w.script = preamble();
  g_walk = &w;
  Watchdog dog(seed);
  {
    testing_support::Session session;
    // Every third run has a small memory budget, so the refusals of the big
    // buffers come up too.
    if (run % 3 == 2) platform::set_pool_budget(64 * 1024 + (w.rng() % 8) * 32 * 1024);
    fs::copy(demo / "ZEPHRAN", fs::path(session.root) / "ZEPHRAN",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    platform::headless_set_script_refill(refill);
    std::string a0 = "C:\\ZEPHRAN\\ZEPWORD.EXE", a1 = "ZEPTALK", a2 = "1.11";
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    try {
      startup::run_zepword(3, argv);
      fail(w, "run_zepword returned");
    } catch (const platform::ProgramExit&) {
    } catch (const platform::ScriptExhausted&) {
    } catch (const std::exception& e) {
      fail(w, std::string("exception: ") + e.what());
    }
    platform::headless_set_script_refill(nullptr);
    release_held();
  }
  g_walk = nullptr;
  if (w.history.empty() && w.failure.empty()) fail(w, "the program ended without reading a key");
  return {static_cast<long>(w.history.size()), w.failure};
}

// A run in a process of its own: every run starts from the same state of
// the program's modules, as a real start does, and a crash or a hang ends
// only that process and is reported with its seed.
RunResult run_in_child(uint32_t seed, long run, long keys, const fs::path& demo) {
  if (env_number("ZEPHRAN_SOAK_FORK", 1) == 0) return run_once(seed, run, keys, demo);
  int channel[2];
  if (pipe(channel) != 0) return {0, "pipe failed"};
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) return {0, "fork failed"};
  if (child == 0) {
    close(channel[0]);
    const RunResult r = run_once(seed, run, keys, demo);
    const std::string message = std::to_string(r.keys) + "\n" + r.failure;
    size_t at = 0;
    while (at < message.size()) {
      const ssize_t n = write(channel[1], message.data() + at, message.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    close(channel[1]);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  close(channel[1]);
  std::string message;
  char buffer[4096];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0) message.append(buffer, static_cast<size_t>(n));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string which = "run " + std::to_string(run) + " of seed " + std::to_string(seed);
  if (WIFSIGNALED(status))
    return {0, which + " died of signal " + std::to_string(WTERMSIG(status)) +
                   " (a crash, or the watchdog's hang report above)"};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {0, which + " ended with status " + std::to_string(status)};
  const size_t line = message.find('\n');
  if (line == std::string::npos) return {0, which + " reported nothing"};
  return {std::atol(message.substr(0, line).c_str()), message.substr(line + 1)};
}

// Walks `keys` keys from one seed, starting zepword again whenever it ends.
// Returns the failure, or "".
std::string walk(uint32_t seed, long keys, const fs::path& demo) {
  long runs = 0, walked = 0;
  std::string failure;
  while (walked < keys && failure.empty()) {
    const RunResult r = run_in_child(seed, runs, keys - walked, demo);
    ++runs;
    walked += r.keys;
    failure = r.failure;
    if (r.keys == 0 && failure.empty()) failure = "a run read no key";
  }
  std::printf("soak: seed %u, %ld keys, %ld runs\n", seed, walked, runs);
  return failure;
}

TEST(Soak, SeededRandomWalks) {
  const fs::path demo = demo_drive();
  if (demo.empty())
    GTEST_SKIP() << "no demo drive: set ZEPHRAN_BINARY_DIR to a built build folder (ctest sets it), "
                    "e.g. ZEPHRAN_BINARY_DIR=$PWD/build build/bin/test_soak";
  long total = env_number("ZEPHRAN_SOAK_KEYS", 24000);
  const long episode = std::max(1L, env_number("ZEPHRAN_SOAK_EPISODE", 3000));
  uint32_t seed = static_cast<uint32_t>(env_number("ZEPHRAN_SOAK_SEED", 1));
  if (seed == 0) seed = static_cast<uint32_t>(std::time(nullptr));
  std::printf("soak: %ld keys from seed %u, %ld per seed\n", total, seed, episode);
  for (; total > 0; ++seed) {
    const long n = std::min(total, episode);
    const std::string failure = walk(seed, n, demo);
    EXPECT_EQ(failure, "") << "replay: ZEPHRAN_SOAK_SEED=" << seed << " ZEPHRAN_SOAK_KEYS=" << n
                           << " ZEPHRAN_SOAK_TRACE=1";
    total -= n;
  }
}

}  // namespace
