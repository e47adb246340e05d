// A signal that ends the program (SIGTERM, SIGHUP) must find every file the
// way the program's last finished write left it: never a write half on the
// disk and half in a buffer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/session.h"

namespace {

int g_fd = -1;
constexpr int kMaxSeen = 4096;
long g_seen[kMaxSeen];
std::atomic<int> g_count{0};

// Notes the file's size on the disk each time the signal arrives.
void note_size(int) {
  struct stat st;
  const int i = g_count.load();
  if (i < kMaxSeen && fstat(g_fd, &st) == 0) {
    g_seen[i] = static_cast<long>(st.st_size);
    g_count.store(i + 1);
  }
}

TEST(StreamWrites, AnEndSignalFindsOnlyWholeWritesInTheFile) {
  struct Case {
    const char* mode;
    size_t piece;  // bytes of one write, lines of text in text mode
    bool behind;   // written by the writer thread while the caller goes on
  };
  // Pieces that are no multiple of any buffer size; in text mode every line
  // end becomes two bytes on the disk.
  const Case cases[] = {{"wb", 10007, false}, {"w", 5003, false}, {"wb", 100003, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    testing_support::Session session;
    platform::Stream* out = platform::open_stream("C:\\BIG.PHR", c.mode);
    ASSERT_NE(out, nullptr);
    g_fd = ::open(session.host("BIG.PHR").c_str(), O_RDONLY);
    ASSERT_GE(g_fd, 0);
    g_count = 0;

    std::string piece(c.piece, 'x');
    size_t on_disk = c.piece;
    if (std::string(c.mode) == "w") {
      for (size_t i = 99; i < piece.size(); i += 100) piece[i] = '\n';
      on_disk = c.piece + c.piece / 100;
    }

    struct sigaction catcher = {}, before = {};
    catcher.sa_handler = note_size;
    sigemptyset(&catcher.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &catcher, &before), 0);
    const pthread_t writer = pthread_self();
    std::atomic<bool> stop{false};
    std::thread sender([&] {
      while (!stop) {
        pthread_kill(writer, SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    bool all_written = true;
    for (int i = 0; i < 3000 && g_count.load() < kMaxSeen; ++i) {
      const bool ok = c.behind ? platform::write_stream_behind(out, piece.data(), piece.size())
                               : platform::write_stream(out, piece.data(), piece.size()) == piece.size();
      all_written = ok && all_written;
    }
    if (c.behind) all_written = platform::finish_writes_behind(out) && all_written;
    stop = true;
    sender.join();
    sigaction(SIGTERM, &before, nullptr);
    EXPECT_TRUE(all_written);
    EXPECT_EQ(platform::close_stream(out), 0);
    ::close(g_fd);

    const int seen = g_count.load();
    ASSERT_GT(seen, 0) << "the signal never arrived";
    int torn = 0;
    for (int i = 0; i < seen; ++i)
      if (g_seen[i] % static_cast<long>(on_disk) != 0) ++torn;
    EXPECT_EQ(torn, 0) << "of " << seen << " signals, " << torn << " found a write cut short";
  }
}

}  // namespace
