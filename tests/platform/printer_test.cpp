// Printer ports: the headless recorder and the real targets, a host file
// that is appended to and a pipe to a print command, with the status that
// follows from what really happened.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/session.h"

namespace fs = std::filesystem;
using testing_support::Session;

namespace {

constexpr uint8_t kReady = platform::kPrinterSelected | platform::kPrinterNotBusy;
constexpr uint8_t kFailed =
    platform::kPrinterSelected | platform::kPrinterTimeOut | platform::kPrinterIoError;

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
  // not end the program).
  signal(SIGPIPE, SIG_IGN);
  platform::set_printer_target(0, "|exit 0");
  std::string many(200000, 'x');
  many += '\n';
  uint8_t status = send(0, many);
  EXPECT_EQ(status, kFailed);
  EXPECT_EQ(platform::printer_status(0), kFailed) << "stays failed until the report ends";
  platform::printer_flush(0);
  platform::set_printer_target(0, session.host("OK.PRN"));
  EXPECT_EQ(platform::printer_status(0), kReady);
  platform::printer_flush(0);
}

}  // namespace
