// A small fork-join crew of threads for the window painter's large paints (a whole frame, a
// screen sliding in): `run` hands out parts 1..n-1 of a job to the crew, does part 0 itself,
// and returns when every part is done. The threads start at the first job that needs them
// and otherwise sleep, so frames that change a little never wake them.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

class PaintCrew {
 public:
  // A crew of up to `helpers` threads besides the caller's.
  explicit PaintCrew(int helpers) : helpers_(helpers < 0 ? 0 : helpers) {}
  ~PaintCrew();
  PaintCrew(const PaintCrew&) = delete;
  PaintCrew& operator=(const PaintCrew&) = delete;
  // How many parts a job can be split into (the helpers and the caller).
  int parts() const { return helpers_ + 1; }
  // Runs job(0) … job(n - 1), n at most parts(), at the same time; returns when all are done.
  void run(int n, const std::function<void(int)>& job);

 private:
  void work(int part);
  int helpers_;
  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  unsigned long round_ = 0;  // counts the jobs handed out
  int parts_ = 0;            // parts of the current job
  int left_ = 0;             // helpers' parts not finished yet
  bool quit_ = false;
};

}  // namespace plat
