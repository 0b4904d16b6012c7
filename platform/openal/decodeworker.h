// Sound decoding off the main thread: a thread of its own decodes the files it is given one at
// a time, in the order given unless one is hurried to the front, so loading a sound costs the
// game only a look at the file's header. Results are picked up by polling each job's `done`.
//
// Destroying the worker stops the decode in progress at its next block, drops the queue and
// joins the thread; jobs still held elsewhere stay valid (they are shared): the one that was
// cut short is done and failed, the dropped ones never finish.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/openal/decode.h"

namespace plat::openal {

struct DecodeJob {
  explicit DecodeJob(std::string p) : path(std::move(p)) {}
  const std::string path;
  // Written by the worker before `done` is raised; read only once `done` is seen.
  bool ok = false;
  Pcm16 pcm;
  std::string error;  // why it failed, or what was damaged in a file that still plays in part
  std::atomic<bool> done{false};
};

class DecodeWorker {
 public:
  DecodeWorker() = default;
  DecodeWorker(const DecodeWorker&) = delete;
  DecodeWorker& operator=(const DecodeWorker&) = delete;
  ~DecodeWorker();

  std::shared_ptr<DecodeJob> submit(const std::string& path);
  // Moves a job that has not started yet to the front of the queue.
  void hurry(const std::shared_ptr<DecodeJob>& job);
  // Waits until every job given so far is done; false when `timeoutMs` passed first.
  bool waitIdle(double timeoutMs);
  // For header reads on the caller's thread while the worker may be opening files.
  DecodeControl control() { return DecodeControl{&openLock_, &cancel_}; }

 private:
  void run();

  std::mutex mu_;
  std::condition_variable wake_, idle_;
  std::deque<std::shared_ptr<DecodeJob>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  std::mutex openLock_;
  std::thread thread_;  // started by the first job
};

}  // namespace plat::openal
