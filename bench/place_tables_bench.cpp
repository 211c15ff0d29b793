// The built-in place tables against their floor: decompressing the
// embedded member. Building the town index should cost at most four times
// the decompression.
//
//   (part of corvane-places-bench)
#include <benchmark/benchmark.h>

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
BENCHMARK(BM_ParseBuiltinAdminNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceNameKey);

}  // namespace

