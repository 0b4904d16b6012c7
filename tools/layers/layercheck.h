// The layer check: reads the layer table (tools/layers/layers.txt), finds every include of every
// source file and refuses the ones that run against the table — an include of a layer the file's
// layer may not use, a library its layer may not use, a file in no layer, a source file that no
// build target lists, and an exception that is no longer needed. The build runs it before it
// compiles anything, and each problem is one line: "FILE:LINE: what is wrong and the rule".
#pragma once

#include <filesystem>
#include <istream>
#include <set>
#include <string>
#include <vector>

namespace layers {

struct Layer {
  std::string name;
  std::vector<std::string> patterns;   // "folder/" or a file path (with * and ? wildcards)
  std::vector<std::string> uses;       // layers, or single files, it may include
  std::vector<std::string> libraries;  // library names, or "*" for any
  std::string about;
  std::string target;  // the build target (and source list) its files go in
  bool usesAny = false;
  bool globbed = false;  // its targets take every file of its folders (no list to forget)
};

struct Library {
  std::string name;
  std::vector<std::string> patterns;  // header paths as written between < >
};

struct Exception {
  std::string file, include;
  int line = 0;  // in the table
};

struct Table {
  std::string path;  // as shown in messages
  std::vector<Layer> layers;
  std::vector<Library> libraries;
  std::vector<Exception> exceptions;
  // The layer a file belongs to (the most specific pattern naming it), or null.
  const Layer* layerOf(const std::string& file) const;
  const Layer* find(const std::string& name) const;
};

// Reads a table; false with `errors` ("TABLE:LINE: …") when it is malformed.
bool parseTable(std::istream& in, const std::string& path, Table& out,
                std::vector<std::string>& errors);

struct Source {
  std::string path;  // relative to the source root, with "/"
  std::string text;
};

// Every .h/.hpp/.cpp/.cc file under `root`, leaving out hidden folders, build folders and assets.
std::vector<Source> scanTree(const std::filesystem::path& root);

// The problems, one line each, in file order; empty when the tree keeps to the table. `built`,
// when given, is the set of source files (.cpp/.cc) some build target compiles.
std::vector<std::string> check(const Table& table, const std::vector<Source>& files,
                               const std::set<std::string>* built = nullptr);

}  // namespace layers
