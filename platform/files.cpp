// File access and atomic writes.
#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace plat {

namespace fs = std::filesystem;

// An empty config or cache folder falls back to the documents folder. The fallback reads the
// member documentsDir_ because the parameter of nearly the same name has already been moved from,
// so documentsDir_ must be declared before the other two members.
Files::Files(fs::path resourceDir, fs::path documentsDir, fs::path configDir, fs::path cacheDir)
    : resourceDir_(std::move(resourceDir)),
      documentsDir_(std::move(documentsDir)),
      configDir_(configDir.empty() ? documentsDir_ : std::move(configDir)),
      cacheDir_(cacheDir.empty() ? documentsDir_ : std::move(cacheDir)) {}

// The documents case leaves the switch instead of returning, so a value outside the enum ends
// there too and the function always has a folder to refer to.
const fs::path& Files::dir(BaseDir dir) const {
  switch (dir) {
    case BaseDir::resource:
      return resourceDir_;
    case BaseDir::config:
      return configDir_;
    case BaseDir::cache:
      return cacheDir_;
    case BaseDir::documents:
      break;
  }
  return documentsDir_;
}

// Judges the text alone and never looks at the disk. Relative names with subfolders pass, such as
// "saves/one.json"; "../one.json", "/one.json" and "" do not.
bool Files::isSafeName(const std::string& name) {
  // An embedded NUL would cut the name short once it reaches the system calls as a C string, so
  // the file opened would not be the one checked.
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  const fs::path p(name);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p) {
    const std::string s = part.string();
    // A trailing slash yields an empty last part, so "saves/" is refused as well: it names a
    // folder, not a file.
    if (s == ".." || s == "." || s.empty()) return false;
  }
  return true;
}

// An empty path means the name was refused. Callers must test for it before use.
fs::path Files::path(const std::string& name, BaseDir dir) const {
  if (!isSafeName(name)) return {};
  return this->dir(dir) / name;
}

// Follows links, so a link to a regular file counts as existing; a folder or a FIFO does not.
bool Files::exists(const std::string& name, BaseDir dir) const {
  const fs::path p = path(name, dir);
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

// Asks whether anything at all occupies the name, including a dangling link, since lstat does not
// follow it. An error such as a denied permission counts as present, so a caller does not take an
// unknown state for a free name.
bool Files::present(const std::string& name, BaseDir dir) const {
  const fs::path p = path(name, dir);
  struct stat st {};
  // ENOTDIR: a part of the path is a file, so nothing can be at the name.
  return !p.empty() && (::lstat(p.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR));
}

// Folds missing and unreadable into one empty result; use readFile where the difference matters.
std::optional<std::string> Files::read(const std::string& name, BaseDir dir) const {
  ReadResult r = readFile(name, dir);
  if (!r.ok()) return std::nullopt;
  return std::move(r.text);
}

namespace {

// Always returns false, so a failing function can set its message and return in one statement. A
// null `error` drops the message.
bool fail(std::string* error, const std::string& msg) {
  if (error) *error = msg;
  return false;
}

// What sits at a path that should hold a regular file, for messages.
std::string kindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

}  // namespace

// Only ENOENT on opening is reported as missing. Every other failure is unreadable and carries a
// message, so a caller can tell "no file yet" from "a file that could not be read".
ReadResult Files::readFile(const std::string& name, BaseDir dir) const {
  ReadResult r;
  const fs::path p = path(name, dir);
  if (p.empty()) {
    r.status = ReadResult::Status::unreadable;
    r.error = "refused unsafe file name \"" + name + "\"";
    return r;
  }
  // Non-blocking, so a FIFO planted at the name cannot hang the game; it is refused below.
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 && readHook) {
    // A non-zero result from the hook stands in for a failed open. errno is set after the close,
    // which could otherwise overwrite it.
    if (const int injected = readHook(p)) {
      ::close(fd);
      fd = -1;
      errno = injected;
    }
  }
  if (fd < 0) {
    if (errno == ENOENT) return r;  // missing
    r.status = ReadResult::Status::unreadable;
    r.error = "cannot open " + p.string() + ": " + std::strerror(errno);
    return r;
  }
  // Closes the descriptor and drops any text read so far, so a failed read never hands out part of
  // a file. Callers build the message before this runs, while errno still belongs to the call that
  // failed.
  auto unreadable = [&](const std::string& why) {
    ::close(fd);
    r.status = ReadResult::Status::unreadable;
    r.error = why;
    r.text.clear();
    return r;
  };
  // Looks at the open descriptor, not the path, so what is checked is what gets read even if the
  // name is replaced meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    return unreadable("cannot look at " + p.string() + ": " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return unreadable(p.string() + " is " + kindOf(st.st_mode));
  if (static_cast<unsigned long long>(st.st_size) > kMaxReadBytes) {
    return unreadable(p.string() + " is too large (" + std::to_string(st.st_size) + " bytes)");
  }
  // Reserving is bounded, as the size was just held against kMaxReadBytes.
  r.text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return unreadable("cannot read " + p.string() + ": " + std::strerror(errno));
    }
    if (n == 0) break;
    // The limit is checked again because the file may grow after fstat; the size seen there is
    // only a hint.
    if (r.text.size() + static_cast<size_t>(n) > kMaxReadBytes) {
      return unreadable(p.string() + " is too large");
    }
    r.text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  r.status = ReadResult::Status::ok;
  return r;
}

// Must match the names write() builds, or left-over files would not be recognised. The shortest
// match has 13 characters: in ".a.Ab12Cd.tmp" the second dot is at 13 - 11 = 2 and the six
// characters follow at 3 to 8.
bool Files::isTemporaryName(const std::string& name) {
  // "." + a name + "." + six letters or digits (mkstemp's) + ".tmp"
  constexpr size_t kSuffix = 1 + 6 + 4;
  if (name.size() < 1 + 1 + kSuffix || name[0] != '.') return false;
  if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  const size_t dot = name.size() - kSuffix;
  if (name[dot] != '.') return false;
  for (size_t i = dot + 1; i < dot + 7; ++i) {
    // The cast matters: isalnum is undefined for negative values, which a plain char holds for
    // bytes above 127.
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Leaves the resource folder out, since write() refuses it. Returns how many files were removed.
int Files::removeStaleTemporaries(double olderThanSeconds) {
  const auto now = fs::file_time_type::clock::now();
  int removed = 0;
  std::vector<fs::path> folders;
  for (const fs::path* d : {&documentsDir_, &configDir_, &cacheDir_}) {
    // Folders may coincide, as when config and cache fall back to documents; each distinct path is
    // scanned once.
    if (std::find(folders.begin(), folders.end(), *d) == folders.end()) folders.push_back(*d);
  }
  for (const fs::path& folder : folders) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that cannot be opened, for instance one not created yet, is skipped and the others
    // are still scanned.
    if (ec) continue;
    removed += removeStaleIn(it, now, olderThanSeconds);
  }
  return removed;
}

// Looks only at the folder's direct entries and does not descend into subfolders.
int Files::removeStaleIn(fs::directory_iterator it, fs::file_time_type now,
                         double olderThanSeconds) {
  std::error_code ec;
  int removed = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path p = it->path();
    if (!isTemporaryName(p.filename().string())) continue;
    // Only a regular file of ours: never a link, whatever it points at, nor a folder.
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const auto modified = fs::last_write_time(p, ec);
    if (ec) continue;
    // The age limit spares a temporary file that may still be being written. With a limit of 3600,
    // a file changed 600 seconds ago stays.
    if (std::chrono::duration<double>(now - modified).count() < olderThanSeconds) continue;
    if (::unlink(p.c_str()) == 0) ++removed;
  }
  return removed;
}

// Writes the data to a temporary file beside the target, flushes it, then renames it over the
// target. Until the rename the old file is untouched, so a reader finds either the old content or
// the new, never a mixture.
bool Files::write(BaseDir dir, const std::string& name, const std::string& data,
                  std::string* error) {
  if (dir == BaseDir::resource) return fail(error, "the resource directory is read-only");
  const fs::path target = path(name, dir);
  if (target.empty()) return fail(error, "refused unsafe file name \"" + name + "\"");
  // Without a hook each step goes ahead; a hook returning false stops the write just before the
  // named step.
  auto step = [this](const char* s) { return !stepHook || stepHook(s); };
  auto interrupted = [&](const char* s) {
    return fail(error, "write of " + target.string() + " interrupted before " + s);
  };
  std::error_code ec;
  // The result is not examined here: if the folder is still absent, creating the temporary file
  // fails below and reports it.
  fs::create_directories(target.parent_path(), ec);
  // Only a regular file is replaced: a link (even a dangling one), a FIFO or a folder at the
  // name is somebody's doing and is reported, not silently swapped for our file.
  struct stat old {};
  const bool hadOld = ::lstat(target.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) {
    return fail(error, target.string() + " is " + kindOf(old.st_mode) +
                           ", not a regular file; it was left as it is and nothing was saved");
  }
  // ENOENT is the normal case of a first save. With any other error it is unknown what stands at
  // the name, so nothing is written.
  if (!hadOld && errno != ENOENT) {
    return fail(error, "cannot look at " + target.string() + ": " + std::strerror(errno));
  }

  // A temporary file of a fresh unique name, created here and now (O_EXCL, never through a
  // link): a planted or left-over file or folder of any name cannot be written through.
  if (!step("create")) return interrupted("create");
  // For "save.json" the template is ".save.json.XXXXXX.tmp". It sits in the target's own folder
  // because rename cannot cross file systems.
  std::string tmpl =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX.tmp")).string();
  // The 4 is the length of ".tmp", which tells mkostemps where the six X end. It writes the chosen
  // letters into tmpl itself.
  const int fd = ::mkostemps(tmpl.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    return fail(error, "cannot create a temporary file beside " + target.string() + ": " +
                           std::strerror(errno));
  }
  const std::string tmp = tmpl;
  auto abandon = [&](const std::string& what) {
    // Saved first, because close and unlink may change errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(error, "cannot " + what + " " + tmp + ": " + why);
  };
  // The new file keeps the old one's permissions; a first file is readable by all, as usual.
  ::fchmod(fd, hadOld ? (old.st_mode & 07777) : 0644);
  if (!step("write")) return interrupted("write");
  size_t done = 0;
  // A write may take fewer bytes than offered: if 6 of 10 are taken, the next call offers the 4
  // from offset 6. Empty data skips the loop and produces an empty file.
  while (done < data.size()) {
    const ssize_t n = writeHook ? writeHook(fd, data.data() + done, data.size() - done)
                                : ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("write");
    }
    if (n == 0) {
      // Zero bytes taken sets no errno, and retrying could loop forever, so it is treated as a
      // full disk.
      errno = ENOSPC;
      return abandon("write");
    }
    done += static_cast<size_t>(n);
  }
  if (!step("fsync")) return interrupted("fsync");
  // The content must reach the disk before the rename; otherwise a power cut could leave the name
  // pointing at a file whose data was never stored.
  if (::fsync(fd) != 0) return abandon("flush");
  if (!step("close")) return interrupted("close");
  // Does not go through abandon, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail(error, "cannot flush " + tmp + ": " + why);
  }
  if (beforeRenameHook && !beforeRenameHook()) return interrupted("the rename");
  if (!step("rename")) return interrupted("the rename");
  // Replaces the target in one step. Once it succeeds the new content is at the name, whatever
  // follows.
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail(error, "cannot replace " + target.string() + ": " + why);
  }
  // The rename itself lives in the folder: flush it too, so it survives a power cut.
  if (!step("fsync-folder")) return interrupted("flushing the folder");
  // Flushing the folder is best effort: the file is already in place, so a folder that cannot be
  // opened does not fail the write.
  const int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Copies the resource file to `dir` only when no regular file is there yet, so the player's own
// copy is never overwritten by the starting one.
bool Files::copyToDocuments(const std::string& name, std::string* error, BaseDir dir) {
  if (exists(name, dir)) return true;
  auto data = read(name, BaseDir::resource);
  if (!data) return fail(error, "cannot read the starting copy of " + name);
  return write(dir, name, *data, error);
}

// Returns true only when the file was moved. False with `error` untouched means there was nothing
// to do; false with a message means the move failed and the source is still to be relied on.
bool Files::moveOver(const std::string& name, BaseDir from, BaseDir to, std::string* error) {
  const fs::path src = path(name, from), dst = path(name, to);
  if (src.empty() || dst.empty()) return fail(error, "refused unsafe file name \"" + name + "\"");
  std::error_code ec;
  // Comparing the paths as text catches equal folders even before they exist; equivalent also
  // catches two spellings of one folder. Anything already at the destination wins and is not
  // replaced.
  if (dir(from) == dir(to) || fs::equivalent(dir(from), dir(to), ec) || present(name, to) ||
      !present(name, from)) {
    return false;
  }
  ReadResult old = readFile(name, from);
  if (!old.ok()) {
    return fail(error,
                old.status == ReadResult::Status::missing ? src.string() + " vanished" : old.error);
  }
  // The source is removed only after the copy has been written and renamed into place, so a
  // failure part way leaves the source whole.
  if (!write(to, name, old.text, error)) return false;
  if (::unlink(src.c_str()) != 0) {
    // Both are whole; the new one is read from now on.
    if (error) *error = "moved, but cannot remove " + src.string() + ": " + std::strerror(errno);
  }
  return true;
}

// Renames the file to the first free numbered name and returns that name: "save.json" with tag
// "bad" becomes "save.json.bad-1", or "save.json.bad-2" if the first is taken. Gives up after 999.
std::optional<std::string> Files::moveAside(const std::string& name, const std::string& tag,
                                            BaseDir dir) {
  const fs::path from = path(name, dir);
  if (from.empty()) return std::nullopt;
  for (int i = 1; i < 1000; ++i) {
    const std::string aside = name + "." + tag + "-" + std::to_string(i);
    const fs::path to = path(aside, dir);
    std::error_code ec;
    if (fs::exists(to, ec)) continue;
    fs::rename(from, to, ec);
    if (ec) return std::nullopt;
    return aside;
  }
  return std::nullopt;
}

// The environment and the password lookup come in as functions, so the choice of folders depends
// on nothing else but the current folder.
Folders defaultFolders(const std::function<const char*(const char*)>& env,
                       const std::function<std::string()>& passwdHome) {
  // Only an absolute XDG value counts; a relative one is to be ignored.
  auto absolute = [&](const char* var) -> fs::path {
    const char* v = env(var);
    if (!v || !*v) return {};
    fs::path p(v);
    return p.is_absolute() ? p : fs::path();
  };
  // HOME comes first; the password entry is consulted only when HOME is unset, empty or relative.
  fs::path home = absolute("HOME");
  if (home.empty()) {
    const std::string pw = passwdHome();
    if (!pw.empty() && fs::path(pw).is_absolute()) home = pw;
  }
  // No home at all (a stripped-down service account): the current folder, as before.
  if (home.empty()) {
    std::error_code ec;
    home = fs::current_path(ec) / "meriwen-data";
    return Folders{home, home, home};
  }
  auto folder = [&](const char* var, const fs::path& fallback) {
    const fs::path base = absolute(var);
    // With a home of /home/u and XDG_DATA_HOME unset, data goes to /home/u/.local/share/meriwen;
    // with XDG_DATA_HOME=/data it goes to /data/meriwen.
    return (base.empty() ? home / fallback : base) / "meriwen";
  };
  return Folders{folder("XDG_DATA_HOME", fs::path(".local") / "share"),
                 folder("XDG_CONFIG_HOME", ".config"), folder("XDG_CACHE_HOME", ".cache")};
}

Folders defaultFolders() {
  return defaultFolders([](const char* var) { return std::getenv(var); },
                        []() -> std::string {
                          std::vector<char> buf(16384);
                          struct passwd pw {};
                          struct passwd* found = nullptr;
                          // A user without an entry is not an error for getpwuid_r: it returns 0
                          // and leaves `found` null, so both are tested.
                          if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 ||
                              !found || !found->pw_dir) {
                            return {};
                          }
                          // pw_dir points into `buf`; converting it to a std::string copies it
                          // before the buffer is destroyed.
                          return found->pw_dir;
                        });
}

fs::path defaultDocumentsDir() { return defaultFolders().data; }

}  // namespace plat
