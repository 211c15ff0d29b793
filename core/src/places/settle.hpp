#pragma once
// Scoring candidate places against a place text's hierarchy, and settling:
// whether the candidates designate one place surely enough to give the text
// coordinates without asking the user, and if not, why not.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "places/pack.hpp"
#include "places/place_query.hpp"

namespace corvane {

struct PlaceSource;

struct RankScore {
  std::uint64_t population = 0;
  std::int32_t points = 0;
  std::int32_t settlement_bonus = 0;
  // A county text names another county of the place's region while the
  // place has a county code of its own.
  bool county_differs = false;
  bool operator==(const RankScore&) const = default;
};

// Borrows the candidate; lives no longer than the candidate list.
struct RankedCandidate {
  const PackPlace* place = nullptr;
  RankScore score;
};

// One level text's score for a place, or nothing when the text contradicts
// the place (it names another country, or another region of the place's
// country, at a level other than County).
std::optional<std::int32_t> score_level(std::string_view text, const PackPlace& place, const AdminNameTable& table,
                                        HierarchyLevel level, bool& county_differs);

// The place's score under the query's country, region and county texts;
// nothing when one of them contradicts it. The parish is not scored.
std::optional<RankScore> score_candidate(const PackPlace& place, const PlaceQuery& query,
                                         const AdminNameTable& table);

// The candidates that no level contradicts, best first: points, settlement
// bonus and population higher first, direct finds before alias finds, then
// name, country, admin-1 and admin-2 in byte order. A stable order.
std::vector<RankedCandidate> rank_pack_candidates(const std::vector<PackPlace>& candidates,
                                                  const PlaceQuery& query, const AdminNameTable& table);

enum class UnsureReason : std::uint8_t {
  CountryName = 0,
  NoGeography = 1,
  Several = 2,
  NamesABuilding = 3,
  PointsElsewhere = 4,
};

enum class MissingReason : std::uint8_t { NoSuchName = 0, Contradicted = 1 };

// The outcome of settling. Borrows the candidate list.
struct Settlement {
  struct Settled {
    const PackPlace* place = nullptr;
  };
  // Ranked candidates in ranked order; for CountryName those in the country
  // come first.
  struct Unsure {
    std::vector<RankedCandidate> ranked;
    UnsureReason reason = UnsureReason::NoGeography;
  };
  struct Missing {
    MissingReason reason = MissingReason::NoSuchName;
  };
  std::variant<Settled, Unsure, Missing> form;

  const PackPlace* settled() const {
    const auto* s = std::get_if<Settled>(&form);
    return s ? s->place : nullptr;
  }
};

using PlaceNameSearch = std::function<std::vector<PackPlace>(std::string_view name)>;

// Decides on the candidates of `query`. `lookup` searches a hierarchy text
// by name in the same data the candidates came from.
Settlement settle_place_candidate(const std::vector<PackPlace>& candidates, const PlaceQuery& query,
                                  const AdminNameTable& table, const PlaceNameSearch& lookup);

// Great-circle distance in kilometres on a sphere of diameter 12742 km; NaN
// when a coordinate is not a number.
double great_circle_km(double lat1, double lon1, double lat2, double lon2);

// A settled place as a coordinate from the place data: "name, CC" (the name
// alone without a country code) as its display name.
PlaceCoord geonames_coord(const PackPlace& place);

// Settles candidates found in `source` with the admin-name table that goes
// with it and with the same source for the look-ups of hierarchy texts: the
// only names it searches are the texts of the query's levels (a source
// made for a batch's names, PlaceSource::installed_for, counts on that).
Settlement settle_in_source(const std::vector<PackPlace>& candidates, const PlaceQuery& query,
                            const PlaceSource& source);

// Search, rank and settle the query in the source; the coordinate of the
// place it settles on, or none.
std::optional<PlaceCoord> geocode_offline(const PlaceSource& source, const PlaceQuery& query);

}  // namespace corvane
