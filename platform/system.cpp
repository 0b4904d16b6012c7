// Link opening and quitting.
#include "platform/system.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace plat {

bool isOpenableUrl(const std::string& url, const std::vector<std::string>& schemes) {
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) return false;
  if (url.size() > 4096) return false;
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  if (scheme == "http" || scheme == "https") {
    if (url.compare(colon, 3, "://") != 0 || url.size() <= colon + 3) return false;
  }
  return true;
}

namespace {

class BaseSystem : public SystemServices {
 public:
  void quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  void allowScheme(const std::string& s) override {
    if (std::find(schemes_.begin(), schemes_.end(), s) == schemes_.end()) schemes_.push_back(s);
  }
  const std::vector<std::string>& openedLinks() const override { return opened_; }

 protected:
  bool accept(const std::string& url) {
    if (!isOpenableUrl(url, schemes_)) return false;
    opened_.push_back(url);
    return true;
  }

 private:
  bool quit_ = false;
  std::vector<std::string> schemes_{"http", "https"};
  std::vector<std::string> opened_;
};

class DesktopSystem : public BaseSystem {
 public:
  explicit DesktopSystem(std::string opener) : opener_(std::move(opener)) {}
  bool openURL(const std::string& url) override {
    if (!accept(url)) return false;
    std::string arg = url;
    std::string prog = opener_;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    // In a process group of its own, so a Ctrl-C meant for the game leaves the browser be.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, opener_.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return false;
    // The opener may take its time (a browser starting up): the game never waits for it. A
    // small detached thread reaps it whenever it ends, so no zombie stays behind.
    try {
      std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    } catch (const std::system_error&) {
      // No thread to spare: the opener is reaped when the game ends.
    }
    return true;
  }

 private:
  std::string opener_;
};

class RecordingSystem : public BaseSystem {
 public:
  bool openURL(const std::string& url) override { return accept(url); }
};

}  // namespace

std::unique_ptr<SystemServices> makeDesktopSystem(const std::string& opener) {
  return std::make_unique<DesktopSystem>(opener);
}
std::unique_ptr<SystemServices> makeRecordingSystem() {
  return std::make_unique<RecordingSystem>();
}

}  // namespace plat
