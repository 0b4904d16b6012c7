// The display tree's group operations as a level uses them on its layer of 99 pieces: a
// cleared piece is lowered, raised and removed (or lowered and removed, or raised and removed),
// and a new piece (a group holding its image) takes its place at the top.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/headless/headlesshost.h"

#include "bench_support.h"

namespace {

void BM_CandyLayerClears(benchmark::State& state) {
  plat::HeadlessHost host(bench_support::config());
  plat::Display& d = host.runtime().display;
  plat::GroupRef layer = d.newGroup();
  auto newPiece = [&] {
    plat::GroupRef piece = d.newGroup(layer);
    d.newImage(piece, "candya.png", 32, 32);
  };
  for (int i = 0; i < 99; ++i) newPiece();
  // The same clears every run: where the piece stands, and which way it leaves.
  std::mt19937 rnd(7);
  std::vector<std::pair<size_t, int>> clears(4096);
  for (auto& c : clears) {
    c = {std::uniform_int_distribution<size_t>(0, 98)(rnd),
         std::uniform_int_distribution<int>(0, 3)(rnd)};
  }
  size_t next = 0;
  long done = 0;
  for (auto _ : state) {
    const auto [at, way] = clears[next++ % clears.size()];
    const plat::DisplayRef piece = layer->child(at);
    if (way <= 1) piece->toBack();   // shrinks at the bottom
    if (way != 1) piece->toFront();  // fades on top (or leaves as a special)
    piece->removeSelf();
    newPiece();
    ++done;
  }
  benchmark::DoNotOptimize(layer->numChildren());
  state.SetItemsProcessed(done);
}
BENCHMARK(BM_CandyLayerClears);

}  // namespace
