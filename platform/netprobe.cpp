// The TCP probe: a non-blocking connect watched with poll, after a name lookup that is waited
// for only until the deadline.
//
// Why a worker thread for names: getaddrinfo has no time-out of its own and can hang for many
// seconds when the resolver is unreachable. glibc's getaddrinfo_a would need another library
// linked into every program; a detached thread per lookup needs nothing and keeps the probe's
// promise. The thread and the probe share the lookup's state through a shared_ptr, so a probe
// that gave up never touches freed memory when the late answer arrives.
#include "platform/netprobe.h"

#include <arpa/inet.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace plat {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Address {
  sockaddr_storage addr{};
  socklen_t len = 0;
  int family = 0;
};

std::vector<Address> collect(const addrinfo* list) {
  std::vector<Address> out;
  for (const addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address ad;
    std::memcpy(&ad.addr, a->ai_addr, a->ai_addrlen);
    ad.len = a->ai_addrlen;
    ad.family = a->ai_family;
    out.push_back(ad);
  }
  return out;
}

addrinfo streamHints(int extraFlags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | extraFlags;
  return hints;
}

bool fail(std::string* why, const std::string& msg) {
  if (why) *why = msg;
  return false;
}

// Milliseconds left until `deadline` (0 when it has passed), rounded up.
int msLeft(SteadyClock::time_point deadline) {
  const auto left = deadline - SteadyClock::now();
  if (left <= SteadyClock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

// A numeric address resolves at once, without asking any name server.
bool resolveNumeric(const std::string& host, const std::string& service,
                    std::vector<Address>& out) {
  const addrinfo hints = streamHints(AI_NUMERICHOST);
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0) return false;
  out = collect(res);
  ::freeaddrinfo(res);
  return true;
}

struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int rc = 0;
  std::vector<Address> addresses;
};

// How long one wait lasts at most before `whileWaiting` is called again.
constexpr auto kSlice = std::chrono::milliseconds(40);

bool resolveName(const std::string& host, const std::string& service,
                 SteadyClock::time_point deadline, std::vector<Address>& out, std::string* why,
                 const std::function<void()>& whileWaiting) {
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host, service] {
      const addrinfo hints = streamHints(0);
      addrinfo* res = nullptr;
      const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
      std::vector<Address> found;
      if (rc == 0) {
        found = collect(res);
        ::freeaddrinfo(res);
      }
      std::lock_guard<std::mutex> lock(lookup->mutex);
      lookup->rc = rc;
      lookup->addresses = std::move(found);
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    return fail(why, std::string("cannot start the name lookup: ") + e.what());
  }
  std::unique_lock<std::mutex> lock(lookup->mutex);
  while (!lookup->finished) {
    const auto now = SteadyClock::now();
    if (now >= deadline) return fail(why, "name lookup of " + host + " timed out");
    const auto until = whileWaiting ? std::min(deadline, now + kSlice) : deadline;
    lookup->done.wait_until(lock, until, [&] { return lookup->finished; });
    if (!lookup->finished && whileWaiting) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  }
  if (lookup->rc != 0) {
    return fail(why, "cannot resolve " + host + ": " + ::gai_strerror(lookup->rc));
  }
  out = std::move(lookup->addresses);
  return true;
}

// One non-blocking connect, watched until it completes or the deadline passes.
bool connectOne(const Address& a, SteadyClock::time_point deadline, std::string* why,
                const std::function<void()>& whileWaiting) {
  const int fd = ::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(why, std::string("socket: ") + std::strerror(errno));
  bool ok = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0) {
    ok = true;
  } else if (errno != EINPROGRESS && errno != EINTR) {
    fail(why, std::string("connect: ") + std::strerror(errno));
  } else {
    for (;;) {
      const int wait = msLeft(deadline);
      if (wait == 0) {
        fail(why, "connection timed out");
        break;
      }
      pollfd p{fd, POLLOUT, 0};
      const int slice = static_cast<int>(kSlice.count());
      const int n = ::poll(&p, 1, whileWaiting ? std::min(wait, slice) : wait);
      if (n == 0 && whileWaiting) whileWaiting();
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fail(why, std::string("poll: ") + std::strerror(errno));
        break;
      }
      if (n == 0) continue;  // the next turn sees the deadline
      int err = 0;
      socklen_t len = sizeof err;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      if (err == 0) {
        ok = true;
      } else {
        fail(why, std::string("connect: ") + std::strerror(err));
      }
      break;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool probeTcp(const std::string& host, int port, int timeoutMs, std::string* why,
              const std::function<void()>& whileWaiting) {
  if (host.empty()) return fail(why, "no host to probe");
  if (port < 1 || port > 65535) return fail(why, "port " + std::to_string(port) + " is invalid");
  if (timeoutMs <= 0) return fail(why, "time-out must be positive");
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  const std::string service = std::to_string(port);

  std::vector<Address> addresses;
  if (!resolveNumeric(host, service, addresses) &&
      !resolveName(host, service, deadline, addresses, why, whileWaiting)) {
    return false;
  }
  if (addresses.empty()) return fail(why, host + " has no address");
  for (const Address& a : addresses) {
    if (msLeft(deadline) == 0) return fail(why, "connection timed out");
    if (connectOne(a, deadline, why, whileWaiting)) return true;
  }
  return false;
}

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  in_addr a{};
  if (inet_pton(AF_INET, host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
  return false;
}

}  // namespace plat
