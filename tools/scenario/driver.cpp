// Script parsing and the engine's built-in commands.
#include "tools/scenario/driver.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

#include "platform/jsontext.h"
#include "platform/runtime.h"
#include "tools/scenario/controls.h"

namespace scenario {

namespace {

// The words `>>` reads from the line in the classic locale: runs of anything but space, tab,
// newline, vertical tab, form feed and carriage return (without a stream for every line).
std::vector<std::string> words(std::string_view line) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  std::vector<std::string> w;
  w.reserve(4);  // a command and its arguments, mostly
  // Each pass either skips one space or takes a whole word and jumps to its end, so "tap 10  20"
  // gives three words and a blank line gives none.
  for (size_t i = 0; i < line.size();) {
    if (space(line[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !space(line[end])) ++end;
    w.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return w;
}

// The line up to its comment.
std::string_view stripComment(std::string_view line) { return line.substr(0, line.find('#')); }

// Touch coordinates: finite numbers of a sane size.
std::string needPoints(const Command& c, size_t from, size_t count) {
  // The bound on c.args.size() keeps the loop inside the arguments given. What passes here can be
  // handed to std::stod again when the command runs, without a second check.
  for (size_t i = from; i < from + count && i < c.args.size(); ++i) {
    double v;
    if (!Driver::toNumber(c.args[i], v)) return Driver::quoted(c.args[i]) + " is not a number";
    if (std::fabs(v) > Driver::kMaxCoordinate) {
      return Driver::quoted(c.args[i]) + " is no coordinate (at most " +
             std::to_string(static_cast<long>(Driver::kMaxCoordinate)) + " either way)";
    }
  }
  return "";
}

}  // namespace

// Relies on std::stod, which throws on text that starts with no number and on values out of range;
// the catch turns both into false. `out` may already be overwritten when the result is false.
bool Driver::toNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    // stod stops at the first character it cannot use: "12px" uses 2 of 4 and is refused. It also
    // reads "inf" and "nan", which isfinite turns away.
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// Unlike toNumber, this leaves `out` untouched on failure.
bool Driver::toInt(const std::string& s, long& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars does not accept a leading plus, so one is stepped over here: "+5" reads as 5.
  if (b != e && *b == '+') ++b;
  if (b == e || *b == '+' || *b == ' ') return false;
  long v = 0;
  const auto [ptr, ec] = std::from_chars(b, e, v);
  // A number too large for a long comes back as an error code, and "12x" leaves ptr short of the
  // end; both are refused.
  if (ec != std::errc() || ptr != e) return false;
  out = v;
  return true;
}

bool Driver::toIntIn(const std::string& s, long lo, long hi, int& out) {
  long v = 0;
  // The range test comes before the cast, so with bounds that fit an int the narrowing loses
  // nothing.
  if (!toInt(s, v) || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

std::string Driver::quoted(const std::string& token, size_t shown) {
  return plat::quoted(token, shown);
}

Driver::Driver(plat::Runtime& rt, Screenshot shot, std::ostream& out)
    : rt_(rt), shot_(std::move(shot)), out_(out) {
  builtins();
}

// A later command of the same name replaces the earlier one, built-in ones included, since those
// are registered in the constructor.
void Driver::addCommand(const std::string& name, CommandSpec params) {
  commands_[name] = std::move(params);
}

nlohmann::json Driver::focusState() const {
  // The ring's place, and the control it is on (none: a board cursor's cell).
  const plat::Bounds r = rt_.focus.ring();
  nlohmann::json f;
  // f starts as null and turns into an object on the first write, here or at "ring". If neither
  // happens, the return below gives {} instead of null.
  if (const plat::DisplayRef c = rt_.focus.focused()) f = describeControl(*c);
  if (!r.empty) {
    f["ring"] = {{"x", (r.xMin + r.xMax) / 2},
                 {"y", (r.yMin + r.yMax) / 2},
                 {"w", r.width()},
                 {"h", r.height()}};
  }
  return f.is_null() ? nlohmann::json::object() : f;
}

void Driver::builtins() {
  using plat::TouchPhase;
  // Builds the spec shared by press, move and release, which differ just in the touch phase
  // captured. The run step calls stod unguarded because nextCommand has put the arguments through
  // the check first.
  auto point = [this](TouchPhase ph) {
    return CommandSpec{2, 2, 0, [](const Command& c) { return needPoints(c, 0, 2); },
                       [this, ph](const Command& c) {
                         rt_.injectTouch(ph, std::stod(c.args[0]), std::stod(c.args[1]));
                         return std::string();
                       }};
  };
  addCommand("wait", CommandSpec{1, 1, 0,
                                 [](const Command& c) -> std::string {
                                   double ms;
                                   // The order matters: toNumber must succeed before ms is read,
                                   // as it is uninitialised until then. Zero is accepted.
                                   if (!toNumber(c.args[0], ms) || ms < 0) {
                                     return "wait needs a number of milliseconds, not " +
                                            quoted(c.args[0]);
                                   }
                                   if (ms > kMaxWaitMs) {
                                     return "wait takes at most " +
                                            std::to_string(static_cast<long>(kMaxWaitMs)) +
                                            " ms (ten minutes), not " + quoted(c.args[0]) +
                                            "; split a longer wait";
                                   }
                                   return "";
                                 },
                                 [this](const Command& c) {
                                   rt_.advance(std::stod(c.args[0]));
                                   return std::string();
                                 }});
  // A replay's inputs come at their frames: `at N` runs the frames up to frame N.
  addCommand("at", CommandSpec{1, 1, 0,
                               [](const Command& c) -> std::string {
                                 long f = 0;
                                 // The limit is 600000 * 60 / 1000 = 36000 frames, times 100:
                                 // frame 3600000 is the last one accepted.
                                 if (!toInt(c.args[0], f) || f < 0 ||
                                     f > static_cast<long>(kMaxWaitMs * 60 / 1000) * 100) {
                                   return "at needs a frame number, not " + quoted(c.args[0]);
                                 }
                                 return "";
                               },
                               [this](const Command& c) -> std::string {
                                 const long f = std::stol(c.args[0]);
                                 // This can be tested just when the command runs, since the clock
                                 // depends on the commands before it. Naming the current frame is
                                 // allowed; an earlier one is an error.
                                 if (rt_.clock.frame() > f) {
                                   return "frame " + c.args[0] + " has passed (the clock is at " +
                                          std::to_string(rt_.clock.frame()) + ")";
                                 }
                                 rt_.stepTo(f);
                                 return "";
                               }});
  addCommand("press", point(TouchPhase::began));
  addCommand("move", point(TouchPhase::moved));
  addCommand("release", point(TouchPhase::ended));
  // Both touches are injected by one command with no advance of the clock between them. A script
  // that needs a held touch uses press, wait and release.
  addCommand("tap", CommandSpec{2, 2, 0, [](const Command& c) { return needPoints(c, 0, 2); },
                                [this](const Command& c) {
                                  const double x = std::stod(c.args[0]), y = std::stod(c.args[1]);
                                  rt_.injectTouch(TouchPhase::began, x, y);
                                  rt_.injectTouch(TouchPhase::ended, x, y);
                                  return std::string();
                                }});
  addCommand("drag",
             CommandSpec{4, 4, 0, [](const Command& c) { return needPoints(c, 0, 4); },
                         [this](const Command& c) {
                           const double x1 = std::stod(c.args[0]), y1 = std::stod(c.args[1]);
                           const double x2 = std::stod(c.args[2]), y2 = std::stod(c.args[3]);
                           rt_.injectTouch(TouchPhase::began, x1, y1);
                           // The touch jumps to the end point in a single move, with no points in
                           // between. A script that needs a path writes its own press, move and
                           // release lines.
                           rt_.injectTouch(TouchPhase::moved, x2, y2);
                           rt_.injectTouch(TouchPhase::ended, x2, y2);
                           return std::string();
                         }});
  addCommand("key", CommandSpec{1, 1, 0,
                                [](const Command& c) -> std::string {
                                  // The names are compared exactly, so "Back" is refused. The
                                  // error lists the known names from the same table, so a key
                                  // added there shows up in the message too.
                                  for (const char* known : kKeyNames) {
                                    if (c.args[0] == known) return "";
                                  }
                                  std::string names;
                                  for (const char* known : kKeyNames) {
                                    names += std::string(names.empty() ? "" : ", ") + known;
                                  }
                                  return "key knows no key " + quoted(c.args[0]) +
                                         " (known: " + names + ")";
                                },
                                [this](const Command& c) {
                                  rt_.injectKey(c.args[0], plat::KeyPhase::down);
                                  rt_.injectKey(c.args[0], plat::KeyPhase::up);
                                  return std::string();
                                }});
  addCommand("answer", CommandSpec{1, 1, 0,
                                   [](const Command& c) -> std::string {
                                     int n;
                                     // The check can bound the number but cannot know whether an
                                     // alert will be open, or how many buttons it will have; those
                                     // two are tested when the command runs.
                                     if (!toIntIn(c.args[0], 1, 2, n)) {
                                       return "answer needs a button number 1 or 2";
                                     }
                                     return "";
                                   },
                                   [this](const Command& c) -> std::string {
                                     if (!rt_.alerts.isOpen()) return "no alert is open";
                                     int n = 0;
                                     // The result is ignored because the check has already
                                     // accepted this argument.
                                     toIntIn(c.args[0], 1, 2, n);
                                     if (!rt_.alerts.answer(n)) {
                                       return "the alert has no button " + c.args[0];
                                     }
                                     return "";
                                   }});
  addCommand("dump", CommandSpec{0, 0, 0, nullptr, [this](const Command&) {
                                   nlohmann::json j;
                                   j["time"] = std::lround(rt_.now());
                                   if (rt_.alerts.isOpen()) {
                                     j["alert"] = {{"title", rt_.alerts.title()},
                                                   {"message", rt_.alerts.message()},
                                                   {"buttons", rt_.alerts.buttons()}};
                                   } else {
                                     // The key is written as null when no alert is open, so a
                                     // reader finds "alert" in each dump.
                                     j["alert"] = nullptr;
                                   }
                                   // Only once a key has shown it: a mouse player's dumps stay
                                   // as they were.
                                   if (rt_.focus.shown()) j["focus"] = focusState();
                                   // The game's callback comes after the built-in fields and gets
                                   // the object itself, so it can add to them and also overwrite
                                   // them.
                                   if (dump_) dump_(j);
                                   // endl flushes as well as ending the line; a tool reading
                                   // through a pipe would otherwise wait for an answer still
                                   // sitting in the buffer.
                                   out_ << j.dump() << std::endl;
                                   return std::string();
                                 }});
  addCommand("screenshot", CommandSpec{1, 1, 0, nullptr, [this](const Command& c) -> std::string {
                                         std::string err;
                                         // An empty callback is a run-time error, so a script with
                                         // screenshots still parses where none can be taken.
                                         if (!shot_) return "screenshots are not available here";
                                         if (!shot_(c.args[0], &err)) {
                                           return "cannot write " + quoted(c.args[0]) + ": " + err;
                                         }
                                         return "";
                                       }});
}

namespace {
// Lines of a script, read one at a time (so a script on standard input runs as it arrives).
// A line longer than the driver takes is read no further: `tooLong` is set and the rest of the
// script is not read.
struct LineReader {
  std::istream& in;
  int number = 0;
  bool tooLong = false;
  bool next(std::string& line) {
    line.clear();
    // Once a line was too long the reader stays finished; going on would hand out the rest of that
    // line as if it were a new one.
    if (tooLong) return false;
    std::streambuf* buf = in.rdbuf();
    bool any = false;
    for (;;) {
      // Bytes are taken straight from the stream buffer, which leaves the stream's state alone;
      // that is why eofbit is set by hand below. A stream without a buffer counts as ended.
      const int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
      if (c == std::char_traits<char>::eof()) {
        in.setstate(std::ios::eofbit);
        // A last line without a newline is still returned, since `any` is set by its first byte.
        // Just an end with nothing before it gives false.
        if (!any) return false;
        break;
      }
      any = true;
      if (c == '\n') break;
      // Tested before the byte is stored and after the newline test, so a line of exactly 4096
      // characters passes and the 4097th stops the script. The number is raised first so the error
      // names this line.
      if (line.size() >= Driver::kMaxLine) {
        ++number;
        tooLong = true;
        return false;
      }
      line.push_back(static_cast<char>(c));
    }
    ++number;
    return true;
  }
};
}  // namespace

// Reads the next command; false at the end of the script or on a fault (`error` set then).
static bool nextCommand(const std::map<std::string, CommandSpec>& commands,
                        const std::string& source, LineReader& r, Command& c, std::string* error) {
  std::string line;
  // Clearing first lets the caller tell the two false results apart: an empty error is the end of
  // the script, a filled one is a fault.
  if (error) error->clear();
  auto tooLong = [&] {
    if (error) {
      *error = source + ":" + std::to_string(r.number) + ": the line is longer than " +
               std::to_string(Driver::kMaxLine) + " characters";
    }
    return false;
  };
  while (r.next(line)) {
    auto w = words(stripComment(line));
    if (w.empty()) continue;
    // The caller reuses one Command, which may be moved from or still hold the last block, so it
    // must start fresh or block lines would pile up.
    c = Command{};
    // Kept apart from r.number, which moves on while the block is read, so that later errors still
    // point at the command's own line.
    c.line = r.number;
    c.name = std::move(w[0]);
    c.args.assign(std::make_move_iterator(w.begin() + 1), std::make_move_iterator(w.end()));
    auto fail = [&](const std::string& why) {
      if (error) *error = source + ":" + std::to_string(c.line) + ": " + why;
      return false;
    };
    auto it = commands.find(c.name);
    if (it == commands.end()) return fail("unknown command " + Driver::quoted(c.name));
    const CommandSpec& params = it->second;
    const int n = static_cast<int>(c.args.size());
    if (n < params.minArgs || n > params.maxArgs) {
      std::string want =
          params.minArgs == params.maxArgs
              ? std::to_string(params.minArgs)
              : std::to_string(params.minArgs) + " to " + std::to_string(params.maxArgs);
      return fail(c.name + " takes " + want + " argument" + (params.maxArgs == 1 ? "" : "s") +
                  ", got " + std::to_string(n));
    }
    // The k-th pass finds the k-th useful line. If the script ends early, k is the number already
    // read: with eleven wanted and four found, the message says it got 4.
    for (int k = 0; k < params.blockLines; ++k) {
      // Block lines keep their text; comments and blank lines inside a block are skipped.
      std::string more;
      bool got = false;
      while (r.next(more)) {
        if (!words(stripComment(more)).empty()) {
          got = true;
          break;
        }
      }
      if (!got) {
        // A line that is too long also ends the inner loop, and must be reported as such rather
        // than as a short block.
        if (r.tooLong) return tooLong();
        return fail(c.name + " needs " + std::to_string(params.blockLines) + " more lines, got " +
                    std::to_string(k));
      }
      c.block.emplace_back(stripComment(more));
      c.blockLine.push_back(r.number);
    }
    // Runs after the block is complete, so a check can look at the rows as well as the arguments.
    // A spec with no check is accepted as it is.
    if (params.check) {
      const std::string why = params.check(c);
      if (!why.empty()) return fail(why);
    }
    return true;
  }
  // The reader gives false both at the end and on a long line; the flag separates them.
  if (r.tooLong) return tooLong();
  return false;
}

// Commands are appended to `out`, and those read before a fault stay in it, so the return value
// has to be looked at.
bool Driver::parse(std::istream& in, std::vector<Command>& out, std::string* error) const {
  LineReader r{in};
  Command c;
  // A local error is needed because the result depends on it even when the caller passes null.
  std::string err;
  while (nextCommand(commands_, source_, r, c, &err)) out.push_back(std::move(c));
  if (error) *error = err;
  return err.empty();
}

int Driver::run(std::istream& in, const std::string& source, std::string* error) {
  source_ = source;
  std::string err;
  auto runOne = [&](const Command& c) {
    // The name is sure to be in the map, as nextCommand has looked it up, so operator[] adds no
    // empty spec here.
    const std::string why = commands_[c.name].run(c);
    if (!why.empty()) err = source_ + ":" + std::to_string(c.line) + ": " + why;
    return why.empty();
  };
  // In streaming mode the commands before a faulty line have already taken effect when the fault
  // is found. Otherwise a fault anywhere means nothing runs.
  if (streaming_) {
    // Each command runs as soon as it has been read and checked.
    LineReader r{in};
    Command c;
    while (nextCommand(commands_, source_, r, c, &err)) {
      // Leaving at once also keeps the message: another call to nextCommand would clear err, and
      // the run would count as a success.
      if (!runOne(c)) break;
    }
  } else {
    std::vector<Command> cmds;
    if (parse(in, cmds, &err)) {
      for (const Command& c : cmds) {
        if (!runOne(c)) break;
      }
    }
  }
  if (error) *error = err;
  return err.empty() ? 0 : 2;
}

}  // namespace scenario
