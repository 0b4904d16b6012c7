// The two directories the game sees: the read-only resource directory (the installed assets)
// and the writable documents directory. Names are plain relative file names: anything that
// could leave its directory ("..", absolute paths) is refused. Writes are atomic: a temporary
// file is written, flushed to disk and renamed over the old one, so an interrupted write
// never leaves a broken file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace plat {

enum class BaseDir { resource, documents };

class Files {
 public:
  Files(std::filesystem::path resourceDir, std::filesystem::path documentsDir);

  const std::filesystem::path& resourceDir() const { return resourceDir_; }
  const std::filesystem::path& documentsDir() const { return documentsDir_; }

  // Full path of a name in a directory, or empty when the name is not a safe relative name.
  std::filesystem::path path(const std::string& name, BaseDir dir) const;
  static bool isSafeName(const std::string& name);

  bool exists(const std::string& name, BaseDir dir) const;
  std::optional<std::string> read(const std::string& name, BaseDir dir) const;
  // Atomic whole-file write into the documents directory. On failure the old file is left
  // whole and `error` (when given) says why.
  bool write(const std::string& name, const std::string& data, std::string* error = nullptr);
  // Copies a resource file to the documents directory when it is not there yet.
  bool copyToDocuments(const std::string& name, std::string* error = nullptr);
  // Moves a documents file aside under a new unused name ("NAME.broken-1", …); returns it.
  std::optional<std::string> moveAside(const std::string& name, const std::string& tag);

  // Test hook: called after the temporary file is complete and before the rename; answering
  // false abandons the write there, as a crash would.
  std::function<bool()> beforeRenameHook;

 private:
  std::filesystem::path resourceDir_, documentsDir_;
};

// The documents directory for a user: $XDG_DATA_HOME/meriwen or ~/.local/share/meriwen.
std::filesystem::path defaultDocumentsDir();

}  // namespace plat
