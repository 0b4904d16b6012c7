// System services: opening a link, quitting. Links are opened without a shell (the desktop's
// opener is started with the link as its one argument), and only http, https and the extra
// schemes a build allows are opened at all.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// True when `url` has one of `schemes` and nothing a link should not hold (control
// characters, spaces).
bool isOpenableUrl(const std::string& url, const std::vector<std::string>& schemes);

class SystemServices {
 public:
  virtual ~SystemServices() = default;
  // Answers whether the link could be opened.
  virtual bool openURL(const std::string& url) = 0;
  virtual void quit() = 0;
  virtual bool quitRequested() const = 0;
  // Schemes allowed besides http and https (for example a store's own scheme).
  virtual void allowScheme(const std::string& scheme) = 0;
  // Links opened so far (headless keeps them for tests; the desktop keeps them too).
  virtual const std::vector<std::string>& openedLinks() const = 0;
  // What a call that must block the game's thread (the network probe) calls now and then while
  // it waits: a window host answers the desktop there, so the window is not "not responding".
  void setWhileBlocked(std::function<void()> fn) { whileBlocked_ = std::move(fn); }
  const std::function<void()>& whileBlocked() const { return whileBlocked_; }

 private:
  std::function<void()> whileBlocked_;
};

// Opens links with xdg-open on the desktop: started detached and reaped later without waiting
// (a desktop opener may take its time), its answer arriving after the call.
// `opener` is the program started with the link (tests give a stand-in).
std::unique_ptr<SystemServices> makeDesktopSystem(const std::string& opener = "xdg-open");
// Opens nothing: records the links it was asked to open.
std::unique_ptr<SystemServices> makeRecordingSystem();

}  // namespace plat
