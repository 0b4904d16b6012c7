// The decode thread and its queue.
#include "platform/openal/decodeworker.h"

#include <algorithm>
#include <chrono>

namespace plat::openal {

DecodeWorker::~DecodeWorker() {
  {
    // Set under the lock, so the worker cannot miss it between testing its wait condition and
    // going to sleep.
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
    queue_.clear();
  }
  cancel_.store(true, std::memory_order_relaxed);
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<DecodeJob> DecodeWorker::submit(const std::string& path) {
  auto job = std::make_shared<DecodeJob>(path);
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(job);
    // The thread starts with the first job; checking under the lock keeps two submitters from both
    // starting one.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
  return job;
}

void DecodeWorker::hurry(const std::shared_ptr<DecodeJob>& job) {
  std::lock_guard<std::mutex> lock(mu_);
  const auto it = std::find(queue_.begin(), queue_.end(), job);
  // A job the worker has already taken is no longer queued, and is left alone.
  if (it == queue_.end() || it == queue_.begin()) return;
  queue_.erase(it);
  queue_.push_front(job);
}

bool DecodeWorker::waitIdle(double timeoutMs) {
  std::unique_lock<std::mutex> lock(mu_);
  // An empty queue is not enough: the last job leaves it before its decode begins, and busy_
  // covers that time.
  return idle_.wait_for(lock, std::chrono::duration<double, std::milli>(timeoutMs),
                        [this] { return queue_.empty() && !busy_; });
}

void DecodeWorker::run() {
  const DecodeControl ctl = control();
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    std::shared_ptr<DecodeJob> job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    job->ok = decodeFile(job->path, job->pcm, job->error, ctl);
    // Release order publishes ok, pcm and error: a thread that sees done through an acquire load
    // can read them.
    job->done.store(true, std::memory_order_release);
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace plat::openal
