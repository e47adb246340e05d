// The job table: a thread a job, its state and result read under one lock.
#include "server/jobs.h"

#include <random>

namespace server {

namespace {

// Runs each piece of work on its own thread and reports on it by a random id. start() enters a job
// in the table under mutex_ and launches its thread, which ends by storing one final state. view()
// and cancel() look the job up under the same lock; view() then reads through its own shared_ptr
// with the lock released, relying on the atomic state to tell which other fields are ready.
const char* state_name(JobState s) {
  switch (s) {
    case JobState::running: return "running";
    case JobState::done: return "done";
    case JobState::cancelled: return "cancelled";
    case JobState::failed: return "failed";
  }
  return "failed";
}

std::string new_id() {
  static std::mutex m;
  static std::mt19937_64 random{std::random_device{}()};
  std::lock_guard<std::mutex> lock(m);
  static const char digits[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 2; ++i) {
    uint64_t r = random();
    // The lowest four bits go first, so a number ending in hex 1f adds "f" and then "1"; two
    // numbers of 16 digits make an id of 32.
    for (int k = 0; k < 16; ++k, r >>= 4) id += digits[r & 15];
  }
  return id;
}

}  // namespace

Jobs::~Jobs() {
  std::vector<std::shared_ptr<Job>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, job] : jobs_) all.push_back(job);
  }
  // All are told to stop before the first join, so they wind down side by side.
  for (auto& job : all) job->control.cancel = true;
  for (auto& job : all) {
    if (job->thread.joinable()) job->thread.join();
  }
}

std::string Jobs::start(const std::string& kind, JobWork work, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t running = 0;
  for (auto& [id, job] : jobs_) running += job->state.load() == JobState::running ? 1 : 0;
  if (running >= kMaxRunningJobs) {
    error = "already " + std::to_string(running) + " jobs are running; wait for one to end or cancel one";
    return "";
  }
  // Room for the new one: the oldest ended jobs are forgotten.
  while (jobs_.size() >= kMaxKeptJobs) {
    std::shared_ptr<Job> oldest;
    for (auto& [id, job] : jobs_) {
      if (job->state.load() != JobState::running && (oldest == nullptr || job->started < oldest->started)) oldest = job;
    }
    if (oldest == nullptr) break;
    // The ended state is stored just before the thread returns, so this wait is short. Destroying
    // a Job with a joinable thread would end the process.
    if (oldest->thread.joinable()) oldest->thread.join();
    jobs_.erase(oldest->id);
  }
  auto job = std::make_shared<Job>();
  job->id = new_id();
  job->kind = kind;
  job->started = ++started_;
  job->control.deadline = std::chrono::steady_clock::now() + time_limit_;
  job->control.limit = time_limit_;
  jobs_[job->id] = job;
  job->thread = std::thread([job, work = std::move(work)] {
    nlohmann::json result;
    std::string error;
    // The outcome is judged in a fixed order: time, then cancel, then error. A cancelled job that
    // also set over_time ends as failed.
    work(job->control, result, error);
    // The state is set last, under no lock: readers take the result only
    // once they see it.
    if (job->control.over_time.load() ||
        (error.empty() && std::chrono::steady_clock::now() > job->control.deadline)) {
      job->error = "the job ran over its time of " + std::to_string(job->control.limit.count()) + " s and was stopped";
      job->state = JobState::failed;
      return;
    }
    if (job->control.cancel.load()) {
      job->state = JobState::cancelled;
      return;
    }
    if (!error.empty()) {
      job->error = error;
      job->state = JobState::failed;
      return;
    }
    job->result = std::move(result);
    job->state = JobState::done;
  });
  return job->id;
}

JobView Jobs::view(const std::string& id) {
  std::shared_ptr<Job> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return {};
    job = it->second;
  }
  JobView v;
  v.found = true;
  // Read once, so the body cannot name one state and carry the fields of another.
  const JobState s = job->state.load();
  v.body["id"] = job->id;
  v.body["kind"] = job->kind;
  v.body["state"] = state_name(s);
  v.body["progress"] = {{"done", job->control.done.load()}, {"total", job->control.total.load()}};
  if (s == JobState::done) v.body["result"] = job->result;
  if (s == JobState::failed) v.body["error"] = job->error;
  return v;
}

bool Jobs::cancel(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end()) return false;
  it->second->control.cancel = true;
  return true;
}

}  // namespace server
