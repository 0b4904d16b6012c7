// File access and atomic writes.
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

std::optional<std::string> Files::read(const std::string& name, BaseDir dir) const {
  const fs::path p = path(name, dir);
  if (p.empty()) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

namespace {
bool fail(std::string* error, const std::string& msg) {
  if (error) *error = msg;
  return false;
}
}  // namespace

bool Files::write(const std::string& name, const std::string& data, std::string* error) {
  const fs::path target = path(name, BaseDir::documents);
  if (target.empty()) return fail(error, "refused unsafe file name \"" + name + "\"");
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  const fs::path tmp = target.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(error, "cannot create " + tmp.string() + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail(error, "cannot write " + tmp.string() + ": " + why);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail(error, "cannot flush " + tmp.string() + ": " + why);
  }
  if (beforeRenameHook && !beforeRenameHook()) {
    return fail(error, "write of " + target.string() + " interrupted before the rename");
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail(error, "cannot replace " + target.string() + ": " + why);
  }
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
