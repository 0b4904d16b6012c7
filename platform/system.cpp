// Link opening and quitting.
#include "platform/system.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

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
  bool openURL(const std::string& url) override {
    if (!accept(url)) return false;
    std::string prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open hands the link to the desktop and returns quickly; reap it so no zombie stays.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

class RecordingSystem : public BaseSystem {
 public:
  bool openURL(const std::string& url) override { return accept(url); }
};

}  // namespace

std::unique_ptr<SystemServices> makeDesktopSystem() { return std::make_unique<DesktopSystem>(); }
std::unique_ptr<SystemServices> makeRecordingSystem() {
  return std::make_unique<RecordingSystem>();
}

}  // namespace plat
