// The folders the game sees: the read-only resource directory (the installed assets) and the
// writable ones, after the XDG base directories: the documents (data) folder for progress, the
// config folder for settings and the cache folder for downloads. Given one folder only, all
// three are that folder. Names are plain relative file names: anything that
// could leave its directory ("..", absolute paths) is refused. Writes are atomic: a temporary
// file of a unique name is created beside the target (never through a link), written,
// flushed to disk and renamed over the old one, and the folder is flushed, so an interrupted
// write never leaves a broken file. Only regular files are read or replaced: a link, a FIFO
// or a folder where a file should be is reported and left alone.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace plat {

enum class BaseDir { resource, documents, config, cache };

// What reading a file found: its text, no file at all, or a file that is there but cannot be
// read (permissions, an I/O error, not a regular file, too large) — which is not the same as
// a file whose content is bad, and must not be treated as one.
struct ReadResult {
  enum class Status { ok, missing, unreadable };
  Status status = Status::missing;
  std::string text;   // the content when `ok`
  std::string error;  // why, when `unreadable`
  bool ok() const { return status == Status::ok; }
};

class Files {
 public:
  // An empty `configDir` or `cacheDir` is the documents directory.
  Files(std::filesystem::path resourceDir, std::filesystem::path documentsDir,
        std::filesystem::path configDir = {}, std::filesystem::path cacheDir = {});

  const std::filesystem::path& resourceDir() const { return resourceDir_; }
  const std::filesystem::path& documentsDir() const { return documentsDir_; }
  const std::filesystem::path& dir(BaseDir dir) const;

  // Full path of a name in a directory, or empty when the name is not a safe relative name.
  std::filesystem::path path(const std::string& name, BaseDir dir) const;
  static bool isSafeName(const std::string& name);

  // A regular file (through links) of that name.
  bool exists(const std::string& name, BaseDir dir) const;
  // Anything at all at that name: a file, a folder, a link, even a dangling one.
  bool present(const std::string& name, BaseDir dir) const;
  std::optional<std::string> read(const std::string& name, BaseDir dir) const;
  ReadResult readFile(const std::string& name, BaseDir dir) const;
  // The largest file `read` takes (the game's own files are far smaller).
  static constexpr size_t kMaxReadBytes = 64 << 20;
  // Atomic whole-file write into the documents directory. On failure the old file is left
  // whole and `error` (when given) says why.
  bool write(const std::string& name, const std::string& data, std::string* error = nullptr) {
    return write(BaseDir::documents, name, data, error);
  }
  // The same into another writable folder (never the resource directory).
  bool write(BaseDir dir, const std::string& name, const std::string& data,
             std::string* error = nullptr);
  // Copies a resource file to the documents directory (or `dir`) when it is not there yet.
  bool copyToDocuments(const std::string& name, std::string* error = nullptr,
                       BaseDir dir = BaseDir::documents);
  // Moves a documents file (or one in `dir`) aside under a new unused name ("NAME.broken-1",
  // …); returns it.
  std::optional<std::string> moveAside(const std::string& name, const std::string& tag,
                                       BaseDir dir = BaseDir::documents);
  // Moves a file from one writable folder to another, once: only when `to` has none of that
  // name and `from` has one. The copy is written whole first, then the old file removed.
  // Answers whether a file was moved; on failure both stay as they were and `error` says why.
  bool moveOver(const std::string& name, BaseDir from, BaseDir to, std::string* error = nullptr);
  // Removes the temporary files that interrupted writes left in the writable folders: regular
  // files named as `write` names them (".NAME.XXXXXX.tmp") and untouched for `olderThanSeconds`,
  // so the writes of a second game sharing the folder are left alone. Returns how many went.
  int removeStaleTemporaries(double olderThanSeconds = 60);
  // Whether a file name is one `write` gives its temporary files.
  static bool isTemporaryName(const std::string& name);

  // Test hooks. `stepHook` is called before each step of a write ("create", "write", "fsync",
  // "close", "rename", "fsync-folder") and `beforeRenameHook` after the temporary file is
  // complete; answering false abandons the write there, as a crash would.
  std::function<bool(const std::string& step)> stepHook;
  std::function<bool()> beforeRenameHook;
  // Test hook: an errno that reading a file fails with (EACCES, EIO, …), or 0 to read it.
  std::function<int(const std::filesystem::path&)> readHook;
  // Test hook: replaces the system's write(2), to give it errors such as a full disk.
  std::function<long(int fd, const char* data, size_t size)> writeHook;

 private:
  int removeStaleIn(std::filesystem::directory_iterator it, std::filesystem::file_time_type now,
                    double olderThanSeconds);
  std::filesystem::path resourceDir_, documentsDir_, configDir_, cacheDir_;
};

// The player's writable folders, after the XDG base directories: $XDG_DATA_HOME/meriwen
// (~/.local/share/meriwen), $XDG_CONFIG_HOME/meriwen (~/.config/meriwen) and
// $XDG_CACHE_HOME/meriwen (~/.cache/meriwen). A relative XDG value is ignored, as the
// standard says; without HOME the home folder is the user's passwd entry's.
struct Folders {
  std::filesystem::path data, config, cache;
};
// `env` reads the environment (tests give their own); `passwdHome` the passwd entry's home.
Folders defaultFolders(const std::function<const char*(const char*)>& env,
                       const std::function<std::string()>& passwdHome);
Folders defaultFolders();
// The documents directory for a user: the data folder above.
std::filesystem::path defaultDocumentsDir();

}  // namespace plat
