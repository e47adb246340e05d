// zephran serve from an HTTP client on the loopback: the server runs in this
// program on a free port of 127.0.0.1 over the texts of serve/ in the
// benchmark texts (Genesis and the Torah, labelled, pointed Hebrew), and each
// case is one request as the page makes it, timed from the client.
//
//   BM_ServeValueVerseAllMethods  the longest verse of the Torah under every
//                                 method (the calculator as one types);
//                                 floor: a request for the method list
//   BM_ServeTorahExactSearch      one value over the Torah, one method, a
//                                 new value each time (nothing kept helps);
//                                 floor: the engine's count and page alone
//   BM_ServeTorahRangeFirstPage/W the first page of 50 of a range of W
//                                 values, a new range each time; floor as above
//   BM_ServeTorahFirstSearchCold  a new server's first search: the Torah
//                                 read, converted and valued first
//
// Targets: 20 ms, 100 ms, 200 ms (any W); the best run counts, as the
// machine may be busy.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "server/library.h"
#include "server/server.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Running {
  std::unique_ptr<server::WebServer> web;
  std::thread thread;
  std::unique_ptr<httplib::Client> client;
  explicit Running(const std::string& folder) {
    server::ServeOptions o;
    o.port = 0;
    o.text_folders = {folder};
    web = std::make_unique<server::WebServer>(o);
    std::string error;
    if (!web->bind(error)) return;
    thread = std::thread([this] { web->serve(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", web->port());
    client->set_keep_alive(true);
    for (int i = 0; i < 400 && !client->Get("/api/methods"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Running() {
    web->stop();
    if (thread.joinable()) thread.join();
  }
  // The time of one GET; false when it did not answer 200.
  bool get(const std::string& path, double& seconds, size_t* bytes = nullptr) {
    const auto t = Clock::now();
    auto res = client->Get(path);
    seconds = since(t);
    if (bytes != nullptr && res) *bytes = res->body.size();
    return res && res->status == 200;
  }
};

std::string folder(benchmark::State& state) {
  const char* dir = bench::texts_directory(state);
  if (dir == nullptr) return "";
  const std::string f = std::string(dir) + "/serve";
  if (!std::ifstream(f + "/torah.txt")) {
    state.SkipWithError("no serve/torah.txt among the texts (bench/run.sh makes it from bibledit-data)");
    return "";
  }
  return f;
}

std::string longest_verse(const std::string& dir) {
  std::ifstream in(dir + "/torah.txt");
  std::string line, best;
  while (std::getline(in, line)) {
    const std::string verse = line.substr(line.find('\t') + 1);
    if (verse.size() > best.size()) best = verse;
  }
  return best;
}

std::string encoded(const std::string& s) { return httplib::detail::encode_query_param(s); }

// The engine alone on the same valued text: the count of the range and its
// first page, as the search request makes them.
double engine_floor(server::Library& lib, uint64_t first, uint64_t last) {
  int status = 0;
  std::string error;
  auto text = lib.text("torah.txt", status, error);
  if (text == nullptr) return 0;
  auto mt = lib.valued(text, *lib.find_method("hebrew-standard"));
  const auto t = Clock::now();
  std::vector<uint64_t> counts(last - first + 1, 0);
  engine::count_phrases(mt->runs_of(engine::Scope::across), first, last, counts.data());
  uint64_t need = 50;
  for (uint64_t i = 0; i < counts.size() && need > 0; ++i) {
    if (counts[i] == 0) continue;
    need -= engine::phrases_of_value(mt->runs_of(engine::Scope::across), first + i, 0, need).size();
  }
  return since(t);
}

void BM_ServeValueVerseAllMethods(benchmark::State& state) {
  const std::string dir = folder(state);
  if (dir.empty()) return;
  Running r(dir);
  const std::string verse = longest_verse(dir);
  double best = 1e30, floor = 1e30;
  for (auto _ : state) {
    double s = 0, f = 0;
    if (!r.get("/api/value?methods=all&text=" + encoded(verse), s) || !r.get("/api/methods", f)) {
      state.SkipWithError("the server did not answer");
      return;
    }
    best = std::min(best, s);
    floor = std::min(floor, f);
    state.SetIterationTime(s);
  }
  state.counters["verse_bytes"] = static_cast<double>(verse.size());
  state.counters["best_ms"] = best * 1000;
  state.counters["floor_ms"] = floor * 1000;
  state.counters["x_floor"] = best / floor;
  state.SetLabel("floor: GET /api/methods");
}
BENCHMARK(BM_ServeValueVerseAllMethods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void search_case(benchmark::State& state, uint64_t width) {
  const std::string dir = folder(state);
  if (dir.empty()) return;
  Running r(dir);
  server::Library lib({dir}, server::builtin_methods());
  double warm = 0;
  r.get("/api/search?name=torah.txt&methods=hebrew-standard&value=1", warm);  // valued once
  double best = 1e30, floor = 1e30;
  uint64_t k = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const uint64_t first = 2000 + 37 * k++, last = first + width - 1;
    const std::string what = width == 1 ? "&value=" + std::to_string(first)
                                        : "&range=" + std::to_string(first) + "-" + std::to_string(last);
    double s = 0;
    if (!r.get("/api/search?name=torah.txt&methods=hebrew-standard&size=50" + what, s, &bytes)) {
      state.SkipWithError("the server did not answer");
      return;
    }
    best = std::min(best, s);
    floor = std::min(floor, engine_floor(lib, first, last));
    state.SetIterationTime(s);
  }
  state.counters["best_ms"] = best * 1000;
  state.counters["floor_ms"] = floor * 1000;
  state.counters["x_floor"] = floor > 0 ? best / floor : 0;
  state.counters["page_KB"] = static_cast<double>(bytes) / 1000;
  state.SetLabel("floor: the engine's count and first page");
}

void BM_ServeTorahExactSearch(benchmark::State& state) { search_case(state, 1); }
BENCHMARK(BM_ServeTorahExactSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ServeTorahRangeFirstPage(benchmark::State& state) { search_case(state, static_cast<uint64_t>(state.range(0))); }
BENCHMARK(BM_ServeTorahRangeFirstPage)->Arg(1000)->Arg(65535)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ServeTorahFirstSearchCold(benchmark::State& state) {
  const std::string dir = folder(state);
  if (dir.empty()) return;
  double best = 1e30;
  for (auto _ : state) {
    Running r(dir);
    double s = 0;
    if (!r.get("/api/search?name=torah.txt&methods=hebrew-standard&value=2701", s)) {
      state.SkipWithError("the server did not answer");
      return;
    }
    best = std::min(best, s);
    state.SetIterationTime(s);
  }
  state.counters["best_ms"] = best * 1000;
}
BENCHMARK(BM_ServeTorahFirstSearchCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
