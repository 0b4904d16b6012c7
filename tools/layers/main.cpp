// The build's layer check: `meriwen_layercheck --root DIR --table FILE [--sources FILE]`. Prints
// each problem as "FILE:LINE: …" and fails; silent when the tree keeps to the table, apart from
// the count of known exceptions still listed.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "tools/layers/layercheck.h"

int main(int argc, char** argv) {
  std::string root, table, sources;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--root") root = argv[i + 1];
    if (a == "--table") table = argv[i + 1];
    if (a == "--sources") sources = argv[i + 1];
  }
  if (root.empty() || table.empty()) {
    std::fprintf(stderr, "usage: meriwen_layercheck --root DIR --table FILE [--sources FILE]\n");
    return 2;
  }
  std::ifstream in(table);
  if (!in) {
    std::fprintf(stderr, "layer check: cannot read %s\n", table.c_str());
    return 2;
  }
  std::vector<std::string> errors;
  layers::Table t;
  // Messages name the table as the source tree sees it.
  const std::string shown = table.rfind(root + "/", 0) == 0 ? table.substr(root.size() + 1) : table;
  if (!layers::parseTable(in, shown, t, errors)) {
    for (const auto& e : errors) std::cerr << e << "\n";
    return 1;
  }
  std::set<std::string> built;
  if (!sources.empty()) {
    std::ifstream s(sources);
    for (std::string line; std::getline(s, line);) {
      if (!line.empty()) built.insert(line);
    }
  }
  const auto problems =
      layers::check(t, layers::scanTree(root), sources.empty() ? nullptr : &built);
  for (const auto& p : problems) std::cerr << p << "\n";
  if (!problems.empty()) {
    std::cerr << "layer check: " << problems.size()
              << " problem(s); the layers and what each may include are in " << shown
              << " and docs/ARCHITECTURE.md\n";
    return 1;
  }
  if (!t.exceptions.empty()) {
    std::cout << "layer check: " << t.exceptions.size() << " known upward include(s) left in "
              << shown << "\n";
  }
  return 0;
}
