// File access and atomic writes.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plat {

namespace fs = std::filesystem;

Files::Files(fs::path resourceDir, fs::path documentsDir)
    : resourceDir_(std::move(resourceDir)), documentsDir_(std::move(documentsDir)) {}

bool Files::isSafeName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  const fs::path p(name);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p) {
    const std::string s = part.string();
    if (s == ".." || s == "." || s.empty()) return false;
  }
  return true;
}

fs::path Files::path(const std::string& name, BaseDir dir) const {
  if (!isSafeName(name)) return {};
  return (dir == BaseDir::resource ? resourceDir_ : documentsDir_) / name;
}

bool Files::exists(const std::string& name, BaseDir dir) const {
  const fs::path p = path(name, dir);
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

bool Files::present(const std::string& name, BaseDir dir) const {
  const fs::path p = path(name, dir);
  struct stat st {};
  return !p.empty() && (::lstat(p.c_str(), &st) == 0 || errno != ENOENT);
}

std::optional<std::string> Files::read(const std::string& name, BaseDir dir) const {
  ReadResult r = readFile(name, dir);
  if (!r.ok()) return std::nullopt;
  return std::move(r.text);
}

namespace {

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
  auto unreadable = [&](const std::string& why) {
    ::close(fd);
    r.status = ReadResult::Status::unreadable;
    r.error = why;
    r.text.clear();
    return r;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    return unreadable("cannot look at " + p.string() + ": " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return unreadable(p.string() + " is " + kindOf(st.st_mode));
  if (static_cast<unsigned long long>(st.st_size) > kMaxReadBytes) {
    return unreadable(p.string() + " is too large (" + std::to_string(st.st_size) + " bytes)");
  }
  r.text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return unreadable("cannot read " + p.string() + ": " + std::strerror(errno));
    }
    if (n == 0) break;
    if (r.text.size() + static_cast<size_t>(n) > kMaxReadBytes) {
      return unreadable(p.string() + " is too large");
    }
    r.text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  r.status = ReadResult::Status::ok;
  return r;
}

bool Files::isTemporaryName(const std::string& name) {
  // "." + a name + "." + six letters or digits (mkstemp's) + ".tmp"
  constexpr size_t kSuffix = 1 + 6 + 4;
  if (name.size() < 1 + 1 + kSuffix || name[0] != '.') return false;
  if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  const size_t dot = name.size() - kSuffix;
  if (name[dot] != '.') return false;
  for (size_t i = dot + 1; i < dot + 7; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

int Files::removeStaleTemporaries(double olderThanSeconds) {
  std::error_code ec;
  fs::directory_iterator it(documentsDir_, ec);
  if (ec) return 0;
  const auto now = fs::file_time_type::clock::now();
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
    if (std::chrono::duration<double>(now - modified).count() < olderThanSeconds) continue;
    if (::unlink(p.c_str()) == 0) ++removed;
  }
  return removed;
}

bool Files::write(const std::string& name, const std::string& data, std::string* error) {
  const fs::path target = path(name, BaseDir::documents);
  if (target.empty()) return fail(error, "refused unsafe file name \"" + name + "\"");
  auto step = [this](const char* s) { return !stepHook || stepHook(s); };
  auto interrupted = [&](const char* s) {
    return fail(error, "write of " + target.string() + " interrupted before " + s);
  };
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // Only a regular file is replaced: a link (even a dangling one), a FIFO or a folder at the
  // name is somebody's doing and is reported, not silently swapped for our file.
  struct stat old {};
  const bool hadOld = ::lstat(target.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) {
    return fail(error, target.string() + " is " + kindOf(old.st_mode) +
                           ", not a regular file; it was left as it is and nothing was saved");
  }
  if (!hadOld && errno != ENOENT) {
    return fail(error, "cannot look at " + target.string() + ": " + std::strerror(errno));
  }

  // A temporary file of a fresh unique name, created here and now (O_EXCL, never through a
  // link): a planted or left-over file or folder of any name cannot be written through.
  if (!step("create")) return interrupted("create");
  std::string tmpl =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX.tmp")).string();
  const int fd = ::mkostemps(tmpl.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    return fail(error, "cannot create a temporary file beside " + target.string() + ": " +
                           std::strerror(errno));
  }
  const std::string tmp = tmpl;
  auto abandon = [&](const std::string& what) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(error, "cannot " + what + " " + tmp + ": " + why);
  };
  // The new file keeps the old one's permissions; a first file is readable by all, as usual.
  ::fchmod(fd, hadOld ? (old.st_mode & 07777) : 0644);
  if (!step("write")) return interrupted("write");
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = writeHook ? writeHook(fd, data.data() + done, data.size() - done)
                                : ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("write");
    }
    if (n == 0) {
      errno = ENOSPC;
      return abandon("write");
    }
    done += static_cast<size_t>(n);
  }
  if (!step("fsync")) return interrupted("fsync");
  if (::fsync(fd) != 0) return abandon("flush");
  if (!step("close")) return interrupted("close");
  if (::close(fd) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail(error, "cannot flush " + tmp + ": " + why);
  }
  if (beforeRenameHook && !beforeRenameHook()) return interrupted("the rename");
  if (!step("rename")) return interrupted("the rename");
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail(error, "cannot replace " + target.string() + ": " + why);
  }
  // The rename itself lives in the folder: flush it too, so it survives a power cut.
  if (!step("fsync-folder")) return interrupted("flushing the folder");
  const int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool Files::copyToDocuments(const std::string& name, std::string* error) {
  if (exists(name, BaseDir::documents)) return true;
  auto data = read(name, BaseDir::resource);
  if (!data) return fail(error, "cannot read the starting copy of " + name);
  return write(name, *data, error);
}

std::optional<std::string> Files::moveAside(const std::string& name, const std::string& tag) {
  const fs::path from = path(name, BaseDir::documents);
  if (from.empty()) return std::nullopt;
  for (int i = 1; i < 1000; ++i) {
    const std::string aside = name + "." + tag + "-" + std::to_string(i);
    const fs::path to = path(aside, BaseDir::documents);
    std::error_code ec;
    if (fs::exists(to, ec)) continue;
    fs::rename(from, to, ec);
    if (ec) return std::nullopt;
    return aside;
  }
  return std::nullopt;
}

fs::path defaultDocumentsDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "meriwen";
  if (const char* h = std::getenv("HOME"); h && *h) {
    return fs::path(h) / ".local" / "share" / "meriwen";
  }
  return fs::current_path() / "meriwen-data";
}

}  // namespace plat
