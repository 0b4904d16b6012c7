// Saving when the documents folder misbehaves: read-only, full, removed while running; files
// that are there but cannot be read; a damaged file with no room to move it aside; links,
// FIFOs and left-overs where the save files or their temporary files go; and a kill -9 at
// every step of a save. Progress and settings are never lost or overwritten, the reason is
// logged once, and the player is told once.
//
// Run as root (as CI is), the read-only and full folders are real: a read-only bind mount and
// a small tmpfs, in a mount namespace of this test's own process. Otherwise the read-only
// folder is a folder without write permission and the full disk is an injected write error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/gameconfig.h"
#include "app/progressfile.h"
#include "modules/game.h"
#include "support.h"

using namespace meriwen;
namespace fs = std::filesystem;

namespace {

// Each test puts the documents folder into a bad state, runs a game on it, wins levels or changes
// settings, then compares what the session holds with the bytes on disk, the log and the alert.
// The fixture owns the folder, the runtime and the game, and boot() stands for a program start.
// Faults come from the system (mounts, odd file types, a killed child) or from hooks on the
// runtime's files. Hooks must be set after boot(), because it replaces the runtime they belong to.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// [SECTION] real faults where the machine allows them

bool ownMounts() {
  // The static makes this run once per process, and later calls get the same answer. The namespace
  // comes first, then every mount in it is made private; without that second step, later mounts
  // could spread back to the namespace the process came from.
  static const bool ok = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok;
}

// Unmounts `at` when it goes out of scope; an empty path means nothing was mounted. In the tests
// it is a local of the test body, so it goes before the fixture's game does, and the lazy unmount
// works even if something below is still open.
struct Mount {
  fs::path at;
  ~Mount() {
    if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
  }
};

// Makes `p` read-only for this process: a read-only bind mount as root, else no write bit.
bool makeReadOnly(const fs::path& p, Mount& m) {
  // Root ignores the permission bits, so this way serves other users only. It leaves `m` empty;
  // the fixture's destructor gives the write bit back.
  if (::geteuid() != 0) return ::chmod(p.c_str(), 0555) == 0;
  if (!ownMounts() || ::mount(p.c_str(), p.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  // Recorded before the remount, so that a bind mount that cannot be made read-only is still
  // undone.
  m.at = p;
  // A plain bind mount ignores the read-only flag, so it takes this second call to set it.
  return ::mount(nullptr, p.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Covers `p` with an empty file system of 64 KiB, which hides whatever the folder held. It
// therefore has to be mounted before the game writes its files.
bool mountSmallTmpfs(const fs::path& p, Mount& m) {
  if (!ownMounts() || ::mount("tmpfs", p.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
  m.at = p;
  return true;
}

// Fills the disk under `p` to the last byte.
void fill(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string block(4096, 'x');
  // Whole blocks go first for speed, until write() fails; the single bytes below then take up room
  // too small for a block.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

}  // namespace

// [SECTION] the fixture: a game on a documents folder of its own

class SaveFaults : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  fs::path docs = dir.path() / "docs";
  fs::path progressFile = docs / "levels.json";
  fs::path settingsFile = docs / "settings.json";
  std::unique_ptr<plat::Runtime> rt;
  std::unique_ptr<Game> game;
  double longestFrameMs_ = 0;

  SaveFaults() { fs::create_directories(docs); }
  ~SaveFaults() override {
    game.reset();
    rt.reset();
    ::chmod(docs.c_str(), 0755);
  }
  void TearDown() override {
    if (rt) longestFrameMs_ = std::max(longestFrameMs_, rt->longestFrameMs());
    testing_support::recordLongestFrame(longestFrameMs_);
  }
  // A program start on the folder.
  void boot() {
    game.reset();
    if (rt) longestFrameMs_ = std::max(longestFrameMs_, rt->longestFrameMs());
    rt = testing_support::makeRuntime(docs);
    game = std::make_unique<Game>(*rt, GameOptions{});
  }
  GameConfig& gc() { return *game->gameconfig; }
  CompletionResult win(const std::string& level, long score) {
    return gc().UpdateLevelCompletion("1", level, score);
  }
  ProgressEntry entry(const std::string& level) { return gc().openLevelMenuStats()["1"][level]; }
  int logged(const std::string& needle) const {
    int n = 0;
    for (const auto& l : rt->log.lines()) n += l.find(needle) != std::string::npos;
    return n;
  }
  // The player's own file: level 5 of mode 1 won with 900, level 6 unlocked.
  std::string storePlayed() {
    LevelProgress t = progress::makeStarting(5, 60);
    t["1"]["5"] = {900, "T"};
    t["1"]["6"] = {0, "T"};
    const std::string text = progress::encode(t);
    spit(progressFile, text);
    return text;
  }
  // The one notice to the player: open once, answered.
  void expectOneNotice() {
    ASSERT_TRUE(rt->alerts.isOpen());
    EXPECT_EQ(rt->alerts.title(), "Notification");
    EXPECT_EQ(rt->alerts.message(),
              "Your progress cannot be saved. It is kept until you close the game.");
    EXPECT_EQ(rt->alerts.buttons(), std::vector<std::string>{"OK"});
    rt->alerts.answer(1);
    EXPECT_FALSE(rt->alerts.isOpen());
  }
  std::vector<std::string> aside() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(docs)) {
      const std::string n = e.path().filename().string();
      if (n.find(".broken-") != std::string::npos || n.find(".tmp") != std::string::npos) {
        out.push_back(n);
      }
    }
    return out;
  }
};

// [SECTION] a read-only, full or vanished folder

TEST_F(SaveFaults, AReadOnlyFolderOnAFirstRunKeepsWhatThePlayerWinsForTheSession) {
  Mount m;
  if (!makeReadOnly(docs, m)) GTEST_SKIP() << "cannot make a read-only folder here";
  boot();
  EXPECT_EQ(gc().openLevelMenuStats(), progress::makeStarting(5, 60));
  EXPECT_EQ(win("1", 500).hiscore, "T");
  EXPECT_EQ(entry("1").score, 500);
  EXPECT_EQ(entry("2").unlocked, "T") << "the won level's successor opens";
  EXPECT_EQ(win("2", 300).hiscore, "T");
  for (int i = 0; i < 5; ++i) gc().getGamelevels();
  EXPECT_EQ(entry("3").unlocked, "T");
  EXPECT_TRUE(gc().progressInMemoryOnly());
  EXPECT_EQ(logged("cannot save the progress"), 1) << "said once, not at every question";
  expectOneNotice();

  // The settings: the choice holds for the session, the error is said once.
  gc().openSettings();
  for (meriwen::Switch state : {meriwen::Switch::off, meriwen::Switch::on, meriwen::Switch::off}) {
    gc().getAppConfig().soundstate = state;
    gc().saveSettings();
  }
  EXPECT_EQ(gc().getAppConfig().soundstate, meriwen::Switch::off);
  EXPECT_EQ(logged("cannot save the settings"), 1);
  win("3", 100);
  EXPECT_FALSE(rt->alerts.isOpen()) << "one notice a session";
  EXPECT_TRUE(fs::is_empty(docs));
}

TEST_F(SaveFaults, AReadOnlyFolderWithTheFileReadsItAndLeavesItAlone) {
  // The file has to be stored while the folder can still be written.
  const std::string before = storePlayed();
  Mount m;
  if (!makeReadOnly(docs, m)) GTEST_SKIP() << "cannot make a read-only folder here";
  boot();
  EXPECT_EQ(entry("5").score, 900);
  // Level 6 is stored as unlocked with score 0, so this win changes two entries in memory: 6 gets
  // 250 and 7 opens.
  win("6", 250);
  EXPECT_EQ(entry("6").score, 250);
  EXPECT_EQ(entry("7").unlocked, "T");
  EXPECT_EQ(entry("5").score, 900) << "what the file held is still there";
  EXPECT_EQ(slurp(progressFile), before);
  expectOneNotice();
}

struct FullDisk {
  const char* name;
  bool realTmpfs;
};
void PrintTo(const FullDisk& c, std::ostream* os) { *os << c.name; }

class FullFolder : public SaveFaults, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(FullFolder, KeepsProgressAndSavesItAllOnceThereIsRoomAgain) {
  Mount m;
  bool full = false;
  if (GetParam().realTmpfs) {
    if (!mountSmallTmpfs(docs, m)) GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  boot();
  gc().openSettings();
  win("1", 500);
  const std::string before = slurp(progressFile);
  if (GetParam().realTmpfs) {
    fill(docs / "filler");
  } else {
    rt->files.writeHook = [&full](int fd, const char* data, size_t n) -> long {
      if (!full) return ::write(fd, data, n);
      errno = ENOSPC;
      return -1;
    };
    full = true;
  }
  EXPECT_EQ(win("2", 700).hiscore, "T");
  EXPECT_EQ(entry("2").score, 700);
  EXPECT_EQ(entry("3").unlocked, "T");
  EXPECT_EQ(slurp(progressFile), before) << "the old file stays whole";
  EXPECT_EQ(logged("No space left on device"), 1) << rt->log.lines().back();
  expectOneNotice();
  gc().getAppConfig().hintstate = meriwen::Switch::off;
  gc().saveSettings();
  EXPECT_EQ(nlohmann::json::parse(slurp(settingsFile))["hintstate"], "on");
  EXPECT_EQ(logged("cannot save the settings"), 1) << "the settings' failed save is said too";

  // Room again: the next change saves everything the session kept.
  fs::remove(docs / "filler");
  full = false;
  win("3", 100);
  EXPECT_FALSE(gc().progressInMemoryOnly());
  auto onDisk = progress::decode(slurp(progressFile), progress::makeStarting(5, 60), nullptr);
  ASSERT_TRUE(onDisk);
  EXPECT_EQ((*onDisk)["1"]["1"].score, 500);
  EXPECT_EQ((*onDisk)["1"]["2"].score, 700);
  EXPECT_EQ((*onDisk)["1"]["3"].score, 100);
  gc().saveSettings();
  EXPECT_EQ(nlohmann::json::parse(slurp(settingsFile))["hintstate"], "off");
  EXPECT_TRUE(aside().empty()) << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Disk, FullFolder,
                         ::testing::Values(FullDisk{"SmallTmpfs", true},
                                           FullDisk{"InjectedWriteError", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFaults, AFolderRemovedWhileRunningIsMadeAgainAtTheNextSave) {
  boot();
  gc().openSettings();
  win("1", 500);
  fs::remove_all(docs);
  win("2", 700);
  EXPECT_EQ(entry("2").score, 700);
  EXPECT_TRUE(fs::exists(progressFile));
  gc().getAppConfig().musicstate = meriwen::Switch::off;
  gc().saveSettings();
  EXPECT_EQ(nlohmann::json::parse(slurp(settingsFile))["musicstate"], "off");
  EXPECT_FALSE(rt->alerts.isOpen());
}

// [SECTION] files that are there but cannot be read

struct Unreadable {
  const char* name;
  int injected;  // errno given to the read, or 0 for a folder in the file's place
  const char* said;
};
void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.name; }

class UnreadableFile : public SaveFaults, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableFile, IsLeftWhereItIsAndNeverWrittenOver) {
  std::string before;
  if (GetParam().injected) {
    before = storePlayed();
  } else {
    // A real folder under the file's name makes the read fail without any hook.
    fs::create_directory(progressFile);
  }
  boot();
  const int injected = GetParam().injected;
  // Set after boot() and before the first question about the progress, so that the first read
  // already fails. It returns the errno to report, or 0 to let the read go ahead; in the folder
  // case it is always 0.
  rt->files.readHook = [injected](const fs::path& p) {
    return p.filename() == "levels.json" ? injected : 0;
  };
  EXPECT_EQ(gc().openLevelMenuStats(), progress::makeStarting(5, 60));
  win("1", 500);
  EXPECT_EQ(entry("2").unlocked, "T");
  for (int i = 0; i < 3; ++i) gc().getGamelevels();
  EXPECT_EQ(logged(GetParam().said), 1);
  EXPECT_TRUE(aside().empty()) << "not moved aside: its content is not known to be bad";
  if (injected) {
    EXPECT_EQ(slurp(progressFile), before);
  } else {
    EXPECT_TRUE(fs::is_directory(progressFile));
  }
  expectOneNotice();
}

INSTANTIATE_TEST_SUITE_P(
    Progress, UnreadableFile,
    ::testing::Values(Unreadable{"PermissionDenied", EACCES, "Permission denied"},
                      Unreadable{"InputOutputError", EIO, "Input/output error"},
                      Unreadable{"AFolderInItsPlace", 0, "is a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFaults, AnUnreadableSettingsFileIsLeftAloneAndTheSessionUsesTheDefaults) {
  spit(settingsFile, R"({"soundstate": "off", "mine": [1, 2]})");
  boot();
  rt->files.readHook = [](const fs::path& p) { return p.filename() == "settings.json" ? EIO : 0; };
  gc().openSettings();
  EXPECT_EQ(gc().getAppConfig().soundstate, meriwen::Switch::on);
  gc().getAppConfig().musicstate = meriwen::Switch::off;
  gc().saveSettings();
  gc().saveSettings();
  EXPECT_EQ(slurp(settingsFile), R"({"soundstate": "off", "mine": [1, 2]})");
  EXPECT_EQ(logged("cannot save the settings"), 1);
  EXPECT_TRUE(aside().empty());
  EXPECT_EQ(gc().getAppConfig().musicstate, meriwen::Switch::off);
}

// The notice names what cannot be saved: the settings alone, and then, when the progress cannot
// be saved either, both (a progress that cannot be saved is always said).
TEST_F(SaveFaults, TheNoticeNamesWhatCannotBeSaved) {
  spit(settingsFile, R"({"soundstate": "off"})");
  boot();
  std::set<std::string> unreadable{"settings.json"};
  rt->files.readHook = [&unreadable](const fs::path& p) {
    return unreadable.count(p.filename().string()) ? EIO : 0;
  };
  gc().openSettings();
  gc().saveSettings();
  ASSERT_TRUE(rt->alerts.isOpen());
  EXPECT_EQ(rt->alerts.message(),
            "Your settings cannot be saved. They are kept until you close the game.");
  rt->alerts.answer(1);
  gc().saveSettings();
  EXPECT_FALSE(rt->alerts.isOpen()) << "said once";
  unreadable.insert("levels.json");
  gc().openLevelMenuStats();
  win("1", 500);
  ASSERT_TRUE(rt->alerts.isOpen());
  EXPECT_EQ(rt->alerts.message(),
            "Your progress and settings cannot be saved. They are kept until you close the game.");
  rt->alerts.answer(1);
  win("2", 500);
  EXPECT_FALSE(rt->alerts.isOpen()) << "said once";
}

TEST_F(SaveFaults, ADamagedFileWithNoRoomLeftAsideIsNeverOverwritten) {
  // Mode 1 is complete and mode 2 breaks off, so the text as a whole is not valid JSON, yet level
  // 5 can be recovered from it.
  spit(progressFile, R"({"1": {"5": {"score": 900, "unlocked": "T"}}, "2": {{{)");
  // Takes every name from .broken-1 to .broken-999, which leaves the game no number to move the
  // damaged file to.
  for (int i = 1; i <= 999; ++i) spit(docs / ("levels.json.broken-" + std::to_string(i)), "x");
  boot();
  EXPECT_EQ(entry("5").score, 900) << "what can be read is recovered";
  win("6", 100);
  EXPECT_EQ(entry("6").score, 100);
  EXPECT_EQ(slurp(progressFile), R"({"1": {"5": {"score": 900, "unlocked": "T"}}, "2": {{{)");
  EXPECT_EQ(logged("cannot be moved aside"), 1);
  expectOneNotice();
}

// [SECTION] links, FIFOs and left-overs

TEST_F(SaveFaults, APlantedOrLeftOverTemporaryNameNeitherLeaksNorBlocksASave) {
  boot();
  gc().openLevelMenuStats();
  const fs::path outside = dir.path() / "outside.txt";
  spit(outside, "not yours");
  fs::create_symlink(outside, docs / "levels.json.tmp");
  fs::create_directory(docs / "settings.json.tmp");
  spit(docs / ".levels.json.AAAAAA.tmp", "left by a crash");
  win("1", 500);
  gc().openSettings();
  gc().getAppConfig().soundstate = meriwen::Switch::off;
  gc().saveSettings();
  EXPECT_EQ(slurp(outside), "not yours");
  EXPECT_EQ(entry("1").score, 500);
  EXPECT_FALSE(gc().progressInMemoryOnly());
  EXPECT_EQ(nlohmann::json::parse(slurp(settingsFile))["soundstate"], "off");
  EXPECT_FALSE(rt->alerts.isOpen());
}

// At start the temporary files of interrupted saves go: our own regular files, untouched for a
// minute. A fresh one (another game sharing the folder may be writing it), a link or a folder of
// that name, and names of other patterns stay.
TEST_F(SaveFaults, AStartRemovesOnlyOurOwnStaleTemporaryFiles) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  auto plant = [&](const std::string& name, bool stale) {
    spit(docs / name, "left by a crash");
    if (stale) fs::last_write_time(docs / name, old);
  };
  plant(".levels.json.Ab3dE9.tmp", true);
  plant(".settings.json.QWERTY.tmp", true);
  plant(".levels.json.zzzzzz.tmp", false);  // being written now
  plant("levels.json.tmp", true);
  plant(".levels.json.ab.tmp", true);
  plant(".levels.json.ab-d_f.tmp", true);
  plant("notes.txt", true);
  const fs::path outside = dir.path() / "outside.txt";
  spit(outside, "not yours");
  fs::create_symlink(outside, docs / ".levels.json.LINKED.tmp");
  fs::create_directory(docs / ".settings.json.FOLDER.tmp");
  boot();
  game->main();
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(docs)) left.insert(e.path().filename().string());
  EXPECT_EQ(left,
            (std::set<std::string>{".levels.json.zzzzzz.tmp", "levels.json.tmp",
                                   ".levels.json.ab.tmp", ".levels.json.ab-d_f.tmp", "notes.txt",
                                   ".levels.json.LINKED.tmp", ".settings.json.FOLDER.tmp"}));
  EXPECT_EQ(slurp(outside), "not yours");
  EXPECT_EQ(logged("removed 2 temporary files left by an interrupted save"), 1);
}

struct OddFile {
  const char* name;
  const char* said;
};
void PrintTo(const OddFile& c, std::ostream* os) { *os << c.name; }

class OddSaveFile : public SaveFaults, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddSaveFile, IsReportedAndLeftInPlace) {
  const std::string kind = GetParam().name;
  if (kind == "DanglingLink") {
    // The target does not exist: a save that wrote through the link would create it, which the
    // last check on "nowhere" would catch.
    fs::create_symlink(dir.path() / "nowhere", progressFile);
  } else {
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(progressFile.c_str(), 0644), 0);
  }
  boot();
  gc().openLevelMenuStats();  // must not hang on the FIFO
  win("1", 500);
  EXPECT_EQ(entry("2").unlocked, "T");
  EXPECT_EQ(logged(GetParam().said), 1) << rt->log.lines().back();
  if (kind == "DanglingLink") {
    EXPECT_TRUE(fs::is_symlink(progressFile));
    EXPECT_EQ(fs::read_symlink(progressFile), dir.path() / "nowhere");
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
  } else {
    EXPECT_TRUE(fs::is_fifo(progressFile));
  }
  expectOneNotice();
}

INSTANTIATE_TEST_SUITE_P(AtTheSaveFile, OddSaveFile,
                         ::testing::Values(OddFile{"DanglingLink", "is a symbolic link"},
                                           OddFile{"Fifo", "is a FIFO"}),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] a kill -9 at every step of a save

struct KillAt {
  const char* file;  // "progress" or "settings"
  const char* step;
  bool renamed;  // the step comes after the rename: the new content is in place
};
void PrintTo(const KillAt& c, std::ostream* os) { *os << c.file << " " << c.step; }

class KillDuringASave : public SaveFaults, public ::testing::WithParamInterface<KillAt> {};

TEST_P(KillDuringASave, LeavesTheOldOrTheNewFileWhole) {
  const KillAt& k = GetParam();
  const bool progressSave = std::string(k.file) == "progress";
  boot();
  gc().openLevelMenuStats();
  gc().openSettings();
  game.reset();
  rt.reset();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto crt = testing_support::makeRuntime(docs);
    Game cgame(*crt, GameOptions{});
    const std::string step = k.step;
    crt->files.stepHook = [step](const std::string& s) {
      if (s == step) ::raise(SIGKILL);
      return true;
    };
    if (progressSave) {
      cgame.gameconfig->UpdateLevelCompletion("1", "1", 500);
    } else {
      cgame.gameconfig->openSettings();
      cgame.gameconfig->getAppConfig().soundstate = meriwen::Switch::off;
      cgame.gameconfig->saveSettings();
    }
    ::_exit(3);  // the kill never came
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  boot();
  if (progressSave) {
    std::vector<std::string> problems;
    auto t = progress::decode(slurp(progressFile), progress::makeStarting(5, 60), &problems);
    ASSERT_TRUE(t) << "the file is whole";
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ((*t)["1"]["1"].score, k.renamed ? 500 : 0);
    win("2", 700);
    EXPECT_EQ(entry("2").score, 700) << "a left-over temporary file blocks nothing";
  } else {
    const auto j = nlohmann::json::parse(slurp(settingsFile));
    EXPECT_EQ(j["soundstate"], k.renamed ? "off" : "on");
    gc().openSettings();
    gc().getAppConfig().hintstate = meriwen::Switch::off;
    gc().saveSettings();
    EXPECT_EQ(nlohmann::json::parse(slurp(settingsFile))["hintstate"], "off");
  }
  for (const auto& n : aside()) EXPECT_EQ(n.find(".broken-"), std::string::npos) << n;
  EXPECT_FALSE(rt->alerts.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KillDuringASave,
    ::testing::Values(KillAt{"progress", "create", false}, KillAt{"progress", "write", false},
                      KillAt{"progress", "fsync", false}, KillAt{"progress", "close", false},
                      KillAt{"progress", "rename", false}, KillAt{"progress", "fsync-folder", true},
                      KillAt{"settings", "create", false}, KillAt{"settings", "write", false},
                      KillAt{"settings", "fsync", false}, KillAt{"settings", "close", false},
                      KillAt{"settings", "rename", false},
                      KillAt{"settings", "fsync-folder", true}),
    [](const auto& info) {
      std::string step = info.param.step;
      // Test names may not contain a dash: "fsync-folder" of the progress becomes
      // "progress_fsyncfolder".
      std::erase(step, '-');
      return std::string(info.param.file) + "_" + step;
    });

// [SECTION] saves until killed, for the reliability run's kill loop

// Not a test of its own: `make faults` (tools/faults/faults.py) runs it in the folder
// MERIWEN_SAVELOOP_DIR with every flush held open, kills it at a random moment and then reads
// what it left. Each save says on standard output what it completed ("progress S" once the
// level is saved with score S, "settings on|off"), so the run knows which content must be there.
TEST(SaveLoop, DISABLED_SavesUntilKilled) {
  const char* dir = std::getenv("MERIWEN_SAVELOOP_DIR");
  if (dir == nullptr) GTEST_SKIP() << "run by make faults, with MERIWEN_SAVELOOP_DIR";
  auto rt = testing_support::makeRuntime(dir);
  Game game(*rt, GameOptions{});
  GameConfig& gc = *game.gameconfig;
  gc.openSettings();
  long score = gc.openLevelMenuStats()["1"]["1"].score;
  for (;;) {
    score += 10;
    gc.UpdateLevelCompletion("1", "1", score);
    std::printf("progress %ld\n", score);
    std::fflush(stdout);
    AppConfig& cfg = gc.getAppConfig();
    cfg.soundstate = flipped(cfg.soundstate);
    gc.saveSettings();
    std::printf("settings %s\n", std::string(textof(cfg.soundstate)).c_str());
    std::fflush(stdout);
  }
}

// [SECTION] JSON nested too deep

TEST_F(SaveFaults, ASettingsFileNestedTooDeepIsKeptAsideWithItsReason) {
  spit(settingsFile, R"({"soundstate": "off", "x": )" + std::string(100000, '[') +
                         std::string(100000, ']') + "}");
  boot();
  gc().openSettings();
  EXPECT_EQ(gc().getAppConfig().soundstate, meriwen::Switch::on);
  EXPECT_EQ(logged("nests deeper than 64 levels"), 1);
  EXPECT_TRUE(fs::exists(docs / "settings.json.broken-1"));
  gc().saveSettings();  // writes a fresh file, no deep value to walk
  EXPECT_EQ(nlohmann::json::parse(slurp(settingsFile))["soundstate"], "on");

  std::string why;
  const fs::path overlay = dir.path() / "deep.json";
  spit(overlay, std::string(5000, '{'));
  EXPECT_FALSE(gc().loadOverlayFile(overlay.string(), &why));
  EXPECT_EQ(why, "it nests deeper than 64 levels");

  // A file past the cap is refused unread, with its size.
  spit(overlay, "{\"hintdelay\": 100, \"pad\": \"" + std::string(2 << 20, 'x') + "\"}");
  EXPECT_FALSE(gc().loadOverlayFile(overlay.string(), &why));
  EXPECT_EQ(why, "it is 2097181 bytes, more than the 1048576 (1 MB) a configuration file may hold");
  EXPECT_EQ(gc().getAppConfig().hintdelay, 5000);
}
