// Speed of the installer's copies: COPY through the built-in interpreter of
// the 2 MB text kjv2mb.txt (ZEPHRAN_BENCH_TEXTS) against a plain host copy of
// the same file, and a whole hard-disk installation, headless, from a set
// whose programs have the size of the real ones (about 3.5 MB each).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "installer/installer.h"
#include "installer/command.h"
#include "platform/platform.h"
#include "ui/keys.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty directory under the host's temporary directory. Removing first clears what an
// interrupted run left behind, and is no error when nothing is there.
fs::path scratch(const char* name) {
  fs::path p = fs::temp_directory_path() / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void BM_CopyThroughInterpreter(benchmark::State& state) {
  const char* dir = bench::texts_env();
  if (!dir || !fs::exists(fs::path(dir) / "kjv2mb.txt")) {
    state.SkipWithError("ZEPHRAN_BENCH_TEXTS is not set (run bench/run.sh)");
    return;
  }
  // Made only after the check for the text, so a skipped benchmark leaves no directory behind.
  fs::path target = scratch("zep-bench-copy");
  platform::init_headless();
  platform::map_drive('A', dir);
  platform::map_drive('B', target.string());
  for (auto _ : state) {
    // From the second pass on, B: already holds the copy, so most passes time an overwrite. A
    // nonzero status turns the interpreter's own output into the benchmark's error text.
    installer::CommandResult r = installer::interpret_command("COPY A:\\KJV2MB.TXT B:\\");
    if (r.status != 0) state.SkipWithError(r.output.c_str());
  }
  // Total bytes over all passes, which the library divides by the time: 10 passes over a file of
  // 2,000,000 bytes count as 20,000,000.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(fs::path(dir) / "kjv2mb.txt")));
  fs::remove_all(target);
}
BENCHMARK(BM_CopyThroughInterpreter)->Unit(benchmark::kMillisecond);

void BM_CopyOnTheHost(benchmark::State& state) {
  const char* dir = bench::texts_env();
  if (!dir || !fs::exists(fs::path(dir) / "kjv2mb.txt")) {
    state.SkipWithError("ZEPHRAN_BENCH_TEXTS is not set (run bench/run.sh)");
    return;
  }
  fs::path target = scratch("zep-bench-hostcopy");
  // Without overwrite_existing the second pass would throw, since the first has left the target
  // there.
  for (auto _ : state)
    fs::copy_file(fs::path(dir) / "kjv2mb.txt", target / "KJV2MB.TXT", fs::copy_options::overwrite_existing);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(fs::path(dir) / "kjv2mb.txt")));
  fs::remove_all(target);
}
BENCHMARK(BM_CopyOnTheHost)->Unit(benchmark::kMillisecond);

void BM_HardDiskInstallation(benchmark::State& state) {
  fs::path set = scratch("zep-bench-set");
  // Three programs of this size make 10,500,000 bytes; the other files of the set add only about
  // 53,000, so the programs dominate the copying.
  const std::string program(3500000, 'p');
  fs::create_directories(set / "SYSTEM");
  fs::create_directories(set / "DATA");
  for (const char* name : {"ZEPSETUP.EXE", "ZEPHRAN.EXE", "ZEPWORD.EXE"})
    std::ofstream(set / "SYSTEM" / name, std::ios::binary) << program;
  for (const char* name : {"ZEPORDER.DOC", "SETCLK.COM"}) std::ofstream(set / "SYSTEM" / name) << name;
  for (const char* name : {"ZEPEDIT.EXE", "ZEPEDIT.DOC", "ZEPEDIT.HLP", "CODEXA.TXT"})
    std::ofstream(set / "DATA" / name) << std::string(5000, 't');
  std::ofstream(set / "DATA" / "ZEPHRAN.DAT", std::ios::binary) << std::string(3000, 'd');
  std::ofstream(set / "DATA" / "ZEPHRAN.HLP", std::ios::binary) << std::string(30000, 'h');
  // Made once, outside the loop: later passes find on C: whatever the earlier ones left there.
  fs::path disk = scratch("zep-bench-disk");
  using namespace ui::key;
  for (auto _ : state) {
    // This setup is repeated and timed in each pass, because the installer's state outlives a run.
    // The drives are mapped before find_diskettes is called.
    platform::init_headless();
    platform::map_drive('A', (set / "SYSTEM").string());
    platform::map_drive('C', disk.string());
    platform::headless_set_program_path("A:\\ZEPSETUP.EXE");
    platform::headless_set_environment("COMSPEC", "A:\\COMMAND.COM");
    installer::reset_program_environment();
    installer::state() = installer::InstallerState{};
    installer::find_diskettes();
    // Queued before run() starts, as nobody is there to answer its prompts.
    platform::headless_push_keys({ENTER, ENTER, ENTER, 'c', 'y', ENTER, 'y', 'n'});
    try {
      installer::run();
    } catch (const platform::ProgramExit& e) {
      if (e.code != 0) state.SkipWithError("the installation failed");
    }
  }
  fs::remove_all(set);
  fs::remove_all(disk);
}
BENCHMARK(BM_HardDiskInstallation)->Unit(benchmark::kMillisecond);

}  // namespace
