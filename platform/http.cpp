// The completions of web requests, handed over on the main thread.
#include "platform/http.h"

#include <algorithm>
#include <chrono>

namespace plat {

HttpClient::~HttpClient() = default;

HttpRequestId HttpClient::get(HttpRequest request, HttpCallback done) {
  HttpRequestId id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    Entry& e = entries_[id];
    e.done = std::move(done);
    // A little beyond the request's own time-out, in case a transport overruns it.
    e.waitMs = std::max(0, request.timeoutMs) + std::max(0, request.connectTimeoutMs) + 2000;
  }
  start(id, request);
  return id;
}

void HttpClient::cancel(HttpRequestId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  if (it->second.finished) {
    entries_.erase(it);
  } else {
    it->second.done = nullptr;  // kept until the transport finishes, then dropped
  }
}

void HttpClient::finish(HttpRequestId id, HttpResponse response) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    it->second.finished = true;
    it->second.response = std::move(response);
  }
  changed_.notify_all();
}

void HttpClient::deliver(bool waitForStarted) {
  // Entries come and go on this thread alone (the transports only mark them finished), so an
  // empty map is seen without the lock: a frame with no request takes none.
  if (entries_.empty()) return;
  std::vector<std::pair<HttpCallback, HttpResponse>> ready;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const HttpRequestId mark = nextId_;
    if (waitForStarted) {
      // Only the transports write while we wait, and they only mark entries finished: the map
      // itself changes on this thread alone.
      for (auto& [id, e] : entries_) {
        if (!e.done || e.finished) continue;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(e.waitMs);
        changed_.wait_until(lock, deadline, [&e = e] { return e.finished; });
      }
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
      // Requests started by the completions below wait for the next frame.
      if (it->first >= mark) break;
      if (!it->second.finished) {
        ++it;
        continue;
      }
      if (it->second.done) {
        ready.emplace_back(std::move(it->second.done), std::move(it->second.response));
      }
      it = entries_.erase(it);
    }
  }
  for (auto& [done, response] : ready) done(response);
}

bool HttpClient::isPending(HttpRequestId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(id);
  return it != entries_.end() && it->second.done != nullptr;
}

size_t HttpClient::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const auto& kv) { return kv.second.done != nullptr; }));
}

namespace {

class OfflineHttp : public HttpClient {
 protected:
  void start(HttpRequestId id, const HttpRequest&) override {
    HttpResponse r;
    r.error = "no network";
    finish(id, std::move(r));
  }
};

}  // namespace

std::unique_ptr<HttpClient> makeOfflineHttp() { return std::make_unique<OfflineHttp>(); }

HttpRequestId HttpList::get(HttpRequest request, HttpCallback done) {
  // Forget finished entries now and then, so a long-lived owner's list stays small.
  if (ids_.size() >= 64 && ids_.size() % 64 == 0) {
    std::erase_if(ids_, [this](HttpRequestId i) { return !client_->isPending(i); });
  }
  const HttpRequestId id = client_->get(std::move(request), std::move(done));
  ids_.push_back(id);
  return id;
}

void HttpList::cancelAll() {
  std::vector<HttpRequestId> ids;
  ids.swap(ids_);
  for (HttpRequestId id : ids) client_->cancel(id);
}

std::string urlEncode(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const unsigned char c : value) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace plat
