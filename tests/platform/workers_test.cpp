// The helper threads: every part of every phase runs once, the step between
// the phases once after the first, a job behind the caller finishes while
// the caller goes on (also when the helpers were kept awake for it), and
// the helpers take no signal.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/workers.h"

namespace {

struct Record {
  static constexpr unsigned kParts = 37;  // more parts than threads
  std::atomic<int> runs[2][kParts] = {};
  std::atomic<int> between_runs{0};
  std::atomic<int> phase1_before_between{0};
  std::atomic<int> signals_open{0};
  std::thread::id caller = std::this_thread::get_id();

  static void work(void* context, unsigned phase, unsigned part) {
    Record& r = *static_cast<Record*>(context);
    if (phase == 1 && r.between_runs.load() == 0) ++r.phase1_before_between;
    ++r.runs[phase][part];
    if (std::this_thread::get_id() != r.caller) {
      sigset_t mask;
      pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      if (!sigismember(&mask, SIGINT) || !sigismember(&mask, SIGTERM)) ++r.signals_open;
    }
  }
  static void between(void* context) { ++static_cast<Record*>(context)->between_runs; }

  platform::PartsJob job() {
    platform::PartsJob j;
    j.parts = kParts;
    j.phases = 2;
    j.work = &Record::work;
    j.between = &Record::between;
    j.context = this;
    return j;
  }
  void expect_every_part_once() {
    for (unsigned phase = 0; phase < 2; ++phase)
      for (unsigned part = 0; part < kParts; ++part) EXPECT_EQ(runs[phase][part].load(), 1) << phase << " " << part;
    EXPECT_EQ(between_runs.load(), 1);
    EXPECT_EQ(phase1_before_between.load(), 0);
    EXPECT_EQ(signals_open.load(), 0);
  }
};

TEST(Workers, EveryPartOnceAndTheStepBetween) {
  EXPECT_GE(platform::parallel_parts(), 1u);
  EXPECT_LE(platform::parallel_parts(), 8u);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    {
      Record r;
      platform::run_parts(r.job());
      r.expect_every_part_once();
    }
    {
      Record r;
      platform::start_parts(r.job());
      platform::finish_parts();
      r.expect_every_part_once();
    }
  }
  // The one-phase form with a callable.
  std::vector<int> seen(1000, 0);
  auto work = [&](unsigned part) { seen[part] = 1; };
  platform::run_parts(1000, work);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1000);
}

struct Tally {
  static constexpr unsigned kMost = 40;
  std::atomic<int> runs[2][kMost] = {};
  std::atomic<int> betweens{0};
  std::atomic<int> early{0};  // phase 1 parts before the step between
  static void work(void* context, unsigned phase, unsigned part) {
    Tally& t = *static_cast<Tally*>(context);
    if (phase == 1 && t.betweens.load() == 0) ++t.early;
    if (phase < 2 && part < kMost) ++t.runs[phase][part];
  }
  static void between(void* context) { ++static_cast<Tally*>(context)->betweens; }
};

// Jobs one right after another, of a few parts or many, of one phase or
// two, some run with the caller and some behind it: no part of one job or
// phase is ever taken as a part of the next.
TEST(Workers, JobsOneRightAfterAnother) {
  platform::start_helpers();
  for (unsigned round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    Tally t;
    platform::PartsJob job;
    job.parts = 1 + round % Tally::kMost;
    job.phases = 1 + round % 2;
    job.work = &Tally::work;
    job.between = &Tally::between;
    job.context = &t;
    if (round % 3 == 0) {
      platform::run_parts(job);
    } else {
      platform::start_parts(job);
      platform::finish_parts();
    }
    for (unsigned phase = 0; phase < 2; ++phase)
      for (unsigned part = 0; part < Tally::kMost; ++part) {
        const int want = phase < job.phases && part < job.parts ? 1 : 0;
        ASSERT_EQ(t.runs[phase][part].load(), want) << "phase " << phase << " part " << part;
      }
    ASSERT_EQ(t.betweens.load(), job.phases == 2 ? 1 : 0);
    ASSERT_EQ(t.early.load(), 0);
  }
}

// Jobs from four threads at once, each run with its caller or started
// behind it and finished after the caller did some work of its own: the
// callers take turns, so every part of each job runs once, for that job.
TEST(Workers, CallersOnSeveralThreadsTakeTurns) {
  platform::start_helpers();
  constexpr int kThreads = 4, kRounds = 400;
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < kThreads; ++c) {
    callers.emplace_back([c, &wrong] {
      for (int round = 0; round < kRounds; ++round) {
        Tally t;
        platform::PartsJob job;
        job.parts = 2 + static_cast<unsigned>(round + c) % (Tally::kMost - 1);
        job.phases = 1 + static_cast<unsigned>(round % 2);
        job.work = &Tally::work;
        job.between = &Tally::between;
        job.context = &t;
        if ((round + c) % 2 == 0) {
          platform::run_parts(job);
        } else {
          platform::start_parts(job);
          std::this_thread::yield();
          platform::finish_parts();
        }
        for (unsigned phase = 0; phase < 2; ++phase)
          for (unsigned part = 0; part < Tally::kMost; ++part) {
            const int want = phase < job.phases && part < job.parts ? 1 : 0;
            if (t.runs[phase][part].load() != want) ++wrong;
          }
        if (t.betweens.load() != (job.phases == 2 ? 1 : 0) || t.early.load() != 0) ++wrong;
      }
    });
  }
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Jobs behind the caller that come while the helpers are kept awake, as
// that time runs out, and once they are asleep again: the helpers take
// every part of each, however they were waiting.
TEST(Workers, JobsWhileTheHelpersAreKeptAwake) {
  platform::start_helpers();
  struct Case {
    unsigned awake_us;
    unsigned gap_us;  // between the call and the job
  };
  const Case cases[] = {{2000, 0}, {2000, 300}, {300, 300}, {300, 2000}, {0, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.awake_us) + " us awake, job after " + std::to_string(c.gap_us) + " us");
    for (int round = 0; round < 20; ++round) {
      // The helpers finish a job first, so that they wait for the next.
      Record before;
      platform::run_parts(before.job());
      platform::keep_helpers_awake_for(c.awake_us);
      std::this_thread::sleep_for(std::chrono::microseconds(c.gap_us));
      Record r;
      platform::start_parts(r.job());
      platform::finish_parts();
      r.expect_every_part_once();
    }
  }
}

// The pool of every processor: every part once, the helpers taking no
// signal, at most `parts` threads at once; two callers take turns, and one
// that gives up while waiting runs nothing.
TEST(Workers, EveryProcessorsPool) {
  EXPECT_GE(platform::processors(), 1u);
  for (int round = 0; round < 20; ++round) {
    Record r;
    EXPECT_TRUE(platform::run_parts_on_every_processor(r.job()));
    r.expect_every_part_once();
  }
  std::atomic<int> running{0}, most{0};
  auto work = [&](unsigned) {
    const int now = ++running;
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --running;
  };
  for (unsigned parts : {1u, 2u, 3u}) {
    most = 0;
    EXPECT_TRUE(platform::run_parts_on_every_processor(parts, work));
    EXPECT_LE(most.load(), static_cast<int>(parts));
  }
  // One caller's job holds the pool; a second waits, then gives up.
  std::atomic<bool> release{false}, give_up{false}, started{false};
  auto hold = [&](unsigned) {
    started = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::thread first([&] { platform::run_parts_on_every_processor(1, hold); });
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::atomic<int> ran{0};
  auto count = [&](unsigned) { ++ran; };
  std::thread second([&] {
    EXPECT_FALSE(platform::run_parts_on_every_processor(1, count, &give_up));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  give_up = true;
  second.join();
  release = true;
  first.join();
  EXPECT_EQ(ran.load(), 0);
  EXPECT_TRUE(platform::run_parts_on_every_processor(4, count));
  EXPECT_EQ(ran.load(), 4);
}

}  // namespace
