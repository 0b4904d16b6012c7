// The crew's threads wait for a new round, do their part if the round has one for them, and
// report it done.
#include "platform/paint/paintcrew.h"

namespace plat {

PaintCrew::~PaintCrew() {
  {
    std::lock_guard<std::mutex> lock(m_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void PaintCrew::run(int n, const std::function<void(int)>& job) {
  if (n > parts()) n = parts();
  if (n <= 1) {
    if (n == 1) job(0);
    return;
  }
  while (static_cast<int>(threads_.size()) < helpers_) {
    const int part = static_cast<int>(threads_.size()) + 1;
    threads_.emplace_back([this, part] { work(part); });
  }
  {
    std::lock_guard<std::mutex> lock(m_);
    job_ = &job;
    parts_ = n;
    left_ = n - 1;
    ++round_;
  }
  wake_.notify_all();
  job(0);
  std::unique_lock<std::mutex> lock(m_);
  done_.wait(lock, [this] { return left_ == 0; });
  job_ = nullptr;
}

void PaintCrew::work(int part) {
  unsigned long seen = 0;
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || round_ != seen; });
    if (quit_) return;
    seen = round_;
    if (part >= parts_) continue;
    const std::function<void(int)>* job = job_;
    lock.unlock();
    (*job)(part);
    lock.lock();
    if (--left_ == 0) done_.notify_one();
  }
}

}  // namespace plat
