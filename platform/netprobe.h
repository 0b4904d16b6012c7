// A bounded TCP reachability probe: can a connection to host:port be opened within a time-out?
// It never waits longer than the time-out, neither for the connection nor for the name lookup,
// and answers false on any failure (unknown name, no route, refused, time-out).
#pragma once

#include <functional>
#include <string>

namespace plat {

// Opens and closes one TCP connection to `host`:`port`, giving up after `timeoutMs`.
// Numeric addresses (IPv4 or IPv6) are used as they stand. A name is resolved on a detached
// worker thread that the probe waits for only until the deadline; a lookup that hangs is
// abandoned to finish on its own (its answer is then dropped). Each address the name gives is
// tried in turn within what is left of the time-out. `why`, when given, says what failed.
// `whileWaiting`, when given, is called every few tens of milliseconds while the probe waits
// (a window host uses it to keep answering the desktop).
bool probeTcp(const std::string& host, int port, int timeoutMs, std::string* why = nullptr,
              const std::function<void()>& whileWaiting = nullptr);

// Whether `host` names this machine: "localhost" or a loopback address (127.0.0.0/8, ::1).
bool isLoopbackHost(const std::string& host);

}  // namespace plat
