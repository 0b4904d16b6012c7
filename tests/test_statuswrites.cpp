// The level's presenter (levelui/) and the screens above it (screens/, game/) read the level
// status and never write it: every field of `LevelStatus` is written by the rules and their flow
// (engine/, content/). The check reads the record's fields from engine/records.h and looks
// through every source of those folders for an assignment to one of them through the status
// (`levelstatus`, `board.levelstatus`, the level's `getlevelstatus()`, or a non-const
// `LevelStatus&` or `LevelStatus*` the file declares).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readfile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The text with its comments, string and character literals blanked (newlines kept, so line
// numbers hold).
std::string code(const std::string& text) {
  std::string out = text;
  enum { plain, line, block, str, chr } state = plain;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i], next = i + 1 < out.size() ? out[i + 1] : '\0';
    switch (state) {
      case plain:
        if (c == '/' && next == '/') {
          state = line;
          out[i] = ' ';
        } else if (c == '/' && next == '*') {
          state = block;
          out[i] = ' ';
        } else if (c == '"') {
          state = str;
        } else if (c == '\'') {
          state = chr;
        }
        break;
      case line:
        if (c == '\n') {
          state = plain;
        } else {
          out[i] = ' ';
        }
        break;
      case block:
        if (c == '*' && next == '/') {
          out[i] = out[i + 1] = ' ';
          ++i;
          state = plain;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
      case str:
      case chr:
        if (c == '\\') {
          out[i] = ' ';
          if (i + 1 < out.size()) out[++i] = ' ';
        } else if ((state == str && c == '"') || (state == chr && c == '\'')) {
          state = plain;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
    }
  }
  return out;
}

// The field names of `struct LevelStatus` in the records' header text.
std::set<std::string> statusfields(const std::string& records) {
  const std::string text = code(records);
  const size_t start = text.find("struct LevelStatus {");
  if (start == std::string::npos) return {};
  const size_t end = text.find("\n};", start);
  std::string body = text.substr(start + 20, end - start - 20);
  // Default values go first ("= 0", "= {…}", "{…}"), then each declaration's names remain.
  body = std::regex_replace(body, std::regex(R"(=[^,;]*|\{[^}]*\})"), "");
  std::set<std::string> fields;
  std::stringstream decls(body);
  std::string decl;
  const std::regex word(R"([A-Za-z_]\w*)");
  while (std::getline(decls, decl, ';')) {
    std::stringstream names(decl);
    std::string part;
    while (std::getline(names, part, ',')) {
      // Each declarator's name is its last word (the first follows its type).
      std::string last;
      for (auto it = std::sregex_iterator(part.begin(), part.end(), word);
           it != std::sregex_iterator(); ++it) {
        last = it->str();
      }
      if (!last.empty()) fields.insert(last);
    }
  }
  return fields;
}

// "line N: TEXT" for each assignment to a status field in `text`.
std::vector<std::string> statuswrites(const std::string& text,
                                      const std::set<std::string>& fields) {
  const std::string src = code(text);
  // What names the status in this file.
  std::set<std::string> names = {"levelstatus"};
  const std::regex alias(R"((^|[^\w:])LevelStatus\s*[&*]\s*([A-Za-z_]\w*))");
  for (auto it = std::sregex_iterator(src.begin(), src.end(), alias); it != std::sregex_iterator();
       ++it) {
    // A const alias is for reading.
    const size_t at = static_cast<size_t>(it->position(0));
    const size_t from = src.rfind('\n', at) == std::string::npos ? 0 : src.rfind('\n', at);
    if (src.substr(from, at - from + 1).find("const") == std::string::npos) {
      names.insert((*it)[2].str());
    }
  }
  std::string alternatives;
  for (const std::string& n : names) alternatives += (alternatives.empty() ? "" : "|") + n;
  const std::string target =
      R"(\b(?:getlevelstatus\s*\(\s*\)|)" + alternatives + R"()\s*(?:\.|->)\s*([A-Za-z_]\w*))";
  const std::regex after(target + R"(\s*(?:[-+*/%|&^]?=(?!=)|<<=|>>=|\+\+|--))");
  const std::regex before(R"((?:\+\+|--)\s*)" + target);
  std::vector<std::string> found;
  auto report = [&](const std::smatch& m, const std::string& field) {
    if (!fields.count(field)) return;
    const auto at = static_cast<size_t>(m.position(0));
    const auto lineno = std::count(src.begin(), src.begin() + static_cast<long>(at), '\n') + 1;
    found.push_back("line " + std::to_string(lineno) + ": " + m.str(0));
  };
  for (const std::regex* re : {&after, &before}) {
    for (auto it = std::sregex_iterator(src.begin(), src.end(), *re); it != std::sregex_iterator();
         ++it) {
      report(*it, (*it)[1].str());
    }
  }
  return found;
}

std::set<std::string> realfields() {
  return statusfields(readfile(fs::path(MERIWEN_SOURCE_DIR) / "engine/records.h"));
}

}  // namespace

TEST(StatusWrites, TheFieldsAreReadFromTheRecord) {
  const std::set<std::string> fields = realfields();
  for (const char* f :
       {"status", "swapping", "swapcount", "cascading", "gotmatch", "score", "scorebuffer",
        "endwatchscore", "animationcount", "bearnumber", "bearcount", "pulpalpha", "levelmode"}) {
    EXPECT_TRUE(fields.count(f)) << f;
  }
  EXPECT_FALSE(fields.count("int")) << "a type is no field";
  EXPECT_FALSE(fields.count("optional"));
}

TEST(StatusWrites, AreFoundInEveryForm) {
  const std::set<std::string> fields = realfields();
  struct Case {
    const char* text;
    size_t writes;
  };
  const Case cases[] = {
      {"levelstatus.score = 1;", 1},
      {"board.levelstatus.status = Status::gameover;", 1},
      {"levelstatus.scorebuffer += 50;", 1},
      {"++levelstatus.moves; levelstatus.moves--;", 2},
      {"LevelStatus& s = levelstatus;\ns.cascading = true;\ns.gotmatch = false;", 2},
      {"LevelStatus* p = &levelstatus;\np->swapping = true;", 1},
      {"levelstatus.swapcount = levelstatus.swapcount.value_or(0) + 1;", 1},
      {"lv.getlevelstatus().status = Status::options;", 1},
      {"game.level->getlevelstatus ( ).score += 5;", 1},
      // Reading is not writing.
      {"if (levelstatus.score == 1 || levelstatus.status != Status::playing) {}", 0},
      {"if (lv.getlevelstatus().status == Status::options) {}", 0},
      {"const LevelStatus& s = levelstatus;\nint x = s.score <= 3;", 0},
      // Another record's field of the same name, comments and texts.
      {"f.hasscorecap = true; tween.time = 300;", 0},
      {"// levelstatus.score = 1;\n/* levelstatus.status = x; */ text(\"levelstatus.moves = 2\");",
       0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statuswrites(c.text, fields).size(), c.writes) << c.text;
  }
}

TEST(StatusWrites, NoneInThePresenterOrTheScreens) {
  const std::set<std::string> fields = realfields();
  ASSERT_FALSE(fields.empty());
  for (const char* folder : {"levelui", "screens", "game"}) {
    const fs::path dir = fs::path(MERIWEN_SOURCE_DIR) / folder;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      ++files;
      for (const std::string& w : statuswrites(readfile(entry.path()), fields)) {
        ADD_FAILURE() << fs::relative(entry.path(), MERIWEN_SOURCE_DIR).string() << " " << w
                      << " (the level status is the rules' and the flow's to write)";
      }
    }
    EXPECT_GT(files, 2U) << folder;
  }
}
