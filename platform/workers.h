// Threads. Every thread of the program is started by start_thread, with
// every signal blocked, so that signals are always taken by the program's
// own thread and a handler never runs on a thread in the middle of a write.
// The helper threads here are for work that splits into independent parts
// (the phrase report's entries are made this way): they start on first use,
// wait between jobs, and end with the program.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace platform {

// Starts a thread that runs body with every signal blocked (the caller's
// own mask is as it was when this returns).
std::thread start_thread(std::function<void()> body);

// How many parts are worth splitting a job into: one a processor, 1 to 8.
unsigned parallel_parts();
// The same for a job started behind the caller: one a helper thread.
unsigned parallel_parts_behind();

// Where part `part` of n items split into `parts` parts begins (part ==
// parts gives n): the parts differ in size by one item at most.
constexpr size_t part_start(size_t n, unsigned part, unsigned parts) { return n * part / parts; }

// A job of `parts` parts, in one or two phases: work(context, phase, part)
// for every part of phase 0, then between(context) once (when given), then
// every part of phase 1.
struct PartsJob {
  unsigned parts = 1;
  unsigned phases = 1;
  void (*work)(void* context, unsigned phase, unsigned part) = nullptr;
  void (*between)(void* context) = nullptr;
  void* context = nullptr;
};

// Runs the job and returns when it is done; the caller's thread takes parts
// too. One job at a time: not from within a part. Callers on several
// threads take turns: a job waits for another thread's, started or run, to
// end (finish_parts, for one started behind its caller).
void run_parts(const PartsJob& job);
// Starts the job on the helper threads and returns at once (on a machine
// with one processor the job is run before it returns); finish_parts waits
// for it. The caller starts no other job before that.
void start_parts(const PartsJob& job);
void finish_parts();
// Starts the helper threads behind the caller, so that the first job finds
// them ready (making a thread takes a while); a job that comes before they
// are all started waits for them.
void start_helpers();

// For about `us` microseconds from now (or longer, when an earlier call
// asked for longer), helpers that run out of work wait for the next job
// spinning rather than asleep in the kernel, so that a job that comes
// soon finds them ready: for work whose jobs follow each other with a
// stretch on the caller's thread between them (waking sleeping threads
// costs the caller more than the spin costs the helpers).
void keep_helpers_awake_for(unsigned us);

// The machine's processors (at least 1).
unsigned processors();
// run_parts for a job that feeds no writer and can use the whole machine:
// its parts are taken by a pool of its own, one thread a processor (the
// caller's among them), so that at most `parts` threads run it at once. The
// pool starts with its first job. Callers on several threads take turns; one
// waiting for its turn gives up (false, nothing run) once *give_up is set.
bool run_parts_on_every_processor(const PartsJob& job, const std::atomic<bool>* give_up = nullptr);

// run_parts with a callable of one phase: run_parts(n, [&](unsigned part) { ... }).
template <class Work>
void run_parts(unsigned parts, Work& work) {
  PartsJob job;
  job.parts = parts;
  job.work = [](void* context, unsigned, unsigned part) { (*static_cast<Work*>(context))(part); };
  job.context = static_cast<void*>(&work);
  run_parts(job);
}

template <class Work>
bool run_parts_on_every_processor(unsigned parts, Work& work, const std::atomic<bool>* give_up = nullptr) {
  PartsJob job;
  job.parts = parts;
  job.work = [](void* context, unsigned, unsigned part) { (*static_cast<Work*>(context))(part); };
  job.context = static_cast<void*>(&work);
  return run_parts_on_every_processor(job, give_up);
}

}  // namespace platform
