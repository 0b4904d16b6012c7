// Asynchronous web requests: a GET whose answer arrives later, on the game's thread, in the
// frame's "finished asynchronous work" step (never inside the call that started it). Every
// request is bounded: a connect time-out, a total time-out and a cap on the body's size.
//
// The transport is a backend (libcurl on a worker thread); this core keeps the completions,
// hands them over on the main thread, and lets an owner cancel what it started. A client can
// be restricted to this machine's own addresses (headless runs and tests reach no other host).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

struct HttpRequest {
  std::string url;
  int connectTimeoutMs = 5000;
  int timeoutMs = 15000;                // the whole exchange, connection included
  size_t maxBytes = size_t{256} << 10;  // a larger body fails the request
};

struct HttpResponse {
  int status = -1;    // the HTTP status, or -1 when no answer came
  std::string body;   // empty when the request failed
  std::string error;  // why the request failed (refused, time-out, too large, not allowed)
  bool failed() const { return !error.empty(); }
};

using HttpRequestId = uint64_t;  // 0 is "no request"
using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpClient {
 public:
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET; `done` runs on the main thread in a later `deliver`.
  HttpRequestId get(HttpRequest request, HttpCallback done);
  // Its completion is dropped (the transfer may still run to its end).
  void cancel(HttpRequestId id);
  // Main thread: runs the completions of the requests that have finished, in the order they
  // were started. With `waitForStarted`, first waits until every request started before this
  // call has finished (headless runs: the answer then comes in a known frame, whatever the
  // machine's speed).
  void deliver(bool waitForStarted);
  // Requests started whose completion has not run (nor been cancelled).
  size_t pending() const;
  bool isPending(HttpRequestId id) const;
  // No request is waiting for `deliver` (a frame's delivery would do nothing).
  bool idle() const { return entries_.empty(); }

  // From now on only loopback hosts may be reached; there is no way back.
  void restrictToLoopback() { loopbackOnly_ = true; }
  bool loopbackOnly() const { return loopbackOnly_; }

 protected:
  HttpClient() = default;
  // Backend: begin the transfer, and call `finish` (from any thread) when it ends.
  virtual void start(HttpRequestId id, const HttpRequest& request) = 0;
  void finish(HttpRequestId id, HttpResponse response);

 private:
  struct Entry {
    HttpCallback done;
    int waitMs = 0;  // the longest a headless frame waits for it
    bool finished = false;
    HttpResponse response;
  };
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<HttpRequestId, Entry> entries_;
  HttpRequestId nextId_ = 1;
  bool loopbackOnly_ = false;
};

// Reaches nothing: every request fails with "no network".
std::unique_ptr<HttpClient> makeOfflineHttp();

// The pending requests of one owner, cancelled when the owner frees them or when the list goes.
class HttpList {
 public:
  explicit HttpList(HttpClient& client) : client_(&client) {}
  ~HttpList() { cancelAll(); }
  HttpList(const HttpList&) = delete;
  HttpList& operator=(const HttpList&) = delete;
  HttpRequestId get(HttpRequest request, HttpCallback done);
  void cancelAll();

 private:
  HttpClient* client_;
  std::vector<HttpRequestId> ids_;
};

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~"), for a
// value in a URL's query.
std::string urlEncode(const std::string& value);

}  // namespace plat
