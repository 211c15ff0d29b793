// The place review analysis over 2,000 places without coordinates, with the
// built-in town index as the place data (the source a vault without a pack
// installed gets). The family graph links its facts to those places.
#include <benchmark/benchmark.h>

#include "places/query.hpp"
#include "places/review.hpp"
#include "synthetic_vault.hpp"

namespace {

using namespace corvane;

constexpr std::size_t kUnplaced = 2000;

const PlaceSource& builtin_source() {
  static const PlaceSource source = PlaceSource::for_pack(nullptr);
  return source;
}

const Gazetteer& unplaced_gazetteer() {
  static const Gazetteer g = [] {
    Gazetteer out;
    for (const PlaceNote& note : bench::synthetic_unplaced_places(kUnplaced, 11)) out.add_place_note(note);
    return out;
  }();
  return g;
}

const FamilyTree& linked_tree() {
  static const FamilyTree tree = [] {
    bench::SyntheticVaultShape shape;
    shape.persons = 10000;
    shape.seed = 42;
    shape.places = kUnplaced;
    return bench::synthetic_family_tree(shape);
  }();
  return tree;
}

void BM_AnalyzePlaceReview(benchmark::State& state) {
  const PlaceSource& source = builtin_source();
  const Gazetteer& g = unplaced_gazetteer();
  const FamilyTree& tree = linked_tree();
  std::size_t cards = 0, sure = 0;
  for (auto _ : state) {
    Review review = analyze_place_review(tree, g, source);
    cards = review.cards.size();
    sure = review.sure.size();
    benchmark::DoNotOptimize(review);
  }
  state.counters["places"] = static_cast<double>(kUnplaced);
  state.counters["cards"] = static_cast<double>(cards);
  state.counters["sure"] = static_cast<double>(sure);
}

BENCHMARK(BM_AnalyzePlaceReview)->Unit(benchmark::kMillisecond);

}  // namespace
