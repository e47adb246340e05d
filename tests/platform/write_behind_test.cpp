// The one write-behind of streams, command-line outputs and printer ports:
// pieces written in order on a thread with every signal blocked, the first
// failure kept and nothing written after it, at most `most` pieces on
// their way, and a slow piece given up when the writer ends.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/write_behind.h"

namespace {

using platform::WriteBehind;

TEST(WriteBehind, PiecesAreWrittenInOrderOnAThreadWithSignalsBlocked) {
  std::vector<int> written;
  std::atomic<bool> all_blocked{true};
  WriteBehind<int> writer(4, [&](int& piece) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE})
      if (sigismember(&mask, sig) != 1) all_blocked = false;
    written.push_back(piece);
    return 0;
  });
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(writer.put(i));
  EXPECT_TRUE(writer.wait());
  std::vector<int> expected;
  for (int i = 0; i < 100; ++i) expected.push_back(i);
  EXPECT_EQ(written, expected);
  EXPECT_TRUE(all_blocked) << "a handler could run on the writer in the middle of a piece";
  int spent = -1;
  EXPECT_TRUE(writer.take_spent(spent));
  EXPECT_EQ(spent, 99);
  EXPECT_FALSE(writer.take_spent(spent)) << "taken once";
}

// The first failure is kept; the pieces after it are not written, and
// every later call says so. A failure the owner met itself counts alike.
TEST(WriteBehind, TheFirstFailureStopsTheWrites) {
  struct Case {
    const char* name;
    int failing_piece;  // the step fails there, -1 never
    int owner_failure;  // fail() before the pieces, 0 none
    int written;        // pieces that reached the step and went through
    int failure;
  };
  const Case cases[] = {
      {"no failure", -1, 0, 6, 0},
      {"the third piece fails", 2, 0, 2, ENOSPC},
      {"the first piece fails", 0, 0, 0, ENOSPC},
      {"the owner's write failed", -1, EIO, 0, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> written;
    WriteBehind<int> writer(1, [&](int& piece) {
      if (piece == c.failing_piece) return ENOSPC;
      written.push_back(piece);
      return 0;
    });
    if (c.owner_failure != 0) writer.fail(c.owner_failure);
    for (int i = 0; i < 6; ++i) writer.put(i);
    EXPECT_EQ(writer.wait(), c.failure == 0);
    EXPECT_EQ(static_cast<int>(written.size()), c.written);
    EXPECT_EQ(writer.failure(), c.failure);
    if (c.failure != 0) {
      EXPECT_FALSE(writer.put(9)) << "refused once failed";
    }
  }
}

// At most `most` pieces are on their way: one more waits for room.
TEST(WriteBehind, OneMorePieceThanTheBoundWaitsForRoom) {
  std::mutex gate_lock;
  std::condition_variable gate_changed;
  bool open = false;
  WriteBehind<int> writer(2, [&](int&) {
    std::unique_lock<std::mutex> held(gate_lock);
    gate_changed.wait(held, [&] { return open; });
    return 0;
  });
  ASSERT_TRUE(writer.put(1));
  ASSERT_TRUE(writer.put(2));
  std::atomic<bool> third_in{false};
  std::thread third([&] {
    writer.put(3);
    third_in = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(third_in) << "a third piece went in beside two on their way";
  EXPECT_EQ(writer.on_the_way(), 2u);
  EXPECT_FALSE(writer.wait_for(0, std::chrono::milliseconds(10)));
  {
    std::lock_guard<std::mutex> held(gate_lock);
    open = true;
  }
  gate_changed.notify_all();
  third.join();
  EXPECT_TRUE(third_in);
  EXPECT_TRUE(writer.wait());
  EXPECT_TRUE(writer.wait_for(0, std::chrono::milliseconds(10)));
}

// A step that waits on a slow target sees the writer end and gives its
// piece up; the pieces not begun are dropped.
TEST(WriteBehind, StopGivesUpASlowPiece) {
  std::atomic<int> begun{0};
  std::atomic<bool> gave_up{false};
  WriteBehind<int>* raw = nullptr;
  auto writer = std::make_unique<WriteBehind<int>>(4, [&](int&) {
    ++begun;
    while (!raw->quitting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gave_up = true;
    return 0;
  });
  raw = writer.get();
  writer->put(1);
  writer->put(2);
  while (begun == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  writer->stop();
  EXPECT_TRUE(gave_up);
  EXPECT_EQ(begun, 1) << "a piece not begun was written after the end";
  EXPECT_EQ(writer->on_the_way(), 0u);
}

}  // namespace
