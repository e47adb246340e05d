// Printer ports: the headless recorder and the real targets, a host file
// that is appended to and a pipe to a print command, with the status that
// follows from what really happened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"

namespace fs = std::filesystem;
using testing_support::Session;

namespace {

constexpr uint8_t kReady = platform::kPrinterSelected | platform::kPrinterNotBusy;
constexpr uint8_t kFailed =
    platform::kPrinterSelected | platform::kPrinterTimeOut | platform::kPrinterIoError;
constexpr uint8_t kStalled = platform::kPrinterSelected | platform::kPrinterTimeOut;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

uint8_t send(int port, const std::string& text) {
  uint8_t status = kReady;
  for (char c : text) {
    status = platform::printer_send(port, static_cast<uint8_t>(c));
    if (status & platform::kPrinterTimeOut) break;
  }
  return status;
}

TEST(Printers, HeadlessRecorderAndTimeOut) {
  Session session;
  platform::HeadlessPrinter& p = platform::headless_printer(1);
  EXPECT_EQ(platform::printer_status(1), kReady);
  p.time_out_after = 2;
  EXPECT_EQ(send(1, "ABC") & platform::kPrinterTimeOut, platform::kPrinterTimeOut);
  EXPECT_EQ(p.received, "AB");
  EXPECT_EQ(platform::printer_status(1), kReady) << "the time-out shows on sending only";
  p.status = platform::kPrinterOutOfPaper;
  EXPECT_EQ(platform::printer_status(1), platform::kPrinterOutOfPaper);
  EXPECT_EQ(platform::printer_status(5) & platform::kPrinterTimeOut, platform::kPrinterTimeOut)
      << "no such port";
}

TEST(Printers, RealTargets) {
  Session session;
  const std::string file = session.host("LPT1.PRN");
  const std::string piped = session.host("PIPED.PRN");
  struct Case {
    const char* name;
    std::string setting;
    std::string before;  // what the file held
    std::string text;
    uint8_t status;
    std::string result_file;
    std::string expected;
  };
  const Case cases[] = {
      {"file appended", file, "old\n", "new\f", kReady, file, "old\nnew\f"},
      {"pipe to a command", "|cat > '" + piped + "'", "", "line\n", kReady, piped, "line\n"},
      {"folder that is not there", session.host("NO/WHERE.PRN"), "", "x", kFailed, "", ""},
      {"empty command", "|  ", "", "x", kFailed, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.before.empty()) session.write_file("LPT1.PRN", c.before);
    platform::set_printer_target(0, c.setting);
    EXPECT_EQ(send(0, c.text), c.status);
    platform::printer_flush(0);
    if (!c.result_file.empty()) {
      EXPECT_EQ(slurp(c.result_file), c.expected);
    }
  }
}

TEST(Printers, FileTargetRecoversOnRetryOnceItsFolderIsThere) {
  Session session;
  const std::string folder = session.host("SPOOL");
  platform::set_printer_target(0, folder + "/OUT.PRN");
  EXPECT_EQ(platform::printer_status(0), kFailed);
  EXPECT_EQ(platform::printer_send(0, 'x'), kFailed);
  fs::create_directory(folder);
  EXPECT_EQ(platform::printer_status(0), kReady);
  EXPECT_EQ(platform::printer_send(0, 'y'), kReady);
  platform::printer_flush(0);
  EXPECT_EQ(slurp(folder + "/OUT.PRN"), "y");
}

TEST(Printers, FinishTellsWhetherTheLastBytesArrived) {
  Session session;
  struct Case {
    const char* name;
    std::string setting;
    bool delivered;
  };
  const Case cases[] = {
      {"file", session.host("F.PRN"), true},
      {"command that succeeds", "|cat >/dev/null", true},
      {"command that fails", "|cat >/dev/null; exit 3", false},
  };
  for (const Case& c : cases) {
    platform::set_printer_target(0, c.setting);
    EXPECT_EQ(send(0, "text"), kReady) << c.name;
    EXPECT_EQ(platform::printer_finish(0), c.delivered) << c.name;
  }
}

TEST(Printers, CommandThatStopsReadingIsAnIoErrorNotACrash) {
  Session session;
  // The command exits at once: the pipe breaks and writes fail (SIGPIPE must
  // not end the program). More than a buffer's worth, so the failure shows
  // while the bytes are still being sent.
  signal(SIGPIPE, SIG_IGN);
  platform::set_printer_target(0, "|exit 0");
  const std::string many(4 << 20, 'x');
  size_t accepted = 0;
  EXPECT_EQ(platform::printer_write(0, reinterpret_cast<const uint8_t*>(many.data()), many.size(), accepted),
            kFailed);
  EXPECT_LT(accepted, many.size());
  EXPECT_EQ(platform::printer_status(0), kFailed) << "stays failed until the report ends";
  EXPECT_EQ(platform::printer_close(0), kFailed);
  platform::set_printer_target(0, session.host("OK.PRN"));
  EXPECT_EQ(platform::printer_status(0), kReady);
  platform::printer_flush(0);
}

// A FIFO is the printer file: without a reader the open fails at once rather
// than hanging in it; with a reader that stops taking bytes the port times
// out, keeps what it took, and once the reader goes on a retry delivers all
// of it, in order, nothing twice.
TEST(Printers, FifoWithoutReaderFailsAtOnceAndAStalledOneResumesWithNothingLost) {
  Session session;
  const std::string fifo = session.host("PRINTER.FIFO");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  platform::set_printer_time_out(100);
  platform::set_printer_target(0, fifo);
  EXPECT_EQ(platform::printer_status(0), kFailed) << "nobody reads the FIFO";

  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(platform::printer_status(0), kReady);
  std::string text;
  for (int i = 0; text.size() < (3u << 20); ++i) text += "line " + std::to_string(i) + "\n";
  size_t accepted = 0;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(platform::printer_write(0, bytes, text.size(), accepted), kStalled);
  ASSERT_LT(accepted, text.size());
  EXPECT_EQ(platform::printer_status(0), kStalled) << "the retry waits once more, in vain";

  // The reader takes everything from here on, until the port closes.
  std::string got;
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  std::thread drain([&] {
    char buffer[65536];
    ssize_t n;
    while ((n = read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  });
  uint8_t status = platform::printer_status(0);
  for (int round = 0; status == kStalled && round < 100; ++round) status = platform::printer_status(0);
  EXPECT_EQ(status, kReady);
  size_t more = 0;
  EXPECT_EQ(platform::printer_write(0, bytes + accepted, text.size() - accepted, more), kReady);
  EXPECT_EQ(more, text.size() - accepted);
  EXPECT_EQ(platform::printer_close(0), kReady);
  drain.join();
  close(reader);
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text) << "the bytes arrive as they were sent";
}

// Buffers handed over whole go out behind the caller, in order with what
// was written before them, and the port gives back the buffer it held
// before. A target that is slow but goes on taking bytes is waited for past
// the time-out; one that stops is stalled, and the buffer it did not take
// stays with the caller until the retry.
TEST(Printers, HandedOverBuffersGoOutInOrderAndComeBack) {
  Session session;
  const std::string fifo = session.host("PRINTER.FIFO");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  platform::set_printer_time_out(300);
  platform::set_printer_target(0, fifo);

  auto piece = [](char name) {
    platform::PrintBuffer b;
    b.size = 2u << 20;
    b.bytes.reset(new char[b.size]);
    for (size_t i = 0; i < b.size; ++i) b.bytes[i] = i % 64 == 63 ? '\n' : static_cast<char>(name + i % 7);
    return b;
  };
  platform::PrintBuffer a = piece('a'), b = piece('h'), c = piece('o');
  const std::string expected = "header\n" + std::string(a.bytes.get() + 100, a.size - 100) +
                               std::string(b.bytes.get(), b.size) + std::string(c.bytes.get(), c.size);
  const char* first = a.bytes.get();

  size_t taken = 0;
  EXPECT_EQ(platform::printer_write(0, reinterpret_cast<const uint8_t*>("header\n"), 7, taken), kReady);
  // The port has opened the FIFO: a reader now waits for bytes rather than
  // finding its end.
  // The reader takes 64 KB every 15 ms: a piece of 2 MB takes about half a
  // second, longer than the time-out.
  std::atomic<bool> hold{false};
  std::string got;
  std::thread drain([&] {
    char buffer[65536];
    for (;;) {
      if (hold) {
        usleep(5000);
        continue;
      }
      const ssize_t n = read(reader, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
      usleep(15000);
    }
  });
  size_t at = 100;
  EXPECT_EQ(platform::printer_hand_over(0, a, at, a.size), kReady);
  EXPECT_EQ(at, size_t{2} << 20);
  EXPECT_EQ(a.bytes, nullptr) << "the port held no buffer before";
  at = 0;
  EXPECT_EQ(platform::printer_hand_over(0, b, at, b.size), kReady) << "slow, but never still for the time-out";
  EXPECT_EQ(b.bytes.get(), first) << "the buffer before comes back";
  EXPECT_EQ(b.size, size_t{2} << 20);

  hold = true;
  at = 0;
  const char* third = c.bytes.get();
  EXPECT_EQ(platform::printer_hand_over(0, c, at, c.size), kStalled);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(c.bytes.get(), third) << "a buffer not taken stays with the caller";
  hold = false;
  uint8_t status = platform::printer_status(0);
  for (int round = 0; status == kStalled && round < 100; ++round) status = platform::printer_status(0);
  EXPECT_EQ(status, kReady);
  EXPECT_EQ(platform::printer_hand_over(0, c, at, c.size), kReady);
  EXPECT_EQ(platform::printer_close(0), kReady);
  drain.join();
  close(reader);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the bytes arrive as they were sent";
}

bool process_ended(pid_t pid) {
  // Gone, or a zombie left for init after its parent was ended.
  if (kill(pid, 0) != 0) return true;
  std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  size_t close_paren = stat.rfind(')');
  return close_paren != std::string::npos && stat.size() > close_paren + 2 && stat[close_paren + 2] == 'Z';
}

// A signal ends a process a moment after it is sent: on a busy machine the
// process is given up to two seconds to be gone.
bool process_gone(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    if (process_ended(pid)) return true;
    usleep(10000);
  }
  return false;
}

pid_t pid_in(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    const std::string text = slurp(path);
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
    usleep(10000);
  }
  return 0;
}

// A command that stops reading, and one that reads everything but never
// ends: the port reports a time-out (no I/O error), and giving up on it ends
// the command and what it started, so nothing is left running.
TEST(Printers, CommandThatStallsOrNeverEndsTimesOutAndAbortEndsItsGroup) {
  Session session;
  platform::set_printer_time_out(100);
  struct Case {
    const char* name;
    std::string command;
    size_t bytes;       // sent before the end
    bool stalls_write;  // the write times out (else the close does)
  };
  const std::string pid_file = session.host("PID");
  const Case cases[] = {
      {"stops reading", "|echo $$ >'" + pid_file + "'; exec sleep 30", 4u << 20, true},
      {"never ends", "|cat >/dev/null; sleep 30 & echo $! >'" + pid_file + "'; wait", 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(pid_file.c_str());
    platform::set_printer_target(0, c.command);
    const std::string text(c.bytes, 'p');
    size_t accepted = 0;
    const uint8_t status =
        platform::printer_write(0, reinterpret_cast<const uint8_t*>(text.data()), text.size(), accepted);
    if (c.stalls_write) {
      EXPECT_EQ(status, kStalled);
      EXPECT_LT(accepted, text.size());
    } else {
      EXPECT_EQ(status, kReady);
      EXPECT_EQ(platform::printer_close(0), kStalled) << "the command does not end";
    }
    const pid_t pid = pid_in(pid_file);
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(process_ended(pid));
    platform::printer_abort(0);
    EXPECT_TRUE(process_gone(pid));
    EXPECT_EQ(platform::printer_close(0), kReady) << "nothing left to close";
  }
}

// Every exit ends the print commands still running.
TEST(Printers, ClosingTheTargetsAtExitEndsTheirCommands) {
  Session session;
  const std::string pid_file = session.host("PID");
  platform::set_printer_target(2, "|sleep 30 & echo $! >'" + pid_file + "'; wait");
  EXPECT_EQ(platform::printer_send(2, 'x'), kReady);
  const pid_t pid = pid_in(pid_file);
  ASSERT_GT(pid, 0);
  platform::init_headless();  // closes every target, as the exit paths do
  EXPECT_TRUE(process_gone(pid));
}

}  // namespace
