// A small HTTP server on 127.0.0.1 for the tests, in the test process: each path answers with a
// status and a body set by the test (a path nobody set answers 404), or never answers at all
// ("hang", until the server goes). It keeps every request target it received, in order.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Canned HTTP replies are served on a loopback port by one background thread, which handles
// connections one after another. The test thread sets routes and reads the recorded targets, both
// guarded by mu_. serve waits on the listening socket and a wake pipe, then hands each connection
// to answer, which reads the request head, records the target, looks up the path and replies or
// parks the socket. The destructor wakes and joins the thread before it closes the descriptors.
class HttpStub {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    bool hang = false;  // read the request, never answer
  };

  HttpStub() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is zero, so the kernel picks a free one and getsockname reads it
    // back. If bind or listen fails, port_ stays 0.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 32) == 0) {
      socklen_t len = sizeof a;
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
      port_ = ntohs(a.sin_port);
    }
    // poll ignores negative descriptors, so without a pipe the thread still ends: it sees stop_
    // after its one-second timeout at the latest when idle.
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpStub() {
    stop_ = true;
    if (wake_[1] >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
    }
    // Joining comes before the closes: the thread uses these descriptors, and held_ has no lock of
    // its own.
    thread_.join();
    for (int h : held_) ::close(h);
    for (int f : {fd_, wake_[0], wake_[1]}) {
      if (f >= 0) ::close(f);
    }
  }
  HttpStub(const HttpStub&) = delete;
  HttpStub& operator=(const HttpStub&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by `path`.
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  void route(const std::string& path, Reply r) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = std::move(r);
  }
  void route(const std::string& path, int status, std::string body,
             std::string contentType = "text/plain") {
    route(path, Reply{status, std::move(body), std::move(contentType), false});
  }
  void hang(const std::string& path) { route(path, Reply{0, "", "", true}); }

  // Every request target received ("/promote/x.txt", "/asp/logerr.asp?key1=…"), in order.
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
  }
  // The targets that begin with `prefix`.
  std::vector<std::string> requests(const std::string& prefix) const {
    std::vector<std::string> out;
    // requests() returns a copy made under the lock, so the filtering runs without holding it.
    for (const auto& r : requests()) {
      if (r.rfind(prefix, 0) == 0) out.push_back(r);
    }
    return out;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(p, 2, 1000) <= 0) continue;
      if (p[1].revents) return;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) answer(c);
    }
  }

  void answer(int c) {
    std::string in;
    char buf[4096];
    // Reading ends at the blank line after the headers, at about 64 KiB, after two silent seconds
    // or when the client closes. A request body is not waited for.
    while (in.find("\r\n\r\n") == std::string::npos && in.size() < 65536) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      in.append(buf, static_cast<size_t>(n));
    }
    // "GET /path HTTP/1.1"
    const auto sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
    const std::string target = sp1 == std::string::npos || sp2 == std::string::npos
                                   ? ""
                                   : in.substr(sp1 + 1, sp2 - sp1 - 1);
    // The query is dropped for the lookup only: "/a?x=1" is recorded whole but matches the route
    // "/a". Without a "?" the whole target is kept.
    const std::string path = target.substr(0, target.find('?'));
    Reply r{404, "not found", "text/plain", false};
    {
      std::lock_guard<std::mutex> lock(mu_);
      requests_.push_back(target);
      // The reply is copied so the lock is free again before the sending starts.
      if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
    }
    if (r.hang) {
      // Parking the socket keeps the client waiting while the thread goes on to other connections.
      held_.push_back(c);
      return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(r.status) +
                      " Stub\r\nContent-Type: " + r.contentType +
                      "\r\nContent-Length: " + std::to_string(r.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + r.body;
    size_t sent = 0;
    while (sent < out.size()) {
      // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
      // gone away into an error return instead of a SIGPIPE that would end the test process.
      const ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::close(c);
  }

  int fd_ = -1, port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<int> held_;  // the server thread's own
  mutable std::mutex mu_;
  std::map<std::string, Reply> routes_;
  std::vector<std::string> requests_;
};

}  // namespace testing_support
