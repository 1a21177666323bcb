#pragma once
// Threads kept for the program's life that build and draw parts of a frame beside the user-interface
// thread: starting and joining threads anew for every frame cost one to three milliseconds. One frame
// uses them at a time, from the user-interface thread; a job must not start another.
//
// The words the frame's code uses for them. Work done *side by side* runs on several of these threads
// at once, the calling thread one of them. A frame's visible cables and cards are cut into *shares*,
// each drawn by one thread into a list of its own and appended in order (the replay's shares are the
// parts of a list each thread measures); the image is painted in *bands*, strips of rows each painted
// by one thread. *Drawn alone* is drawn on the calling thread only: a whole frame when the threads are
// not worth it or could not run, and always a list holding an item that must stay on one thread (a
// shaped text, whose font engines belong to the thread that first drew it). Items *moved over* are
// those of devices and cables that did not change, taken from the frame before instead of built again;
// a frame that moves items over is built alone.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kolvera {

class FrameWorkers {
 public:
  static FrameWorkers& get() {
    static FrameWorkers workers;
    return workers;
  }
  ~FrameWorkers() {
    {
      const std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    go_.notify_all();
    for (auto& t : threads_) t.join();
  }
  // Runs job(0 … n−1) at once, job(0) on this thread; false when a thread could not be had or a job
  // threw (an exception must not leave a thread).
  bool run(int n, const std::function<void(int)>& job) {
    while (static_cast<int>(threads_.size()) < n - 1) {
      try {
        const int index = static_cast<int>(threads_.size()) + 1;
        threads_.emplace_back([this, index] { work(index); });
      } catch (...) {  // no thread to be had
        return false;
      }
    }
    {
      const std::lock_guard<std::mutex> lock(m_);
      job_ = &job;
      n_ = n;
      pending_ = n - 1;
      failed_ = false;
      ++round_;
    }
    go_.notify_all();
    bool failed = false;
    try {
      job(0);
    } catch (...) {
      failed = true;
    }
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
    return !failed && !failed_;
  }

 private:
  FrameWorkers() = default;
  void work(int index) {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(m_);
        go_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        if (index >= n_) continue;
        job = job_;
      }
      bool failed = false;
      try {
        (*job)(index);
      } catch (...) {
        failed = true;
      }
      const std::lock_guard<std::mutex> lock(m_);
      failed_ = failed_ || failed;
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::mutex m_;
  std::condition_variable go_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  int n_ = 0, pending_ = 0;
  std::uint64_t round_ = 0;
  bool failed_ = false, stop_ = false;
};

// How many of the threads a frame may use, this one included: the machine's cores, at most 16, unless
// set.
int frame_threads();
// Makes a frame use n threads (at most 16) whatever the machine's cores, 1: everything on the calling
// thread; 0 gives back the cores. For tests that compare a frame drawn side by side with one drawn
// alone, on any machine.
void set_frame_threads(int n);

}  // namespace kolvera
