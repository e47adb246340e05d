// The headless machine: the key script as DOS hands keys out, the screen's
// mode and cursor, the memory pool's accounting, the code page table and
// the program's environment.
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"

using testing_support::Session;

namespace {

// Drives the headless machine through its platform calls: keys are queued and read back, and
// screen, pool and environment state is set and then checked. Tests that depend on this state
// build a Session first, before they change anything. The break handler and the pool cache are
// callbacks, so what they share with the test bodies, such as this counter, lives at namespace
// scope and is set anew by the test that uses it.
int breaks = 0;

TEST(KeyScript, CharactersExtendedKeysAndBreak) {
  Session session;
  breaks = 0;
  platform::set_break_handler([] { ++breaks; });
  // Four entries give four characters: 'a', then 0 and 68 for the single entry 500 + 68, then 13.
  // The break entry yields no character of its own.
  platform::headless_push_keys({'a', 500 + 68, platform::kBreakKey, 13});
  EXPECT_EQ(platform::get_char(), 'a');  // the case is the reader's business
  EXPECT_EQ(platform::get_char(), 0);
  EXPECT_TRUE(platform::char_waiting()) << "the scan code is waiting";
  EXPECT_EQ(platform::get_char(), 68);
  // The break runs the handler; a handler that returns lets the wait go on.
  EXPECT_EQ(platform::get_char(), 13);
  EXPECT_EQ(breaks, 1);
  // The script is used up here, so a further read throws instead of waiting for a key that cannot
  // come.
  EXPECT_THROW(platform::get_char(), platform::ScriptExhausted);
}

TEST(KeyScript, BreakWithoutHandlerEndsTheProgram) {
  Session session;
  platform::headless_push_keys({platform::kBreakKey});
  // Ending the program arrives as an exception, which lets the test process live on and look at
  // the exit code. FAIL is reached only if get_char returns.
  try {
    platform::get_char();
    FAIL() << "no exit";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
}

TEST(KeyScript, WaitingKeys) {
  Session session;
  platform::headless_push_keys({'x', 'y'});
  EXPECT_FALSE(platform::char_waiting()) << "a user waits for the screen between keys";
  // This holds for one read: 'x' takes it away although 'y' is still queued. Type-ahead below
  // instead lets the answer follow the queue, true while 'y' is left and false after it.
  platform::headless_key_pending(true);
  EXPECT_TRUE(platform::char_waiting());
  EXPECT_EQ(platform::get_char(), 'x');
  EXPECT_FALSE(platform::char_waiting()) << "pending lasts until the next read";
  platform::headless_set_type_ahead(true);
  EXPECT_TRUE(platform::char_waiting());
  EXPECT_EQ(platform::get_char(), 'y');
  EXPECT_FALSE(platform::char_waiting());
  platform::headless_type("ab");
  EXPECT_EQ(platform::headless_keys_left(), 2u);
}

TEST(Screen, ModeCursorAndRetrace) {
  Session session;
  // A cell that differs from the blank 0x0720 is needed, or the check after the mode set would
  // prove nothing.
  platform::screen_cells()[5] = 0x7041;
  platform::set_cursor_position(10, 20);
  platform::set_video_mode(7);
  EXPECT_EQ(platform::video_mode(), 7);
  EXPECT_EQ(platform::screen_cells()[5], 0x0720) << "a mode set blanks the screen";
  int row = -1, column = -1;
  platform::get_cursor_position(row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
  // Row 25 and column 80 each lie one past a screen of 25 rows by 80 columns. Checking the row
  // alone covers both calls: the first would have left 25, the second 3.
  platform::set_cursor_position(25, 0);
  platform::set_cursor_position(3, 80);
  platform::get_cursor_position(row, column);
  EXPECT_EQ(row, 0) << "positions off the screen are ignored";
  platform::set_cursor_shape(32, 7);
  uint8_t start, end;
  platform::get_cursor_shape(start, end);
  EXPECT_EQ(start, 32);
  EXPECT_EQ(end, 7);
  EXPECT_TRUE(platform::retrace_bit());
  platform::headless_set_retrace(false);
  EXPECT_FALSE(platform::retrace_bit());
  // Both reads above are counted, whichever answer they gave.
  EXPECT_EQ(platform::retrace_reads(), 2u);
}

TEST(Screen, CodePageGlyphs) {
  struct Case {
    uint8_t code;
    char32_t shown;
  };
  // Codes below 0x20 and 0x7F are expected as the symbols the code page draws, not as control
  // characters.
  const Case cases[] = {
      {'A', U'A'},       {0x01, 0x263A}, {0x04, 0x2666}, {0x1F, 0x25BC}, {0x7F, 0x2302},
      {0xB3, 0x2502},    {0xC4, 0x2500}, {0xC9, 0x2554}, {0xDA, 0x250C}, {0xDF, 0x2580},
      {0x10, 0x25BA},    {0x82, 0x00E9}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0x9C, 0x00A3},
  };
  // The casts make both sides plain numbers of one type, and int() prints a failing code as a
  // number rather than as a raw character.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(platform::cp437_to_unicode(c.code)), static_cast<uint32_t>(c.shown))
        << int(c.code);
}

TEST(Pool, ReservationsAllocationsAndTheBudget) {
  Session session;
  platform::set_pool_budget(1000);
  EXPECT_EQ(platform::pool_available(), 1000u);
  EXPECT_TRUE(platform::pool_reserve(600));
  // 600 + 401 is 1001, one over the budget. The later pool_alloc(400) fits exactly and leaves 0,
  // so even one more byte is refused.
  EXPECT_FALSE(platform::pool_reserve(401)) << "refused whole, nothing counted";
  EXPECT_EQ(platform::pool_used(), 600u);
  void* a = platform::pool_alloc(400);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(platform::pool_available(), 0u);
  EXPECT_EQ(platform::pool_alloc(1), nullptr);
  // A block is freed without naming its size, yet its 400 bytes leave the count. A reservation has
  // no block, so its release must state the bytes.
  platform::pool_free(a);
  platform::pool_release(600);
  EXPECT_EQ(platform::pool_used(), 0u);
  auto* zeroed = static_cast<unsigned char*>(platform::pool_calloc(10, 10));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(zeroed[i], 0);
  EXPECT_EQ(platform::pool_used(), 100u);
  platform::pool_free(zeroed);
  platform::pool_free(nullptr);
  // Four times SIZE_MAX / 2 does not fit in size_t. The call must return null and charge nothing.
  EXPECT_EQ(platform::pool_calloc(SIZE_MAX / 2, 4), nullptr) << "an overflowing size";
  EXPECT_EQ(platform::pool_used(), 0u);
}

// Threads reserving and allocating at once, each giving back all it took:
// the pool counts every byte, and is empty again at the end.
TEST(Pool, ThreadsCountEveryByte) {
  Session session;
  // Each thread holds at most 500 reserved and 500 allocated bytes, so four threads peak at 4000.
  // With 1 GiB no request can be refused for lack of room, and a failure points at the accounting.
  platform::set_pool_budget(size_t{1} << 30);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 20000; ++i) {
        // Sizes run from 1 to 500, never 0; i = 71 with t = 3 gives 500 % 500 + 1 = 1.
        const size_t bytes = 1 + static_cast<size_t>((i * 7 + t) % 500);
        // A failed ASSERT returns from this thread's lambda only, so the join below still happens.
        ASSERT_TRUE(platform::pool_reserve(bytes));
        void* block = platform::pool_alloc(bytes);
        ASSERT_NE(block, nullptr);
        platform::pool_free(block);
        platform::pool_release(bytes);
      }
    });
  }
  // Joining comes before the count is read, since a running thread may still hold bytes.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(platform::pool_used(), 0u);
}

TEST(Pool, ContainersCountAndRefuse) {
  Session session;
  platform::set_pool_budget(4096);
  {
    std::vector<int, platform::PoolAllocator<int>> v;
    v.reserve(100);
    EXPECT_EQ(platform::pool_used(), 100 * sizeof(int));
    // With 4-byte ints this asks for 8000 bytes of a 4096 budget. The vector gets its new buffer
    // before giving up the old one, so the refusal leaves the capacity at 100.
    EXPECT_THROW(v.reserve(2000), std::bad_alloc);
    EXPECT_EQ(v.capacity(), 100u);
  }
  // The inner scope has destroyed the vector by now, which returns its bytes.
  EXPECT_EQ(platform::pool_used(), 0u);
}

// A cache held in the pool is given back when a request would not fit
// beside it, and counts as free meanwhile; a request that fits leaves it.
size_t g_cache = 0;
size_t cache_bytes() { return g_cache; }
// The release must come first because it reads g_cache. Zeroed earlier, it would release 0 bytes
// and leave the cache counted as used.
void drop_cache() {
  platform::pool_release(g_cache);
  g_cache = 0;
}

TEST(Pool, ACacheIsGivenBackForARequestThatWouldNotFit) {
  struct Case {
    const char* name;
    size_t request;
    bool alloc;           // pool_alloc rather than pool_reserve
    bool granted;
    size_t cache_after;
  };
  // With 600 of 1000 bytes cached, 400 are unused: 300 fits, while 500 needs the cache dropped.
  // 1001 exceeds the whole budget, so dropping the cache would gain nothing.
  const std::vector<Case> cases = {
      {"fits beside the cache", 300, false, true, 600},
      {"fits only without it", 500, false, true, 0},
      {"allocated only without it", 500, true, true, 0},
      {"too large even without it: the cache stays", 1001, false, false, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty pool again: the first one ends with 900 bytes counted, and the next
    // reservation of 600 would not fit beside them.
    Session session;
    platform::set_pool_budget(1000);
    ASSERT_TRUE(platform::pool_reserve(600));
    g_cache = 600;
    platform::set_pool_cache(&cache_bytes, &drop_cache);
    // The 400 unused bytes and the 600 cached ones both count as available.
    EXPECT_EQ(platform::pool_available(), 1000u);
    void* block = nullptr;
    bool granted;
    if (c.alloc) {
      block = platform::pool_alloc(c.request);
      granted = block != nullptr;
    } else {
      granted = platform::pool_reserve(c.request);
    }
    EXPECT_EQ(granted, c.granted);
    EXPECT_EQ(g_cache, c.cache_after);
    // This comes to 600 + 300 = 900 when the cache stays, 0 + 500 when it is dropped, and 600 when
    // the request is refused.
    EXPECT_EQ(platform::pool_used(), g_cache + (granted ? c.request : 0));
    // In the pool_reserve cases block is still null, which pool_free accepts.
    platform::pool_free(block);
    // Unregistering keeps later pool requests from calling back into this test's cache.
    platform::set_pool_cache(nullptr, nullptr);
  }
}

TEST(Program, PathAndEnvironment) {
  Session session;
  EXPECT_EQ(platform::program_path(), "C:\\ZEPHRAN\\ZEPWORD.EXE");
  EXPECT_EQ(platform::dos_environment("PATH"), "");
  platform::headless_set_environment("PATH", "C:\\BIN;D:\\");
  EXPECT_EQ(platform::dos_environment("PATH"), "C:\\BIN;D:\\");
  platform::init_headless();
  EXPECT_EQ(platform::dos_environment("PATH"), "") << "a fresh machine forgets it";
  EXPECT_EQ(platform::program_path(), "");
  try {
    platform::exit_program(3);
    FAIL();
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.code, 3);
  }
  // The text is passed without a line end; the console record shows one added.
  platform::console_print("Forced Exit!");
  EXPECT_EQ(platform::headless_console(), "Forced Exit!\n");
}

}  // namespace
