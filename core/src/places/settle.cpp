#include "places/settle.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "places/country_scope.hpp"
#include "places/query.hpp"
#include "places/table_text.hpp"

namespace corvane {

namespace {

using places_detail::ascii_upper;
using places_detail::same_code;

constexpr std::int32_t kCodesScore = 20;
constexpr std::int32_t kCountryScore = 40;
constexpr std::int32_t kCountyScore = 50;
constexpr std::int32_t kRegionScore = 100;
constexpr std::int32_t kOtherCountyScore = -20;
constexpr std::int32_t kSettlementBonus = 5;

// A county text that does not confirm the best candidate must name an
// administrative area this close to it.
constexpr double kCountyReachKm = 100;
// Equally scored candidates closer than this are taken for one place.
constexpr double kRivalDistanceKm = 25;
// A named parent town must lie this close to the best candidate.
constexpr double kParentTownReachKm = 30;
constexpr std::uint64_t kParentTownPopulation = 5000;
constexpr std::uint64_t kOutweighPopulation = 5000;
constexpr std::uint64_t kOutweighFactor = 10;
constexpr std::size_t kMostRivalsOutweighed = 3;
constexpr std::uint64_t kCityPopulation = 1'000'000;

bool is_settlement(const PackPlace& place) { return places_detail::is_populated_feature(place.feature); }

bool is_admin_area(const PackPlace& place) {
  return place.feature.size() >= 3 && ascii_upper(place.feature).starts_with("ADM");
}

double distance_km(const PackPlace& a, const PackPlace& b) { return great_circle_km(a.lat, a.lon, b.lat, b.lon); }

// The smallest of the distances from `to` to the places that `keep` keeps;
// distances that are not numbers are passed over.
template <class Keep>
std::optional<double> nearest_km(const std::vector<PackPlace>& places, const PackPlace& to, Keep keep) {
  std::optional<double> nearest;
  for (const PackPlace& place : places) {
    if (!keep(place)) continue;
    double d = distance_km(place, to);
    if (std::isnan(d)) continue;
    if (!nearest || d < *nearest) nearest = d;
  }
  return nearest;
}

bool ranks_before(const RankedCandidate& x, const RankedCandidate& y) {
  const RankScore &a = x.score, &b = y.score;
  if (a.points != b.points) return a.points > b.points;
  if (a.settlement_bonus != b.settlement_bonus) return a.settlement_bonus > b.settlement_bonus;
  if (a.population != b.population) return a.population > b.population;
  const PackPlace &p = *x.place, &q = *y.place;
  if (p.via_alias != q.via_alias) return !p.via_alias;
  if (p.name != q.name) return p.name < q.name;
  if (p.country != q.country) return p.country < q.country;
  if (p.admin1 != q.admin1) return p.admin1 < q.admin1;
  return p.admin2 < q.admin2;
}

Settlement unsure(std::vector<RankedCandidate> ranked, UnsureReason reason) {
  return Settlement{Settlement::Unsure{std::move(ranked), reason}};
}

Settlement missing(MissingReason reason) { return Settlement{Settlement::Missing{reason}}; }

// Whether the best candidate outweighs equally scored candidates far from
// it: it must be a real town, ten times the largest of them, and few of
// them unless it is a capital, a first-order seat or a city.
bool outweighs(const PackPlace& best, const std::vector<const PackPlace*>& rivals) {
  if (best.population < kOutweighPopulation) return false;
  std::uint64_t largest = 0;
  for (const PackPlace* rival : rivals) largest = std::max(largest, rival->population);
  if (largest > best.population / kOutweighFactor) return false;
  std::string feature = ascii_upper(best.feature);
  return rivals.size() <= kMostRivalsOutweighed || feature == "PPLC" || feature == "PPLA" ||
         best.population >= kCityPopulation;
}

}  // namespace

double great_circle_km(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRadiansPerDegree = 0.017453292519943295;
  constexpr double kDiameterKm = 12742;
  double phi1 = lat1 * kRadiansPerDegree, phi2 = lat2 * kRadiansPerDegree;
  double dphi = phi1 - phi2, dlambda = (lon1 - lon2) * kRadiansPerDegree;
  double s = std::sin(dphi / 2), t = std::sin(dlambda / 2);
  double h = std::sqrt(s * s + std::cos(phi1) * std::cos(phi2) * t * t);
  // Written so that NaN stays NaN (std::min would turn it into 1).
  if (h > 1) h = 1;
  return kDiameterKm * std::asin(h);
}

std::optional<std::int32_t> score_level(std::string_view text, const PackPlace& place, const AdminNameTable& table,
                                        HierarchyLevel level, bool& county_differs) {
  bool matched = false, conflict = false;
  std::int32_t score = 0;
  if (auto scope = resolve_country_scope(table, text)) {
    if (scope->contains(place)) {
      matched = true;
      score = scope->is_codes() ? kCodesScore : kCountryScore;
    } else {
      conflict = true;
    }
  }
  if (auto admin1 = table.admin1_code(place.country, text)) {
    if (same_code(*admin1, place.admin1)) {
      matched = true;
      score = kRegionScore;
    } else {
      conflict = true;
    }
  }
  // A county text never rejects: counties are often named loosely.
  bool contradicts = conflict && level != HierarchyLevel::County;
  // A place whose county the source does not know (the built-in towns know
  // none) can be neither confirmed nor told apart by a county text: counting
  // it against such a place would send "Tarnów, Tarnowski" to a village of
  // another region.
  auto admin2 = place.admin2.empty() ? std::nullopt : table.admin2_code(place.country, place.admin1, text);
  if (admin2) {
    if (same_code(*admin2, place.admin2)) return std::max(kCountyScore, score);
    if (matched) return score;
    if (contradicts) return std::nullopt;
    if (!place.admin2.empty()) county_differs = true;
    return kOtherCountyScore;
  }
  if (matched) return score;
  if (contradicts) return std::nullopt;
  return 0;
}

std::optional<RankScore> score_candidate(const PackPlace& place, const PlaceQuery& query,
                                         const AdminNameTable& table) {
  auto levels = query.hierarchy.levels();
  RankScore score;
  for (HierarchyLevel level : {HierarchyLevel::Country, HierarchyLevel::Region, HierarchyLevel::County}) {
    const auto& text = levels[static_cast<std::size_t>(level)].second;
    if (!text) continue;
    auto points = score_level(*text, place, table, level, score.county_differs);
    if (!points) return std::nullopt;
    score.points += *points;
  }
  score.settlement_bonus = is_settlement(place) ? kSettlementBonus : 0;
  score.population = place.population;
  return score;
}

std::vector<RankedCandidate> rank_pack_candidates(const std::vector<PackPlace>& candidates,
                                                  const PlaceQuery& query, const AdminNameTable& table) {
  std::vector<RankedCandidate> ranked;
  for (const PackPlace& place : candidates)
    if (auto score = score_candidate(place, query, table)) ranked.push_back({&place, *score});
  std::stable_sort(ranked.begin(), ranked.end(), ranks_before);
  return ranked;
}

Settlement settle_place_candidate(const std::vector<PackPlace>& candidates, const PlaceQuery& query,
                                  const AdminNameTable& table, const PlaceNameSearch& lookup) {
  if (candidates.empty()) return missing(MissingReason::NoSuchName);
  std::vector<RankedCandidate> ranked = rank_pack_candidates(candidates, query, table);
  if (ranked.empty()) return missing(MissingReason::Contradicted);
  const RankedCandidate best = ranked.front();
  const PackPlace& place = *best.place;

  // The hierarchy texts, in the order county, region, country, parish.
  std::vector<std::string_view> texts;
  for (const auto& [level, text] : query.hierarchy.levels())
    if (text) texts.push_back(*text);

  if (texts.empty()) {
    if (auto scope = resolve_country_scope(table, query.name)) {
      std::stable_partition(ranked.begin(), ranked.end(),
                            [&](const RankedCandidate& c) { return scope->contains(*c.place); });
      return unsure(std::move(ranked), UnsureReason::CountryName);
    }
  }
  if (is_building_word(query.name) || std::any_of(texts.begin(), texts.end(), is_building_word))
    return unsure(std::move(ranked), UnsureReason::NamesABuilding);
  if (best.score.points <= 0) return unsure(std::move(ranked), UnsureReason::NoGeography);

  auto explained_above_county = [&](std::string_view text) {
    return resolve_country_scope(table, text).has_value() || table.admin1_code(place.country, text).has_value();
  };

  // A county text that names another county must name one near the best.
  if (best.score.county_differs) {
    for (std::string_view text : texts) {
      if (explained_above_county(text)) continue;
      auto admin2 = table.admin2_code(place.country, place.admin1, text);
      if (!admin2 || same_code(*admin2, place.admin2)) continue;
      std::vector<PackPlace> found = lookup(text);
      auto nearest = nearest_km(found, place, [&](const PackPlace& p) {
        return is_admin_area(p) && same_code(p.country, place.country) && same_code(p.admin1, place.admin1);
      });
      if (!nearest || *nearest > kCountyReachKm) return unsure(std::move(ranked), UnsureReason::PointsElsewhere);
    }
  }

  std::vector<const PackPlace*> rivals;
  for (std::size_t i = 1; i < ranked.size(); ++i) {
    const PackPlace& other = *ranked[i].place;
    if (ranked[i].score.points != best.score.points) continue;
    if (!(distance_km(other, place) > kRivalDistanceKm)) continue;
    if (is_settlement(place) && is_admin_area(other)) continue;
    rivals.push_back(&other);
  }
  if (!rivals.empty() && !outweighs(place, rivals)) return unsure(std::move(ranked), UnsureReason::Several);

  // A text the tables do not explain may name the town the place belongs
  // to; a sizeable town of that name far away says the text means another
  // place.
  for (std::string_view text : texts) {
    if (explained_above_county(text) || table.admin2_code(place.country, place.admin1, text)) continue;
    std::vector<PackPlace> found = lookup(text);
    auto nearest = nearest_km(found, place, [&](const PackPlace& p) {
      return is_settlement(p) && same_code(p.country, place.country) && p.population >= kParentTownPopulation;
    });
    if (nearest && *nearest > kParentTownReachKm) return unsure(std::move(ranked), UnsureReason::PointsElsewhere);
  }
  return Settlement{Settlement::Settled{best.place}};
}

PlaceCoord geonames_coord(const PackPlace& place) {
  PlaceCoord coord;
  coord.lat = place.lat;
  coord.lon = place.lon;
  coord.source = CoordSource::GeoNames;
  coord.display_name = place.country.empty() ? place.name : fmt::format("{}, {}", place.name, place.country);
  return coord;
}

Settlement settle_in_source(const std::vector<PackPlace>& candidates, const PlaceQuery& query,
                            const PlaceSource& source) {
  return settle_place_candidate(candidates, query, source.admin ? *source.admin : effective_admin_names(source.pack),
                                [&](std::string_view name) { return search_place_by_name(source, name); });
}

std::optional<PlaceCoord> geocode_offline(const PlaceSource& source, const PlaceQuery& query) {
  std::vector<PackPlace> candidates = search_place_candidates(source, query.name);
  Settlement settlement = settle_in_source(candidates, query, source);
  if (const PackPlace* place = settlement.settled()) return geonames_coord(*place);
  return std::nullopt;
}

}  // namespace corvane
