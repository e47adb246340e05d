// The helper threads of run_parts and start_parts: started on first use
// (or by start_helpers), one fewer than parallel_parts() (a caller that
// waits takes parts too), and ended with the program.
//
// The parts of a phase are taken with one atomic word that holds the phase,
// its number of parts and the next part to take: a thread adds one and has
// the part it read, or none once that is past the last. The thread that
// finishes the last part of a phase runs the step between and sets the
// word to the next phase, so the threads still taking parts go straight on
// to it. Between jobs the helpers wait on a generation number, first
// spinning for a moment (jobs and phases often follow each other closely,
// and waking a sleeping thread costs far more on a virtual machine than the
// spin) and then asleep in the kernel; one call wakes them all, and no lock
// is taken on the way.
#include "platform/workers.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

// The most threads a job is split among. The work split this way feeds a
// single writer (a report, a printer port), which seven helpers and the
// caller keep busy; more of them only add threads to wake and to share the
// processors and the memory with the writer, which made the command line's
// report slower on a machine of fifteen processors.
constexpr unsigned kMostParts = 8;

// How long a helper (or a caller waiting for its job) spins before it
// sleeps: long enough for the next phase of a job, short enough that
// helpers with nothing to do soon leave the processors to threads with work.
constexpr std::chrono::microseconds kSpin{50};

// The word the parts are taken with: the phase in the top 8 bits, the
// number of parts in the next 24, the next part to take in the low 32 (it
// runs past the number by at most one a thread).
constexpr uint64_t claim_word(unsigned phase, unsigned parts) {
  return (uint64_t{phase} << 56) | (uint64_t{parts & 0xFFFFFFu} << 32);
}

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins until pred() holds or the spin is over; true when it holds.
template <class Pred>
bool spin_until(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (pred()) return true;
      relax();
    }
    if (std::chrono::steady_clock::now() >= until) return pred();
  }
}

struct Workers {
  explicit Workers(unsigned helper_threads) : helpers(helper_threads) {}
  const unsigned helpers;  // the threads it starts
  std::vector<std::thread> threads;
  std::once_flag started;
  // The job under way: written by the caller before the claim word of its
  // first phase is set, read by the threads that took a part of it.
  PartsJob job;
  std::atomic<uint64_t> claim{claim_word(0, 0)};
  std::atomic<unsigned> unfinished{0};  // parts of the phase not yet done
  std::atomic<uint32_t> generation{0};  // moves on with each job and phase
  std::atomic<uint32_t> busy{0};        // 1 until the job's last phase is done
  std::atomic<bool> starting{false};    // start_helpers was called
  // Until this time (steady_clock ticks), idle helpers keep spinning.
  std::atomic<int64_t> awake_until{0};

  // Takes parts of the job's phases until there is none left to take.
  void take_parts() {
    for (;;) {
      const uint64_t w = claim.fetch_add(1, std::memory_order_acq_rel);
      const unsigned part = static_cast<unsigned>(w & 0xFFFFFFFFu);
      const unsigned parts = static_cast<unsigned>((w >> 32) & 0xFFFFFFu);
      const unsigned phase = static_cast<unsigned>(w >> 56);
      if (part >= parts) return;
      job.work(job.context, phase, part);
      if (unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) end_phase(phase);
    }
  }

  // The last part of the phase is done.
  void end_phase(unsigned phase) {
    if (phase + 1 < job.phases) {
      if (job.between != nullptr) job.between(job.context);
      unfinished.store(job.parts, std::memory_order_relaxed);
      claim.store(claim_word(phase + 1, job.parts), std::memory_order_release);
      generation.fetch_add(1, std::memory_order_release);
      generation.notify_all();
    } else {
      // The job is not touched after this: the caller may start the next.
      busy.store(0, std::memory_order_release);
      busy.notify_all();
    }
  }

  [[noreturn]] void run() {
    // Not the generation as it is now: a job may have begun while this
    // thread was being started, and it must not be missed.
    uint32_t seen = 0;
    for (;;) {
      auto job_came = [&] { return generation.load(std::memory_order_acquire) != seen; };
      if (!spin_until(job_came) && !spin_while_kept_awake(job_came)) generation.wait(seen, std::memory_order_acquire);
      seen = generation.load(std::memory_order_acquire);
      take_parts();
    }
  }

  // Spins while keep_helpers_awake_for asks it, giving the processor to
  // other threads now and then; true when pred() came to hold.
  template <class Pred>
  bool spin_while_kept_awake(Pred pred) {
    for (;;) {
      if (std::chrono::steady_clock::now().time_since_epoch().count() >= awake_until.load(std::memory_order_relaxed))
        return pred();
      for (int i = 0; i < 256; ++i) {
        if (pred()) return true;
        relax();
      }
      std::this_thread::yield();
    }
  }

  void start_threads() {
    std::call_once(started, [this] {
      while (threads.size() < helpers) threads.push_back(start_thread([this] { run(); }));
    });
  }

  void wait_done() {
    if (!spin_until([&] { return busy.load(std::memory_order_acquire) == 0; }))
      while (busy.load(std::memory_order_acquire) != 0) busy.wait(1, std::memory_order_acquire);
  }

  void begin(const PartsJob& j) {
    wait_done();
    job = j;
    unfinished.store(j.parts, std::memory_order_relaxed);
    busy.store(1, std::memory_order_relaxed);
    claim.store(claim_word(0, j.parts), std::memory_order_release);
    generation.fetch_add(1, std::memory_order_release);
    generation.notify_all();
  }
};

// Never destroyed: the helpers wait for work until the program ends with
// them. No helper can outlive the state it waits on, and an ending program
// does not wake and join each of them (most of a millisecond).
Workers& workers() {
  static Workers* const w = new Workers(parallel_parts() - 1);
  return *w;
}

// The pool of the jobs that take the whole machine: one thread a processor
// besides the caller's. Its threads start with its first job, so a program
// that never runs one never makes them.
Workers& wide_workers() {
  static Workers* const w = new Workers(processors() - 1);
  return *w;
}
std::mutex wide_jobs;  // one wide job at a time, whoever starts it

// Callers on several threads take turns with the helpers: a job holds them
// from its start to its end (to finish_parts, for one started behind the
// caller). A caller's own jobs follow each other without waiting for it.
std::mutex helpers_turn;
thread_local bool holds_turn = false;

// Takes the turn unless this thread holds it; true when it took it.
bool take_turn() {
  if (holds_turn) return false;
  helpers_turn.lock();
  holds_turn = true;
  return true;
}

void give_turn() {
  holds_turn = false;
  helpers_turn.unlock();
}

// The job on the caller's thread alone.
void run_here(const PartsJob& job) {
  for (unsigned phase = 0; phase < job.phases; ++phase) {
    if (phase > 0 && job.between != nullptr) job.between(job.context);
    for (unsigned part = 0; part < job.parts; ++part) job.work(job.context, phase, part);
  }
}

bool usable(const PartsJob& job) { return job.parts > 0 && job.phases > 0 && job.work != nullptr; }

// Starts the job on the helper threads and returns true; runs it on the
// caller's thread instead (and returns false) when there are none or `here`
// says so.
bool begin_job(const PartsJob& job, bool here) {
  if (!usable(job)) return false;
  if (here || parallel_parts() == 1) {
    run_here(job);
    return false;
  }
  Workers& w = workers();
  w.start_threads();
  w.begin(job);
  return true;
}

}  // namespace

std::thread start_thread(std::function<void()> body) {
  // The new thread takes the mask it is made with; the caller's own is given
  // back even when the thread cannot be made.
  struct Blocked {
    sigset_t before;
    Blocked() {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_SETMASK, &all, &before);
    }
    ~Blocked() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
  } blocked;
  return std::thread(std::move(body));
}

unsigned parallel_parts() {
  static const unsigned parts = std::clamp(std::thread::hardware_concurrency(), 1u, kMostParts);
  return parts;
}

unsigned processors() {
  static const unsigned n = std::max(std::thread::hardware_concurrency(), 1u);
  return n;
}

bool run_parts_on_every_processor(const PartsJob& job, const std::atomic<bool>* give_up) {
  if (!usable(job)) return true;
  // Waiting for another caller's job, a caller that gives up goes at once.
  while (!wide_jobs.try_lock()) {
    if (give_up != nullptr && give_up->load(std::memory_order_relaxed)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard<std::mutex> one_at_a_time(wide_jobs, std::adopt_lock);
  if (job.parts == 1 || processors() == 1) {
    run_here(job);
    return true;
  }
  Workers& w = wide_workers();
  w.start_threads();
  w.begin(job);
  w.take_parts();
  w.wait_done();
  return true;
}

unsigned parallel_parts_behind() { return std::max(parallel_parts() - 1, 1u); }

void run_parts(const PartsJob& job) {
  // A job of one part, or one on a machine without helpers, runs here and
  // needs no turn.
  if (!usable(job)) return;
  if (job.parts == 1 || parallel_parts() == 1) {
    run_here(job);
    return;
  }
  const bool took = take_turn();
  begin_job(job, false);
  Workers& w = workers();
  w.take_parts();
  w.wait_done();
  if (took) give_turn();
}

void start_parts(const PartsJob& job) {
  if (usable(job) && parallel_parts() > 1) take_turn();
  begin_job(job, false);
}

void keep_helpers_awake_for(unsigned us) {
  if (parallel_parts() == 1) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
  const int64_t ticks = until.time_since_epoch().count();
  std::atomic<int64_t>& awake = workers().awake_until;
  int64_t now_until = awake.load(std::memory_order_relaxed);
  while (now_until < ticks && !awake.compare_exchange_weak(now_until, ticks, std::memory_order_relaxed)) {
  }
}

void start_helpers() {
  if (parallel_parts() == 1) return;
  Workers& w = workers();
  if (w.starting.exchange(true)) return;
  // A thread of its own starts them, and ends once they are.
  start_thread([&w] { w.start_threads(); }).detach();
}

void finish_parts() {
  if (parallel_parts() == 1) return;
  workers().wait_done();
  if (holds_turn) give_turn();
}

}  // namespace platform
