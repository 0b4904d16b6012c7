// The real windowed program under a virtual X server: it opens its window and plays the
// splash (a screenshot taken from the X server shows the backdrop, not an empty window), a
// real Escape sent through the X server opens the exit dialog, and a real click on its
// "QUIT PLEASE" button ends the program cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "loopback_listener.h"
#include "platform/sdl/imageio.h"
#include "support.h"
#include "virtualx.h"

extern char** environ;

namespace {

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string capture(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 512> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envs(env);
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Average colour of a small square of the X server's screen.
struct Rgb {
  int r = 0, g = 0, b = 0;
};

}  // namespace

TEST(WindowSmoke, SplashExitDialogAndQuitThroughTheXServer) {
  if (!have("Xvfb") || !have("xdotool") || !have("import")) {
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
  }
  testing_support::TempDir dir;
  testing_support::VirtualX xvfb;
  ASSERT_TRUE(xvfb.up()) << "Xvfb did not start";
  const std::string display = xvfb.name();
  const std::string envDisplay = "DISPLAY=" + display;
  // The main screen probes the network: here it reaches a closed port of this machine only.
  testing_support::LoopbackListener closed(-1);
  ASSERT_GT(closed.port, 0);
  const std::string config = (dir.path() / "offline.json").string();
  std::ofstream(config) << "{\"probehost\": \"127.0.0.1\", \"probeport\": " << closed.port << "}";
  pid_t game = spawn({MERIWEN_BINARY, "--documents", dir.path().string(), "--config", config},
                     {envDisplay, "ASAN_OPTIONS=detect_leaks=0", "ALSOFT_DRIVERS=null",
                      "XDG_RUNTIME_DIR=" + dir.path().string()});
  ASSERT_GT(game, 0);
  const std::string x = "DISPLAY=" + display + " ";
  std::string wid;
  for (int i = 0; i < 150 && wid.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    wid = capture(x + "xdotool search --name '^MERIWEN$' 2>/dev/null | head -n 1");
    while (!wid.empty() && (wid.back() == '\n' || wid.back() == ' ')) wid.pop_back();
  }
  if (wid.empty()) {
    testing_support::stopProcess(game);
    FAIL() << "the game window never appeared";
  }
  // Where the content lands: letterboxed inside the window's client area.
  int wx = 0, wy = 0, ww = 0, wh = 0;
  const std::string geo = capture(x + "xdotool getwindowgeometry --shell " + wid);
  std::sscanf(geo.c_str() + geo.find("X="), "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &wx, &wy, &ww, &wh);
  ASSERT_GT(ww, 0) << geo;
  const double s = std::min(ww / 320.0, wh / 480.0);
  const double ox = (ww - 320 * s) / 2, oy = (wh - 480 * s) / 2;
  auto shotAt = [&](const std::string& name, double cx, double cy) {
    const std::string file = (dir.path() / name).string();
    std::system((x + "import -window root " + file + " 2>/dev/null").c_str());
    auto dec = plat::sdl::makeImageDecoder();
    plat::Pixmap p = dec->decode(file);
    Rgb avg;
    if (p.width == 0) return std::make_pair(avg, 0);
    const int px = wx + static_cast<int>(ox + cx * s), py = wy + static_cast<int>(oy + cy * s);
    int n = 0;
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        const uint8_t* q =
            p.at(std::clamp(px + dx, 0, p.width - 1), std::clamp(py + dy, 0, p.height - 1));
        avg.r += q[0];
        avg.g += q[1];
        avg.b += q[2];
        ++n;
      }
    }
    avg.r /= n;
    avg.g /= n;
    avg.b /= n;
    std::set<uint32_t> colours;
    for (int yy = wy; yy < std::min(p.height, wy + wh); yy += 7) {
      for (int xx = wx; xx < std::min(p.width, wx + ww); xx += 7) {
        const uint8_t* q = p.at(xx, yy);
        colours.insert((q[0] << 16) | (q[1] << 8) | q[2]);
      }
    }
    return std::make_pair(avg, static_cast<int>(colours.size()));
  };
  auto brightness = [](const Rgb& c) { return c.r + c.g + c.b; };
  auto exitStatus = [&](int waitMs) {
    int status = 0;
    for (int i = 0; i < waitMs / 100; ++i) {
      if (waitpid(game, &status, WNOHANG) == game) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  };
  // Waits (a busy machine may be slow) until a shot of the point at (cx, cy) passes `ok`.
  auto shotUntil = [&](const std::string& name, double cx, double cy, auto ok) {
    auto shot = shotAt(name, cx, cy);
    for (int i = 0; i < 60 && !ok(shot.first); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      shot = shotAt(name, cx, cy);
    }
    return shot;
  };
  // The splash fades the backdrop in: the meadow at the bottom of the screen, once it has
  // stopped brightening.
  int previous = -1000;
  auto [meadow, variety] = shotUntil("splash.png", 160, 420, [&](const Rgb& c) {
    const bool steady = brightness(c) > 300 && std::abs(brightness(c) - previous) < 8;
    previous = brightness(c);
    return steady;
  });
  EXPECT_GT(variety, 20) << "the window looks empty";
  EXPECT_GT(brightness(meadow), 300) << "the backdrop is shown";
  // A real Escape through the X server opens the exit dialog over a dimmed screen.
  const int cx = wx + static_cast<int>(ox + 160 * s), cy = wy + static_cast<int>(oy + 240 * s);
  std::system((x + "xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) +
               " >/dev/null 2>&1")
                  .c_str());
  // The key goes to the window with the keyboard focus; a busy X server may still be
  // settling it, so the key is sent again (after a long look) when the first went nowhere.
  // (A structured binding is named through a copy: clang 14 captures none.)
  auto dims = [&, light = brightness(meadow)](const Rgb& c) { return brightness(c) * 3 < light; };
  std::pair<Rgb, int> dialogShot;
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    std::system((x + "xdotool windowfocus --sync " + wid + " >/dev/null 2>&1").c_str());
    std::system((x + "xdotool key Escape").c_str());
    dialogShot = shotAt("dialog.png", 160, 420);
    for (int i = 0; i < 20 && !dims(dialogShot.first); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      dialogShot = shotAt("dialog.png", 160, 420);
    }
    opened = dims(dialogShot.first);
  }
  auto [dimmed, variety2] = dialogShot;
  auto [box, variety3] = shotAt("dialog.png", 160, 150);
  EXPECT_LT(brightness(dimmed) * 3, brightness(meadow)) << "the dialog dims the screen";
  EXPECT_GT(brightness(box), 2 * brightness(dimmed)) << "the white box stands in the middle";
  EXPECT_GT(variety2 + variety3, 20);
  // A real click on "QUIT PLEASE" (drawn at 100, 285 in a dialog moved 50 points up) ends it.
  const int qx = wx + static_cast<int>(ox + 100 * s), qy = wy + static_cast<int>(oy + 235 * s);
  std::system(
      (x + "xdotool mousemove " + std::to_string(qx) + " " + std::to_string(qy) + " click 1")
          .c_str());
  const int status = exitStatus(20000);
  if (status == -1) testing_support::stopProcess(game);
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the game did not end cleanly after QUIT PLEASE (status " << status << ")";
}
