// The layer check's table reader, tree scan and rules.
#include "tools/layers/layercheck.h"

#include <fnmatch.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace layers {

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  // A blank string has to leave here, because substr with npos as its start would throw. Stripping
  // "\r" as well lets files with CRLF line ends read the same as others.
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string joined(const std::vector<std::string>& v, const std::string& sep = " ") {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : sep) + s;
  return out;
}

// How specifically `pattern` names `file`: 0 when it does not; a file pattern beats a folder,
// and a deeper folder beats a shallower one.
size_t specificity(const std::string& pattern, const std::string& file) {
  // A folder pattern is a plain prefix, so wildcards in it are not expanded. "engine/" scores 7
  // for "engine/ui/b.h" and "engine/ui/" scores 10, so the deeper folder wins.
  if (!pattern.empty() && pattern.back() == '/') {
    return file.compare(0, pattern.size(), pattern) == 0 ? pattern.size() : 0;
  }
  return fnmatch(pattern.c_str(), file.c_str(), FNM_PATHNAME) == 0 ? 100000 + pattern.size() : 0;
}

// "a/b/../c.h" → "a/c.h"; "./x" → "x".
std::string normalise(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  for (std::string p; std::getline(in, p, '/');) {
    if (p.empty() || p == ".") continue;
    // Only a real folder name is popped. A ".." with nothing before it stays, so "a/../../x" gives
    // "../x", which cannot be mistaken for a path inside the root.
    if (p == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(p);
    }
  }
  return joined(parts, "/");
}

// The slash stays on the result so that an include can be appended directly; a file at the root
// gives "".
std::string dirOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

struct Include {
  int line;
  bool angled;
  std::string written;
};

// Works line by line without a preprocessor, so an include inside an inactive #if branch is listed
// too. Line numbers count from 1, comment lines included, because they end up in the messages.
std::vector<Include> includesOf(const std::string& text) {
  std::vector<Include> out;
  std::istringstream in(text);
  int n = 0;
  bool inComment = false;
  for (std::string line; std::getline(in, line);) {
    ++n;
    // Block comments that open and close on whole lines are enough for our sources.
    const std::string t = trim(line);
    if (inComment) {
      if (t.find("*/") != std::string::npos) inComment = false;
      continue;
    }
    // A comment that closes on its own line needs no state: it falls through to the "#" test below
    // and is skipped there.
    if (t.rfind("/*", 0) == 0 && t.find("*/") == std::string::npos) {
      inComment = true;
      continue;
    }
    if (t.empty() || t[0] != '#') continue;
    const std::string rest = trim(t.substr(1));
    if (rest.rfind("include", 0) != 0) continue;
    const std::string arg = trim(rest.substr(7));
    // Two delimiters and one character are the shortest argument that names a file; the test also
    // makes arg[0] valid below.
    if (arg.size() < 3) continue;
    // Anything that opens with neither delimiter is dropped, such as a macro name, or the "_next"
    // left over from "include_next".
    const char close = arg[0] == '<' ? '>' : arg[0] == '"' ? '"' : 0;
    if (!close) continue;
    const size_t end = arg.find(close, 1);
    if (end == std::string::npos) continue;
    // For `"a.h" // x` the closing quote is at 4, so substr(1, 3) yields a.h and the trailing
    // comment is ignored.
    out.push_back(Include{n, arg[0] == '<', arg.substr(1, end - 1)});
  }
  return out;
}

std::string describe(const Layer& l) { return "layer " + l.name + " (" + joined(l.patterns) + ")"; }

std::string allowedText(const Layer& l) {
  if (l.uses.empty()) return "may include only its own files";
  return "may include only its own files and " + joined(l.uses, ", ");
}

std::string librariesText(const Layer& l) {
  if (l.libraries.empty()) return "may use no library";
  return "may use only the libraries " + joined(l.libraries, ", ");
}

bool isSource(const std::string& path) {
  for (const char* ext : {".cpp", ".cc"}) {
    const std::string e = ext;
    if (path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Scores every pattern of every layer. The comparison is strict, so on a tie the layer listed
// first keeps the file, and a score of 0 never wins. The result points into `layers` and holds
// only while that vector is unchanged; check() compares these pointers to tell layers apart.
const Layer* Table::layerOf(const std::string& file) const {
  const Layer* best = nullptr;
  size_t bestScore = 0;
  for (const Layer& l : layers) {
    for (const std::string& p : l.patterns) {
      const size_t s = specificity(p, file);
      if (s > bestScore) {
        bestScore = s;
        best = &l;
      }
    }
  }
  return best;
}

const Layer* Table::find(const std::string& name) const {
  for (const Layer& l : layers) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

// Errors are collected and reading goes on, so one run reports as many as it can. Success is
// judged against the error count at entry, which leaves entries the caller already had out of the
// verdict.
bool parseTable(std::istream& in, const std::string& path, Table& out,
                std::vector<std::string>& errors) {
  out = Table{};
  out.path = path;
  const size_t before = errors.size();
  int n = 0;
  // Points into out.layers, where a later push_back may move the elements. That is why it is
  // cleared at each unindented line that has a colon and set again only after the push.
  Layer* current = nullptr;
  for (std::string raw; std::getline(in, raw);) {
    ++n;
    const std::string where = path + ":" + std::to_string(n) + ": ";
    std::string line = raw;
    // Comments are cut before anything else is looked at, so no name or pattern in the table can
    // contain "#".
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    if (trim(line).empty()) continue;
    // Must be read before the trim below, which removes the very blanks that tell a field line
    // from a keyword line.
    const bool indented = line[0] == ' ' || line[0] == '\t';
    line = trim(line);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      errors.push_back(where + "expected \"KEYWORD NAME: …\" or an indented \"FIELD: …\"");
      continue;
    }
    const std::vector<std::string> head = words(line.substr(0, colon));
    const std::string body = trim(line.substr(colon + 1));
    if (indented) {
      if (!current || head.size() != 1) {
        errors.push_back(where + "a field line (\"uses: …\") belongs under a layer line");
        continue;
      }
      const std::string& field = head[0];
      if (field == "uses") {
        for (const std::string& u : words(body)) {
          if (u == "*") {
            current->usesAny = true;
          } else if (u.find('/') == std::string::npos && !out.find(u)) {
            errors.push_back(where + "layer " + current->name + " uses \"" + u +
                             "\", which is no layer below it (layers are listed bottom to top)");
          }
          current->uses.push_back(u);
        }
      } else if (field == "libraries") {
        // A second "libraries" line replaces the first, whereas "uses" lines add up. The names are
        // checked after the loop, since a library may be declared further down.
        current->libraries = words(body);
      } else if (field == "about") {
        current->about = body;
      } else if (field == "target") {
        current->target = body;
      } else if (field == "sources") {
        if (body != "listed" && body != "globbed") {
          errors.push_back(where + "sources are \"listed\" or \"globbed\"");
        }
        current->globbed = body == "globbed";
      } else {
        errors.push_back(where + "unknown field \"" + field +
                         "\" (uses, libraries, about, target or sources)");
      }
      continue;
    }
    // Without this reset, a field under a library, an exception or a malformed line would be added
    // to the layer before it.
    current = nullptr;
    if (head.size() != 2) {
      errors.push_back(where +
                       "expected \"layer NAME: …\", \"library NAME: …\" or "
                       "\"exception FILE: INCLUDE\"");
      continue;
    }
    if (head[0] == "layer") {
      if (out.find(head[1])) errors.push_back(where + "layer " + head[1] + " is listed twice");
      // A repeated layer is still added, so that the fields under it have somewhere to go; the
      // error above already makes the parse fail.
      out.layers.push_back(Layer{head[1], words(body), {}, {}, "", "", false, false});
      current = &out.layers.back();
      if (current->patterns.empty()) errors.push_back(where + "layer " + head[1] + " has no files");
    } else if (head[0] == "library") {
      out.libraries.push_back(Library{head[1], words(body)});
    } else if (head[0] == "exception") {
      const std::vector<std::string> inc = words(body);
      if (inc.size() != 1) {
        errors.push_back(where + "an exception names one file and one include");
        continue;
      }
      out.exceptions.push_back(Exception{head[1], inc[0], n});
    } else {
      errors.push_back(where + "unknown keyword \"" + head[0] + "\"");
    }
  }
  for (const Layer& l : out.layers) {
    for (const std::string& lib : l.libraries) {
      const bool known = lib == "*" || std::any_of(out.libraries.begin(), out.libraries.end(),
                                                   [&](const Library& b) { return b.name == lib; });
      if (!known) errors.push_back(path + ": layer " + l.name + " uses unknown library " + lib);
    }
  }
  return errors.size() == before;
}

std::vector<Source> scanTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<Source> out;
  fs::recursive_directory_iterator it(root), end;
  for (; it != end; ++it) {
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    if (it->is_directory()) {
      const bool top = it.depth() == 0;
      // "build…" and "assets" are left out only directly under the root, so "engine/assets" is
      // still scanned, while hidden folders are skipped at every depth. The call stops the
      // iterator from entering the folder at its next step.
      if (name[0] == '.' || (top && (name.rfind("build", 0) == 0 || name == "assets"))) {
        it.disable_recursion_pending();
      }
      continue;
    }
    const std::string ext = p.extension().string();
    if (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc") continue;
    std::ifstream f(p, std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    // The table's patterns and the include lookup compare paths as text with "/", which
    // generic_string gives on every platform.
    out.push_back(Source{fs::relative(p, root).generic_string(), text.str()});
  }
  // Directory iteration has no set order; sorting keeps the problems in the same order from run to
  // run.
  std::sort(out.begin(), out.end(),
            [](const Source& a, const Source& b) { return a.path < b.path; });
  return out;
}

// Goes through the files once, settling each include either as a project file against `uses` or as
// a library header against `libraries`. Exceptions are judged last, because only then is it known
// which of them were needed.
std::vector<std::string> check(const Table& table, const std::vector<Source>& files,
                               const std::set<std::string>* built) {
  std::set<std::string> known;
  for (const Source& s : files) known.insert(s.path);
  std::map<std::pair<std::string, std::string>, bool> excepted;  // → used
  for (const Exception& e : table.exceptions) excepted[{e.file, e.include}] = false;

  std::vector<std::string> problems;
  for (const Source& s : files) {
    const Layer* from = table.layerOf(s.path);
    if (!from) {
      problems.push_back(s.path + ": is in no layer of " + table.path +
                         ": add it (or its folder) to the layer it belongs to");
      continue;
    }
    // Without `built` this test is off. Headers are exempt because no target lists them as
    // sources, and globbed layers because they have no list.
    if (built && !from->globbed && isSource(s.path) && !built->count(s.path)) {
      problems.push_back(s.path + ": is compiled by no build target: add it to " +
                         (from->target.empty() ? "a target" : from->target) +
                         " in CMakeLists.txt (" + describe(*from) + ")");
    }
    for (const Include& inc : includesOf(s.text)) {
      const std::string at = s.path + ":" + std::to_string(inc.line) + ": ";
      // A project file: beside the includer (quoted only) or from the source root.
      std::string target;
      // In "engine/ui/a.cpp", "../base/x.h" becomes "engine/base/x.h". Only files that were
      // scanned count; the rest stay without a target and go on to the library rules.
      if (!inc.angled && known.count(normalise(dirOf(s.path) + inc.written))) {
        target = normalise(dirOf(s.path) + inc.written);
      } else if (known.count(normalise(inc.written))) {
        target = normalise(inc.written);
      }
      // Marks the exception as used, so it must be asked only after the ordinary rule has said no.
      // An exception for an include that is allowed anyway then stays unused and is reported at
      // the end.
      auto excused = [&](const std::string& what) {
        auto it = excepted.find({s.path, what});
        if (it == excepted.end()) return false;
        it->second = true;
        return true;
      };
      if (!target.empty()) {
        const Layer* to = table.layerOf(target);
        // A target in no layer is passed over here because it gets its own problem when the outer
        // loop reaches it.
        if (!to || to == from || from->usesAny) continue;
        const bool allowed =
            std::find(from->uses.begin(), from->uses.end(), to->name) != from->uses.end() ||
            std::find(from->uses.begin(), from->uses.end(), target) != from->uses.end();
        if (allowed || excused(target)) continue;
        problems.push_back(at + "includes \"" + target + "\" of layer " + to->name + ", but " +
                           describe(*from) + " " + allowedText(*from) +
                           ". Arrows point down only: see " + table.path + ".");
        continue;
      }
      for (const Library& lib : table.libraries) {
        const bool match = std::any_of(lib.patterns.begin(), lib.patterns.end(), [&](auto& p) {
          return fnmatch(p.c_str(), inc.written.c_str(), 0) == 0;
        });
        if (!match) continue;
        const bool allowed =
            std::find(from->libraries.begin(), from->libraries.end(), lib.name) !=
                from->libraries.end() ||
            std::find(from->libraries.begin(), from->libraries.end(), "*") != from->libraries.end();
        // Here an exception is matched by the include as written, while for project files it is
        // matched by the path from the root.
        if (!allowed && !excused(inc.written)) {
          problems.push_back(at + "includes <" + inc.written + "> of library " + lib.name +
                             ", but " + describe(*from) + " " + librariesText(*from) + " (" +
                             table.path + ").");
        }
        break;
      }
    }
  }
  for (const Exception& e : table.exceptions) {
    if (!excepted[{e.file, e.include}]) {
      problems.push_back(table.path + ":" + std::to_string(e.line) + ": the exception \"" + e.file +
                         ": " + e.include +
                         "\" is no longer needed (the file no longer includes it, or may): "
                         "delete the line");
    }
  }
  return problems;
}

}  // namespace layers
