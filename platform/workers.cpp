// The helper threads of run_parts and start_parts: started on first use,
// one fewer than parallel_parts() (a caller that waits takes parts too),
// woken for each job and each phase by a generation number, and stopped
// when the program ends.
#include "platform/workers.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

struct Workers {
  std::mutex lock;
  std::condition_variable wake, done;
  std::vector<std::thread> threads;
  uint64_t generation = 0;
  bool stopping = false;
  // The job under way: the parts of its current phase are taken by number,
  // `unfinished` counts those not yet done; `busy` until its last phase is.
  PartsJob job;
  unsigned phase = 0, next = 0, unfinished = 0;
  bool busy = false;

  ~Workers() {
    {
      std::lock_guard<std::mutex> held(lock);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }

  // Takes parts of the current phase until none is left, and moves the job
  // on when the last of a phase is done. The caller holds the lock.
  void take_parts(std::unique_lock<std::mutex>& held) {
    while (busy && next < job.parts) {
      const unsigned part = next++;
      const unsigned at = phase;
      held.unlock();
      job.work(job.context, at, part);
      held.lock();
      if (--unfinished != 0) continue;
      if (phase + 1 < job.phases) {
        // Every part of this phase is done: the step between, then the next
        // phase for whoever is free.
        if (job.between != nullptr) {
          held.unlock();
          job.between(job.context);
          held.lock();
        }
        ++phase;
        next = 0;
        unfinished = job.parts;
        ++generation;
        wake_for(job.parts);
      } else {
        busy = false;
        done.notify_all();
      }
    }
  }

  // Wakes as many helpers as the parts need.
  void wake_for(unsigned parts) {
    if (parts >= threads.size()) {
      wake.notify_all();
      return;
    }
    for (unsigned i = 0; i < parts; ++i) wake.notify_one();
  }

  void run() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      wake.wait(held, [&] { return stopping || generation != seen; });
      if (stopping) return;
      seen = generation;
      take_parts(held);
    }
  }

  void start_threads() {
    if (!threads.empty()) return;
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const unsigned helpers = parallel_parts() - 1;
    while (threads.size() < helpers) threads.emplace_back([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  void begin(std::unique_lock<std::mutex>& held, const PartsJob& j) {
    done.wait(held, [&] { return !busy; });
    job = j;
    phase = 0;
    next = 0;
    unfinished = j.parts;
    busy = true;
    ++generation;
    wake_for(j.parts);
  }
};

Workers& workers() {
  static Workers w;
  return w;
}

// The job on the caller's thread alone.
void run_here(const PartsJob& job) {
  for (unsigned phase = 0; phase < job.phases; ++phase) {
    if (phase > 0 && job.between != nullptr) job.between(job.context);
    for (unsigned part = 0; part < job.parts; ++part) job.work(job.context, phase, part);
  }
}

bool usable(const PartsJob& job) { return job.parts > 0 && job.phases > 0 && job.work != nullptr; }

}  // namespace

unsigned parallel_parts() {
  static const unsigned parts = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  return parts;
}

namespace {

// Starts the job on the helper threads and returns true with their lock
// held; runs it on the caller's thread instead (and returns false) when
// there are none or `here` says so.
bool begin_job(const PartsJob& job, bool here, std::unique_lock<std::mutex>& held) {
  if (!usable(job)) return false;
  if (here || parallel_parts() == 1) {
    run_here(job);
    return false;
  }
  Workers& w = workers();
  w.start_threads();
  held = std::unique_lock<std::mutex>(w.lock);
  w.begin(held, job);
  return true;
}

}  // namespace

void run_parts(const PartsJob& job) {
  std::unique_lock<std::mutex> held;
  if (!begin_job(job, job.parts == 1, held)) return;
  Workers& w = workers();
  w.take_parts(held);
  w.done.wait(held, [&] { return !w.busy; });
}

void start_parts(const PartsJob& job) {
  std::unique_lock<std::mutex> held;
  begin_job(job, false, held);
}

void finish_parts() {
  if (parallel_parts() == 1) return;
  Workers& w = workers();
  std::unique_lock<std::mutex> held(w.lock);
  w.done.wait(held, [&] { return !w.busy; });
}

}  // namespace platform
