// The built-in place tables against their floor: decompressing the
// embedded member. Building the town index should cost at most four times
// the decompression.
//
// An import that finds places without coordinates looks up only their
// names (and their levels' texts): the index cut down to those keys
// (BM_LoadBuiltinTownsForNames, 80 names) skips interning the quarter of a
// million keys it never asks for, and the rows whose two texts begin with
// a pair of letters none of those keys begins with. Cores 6,7, three runs
// each: at load 36 the whole index 162-193 ms, cut down 122-127 ms and
// then, passing over rows by their first letters, 105-110 ms, against
// 54-63 ms to decompress; at load 9 the whole 95-99 ms, cut down 68-70 ms,
// decompressing 44-45 ms. The import command of a 42-person file whose
// places have no coordinates (the synthetic vault's export without its MAP
// lines), seven alternating runs of the old and new tool at load 8 to 9,
// wall medians 0.45 s (0.35-0.57) -> 0.26 s (0.23-0.28), CPU 0.43 ->
// 0.26 s; the 2,157-person file so made 0.41 s (0.34-0.57) -> 0.36 s
// (0.29-0.44). The decompression and the key of every row are left.
//
//   (part of corvane-places-bench)
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "assets.hpp"
#include "model/place_name_key.hpp"
#include "places/gunzip.hpp"
#include "places/pack.hpp"

namespace {

using namespace corvane;

void BM_DecompressTowns(benchmark::State& state) {
  auto bytes = assets::embedded_asset(kBuiltinTownsAsset);
  if (!bytes) state.SkipWithError("no embedded town table");
  for (auto _ : state) {
    auto text = gunzip(*bytes);
    benchmark::DoNotOptimize(text);
  }
}

void BM_LoadBuiltinTowns(benchmark::State& state) {
  std::size_t keys = 0;
  for (auto _ : state) {
    auto index = load_builtin_towns();
    benchmark::DoNotOptimize(index);
    // Freeing the index is the job's end, not part of the load.
    state.PauseTiming();
    if (!index) state.SkipWithError(index.error().message.c_str());
    keys = index ? index->size() : 0;
    { auto dropped = std::move(index); }
    state.ResumeTiming();
  }
  state.counters["keys"] = static_cast<double>(keys);
}

void BM_LoadBuiltinTownsForNames(benchmark::State& state) {
  // Town names from across the table, as an import's places give them.
  auto whole = load_builtin_towns();
  std::set<std::string> keys;
  if (whole) {
    const std::vector<BuiltinTown> towns = whole->all_towns();
    for (std::size_t i = 0; i < towns.size() && keys.size() < 80; i += towns.size() / 80)
      keys.insert(place_name_key(towns[i].name));
  }
  std::size_t kept = 0;
  for (auto _ : state) {
    auto index = load_builtin_towns(keys);
    benchmark::DoNotOptimize(index);
    state.PauseTiming();
    kept = index ? index->size() : 0;
    { auto dropped = std::move(index); }
    state.ResumeTiming();
  }
  state.counters["keys"] = static_cast<double>(kept);
}

void BM_ParseBuiltinAdminNames(benchmark::State& state) {
  auto text = gunzip_embedded_text(kBuiltinAdminNamesAsset);
  if (!text) state.SkipWithError(text.error().message.c_str());
  for (auto _ : state) {
    auto table = parse_admin_names(text ? *text : std::string());
    benchmark::DoNotOptimize(table);
  }
}

void BM_PlaceNameKey(benchmark::State& state) {
  const std::string names[] = {"Kraków", "  Nowy Targ, ", "ŁÓDŹ", "Bielsko-Biała", "Санкт-Петербург", "İzmir"};
  for (auto _ : state)
    for (const auto& name : names) benchmark::DoNotOptimize(place_name_key(name));
}

BENCHMARK(BM_DecompressTowns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBuiltinTowns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBuiltinTownsForNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBuiltinAdminNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceNameKey);

}  // namespace

