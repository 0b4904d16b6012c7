// Program entry: reads the command line and runs the game in a window, or headless from a
// scenario script.
//
//   meriwen [--level MODE LEVEL] [--seed N] [--documents DIR] [--resources DIR] [--config FILE]
//   meriwen --headless --script FILE|- [--scale S] [same options]
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <string>

#include "modules/game.h"
#include "platform/curl/curlhttp.h"
#include "platform/headless/headlesshost.h"
#include "platform/openal/openalmixer.h"
#include "platform/sdl/windowhost.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/gamecommands.h"

namespace {

struct Args {
  bool headless = false;
  std::string script;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string documents, resources, config;
  std::string levelMode, levelId;
  double scale = 1;
  bool quiet = false;
};

void usage() {
  std::fprintf(stderr,
               "usage: meriwen [--level MODE LEVEL] [--seed N] [--documents DIR] [--resources DIR]"
               " [--config FILE]\n"
               "       meriwen --headless --script FILE|- [--scale S] [--quiet] [same options]\n"
               "script commands (one a line): wait MS, settle, tap/press/move/release X Y,\n"
               "  drag X1 Y1 X2 Y2, swipe CELL DIR, key NAME, start MODE LEVEL, play, answer N,\n"
               "  check [quiet], dump, screenshot FILE, setboard and 11 rows of 9 tokens:\n"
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
    } else if (s == "--script") {
      if (!value(a.script)) return false;
    } else if (s == "--documents") {
      if (!value(a.documents)) return false;
    } else if (s == "--resources") {
      if (!value(a.resources)) return false;
    } else if (s == "--config") {
      if (!value(a.config)) return false;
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
      usage();
      std::exit(0);
    } else {
      err = "unknown option " + scenario::Driver::quoted(s);
      return false;
    }
  }
  if (!a.script.empty() && !a.headless) {
    err = "--script runs only with --headless";
    return false;
  }
  if (a.headless && a.script.empty()) {
    err = "--headless needs a --script FILE (or - for standard input)";
    return false;
  }
  return true;
}

std::filesystem::path resourcesDir(const Args& a) {
  if (!a.resources.empty()) return a.resources;
  if (const char* env = std::getenv("MERIWEN_ASSETS")) return env;
  return MERIWEN_ASSETS_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  std::string err;
  if (!parse(argc, argv, a, err)) {
    std::fprintf(stderr, "meriwen: %s\n", err.c_str());
    usage();
    return 2;
  }
  plat::RuntimeConfig cfg;
  cfg.resources = resourcesDir(a);
  cfg.documents =
      a.documents.empty() ? plat::defaultDocumentsDir() : std::filesystem::path(a.documents);
  cfg.quietLog = a.quiet;
  if (!std::filesystem::is_directory(cfg.resources)) {
    std::fprintf(stderr, "meriwen: the assets folder %s does not exist (use --resources DIR)\n",
                 cfg.resources.c_str());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(cfg.documents, ec);
  meriwen::GameOptions opts;
  opts.configFile = a.config;
  opts.levelMode = a.levelMode;
  opts.levelId = a.levelId;

  if (a.headless) {
    // Headless runs are reproducible: the seed is fixed unless one is given.
    cfg.seed = a.seedGiven ? a.seed : 1;
    cfg.contentScale = a.scale;
    cfg.networkAllowed = false;
    plat::HeadlessHost host(cfg, nullptr, plat::curl::makeCurlHttp());
    meriwen::Game game(host.runtime(), opts);
    scenario::Driver driver(
        host.runtime(),
        [&host](const std::string& path, std::string* e) { return host.screenshot(path, e); },
        std::cout);
    scenario::addGameCommands(game, driver, host.virtualMixer());
    game.main();
    int rc = 0;
    if (a.script == "-") {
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

  cfg.seed = a.seedGiven ? a.seed : static_cast<uint64_t>(std::random_device{}());
  auto host = plat::sdl::WindowHost::open(cfg, plat::makeOpenAlMixer(cfg.quietLog),
                                          plat::curl::makeCurlHttp(), &err);
  if (!host) {
    std::fprintf(stderr,
                 "meriwen: %s; without a display, run headless: meriwen --headless --script FILE\n",
                 err.c_str());
    return 1;
  }
  meriwen::Game game(host->runtime(), opts);
  game.main();
  host->run();
  return 0;
}
