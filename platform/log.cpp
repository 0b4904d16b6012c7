/*
 * Keeps the newest 500 lines in memory, dropping the oldest first, whether or not they are also
 * printed.
 */
#include "platform/log.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

void Log::write(const char* prefix, const std::string& msg) {
  std::string line = std::string(prefix) + msg;
  if (!quiet_) std::fprintf(stderr, "meriwen: %s\n", line.c_str());
  lines_.push_back(std::move(line));
  if (lines_.size() > 500) lines_.pop_front();
}

void Log::detail(const std::string& msg) {
  const char* show = std::getenv("MERIWEN_LOG_DETAILS");
  // A variable set to empty text counts as unset: the detail is kept, not printed.
  if (show && *show) {
    write("detail: ", msg);
    return;
  }
  lines_.push_back("detail: " + msg);
  if (lines_.size() > 500) lines_.pop_front();
}

}  // namespace plat
