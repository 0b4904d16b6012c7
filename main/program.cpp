// Program entry: reads the command line and runs the game in a window, or headless from a
// scenario script.
//
//   meriwen [--level MODE LEVEL] [--seed N] [--documents DIR] [--resources DIR] [--config FILE]
//   meriwen --headless --script FILE|- [--scale S] [same options]
//   meriwen --replay FILE                         a recorded game, at normal speed in the window
//   meriwen --headless --replay FILE [--script FILE|-]   the same headless, then the script
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "engine/levelcatalogue.h"
#include "modules/game.h"
#include "platform/curl/curlhttp.h"
#include "platform/headless/headlesshost.h"
#include "platform/openal/openalmixer.h"
#include "platform/openal/soundchatter.h"
#include "platform/sdl/windowhost.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/gamecommands.h"
#include "tools/scenario/replayfile.h"

namespace {

struct Args {
  bool headless = false;
  std::string script;
  std::string replay;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string documents, resources, config, catalogue;
  std::string levelMode, levelId;
  double scale = 1;
  bool quiet = false;
  bool everyFrame = false;
  bool help = false, version = false;
};

// What a player needs first: how to start the game; the headless options follow, and the script
// language has its own page (`--headless --help`).
void usage(std::FILE* out) {
  std::fprintf(
      out,
      "usage: meriwen [OPTION]...\n"
      "A match-3 puzzle game with an Easter theme, played in a window with the mouse.\n"
      "\n"
      "  --level MODE LEVEL  start straight in a level (mode 1-5: relaxed, easy, medium,\n"
      "                      hard, expert; level 1-60)\n"
      "  --documents DIR     keep settings, progress and downloads in DIR instead of the\n"
      "                      usual folders (~/.config/meriwen, ~/.local/share/meriwen,\n"
      "                      ~/.cache/meriwen)\n"
      "  --resources DIR     read the game's assets from DIR\n"
      "  --config FILE       a JSON file that replaces build settings (addresses, hosts)\n"
      "  --catalogue FILE    play the levels of another catalogue (a tuning proposal); the\n"
      "                      file is checked first and refused whole if anything is wrong\n"
      "  --seed N            seed the random generator (the same seed deals the same boards)\n"
      "  --replay FILE       watch a recorded game at normal speed, then play on from its end\n"
      "  --version           print the version and exit\n"
      "  --help              print this help and exit\n"
      "\n"
      "In the game: Escape or Backspace is back, F1 is menu, F11 or Alt+Enter toggles\n"
      "fullscreen.\n"
      "\n"
      "Headless (no window, no sound, a virtual clock):\n"
      "  meriwen --headless --script FILE|- [--scale S] [--quiet] [--every-frame]\n"
      "          [options above]\n"
      "  meriwen --headless --replay FILE [--script FILE|-]   a recorded game, then the script\n"
      "  --headless --help   the script language\n");
}

void scriptUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: meriwen --headless --script FILE|- [--scale S] [--quiet] [--seed N]\n"
               "       [--documents DIR] [--resources DIR] [--config FILE] [--catalogue FILE]\n"
               "       meriwen --headless --replay FILE [--script FILE|-] [same options]\n"
               "Without --documents a headless run keeps its files in a fresh temporary folder.\n"
               "The virtual clock jumps over frames with nothing to do; --every-frame steps\n"
               "each one (the game is the same either way, only slower).\n"
               "script commands (one a line, # starts a comment): wait MS, settle,\n"
               "  tap/press/move/release X Y, drag X1 Y1 X2 Y2, swipe CELL DIR, key NAME\n"
               "  (back menu up down left right tab backtab enter space),\n"
               "  start MODE LEVEL, play, answer N, check [quiet], dump, screenshot FILE,\n"
               "  setboard and 11 rows of 9 tokens:\n"
               "  a-f a candy, then H/V/W/S (line, wrap, star candy) and any of N net, B bunny,\n"
               "  E egg, K key, X keyhole, M:ITEM box (1 L w PIE CRATE LOCK WORM BOMB EGG),\n"
               "  T9 bomb of 9 s; z colour bomb, - hole, * carrot, T twirl, I icing, C1-C4\n"
               "  chick; any token/1../3 lays pulp under it (dump's layout gives these tokens)\n");
}

bool parse(int argc, char** argv, Args& a, std::string& err) {
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        err = s + " needs a value";
        return false;
      }
      out = argv[++i];
      // An empty folder or file name would quietly mean "the default" (the player's own
      // save folder for --documents), never what was asked.
      if (out.empty()) {
        err = s + " needs a value, not an empty text";
        return false;
      }
      return true;
    };
    std::string v;
    if (s == "--headless") {
      a.headless = true;
    } else if (s == "--quiet") {
      a.quiet = true;
    } else if (s == "--every-frame") {
      a.everyFrame = true;
    } else if (s == "--script") {
      if (!value(a.script)) return false;
    } else if (s == "--replay") {
      if (!value(a.replay)) return false;
    } else if (s == "--documents") {
      if (!value(a.documents)) return false;
    } else if (s == "--resources") {
      if (!value(a.resources)) return false;
    } else if (s == "--config") {
      if (!value(a.config)) return false;
    } else if (s == "--catalogue") {
      if (!value(a.catalogue)) return false;
    } else if (s == "--seed") {
      if (!value(v)) return false;
      // Digits only: strtoull would take "-1" as the largest seed and clamp one too large.
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), a.seed);
      if (v.empty() || v[0] == '-' || ec != std::errc() || end != v.data() + v.size()) {
        err = "--seed needs a whole number from 0 to " +
              std::to_string(std::numeric_limits<uint64_t>::max()) + ", not " +
              scenario::Driver::quoted(v);
        return false;
      }
      a.seedGiven = true;
    } else if (s == "--scale") {
      if (!value(v)) return false;
      char* end = nullptr;
      a.scale = std::strtod(v.c_str(), &end);
      // Written so that NaN fails too.
      if (v.empty() || *end != '\0' || !(a.scale >= 0.25 && a.scale <= 4)) {
        err = "--scale needs a number from 0.25 to 4, not " + scenario::Driver::quoted(v);
        return false;
      }
    } else if (s == "--level") {
      if (!value(a.levelMode) || !value(a.levelId)) {
        err = "--level needs a mode and a level";
        return false;
      }
    } else if (s == "--help" || s == "-h") {
      a.help = true;
    } else if (s == "--version") {
      a.version = true;
    } else {
      err = "unknown option " + scenario::Driver::quoted(s);
      return false;
    }
  }
  if (a.help || a.version) return true;
  if (a.everyFrame && !a.headless) {
    err = "--every-frame goes with --headless (the window shows every frame)";
    return false;
  }
  if (!a.script.empty() && !a.headless) {
    err = "--script runs only with --headless";
    return false;
  }
  if (!a.replay.empty() && !a.levelMode.empty()) {
    err = "a replay starts its own level: --level and --replay do not go together";
    return false;
  }
  if (!a.replay.empty() && a.seedGiven) {
    err = "a replay carries its own seed: --seed and --replay do not go together";
    return false;
  }
  if (a.headless && a.script.empty() && a.replay.empty()) {
    err = "--headless needs a --script FILE (or - for standard input) or a --replay FILE";
    return false;
  }
  return true;
}

// A fresh private folder under the temporary directory, removed with everything in it.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "meriwen-XXXXXX").string();
    if (ec) tmpl = "/tmp/meriwen-XXXXXX";
    if (::mkdtemp(tmpl.data())) path = tmpl;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// A replay file read whole, with the seed its first line names.
struct Replay {
  std::string text;
  uint64_t seed = 0;
};

bool readReplay(const std::string& path, Replay& r, std::string& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    err = "the replay " + path + " is a folder, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot read the replay " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  r.text = text.str();
  if (!scenario::replaySeed(std::string_view(r.text).substr(0, r.text.find('\n')), r.seed)) {
    err = path + " is not a replay (its first line should be \"" +
          std::string(scenario::kReplayMagic) + "N\")";
    return false;
  }
  return true;
}

// A catalogue file to play in place of the shipped one, checked as the game checks its own:
// false with every reason when the game could not play it (nothing has been touched yet).
bool readCatalogue(const std::string& path, std::string& text, std::string& err) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  if (std::filesystem::is_directory(path, ec) || !in) {
    err = "cannot read the catalogue " + path +
          (std::filesystem::is_directory(path, ec) ? ": it is a folder"
                                                   : ": " + std::string(std::strerror(errno)));
    return false;
  }
  std::ostringstream read;
  read << in.rdbuf();
  text = read.str();
  const meriwen::CatalogueResult r =
      meriwen::loadCatalogue(text, std::filesystem::path(path).filename().string());
  if (r.ok) return true;
  err = "the catalogue " + path + " cannot be played:";
  for (const std::string& e : r.errors) err += "\n  " + e;
  return false;
}

// Where an installed program's assets should have been (for the message that they are not).
std::filesystem::path installedAssetsMissing() {
#ifdef MERIWEN_ASSETS_RELATIVE
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / MERIWEN_ASSETS_RELATIVE).lexically_normal();
#else
  return MERIWEN_ASSETS_DIR;
#endif
}

// The assets: --resources, else MERIWEN_ASSETS, else those installed beside the program (found
// from where it runs, in any prefix), else the source tree it was built from.
std::filesystem::path resourcesDir(const Args& a) {
  if (!a.resources.empty()) return a.resources;
  if (const char* env = std::getenv("MERIWEN_ASSETS"); env && *env) return env;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return MERIWEN_ASSETS_DIR;
#ifdef MERIWEN_ASSETS_RELATIVE
  const auto installed = (self.parent_path() / MERIWEN_ASSETS_RELATIVE).lexically_normal();
  if (std::filesystem::is_directory(installed, ec)) return installed;
#endif
    // The source tree only for a program still in its build tree: an installed copy never
    // reads the tree it was built from.
#ifdef MERIWEN_BUILD_DIR
  const auto rel = self.lexically_relative(MERIWEN_BUILD_DIR);
  if (rel.empty() || *rel.begin() == "..") return installedAssetsMissing();
#endif
  return MERIWEN_ASSETS_DIR;
}

// Where the run keeps its files. --documents keeps everything in one folder. A headless run
// or a replay without it never touches the player's files (nor do they change the replay): it
// gets a fresh folder of its own (`scratch`), gone when it ends. False when there is none.
bool chooseFolders(const Args& a, plat::RuntimeConfig& cfg, std::optional<ScratchFolder>& scratch) {
  if (!a.documents.empty()) {
    cfg.documents = a.documents;
  } else if (a.headless || !a.replay.empty()) {
    scratch.emplace();
    if (scratch->path.empty()) {
      std::fprintf(stderr, "meriwen: cannot make a temporary folder: %s\n", std::strerror(errno));
      return false;
    }
    cfg.documents = scratch->path;
  } else {
    const plat::Folders f = plat::defaultFolders();
    cfg.documents = f.data;
    cfg.config = f.config;
    cfg.cache = f.cache;
  }
  return true;
}

// A headless run: the replay, then the script (or the replay alone); the driver's exit code.
int runHeadless(const Args& a, plat::RuntimeConfig cfg, const meriwen::GameOptions& opts,
                const Replay& replay) {
  std::string err;
  // Headless runs are reproducible: the seed is fixed unless one is given.
  cfg.seed = a.seedGiven ? a.seed : !a.replay.empty() ? replay.seed : 1;
  cfg.contentScale = a.scale;
  cfg.networkAllowed = false;
  cfg.skipIdleFrames = !a.everyFrame;
  plat::HeadlessHost host(cfg, nullptr, plat::curl::makeCurlHttp());
  meriwen::Game game(host.runtime(), opts);
  scenario::Driver driver(
      host.runtime(),
      [&host](const std::string& path, std::string* e) { return host.screenshot(path, e); },
      std::cout);
  scenario::addGameCommands(game, driver, host.virtualMixer());
  game.main();
  int rc = 0;
  if (!a.replay.empty()) {
    std::istringstream in(replay.text);
    rc = driver.run(in, a.replay, &err);
  }
  if (rc != 0 || a.script.empty()) {
    // The replay alone, or it stopped.
  } else if (a.script == "-") {
    driver.setStreaming(true);
    rc = driver.run(std::cin, "stdin", &err);
  } else {
    std::error_code ec;
    if (std::filesystem::is_directory(a.script, ec)) {
      std::fprintf(stderr, "meriwen: the script %s is a folder, not a file\n", a.script.c_str());
      return 2;
    }
    std::ifstream in(a.script, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "meriwen: cannot read the script %s: %s\n", a.script.c_str(),
                   std::strerror(errno));
      return 2;
    }
    rc = driver.run(in, a.script, &err);
    if (rc == 0 && in.bad()) {
      std::fprintf(stderr, "meriwen: the script %s could not be read to its end\n",
                   a.script.c_str());
      return 2;
    }
  }
  if (rc != 0) std::fprintf(stderr, "meriwen: %s\n", err.c_str());
  return rc;
}

// The window: the replay at normal speed, when there is one, then the player's game.
int runWindow(const Args& a, plat::RuntimeConfig cfg, const meriwen::GameOptions& opts,
              const Replay& replay) {
  std::string err;
  cfg.seed = !a.replay.empty() ? replay.seed
             : a.seedGiven     ? a.seed
                               : static_cast<uint64_t>(std::random_device{}());
  // Before any thread is started: it sets an environment variable.
  plat::openal::quietSoundLibraries();
  const bool quietLog = cfg.quietLog;
  auto host = plat::sdl::WindowHost::open(
      cfg, [quietLog] { return plat::makeOpenAlMixer(quietLog); }, plat::curl::makeCurlHttp(),
      &err);
  if (!host) {
    std::fprintf(
        stderr,
        "meriwen: %s; to play without one, run headless: meriwen --headless --script FILE\n",
        err.c_str());
    return 1;
  }
  meriwen::Game game(host->runtime(), opts);
  game.main();
  if (!a.replay.empty()) {
    // The replay's frames at normal speed, each shown as it is stepped; the player takes over
    // from its last frame.
    plat::Runtime& rt = host->runtime();
    const auto shown =
        rt.frameListeners.add([&host](const plat::FrameEvent&) { host->showStepped(); });
    scenario::Driver driver(
        rt,
        [](const std::string&, std::string* e) {
          if (e) *e = "a replay in the window takes no screenshots";
          return false;
        },
        std::cout);
    scenario::addGameCommands(game, driver, nullptr);
    std::istringstream in(replay.text);
    const int rc = driver.run(in, a.replay, &err);
    rt.frameListeners.remove(shown);
    if (rc != 0) {
      std::fprintf(stderr, "meriwen: %s\n", err.c_str());
      return rc;
    }
  }
  host->run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  std::string err;
  if (!parse(argc, argv, a, err)) {
    std::fprintf(stderr, "meriwen: %s (meriwen --help lists the options)\n", err.c_str());
    return 2;
  }
  if (a.help) {
    a.headless ? scriptUsage(stdout) : usage(stdout);
    return 0;
  }
  if (a.version) {
    std::printf("meriwen %s\n", MERIWEN_VERSION);
    return 0;
  }
  Replay replay;
  if (!a.replay.empty() && !readReplay(a.replay, replay, err)) {
    std::fprintf(stderr, "meriwen: %s\n", err.c_str());
    return 2;
  }
  std::string catalogue;
  if (!a.catalogue.empty() && !readCatalogue(a.catalogue, catalogue, err)) {
    std::fprintf(stderr, "meriwen: %s\n", err.c_str());
    return 2;
  }
  plat::RuntimeConfig cfg;
  cfg.resources = resourcesDir(a);
  cfg.quietLog = a.quiet;
  if (!std::filesystem::is_directory(cfg.resources)) {
    std::fprintf(stderr, "meriwen: the assets folder %s does not exist (use --resources DIR)\n",
                 cfg.resources.c_str());
    return 2;
  }
  std::optional<ScratchFolder> scratch;
  if (!chooseFolders(a, cfg, scratch)) return 2;
  for (const auto& dir : {cfg.documents, cfg.config, cfg.cache}) {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  }
  meriwen::GameOptions opts;
  opts.configFile = a.config;
  opts.levelMode = a.levelMode;
  opts.levelId = a.levelId;
  opts.catalogueText = std::move(catalogue);
  opts.catalogueName = std::filesystem::path(a.catalogue).filename().string();

  return a.headless ? runHeadless(a, cfg, opts, replay) : runWindow(a, cfg, opts, replay);
}
