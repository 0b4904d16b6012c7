// Link opening and quitting.
#include "platform/system.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/http.h"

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

bool plainId(const std::string& id) {
  return !id.empty() && id.size() <= 255 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '-';
  });
}

std::string percentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() &&
               std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The value of query member `key` in `query` ("id=a&x=b"), or nothing.
std::optional<std::string> queryValue(const std::string& query, const std::string& key) {
  size_t at = 0;
  while (at <= query.size()) {
    const size_t amp = std::min(query.find('&', at), query.size());
    const std::string part = query.substr(at, amp - at);
    if (part.compare(0, key.size() + 1, key + "=") == 0) return part.substr(key.size() + 1);
    at = amp + 1;
  }
  return std::nullopt;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::string desktopStoreLink(const std::string& url, const StoreLinks& store, bool appstream) {
  if (store.scheme.empty()) return "";
  const std::string head = store.scheme + "://";
  if (url.size() <= head.size() || lower(url.substr(0, head.size())) != head) return "";
  const std::string rest = url.substr(head.size());
  const size_t q = rest.find('?');
  if (q == std::string::npos) return "";
  const std::string what = lower(rest.substr(0, q)), query = rest.substr(q + 1);
  if (what == "details") {
    const auto id = queryValue(query, "id");
    if (!id || !plainId(*id)) return "";
    return appstream ? "appstream://" + *id : store.detailsWeb + *id;
  }
  if (what == "search") {
    const auto words = queryValue(query, "q");
    if (!words || words->empty() || store.searchWeb.empty()) return "";
    return store.searchWeb + urlEncode(percentDecoded(*words));
  }
  return "";
}

bool desktopHandles(const std::string& scheme) {
  // xdg-mime query default x-scheme-handler/SCHEME names the handler's desktop file, if any.
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string prog = "xdg-mime", a1 = "query", a2 = "default", a3 = "x-scheme-handler/" + scheme;
  char* argv[] = {prog.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, prog.c_str(), &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return false;
  }
  std::string answer;
  char buf[256];
  // A second at most: the answer is a file name, and the game waits for it.
  pollfd p{out[0], POLLIN, 0};
  while (::poll(&p, 1, 1000) > 0) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    if (answer.size() < 4096) answer.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  const bool anyName = answer.find_first_not_of(" \t\r\n") != std::string::npos;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && anyName;
}

namespace {

// Who to tell of a link that could not be opened; shared with the threads that reap openers,
// which may outlive the system.
struct FailureSink {
  std::mutex mutex;
  std::function<void(const std::string&)> fn;
  void report(const std::string& url) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (fn) fn(url);
  }
};

class BaseSystem : public SystemServices {
 public:
  void quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  void allowScheme(const std::string& s) override {
    if (std::find(schemes_.begin(), schemes_.end(), s) == schemes_.end()) schemes_.push_back(s);
  }
  const std::vector<std::string>& openedLinks() const override { return opened_; }
  void setStoreLinks(const StoreLinks& links) override { store_ = links; }
  void setOpenFailed(std::function<void(const std::string&)> fn) override {
    const std::lock_guard<std::mutex> lock(sink_->mutex);
    sink_->fn = std::move(fn);
  }

 protected:
  // The link to open for `url`: a store link mapped to the desktop's own, or `url` itself when
  // its scheme is allowed; nothing when it is not to be opened. What is opened is recorded.
  std::optional<std::string> resolve(const std::string& url) {
    std::string target = url;
    std::vector<std::string> schemes = schemes_;
    if (!desktopStoreLink(url, store_, false).empty()) {
      target = desktopStoreLink(url, store_, appstreamHandled());
      schemes.emplace_back("appstream");
    }
    if (!isOpenableUrl(target, schemes)) return std::nullopt;
    opened_.push_back(target);
    return target;
  }
  virtual bool appstreamHandled() { return false; }
  std::shared_ptr<FailureSink> sink_ = std::make_shared<FailureSink>();

 private:
  bool quit_ = false;
  std::vector<std::string> schemes_{"http", "https"};
  std::vector<std::string> opened_;
  StoreLinks store_;
};

class DesktopSystem : public BaseSystem {
 public:
  DesktopSystem(std::string opener, std::function<bool(const std::string&)> handles)
      : opener_(std::move(opener)), handles_(std::move(handles)) {}
  ~DesktopSystem() override { setOpenFailed(nullptr); }
  DesktopSystem(const DesktopSystem&) = delete;
  DesktopSystem& operator=(const DesktopSystem&) = delete;

  bool openURL(const std::string& url) override {
    const auto target = resolve(url);
    if (!target) return false;
    std::string arg = *target;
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
    if (rc != 0) {
      sink_->report(*target);
      return false;
    }
    // The opener may take its time (a browser starting up): the game never waits for it. A
    // small detached thread reaps it whenever it ends, and tells of an opener that failed.
    try {
      std::thread([pid, sink = sink_, link = *target] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) sink->report(link);
      }).detach();
    } catch (const std::system_error&) {
      // No thread to spare: the opener is reaped when the game ends.
    }
    return true;
  }

 private:
  bool appstreamHandled() override {
    if (!appstream_) appstream_ = handles_ && handles_("appstream");
    return *appstream_;
  }
  std::string opener_;
  std::function<bool(const std::string&)> handles_;
  std::optional<bool> appstream_;
};

class RecordingSystem : public BaseSystem {
 public:
  bool openURL(const std::string& url) override { return resolve(url).has_value(); }
};

}  // namespace

std::unique_ptr<SystemServices> makeDesktopSystem(
    const std::string& opener, std::function<bool(const std::string& scheme)> handles) {
  return std::make_unique<DesktopSystem>(opener, std::move(handles));
}
std::unique_ptr<SystemServices> makeRecordingSystem() {
  return std::make_unique<RecordingSystem>();
}

}  // namespace plat
