// The engine's log: lines go to standard error (unless quiet) and the latest are kept for
// tests and tools. Messages that should appear only once per run use `once`. Details (what the
// sound libraries say while the device is looked for) are kept but printed only when
// MERIWEN_LOG_DETAILS is set in the environment.
#pragma once

#include <deque>
#include <set>
#include <string>

namespace plat {

class Log {
 public:
  void info(const std::string& msg) { write("", msg); }
  void warn(const std::string& msg) { write("warning: ", msg); }
  void error(const std::string& msg) { write("error: ", msg); }
  void detail(const std::string& msg);
  // Logs `msg` only the first time `key` is seen.
  void once(const std::string& key, const std::string& msg) {
    if (seen_.insert(key).second) warn(msg);
  }
  void setQuiet(bool q) { quiet_ = q; }
  const std::deque<std::string>& lines() const { return lines_; }
  bool contains(const std::string& needle) const {
    for (const auto& l : lines_) {
      if (l.find(needle) != std::string::npos) return true;
    }
    return false;
  }

 private:
  void write(const char* prefix, const std::string& msg);
  std::deque<std::string> lines_;
  std::set<std::string> seen_;
  bool quiet_ = false;
};

}  // namespace plat
