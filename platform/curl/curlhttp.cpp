// libcurl behind HttpClient: the address rules, one easy handle per request, and the worker
// thread that drives them all through one multi handle.
#include "platform/curl/curlhttp.h"

#include <curl/curl.h>

#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include "platform/netprobe.h"

namespace plat::curl {

namespace {

std::once_flag globalInit;

// What a URL may reach: refuses anything but http and https, plain http to anyone but this
// machine, and (when `loopbackOnly`) every host but this machine. The URL is read by libcurl's
// own parser, the one the transfer then uses, so the check and the connection cannot disagree.
struct Target {
  CURLU* url = nullptr;
  bool needLoopbackPeer = false;
  bool loopback = false;
};

bool checkTarget(const std::string& text, bool loopbackOnly, Target& out, std::string& why) {
  CURLU* u = curl_url();
  if (!u) {
    why = "out of memory";
    return false;
  }
  auto part = [u](CURLUPart p) {
    char* v = nullptr;
    std::string s;
    if (curl_url_get(u, p, &v, 0) == CURLUE_OK && v) s = v;
    curl_free(v);
    return s;
  };
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    curl_url_cleanup(u);
    why = "not a web address";
    return false;
  }
  const std::string scheme = part(CURLUPART_SCHEME);
  std::string host = part(CURLUPART_HOST);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const bool loopback = isLoopbackHost(host);
  if (scheme != "http" && scheme != "https") {
    why = "only http and https addresses are fetched";
  } else if (loopbackOnly && !loopback) {
    why = "only this machine's own addresses may be reached here";
  } else if (scheme == "http" && !loopback) {
    why = "plain http is used only for this machine's own addresses";
  } else {
    out.url = u;
    out.loopback = loopback;
    out.needLoopbackPeer = loopbackOnly || scheme == "http";
    return true;
  }
  curl_url_cleanup(u);
  return false;
}

struct Transfer {
  HttpRequestId id = 0;
  HttpRequest request;
  Target target;
  CURL* easy = nullptr;
  std::string body;
  bool tooLarge = false;
  bool strangePeer = false;
  char errors[CURL_ERROR_SIZE] = {};
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > t->request.maxBytes) {
    t->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

// Called once connected, before the request is sent: the address really reached must be this
// machine's when the rules say so (a name may resolve anywhere).
int onConnected(void* user, char* peerIp, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  if (t->target.needLoopbackPeer && !(peerIp && isLoopbackHost(peerIp))) {
    t->strangePeer = true;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

class CurlHttp : public HttpClient {
 public:
  CurlHttp() {
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (multi_) worker_ = std::thread([this] { run(); });
  }

  ~CurlHttp() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    if (multi_) curl_multi_wakeup(multi_);
    if (worker_.joinable()) worker_.join();
    for (Transfer& t : running_) release(t);
    for (Transfer& t : queued_) release(t);
    curl_multi_cleanup(multi_);
  }

 protected:
  void start(HttpRequestId id, const HttpRequest& request) override {
    Transfer t;
    t.id = id;
    t.request = request;
    std::string why;
    if (!multi_ || !checkTarget(request.url, loopbackOnly(), t.target, why)) {
      HttpResponse r;
      r.error = multi_ ? why : "the web client could not start";
      finish(id, std::move(r));
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued_.push_back(std::move(t));
    }
    curl_multi_wakeup(multi_);
  }

 private:
  void release(Transfer& t) {
    if (t.easy) {
      curl_multi_remove_handle(multi_, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.target.url) curl_url_cleanup(t.target.url);
    t.target.url = nullptr;
  }

  // Worker thread: set up what was queued, move every transfer along, report the finished.
  void run() {
    while (true) {
      std::deque<Transfer> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        fresh.swap(queued_);
      }
      for (Transfer& t : fresh) {
        running_.push_back(std::move(t));
        if (!begin(running_.back())) {
          release(running_.back());
          running_.pop_back();
        }
      }
      int still = 0;
      curl_multi_perform(multi_, &still);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        for (auto it = running_.begin(); it != running_.end(); ++it) {
          if (it->easy != m->easy_handle) continue;
          done(*it, m->data.result);
          release(*it);
          running_.erase(it);
          break;
        }
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  bool begin(Transfer& t) {
    CURL* e = curl_easy_init();
    if (!e) {
      HttpResponse r;
      r.error = "out of memory";
      finish(t.id, std::move(r));
      return false;
    }
    t.easy = e;
    curl_easy_setopt(e, CURLOPT_CURLU, t.target.url);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.request.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.request.timeoutMs));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.request.maxBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errors);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "MERIWEN");
    // This machine's own addresses are never reached through a proxy.
    if (t.target.loopback) curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_multi_add_handle(multi_, e);
    return true;
  }

  void done(Transfer& t, CURLcode result) {
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    HttpResponse r;
    r.status = code > 0 ? static_cast<int>(code) : -1;
    if (result == CURLE_OK) {
      r.body = std::move(t.body);
    } else if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      r.error = "the answer is larger than " + std::to_string(t.request.maxBytes) + " bytes";
    } else if (t.strangePeer) {
      r.error = "the address reached is not this machine's own";
    } else {
      r.error = t.errors[0] ? t.errors : curl_easy_strerror(result);
    }
    finish(t.id, std::move(r));
  }

  CURLM* multi_ = nullptr;
  std::thread worker_;
  std::mutex mutex_;
  bool stop_ = false;
  std::deque<Transfer> queued_;  // guarded by mutex_
  std::list<Transfer> running_;  // the worker's own
};

}  // namespace

std::unique_ptr<HttpClient> makeCurlHttp() { return std::make_unique<CurlHttp>(); }

}  // namespace plat::curl
