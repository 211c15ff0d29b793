// The place review analysis: settles what the offline data can, and makes
// a card for every other place that still lacks a trustworthy position.
#include "places/review.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <numeric>

#include "places/country_scope.hpp"
#include "places/place_choices.hpp"
#include "places/query.hpp"
#include "places/table_text.hpp"
#include "text.hpp"

namespace corvane {

namespace {

using places_detail::ascii_upper;
using places_detail::is_populated_feature;

// A country holding this share of the weighted places (1 in 50) is common.
constexpr std::uint64_t kCommonShare = 50;
// Factors by which candidate_score multiplies a population. They combine, so a populated place in
// a common country gets 200 times its population.
constexpr std::uint64_t kCommonFactor = 50;
constexpr std::uint64_t kPopulatedFactor = 4;

// Prefixes that say a level is only near the place, tried in this order.
constexpr std::array<std::string_view, 5> kNearPrefixes = {"Near ", "near ", "Nr: ", "Nr. ", "Nr "};

// The product is tested by division before it is formed, as an unsigned overflow would wrap and
// could rank a huge place low. A value of 0 skips the division.
std::uint64_t saturating_times(std::uint64_t value, std::uint64_t factor) {
  if (value != 0 && factor > std::numeric_limits<std::uint64_t>::max() / value)
    return std::numeric_limits<std::uint64_t>::max();
  return value * factor;
}

bool has_no_level(const PlaceHierarchy& hierarchy) {
  auto levels = hierarchy.levels();
  return std::none_of(levels.begin(), levels.end(), [](const auto& level) { return level.second.has_value(); });
}

// With the head "Reno" and the levels "Washoe" and "NV", from 0 gives "Reno, Washoe, NV" and from
// 1 gives "Reno, NV"; a from at or past the end gives the head alone.
std::string joined_levels(std::string_view head, const std::vector<std::string_view>& levels, std::size_t from) {
  std::string out(head);
  for (std::size_t i = from; i < levels.size(); ++i) out.append(", ").append(levels[i]);
  return out;
}

// Everything one run shares: the source, the admin table chosen once, and
// the look-up of hierarchy texts that settling is given.
struct Run {
  const PlaceSource& source;
  const AdminNameTable& table;
  PlaceNameSearch lookup;

  Run(const PlaceSource& s, const AdminNameTable& t)
      : source(s), table(t), lookup([src = &s](std::string_view name) { return search_place_by_name(*src, name); }) {}

  Settlement settle(const std::vector<PackPlace>& candidates, const PlaceQuery& query) const {
    return settle_place_candidate(candidates, query, table, lookup);
  }
  bool is_country(std::string_view text) const { return resolve_country_scope(table, text).has_value(); }
};

// Puts the text through the same search and settling as the main analysis. A text that stays
// unsettled and one that settles on something other than a populated place both give nothing, so a
// wider region is not taken for the place around a record.
std::optional<Candidate> populated_place(const Run& run, std::string_view text) {
  PlaceQuery query = split_place_text_levels(text);
  std::vector<PackPlace> candidates = search_place_candidates(run.source, query.name);
  Settlement settlement = run.settle(candidates, query);
  const PackPlace* place = settlement.settled();
  if (!place || !is_populated_feature(place->feature)) return std::nullopt;
  return candidate_from_pack_place(*place);
}

// The populated place that a place the data cannot settle lies in: the
// whole text, then each level in turn with a "near" prefix dropped
// (countries never contain), then the name without a trailing building word.
std::optional<Candidate> detect_within(const Run& run, const PlaceQuery& query) {
  const PlaceHierarchy& h = query.hierarchy;
  std::vector<std::string_view> levels;
  for (const auto* level : {&h.parish, &h.county, &h.region, &h.country}) {
    if (!*level) continue;
    std::string_view t = text::trim(**level);
    if (!t.empty() && !is_building_word(t)) levels.push_back(t);
  }
  const bool name_is_building = is_building_word(query.name);
  if (!name_is_building)
    if (auto found = populated_place(run, joined_levels(query.name, levels, 0))) return found;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // A level is looked up with only the levels after it: "near Leeds" followed by "Yorkshire" is
    // tried as "Leeds, Yorkshire" and then as "Yorkshire". At most one prefix is dropped.
    std::string_view rest = levels[i];
    for (std::string_view prefix : kNearPrefixes) {
      if (!rest.starts_with(prefix)) continue;
      rest = text::trim(rest.substr(prefix.size()));
      break;
    }
    if (rest.empty() || run.is_country(rest)) continue;
    if (auto found = populated_place(run, joined_levels(rest, levels, i + 1))) return found;
  }
  std::string_view name = text::trim(query.name);
  std::size_t space = name.rfind(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view head = name.substr(0, space), tail = name.substr(space + 1);
  // The last word must be a building word and the rest must not be one; otherwise there is nothing
  // to strip, or what remains is no place name to search for.
  if (!is_building_word(tail) || is_building_word(head)) return std::nullopt;
  return populated_place(run, joined_levels(head, levels, 0));
}

CommonCountries common_countries(const Gazetteer& gazetteer, const PlaceUsesById& uses,
                                 const AdminNameTable& table) {
  std::map<std::string, std::uint64_t, std::less<>> weights;
  std::uint64_t total = 0;
  for (const auto& [key, entry] : gazetteer.entries) {
    if (!entry.hierarchy.country) continue;
    auto scope = resolve_country_scope(table, *entry.hierarchy.country);
    // A text that stands for a set of codes has no single country record, and the std::get below
    // would throw on it. Such places count neither in a weight nor in the total.
    if (!scope || scope->is_codes()) continue;
    const auto& record = *std::get<CountryScope::Country>(scope->form).record;
    auto it = uses.find(key);
    // A place without recorded uses still counts once, so it is not lost from the shares.
    std::uint64_t weight = it == uses.end() || it->second == 0 ? 1 : it->second;
    weights[ascii_upper(record.country)] += weight;
    total += weight;
  }
  CommonCountries out;
  // Multiplying avoids the rounding of a division: of a total of 100, a weight of 2 gives 100 and
  // is common, while a weight of 1 gives 50 and is not. A saturated product also counts as common.
  for (auto& [code, weight] : weights)
    if (saturating_times(weight, kCommonShare) >= total) out.insert(code);
  return out;
}

std::vector<Candidate> card_candidates(const Run& run, const std::vector<PackPlace>& found, const PlaceQuery& query,
                                       const CommonCountries& common) {
  std::vector<RankedCandidate> ranked = rank_pack_candidates(found, query, run.table);
  // A query without levels gets a second ordering. If the name itself reads as a country, the
  // candidates inside it move to the front; otherwise the score decides. Both steps are stable and
  // keep the ranked order among equals, and a query with levels keeps its ranking untouched.
  if (has_no_level(query.hierarchy)) {
    if (auto scope = resolve_country_scope(run.table, query.name)) {
      std::stable_partition(ranked.begin(), ranked.end(),
                            [&](const RankedCandidate& c) { return scope->contains(*c.place); });
    } else {
      std::stable_sort(ranked.begin(), ranked.end(), [&](const RankedCandidate& a, const RankedCandidate& b) {
        return candidate_score(*a.place, common) > candidate_score(*b.place, common);
      });
    }
  }
  std::vector<Candidate> out;
  for (std::size_t i = 0; i < ranked.size() && i < kMaxCardCandidates; ++i)
    out.push_back(candidate_from_pack_place(*ranked[i].place));
  return out;
}

// Uses descending, then name, then id.
bool shown_before(const Unplaced& a, const Unplaced& b) {
  if (a.uses != b.uses) return a.uses > b.uses;
  if (a.name != b.name) return a.name < b.name;
  return a.id < b.id;
}

std::uint64_t total_uses(const WithinGroup& group) {
  return std::accumulate(group.records.begin(), group.records.end(), std::uint64_t{0},
                         [](std::uint64_t sum, const Unplaced& r) { return sum + r.uses; });
}

}  // namespace

Candidate candidate_from_pack_place(const PackPlace& place) {
  return Candidate{place.name, place.country, place.admin1, place.feature, place.population, place.lat, place.lon};
}

std::optional<Candidate> find_populated_place(const PlaceSource& source, const AdminNameTable& table,
                                              std::string_view text) {
  return populated_place(Run(source, table), text);
}

// A populated place of 1000 people in a common country scores 1000 x 50 x 4 = 200000 and passes
// one of 40000 elsewhere, which scores 160000. A population of 0 stays 0 whatever the factors.
std::uint64_t candidate_score(const PackPlace& place, const CommonCountries& common) {
  std::uint64_t score = place.population;
  if (common.contains(ascii_upper(place.country))) score = saturating_times(score, kCommonFactor);
  if (is_populated_feature(place.feature)) score = saturating_times(score, kPopulatedFactor);
  return score;
}

// The uses are gathered first, since the common countries, the same groups and the records all
// draw on them. A target with a place note id then ends either in sure or as a card, and only a
// carded one can also join a within group.
Review analyze_place_review(const FamilyTree& tree, const Gazetteer& gazetteer, const PlaceSource& source) {
  Run run(source, effective_admin_names(source.pack));
  Review review;

  PlaceUsesById uses;
  for (const PlaceUse& use : collect_place_uses(tree, gazetteer))
    if (use.note_id) uses.insert_or_assign(*use.note_id, use.uses);

  const CommonCountries common = common_countries(gazetteer, uses, run.table);
  review.same = build_same_groups(gazetteer, uses, gazetteer.find_namesake_groups());
  review.tally = count_review_tally(tree, gazetteer);

  for (GeocodeTarget& target : gazetteer.entries_without_coordinates()) {
    if (!is_place_note_id(target.key)) continue;
    const PlaceQuery& query = target.query;
    Unplaced place = make_unplaced(gazetteer, uses, target.key, query.name);
    std::vector<PackPlace> found = search_place_candidates(source, query.name);
    Settlement settlement = run.settle(found, query);
    if (const PackPlace* settled = settlement.settled()) {
      // The key is moved out here, so `place` has to be built above, and the loop has to go on to
      // the next target without reading the key again.
      review.sure.emplace_back(std::move(target.key), geonames_coord(*settled));
      continue;
    }

    Card card;
    bool look_within = false;
    if (const auto* missing = std::get_if<Settlement::Missing>(&settlement.form)) {
      // A country by itself has no populated place around it, so it gets its own reason and no
      // search for one.
      if (has_no_level(query.hierarchy) && run.is_country(query.name)) {
        card.why = UnsureReason::CountryName;
      } else {
        card.why = missing->reason;
        look_within = true;
      }
    } else {
      UnsureReason reason = std::get<Settlement::Unsure>(settlement.form).reason;
      card.why = reason;
      look_within = reason == UnsureReason::NamesABuilding || reason == UnsureReason::PointsElsewhere;
    }
    if (look_within) {
      card.within = detect_within(run, query);
      if (card.within) {
        // Records with equal parents share one group. The record is copied into it, because the
        // card takes the original by move further down.
        auto group = std::find_if(review.within.begin(), review.within.end(),
                                  [&](const WithinGroup& g) { return g.parent == *card.within; });
        if (group == review.within.end())
          review.within.push_back(WithinGroup{*card.within, {place}});
        else
          group->records.push_back(place);
      }
    }
    card.candidates = card_candidates(run, found, query, common);
    if (auto e = gazetteer.entries.find(target.key); e != gazetteer.entries.end() && e->second.coord)
      card.stored = std::pair{e->second.coord->lat, e->second.coord->lon};
    card.place = std::move(place);
    review.cards.push_back(std::move(card));
  }

  std::stable_sort(review.sure.begin(), review.sure.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::stable_sort(review.cards.begin(), review.cards.end(),
                   [](const Card& a, const Card& b) { return shown_before(a.place, b.place); });
  for (WithinGroup& group : review.within) std::stable_sort(group.records.begin(), group.records.end(), shown_before);
  // Groups go by the sum of their records' uses: one with uses 3 and 2 comes before one with a
  // single record of 4. Equal sums fall back to the parent's name, then to the order in which the
  // groups were found.
  std::stable_sort(review.within.begin(), review.within.end(), [](const WithinGroup& a, const WithinGroup& b) {
    std::uint64_t ua = total_uses(a), ub = total_uses(b);
    if (ua != ub) return ua > ub;
    return a.parent.name < b.parent.name;
  });
  return review;
}

}  // namespace corvane
