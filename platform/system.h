// System services: opening a link, quitting. Links are opened without a shell (the desktop's
// opener is started with the link as its one argument), and only http, https and the extra
// schemes a build allows are opened at all. A store's own links (market://), which no desktop
// opens, are first turned into the desktop's own: the software centre's appstream:// link where
// one handles those, else the store's web page. A link that was to be opened but could not be
// (no opener, the opener failed) is reported to whoever asked (`setOpenFailed`).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// True when `url` has one of `schemes` and nothing a link should not hold (control
// characters, spaces).
bool isOpenableUrl(const std::string& url, const std::vector<std::string>& schemes);

// The store's own links, "SCHEME://details?id=ID" and "SCHEME://search?q=WORDS", and the
// store's web pages that stand in for them.
struct StoreLinks {
  std::string scheme;      // "market"; empty: no store links are mapped
  std::string detailsWeb;  // the web page of a product: its id is appended
  std::string searchWeb;   // the web search: the words are appended, percent-encoded
};

// What the desktop opens for a store link: "appstream://ID" for a product when `appstream` (a
// software centre handles those links), else the store's web page; empty when `url` is not a
// store link of these forms (or its id is not a plain package id).
std::string desktopStoreLink(const std::string& url, const StoreLinks& store, bool appstream);

class SystemServices {
 public:
  virtual ~SystemServices() = default;
  // Answers whether the link could be opened (or, on the desktop, whether its opener started;
  // an opener that fails later is reported to `setOpenFailed`'s function).
  virtual bool openURL(const std::string& url) = 0;
  virtual void setStoreLinks(const StoreLinks& links) = 0;
  // Called with the link (after any store mapping) when it could not be opened after all,
  // from any thread; null: nobody is told. The owner clears it before it goes.
  virtual void setOpenFailed(std::function<void(const std::string& url)> fn) = 0;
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

// Whether the desktop has a handler for a scheme's links ("appstream"): asks xdg-mime.
bool desktopHandles(const std::string& scheme);

// Opens links with xdg-open on the desktop: started detached and reaped later without waiting
// (a desktop opener may take its time), its answer arriving after the call.
// `opener` is the program started with the link, `handles` says whether a scheme has a handler
// (asked once, the first time a store link is opened); tests give stand-ins for both.
std::unique_ptr<SystemServices> makeDesktopSystem(
    const std::string& opener = "xdg-open",
    std::function<bool(const std::string& scheme)> handles = desktopHandles);
// Opens nothing: records the links it was asked to open.
std::unique_ptr<SystemServices> makeRecordingSystem();

}  // namespace plat
