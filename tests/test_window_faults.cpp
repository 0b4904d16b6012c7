// The real windowed program under a virtual X server, treated roughly: squeezed to a single
// pixel (and clicked there) it plays on and draws again when it is given room; destroyed by
// another program it quits cleanly, with exit status 0 and a line that says why, instead of
// dying of an X error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <set>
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
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Starts a program with extra environment; its output goes to `log` (or nowhere).
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& log = "/dev/null") {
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
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

struct Process {
  pid_t pid = -1;
  ~Process() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // The exit status once the process has ended within `ms`, or -1.
  int waitEnd(int ms) {
    int status = 0;
    for (int i = 0; i < ms / 100; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }
  bool alive() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
};

std::string slurp(const std::string& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(WindowFaults, SqueezedToAPixelItPlaysOnAndDestroyedFromOutsideItQuitsCleanly) {
  if (!have("Xvfb") || !have("xdotool") || !have("import")) {
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
  }
  testing_support::TempDir dir;
  testing_support::VirtualX xvfb;
  ASSERT_TRUE(xvfb.up()) << "Xvfb did not start";
  const std::string display = xvfb.name();
  const std::string x = "DISPLAY=" + display + " ";
  testing_support::LoopbackListener closed(-1);
  const std::string config = (dir.path() / "offline.json").string();
  std::ofstream(config) << "{\"probehost\": \"127.0.0.1\", \"probeport\": " << closed.port << "}";
  const std::string log = (dir.path() / "game.log").string();
  Process game{spawn({MERIWEN_BINARY, "--documents", dir.path().string(), "--config", config},
                     {"DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0", "ALSOFT_DRIVERS=null",
                      "XDG_RUNTIME_DIR=" + dir.path().string()},
                     log)};
  ASSERT_GT(game.pid, 0);
  std::string wid;
  for (int i = 0; i < 150 && wid.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    wid = capture(x + "xdotool search --name '^MERIWEN$' 2>/dev/null | head -n 1");
  }
  ASSERT_FALSE(wid.empty()) << "the game window never appeared";

  // One pixel, a click on it, a few frames at that size.
  std::system((x + "xdotool windowsize " + wid + " 1 1").c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::system((x + "xdotool mousemove --window " + wid + " 0 0 click 1").c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(game.alive()) << slurp(log);

  // Room again: the window draws its screen, not a black or frozen rectangle.
  std::system((x + "xdotool windowsize " + wid + " 400 600").c_str());
  const std::string shot = (dir.path() / "after.png").string();
  int variety = 0;
  for (int i = 0; i < 40 && variety <= 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // A window gone with its program would keep `import` waiting for ever.
    ASSERT_TRUE(game.alive()) << "the game ended after it got its room back: " << slurp(log);
    std::system((x + "timeout 20 import -window " + wid + " " + shot + " 2>/dev/null").c_str());
    const plat::Pixmap p = plat::sdl::makeImageDecoder()->decode(shot);
    std::set<uint32_t> colours;
    for (int yy = 0; yy < p.height; yy += 7) {
      for (int xx = 0; xx < p.width; xx += 7) {
        const uint8_t* q = p.at(xx, yy);
        colours.insert((q[0] << 16) | (q[1] << 8) | q[2]);
      }
    }
    variety = static_cast<int>(colours.size());
  }
  EXPECT_GT(variety, 20) << "the window looks empty after it got its room back";

  // Another program destroys the window.
  std::system((x + "xdotool windowclose " + wid).c_str());
  const int status = game.waitEnd(20000);
  ASSERT_NE(status, -1) << "the game did not end: " << slurp(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << slurp(log);
  const std::string said = slurp(log);
  EXPECT_NE(said.find("the window was closed from outside; quitting"), std::string::npos) << said;
  EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
}
