// Writing behind the caller: the pieces of an output are handed to a writer
// thread of their own, which writes them one after the other in the order
// they came while the caller makes the next. A stream of a drive, an output
// of the command line and a printer port each write this way; what writing
// a piece means (a stream's FILE, gathered host writes, a printer target
// that may be slow) is the step the owner gives.
//
// At most `most` pieces are on their way at once: a caller handing over one
// more waits for room. The first failure of the step (an errno) is kept:
// the pieces handed over after it are not written, and every later call
// says so. The thread starts with the first piece (or start()), by
// start_thread, so no signal handler ever runs on it; it ends with stop()
// or the WriteBehind.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/workers.h"

namespace platform {

template <class Piece>
class WriteBehind {
 public:
  // Writes one piece, on the writer thread: 0, or the errno of the failure.
  using Step = std::function<int(Piece&)>;

  WriteBehind(size_t most, Step step) : most_(most > 0 ? most : 1), step_(std::move(step)) {}
  ~WriteBehind() { stop(); }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Starts the writer thread now, for a caller that will hand pieces over
  // soon: a thread takes a while to start.
  void start() {
    if (!thread_.joinable()) thread_ = start_thread([this] { run(); });
  }

  // Hands a piece over, after waiting for room; false (the piece is then
  // not written) once a piece failed.
  bool put(Piece piece) {
    start();
    {
      std::unique_lock<std::mutex> held(lock_);
      changed_.wait(held, [this] { return queue_.size() < most_; });
      if (failure_ != 0) return false;
      queue_.push_back(std::move(piece));
    }
    changed_.notify_all();
    return true;
  }

  // Waits until at most `most` pieces are on their way; false once a piece
  // failed.
  bool wait(size_t most = 0) {
    std::unique_lock<std::mutex> held(lock_);
    changed_.wait(held, [this, most] { return queue_.size() <= most; });
    return failure_ == 0;
  }

  // The same for at most `time`: true once at most `most` pieces are on
  // their way (failed or not), false when the time ran out first.
  bool wait_for(size_t most, std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> held(lock_);
    return changed_.wait_for(held, time, [this, most] { return queue_.size() <= most; });
  }

  // Pieces handed over and not yet written (the one being written included).
  size_t on_the_way() {
    std::lock_guard<std::mutex> held(lock_);
    return queue_.size();
  }

  // The first failure: 0 while every piece went through.
  int failure() {
    std::lock_guard<std::mutex> held(lock_);
    return failure_;
  }

  // Keeps a failure the owner met itself (a write it made on its own thread
  // while no piece was on its way), as if a piece had failed.
  void fail(int error) {
    std::lock_guard<std::mutex> held(lock_);
    if (failure_ == 0) failure_ = error;
  }

  // The piece written last, for the owner to use its room again; false when
  // there is none (or it was taken already).
  bool take_spent(Piece& piece) {
    std::lock_guard<std::mutex> held(lock_);
    if (!has_spent_) return false;
    piece = std::move(spent_);
    has_spent_ = false;
    return true;
  }

  // True once stop() was called: a step that waits on a slow target looks
  // at it and gives its piece up.
  bool quitting() const { return quit_; }

  // Ends the writer thread. The piece being written is finished unless its
  // step gives it up (quitting()); the pieces not begun are not written.
  void stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> held(lock_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
    queue_.clear();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> held(lock_);
    for (;;) {
      changed_.wait(held, [this] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      // The front piece stays where it is while others are pushed behind it.
      Piece& piece = queue_.front();
      const bool go = failure_ == 0;
      held.unlock();
      const int error = go ? step_(piece) : 0;
      held.lock();
      if (error != 0 && failure_ == 0) failure_ = error;
      spent_ = std::move(queue_.front());
      has_spent_ = true;
      queue_.pop_front();
      changed_.notify_all();
    }
  }

  const size_t most_;
  const Step step_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Piece> queue_;  // the front one is being written
  Piece spent_{};
  bool has_spent_ = false;
  int failure_ = 0;
  std::atomic<bool> quit_{false};
};

}  // namespace platform
