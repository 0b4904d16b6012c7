// The scenario driver: runs the real game from a script of commands, one a line ("#" starts a
// comment), for tests, tools and bug reports. The engine's own commands (wait, tap, press,
// move, release, drag, key, answer, dump, screenshot) are built in; the game adds its own
// (start, setboard, swipe, settle, play, …) with `addCommand`. A bad script stops with its
// line number and the reason; a script file is checked whole before anything runs.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace plat {
class Runtime;
}

namespace scenario {

struct Command {
  int line = 0;
  std::string name;
  std::vector<std::string> args;
  std::vector<std::string> block;  // extra lines a command takes (setboard's eleven rows)
  std::vector<int> blockLine;      // the line number of each
};

struct CommandSpec {
  // Argument count allowed; `blockLines` following lines belong to the command.
  int minArgs = 0, maxArgs = 0;
  int blockLines = 0;
  // Checks the arguments before anything runs; returns an error text or "".
  std::function<std::string(const Command&)> check;
  // Runs the command; returns an error text or "".
  std::function<std::string(const Command&)> run;
};

class Driver {
 public:
  using Screenshot = std::function<bool(const std::string& path, std::string* error)>;
  Driver(plat::Runtime& rt, Screenshot shot, std::ostream& out);

  void addCommand(const std::string& name, CommandSpec params);
  // Adds the game's state to each `dump` line.
  void setDump(std::function<void(nlohmann::json&)> fn) { dump_ = std::move(fn); }

  // Parses the whole script, then runs it (or, streaming, runs each command as it is read).
  // Returns 0, or 2 with `error` set to "SOURCE:LINE: reason".
  int run(std::istream& in, const std::string& source, std::string* error);
  // Parses without running (for tools and tests).
  bool parse(std::istream& in, std::vector<Command>& out, std::string* error) const;

  // A script read from a pipe runs line by line, so a tool can answer what `dump` prints.
  void setStreaming(bool on) { streaming_ = on; }

  // Helpers for commands. `toNumber` takes finite decimal numbers; `toInt` whole numbers
  // that fit a long; `toIntIn` whole numbers from `lo` to `hi`.
  static bool toNumber(const std::string& s, double& out);
  static bool toInt(const std::string& s, long& out);
  static bool toIntIn(const std::string& s, long lo, long hi, int& out);
  // A script token as a message shows it: in quotes, cut to a sane length, with control and
  // non-ASCII bytes written as \xNN (a binary or enormous line never floods the terminal).
  static std::string quoted(const std::string& token, size_t shown = 40);

  // The longest script line read (longer lines stop the script with their line number), the
  // longest single `wait`, and the largest touch coordinate.
  static constexpr size_t kMaxLine = 4096;
  static constexpr double kMaxWaitMs = 600000;
  static constexpr double kMaxCoordinate = 100000;
  // The keys the game answers (`key` refuses any other name): back and menu, and the keys that
  // move the focus and press what it is on (a gamepad sends the same names).
  static constexpr const char* kKeyNames[] = {"back",  "menu", "up",      "down",  "left",
                                              "right", "tab",  "backtab", "enter", "space"};

 private:
  void builtins();
  // The dump's "focus": the focused control as "controls" lists it, and the ring's place.
  nlohmann::json focusState() const;
  plat::Runtime& rt_;
  Screenshot shot_;
  std::ostream& out_;
  std::map<std::string, CommandSpec> commands_;
  std::function<void(nlohmann::json&)> dump_;
  std::string source_ = "script";
  bool streaming_ = false;
};

}  // namespace scenario
