// Long work of the server (the significance check) as jobs: each runs on a
// thread of its own, tells its progress, can be cancelled, and is stopped
// when it runs over its time. Few run at once and few are kept after.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace server {

constexpr size_t kMaxRunningJobs = 2;
constexpr size_t kMaxKeptJobs = 16;

enum class JobState { running, done, cancelled, failed };

// What a job's work sees of its job.
struct JobControl {
  std::atomic<bool> cancel{false};
  std::atomic<bool> over_time{false};  // stopped for running over its time
  std::atomic<uint64_t> done{0}, total{0};
  std::chrono::steady_clock::time_point deadline;
  // True when the work is to stop: cancelled, or over its time.
  bool stopped() const { return cancel.load() || std::chrono::steady_clock::now() > deadline; }
  std::chrono::seconds limit{0};
};

// The work: fills the result, or says what went wrong (error not empty).
using JobWork = std::function<void(JobControl&, nlohmann::json& result, std::string& error)>;

struct JobView {
  bool found = false;
  nlohmann::json body;
};

class Jobs {
 public:
  explicit Jobs(std::chrono::seconds time_limit = std::chrono::seconds(600)) : time_limit_(time_limit) {}
  ~Jobs();  // cancels and waits for every job
  Jobs(const Jobs&) = delete;
  Jobs& operator=(const Jobs&) = delete;

  // The new job's id, or empty (with the reason) when too many run.
  std::string start(const std::string& kind, JobWork work, std::string& error);
  JobView view(const std::string& id);
  // False when there is no such job.
  bool cancel(const std::string& id);

 private:
  struct Job {
    std::string id, kind;
    JobControl control;
    std::atomic<JobState> state{JobState::running};
    nlohmann::json result;
    std::string error;
    std::thread thread;
    uint64_t started = 0;  // order of starting
  };
  std::chrono::seconds time_limit_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Job>> jobs_;
  uint64_t started_ = 0;
};

}  // namespace server
