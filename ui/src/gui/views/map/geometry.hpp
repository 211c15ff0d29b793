#pragma once
// The map geometry: everything the map can ever draw for one selection,
// gathered from the vault and the place store once, off the GUI thread.
// The layout of one moment (views/map/layout) only reads it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dates/display.hpp"
#include "model/records.hpp"
#include "notes/place_frontmatter.hpp"
#include "places/gazetteer.hpp"
#include "places/map_labels.hpp"

namespace corvane::ui {

// A map place: a place record by id (`Note`) or a place text by its name
// key (`Entry`); ordered by form (records first), then bytes.
using MapPlaceKey = PlaceLabelKey;
using MapPlaceKeyHash = PlaceLabelKeyHash;
bool map_place_key_less(const MapPlaceKey& a, const MapPlaceKey& b);
struct MapPlaceKeyLess {
  bool operator()(const MapPlaceKey& a, const MapPlaceKey& b) const { return map_place_key_less(a, b); }
};
// The name the map shows a place under (`short_name` is its short form).
using ShownName = PlaceMapLabel;

// What the map panel selected.
struct MapSelection {
  std::optional<std::set<std::string>> only;
  std::optional<std::string> surname;
  std::optional<std::string> tag;
  // Each lineage member -> the member it descends from (the root for the
  // root's children).
  std::optional<std::map<std::string, std::string>> lineage;
  std::optional<std::string> lineage_root;
  std::optional<std::pair<std::int32_t, std::int32_t>> year_span;
  bool full_spouse_route = false;
  bool full_descendant_routes = false;
  bool afterlife = false;
  bool operator==(const MapSelection&) const = default;
};

// Month and day of a drawn fact, 0 where unknown.
struct MonthDay {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  bool operator==(const MonthDay&) const = default;
};

struct DrawEvent {
  std::int32_t year = 0;
  EventKind kind = EventKind::Other;
  std::optional<std::string> event_type;
  std::string place_raw;
  MapPlaceKey place;
  float x = 0;
  float y = 0;
  std::vector<std::string> shared_with;
  MonthDay at;
  std::string date;
  std::optional<std::string> note;
  bool is_key_stop = false;
  bool afterlife = false;
  std::optional<std::int32_t> age;
  // Position of this event in its occupancy cell's list, recorded once so
  // that spreading never scans the cell.
  std::uint32_t cell_rank = 0;
  bool operator==(const DrawEvent&) const = default;
};

struct PersonDraw {
  std::string person_id;
  std::string name;
  bool admitted = true;
  std::optional<std::int32_t> eff_birth;
  std::optional<std::int32_t> eff_death;
  std::vector<DrawEvent> events;
  std::string locate_label;
  std::optional<std::string> surname;
  std::vector<std::string> tags;
  bool operator==(const PersonDraw&) const = default;
};

struct GeoMarriage {
  std::string p1;
  std::string p2;
  std::int32_t year = 0;
  std::uint8_t month = 0;
  std::optional<std::pair<float, float>> place_xy;
  bool operator==(const GeoMarriage&) const = default;
};

struct PlaceLabel {
  MapPlaceKey key;
  std::string name;
  std::string shown;
  float x = 0;
  float y = 0;
  std::size_t count = 0;
  std::optional<std::string> historical_name;
  bool operator==(const PlaceLabel&) const = default;
};

// A drawn person's part in the selected lineage.
struct MapRole {
  enum class Kind : std::uint8_t { Focus = 0, Partner = 1, Descendant = 2 };
  Kind kind = Kind::Partner;
  std::uint8_t generation = 0;          // Partner, Descendant
  std::optional<std::uint8_t> branch;   // always present for a Descendant
  static MapRole focus() { return {Kind::Focus, 0, std::nullopt}; }
  static MapRole partner(std::uint8_t g, std::optional<std::uint8_t> b) { return {Kind::Partner, g, b}; }
  static MapRole descendant(std::uint8_t g, std::uint8_t b) { return {Kind::Descendant, g, b}; }
  bool is_plain_partner() const { return kind == Kind::Partner && generation == 0 && !branch; }
  bool operator==(const MapRole&) const = default;
};

struct ChildHost {
  std::string child;
  std::size_t draw = 0;
  std::size_t arrival_event = 0;
  std::vector<std::size_t> parents;  // ascending, distinct
  bool operator==(const ChildHost&) const = default;
};

using OccupancyCell = std::pair<std::int64_t, std::int64_t>;
struct OccupancyCellHash {
  std::size_t operator()(const OccupancyCell& c) const noexcept {
    return std::hash<std::int64_t>{}(c.first) * 1000003u ^ std::hash<std::int64_t>{}(c.second);
  }
};
using OccupancyEntry = std::pair<std::size_t, std::size_t>;  // (draw index, event index)

using ApproximateTable = std::unordered_map<MapPlaceKey, std::string, MapPlaceKeyHash>;

struct MapGeometry {
  MapSelection selection;
  std::vector<PersonDraw> draws;
  std::unordered_map<OccupancyCell, std::vector<OccupancyEntry>, OccupancyCellHash> occupancy;
  std::vector<GeoMarriage> marriages;
  std::unordered_map<std::string, std::size_t> draw_idx;
  std::vector<MapRole> roles;
  std::vector<std::string> branch_roots;
  std::vector<ChildHost> child_hosts;
  std::unordered_map<MapPlaceKey, std::vector<HistoricalName>, MapPlaceKeyHash> hist_spans;
  std::uint64_t places_rev = 0;
  float world_w = 2000;
  float world_h = 1000;
  std::int32_t min_year = 0;
  std::int32_t max_year = 0;
  std::size_t waiting_places = 0;
  std::unordered_map<MapPlaceKey, ShownName, MapPlaceKeyHash> place_names;
  std::vector<PlaceLabel> placed_places;
  std::shared_ptr<const ApproximateTable> approximate = std::make_shared<const ApproximateTable>();
};

// The cell of a world position: (round(x × 8), round(y × 8)), halves away
// from zero, saturated to 64 bits, a non-number as 0.
OccupancyCell occupancy_cell_of(float x, float y);
// round(v × scale) as above.
std::int64_t saturating_round(float v, float scale);

// World position of a latitude and longitude.
std::pair<float, float> project_to_world(double lat, double lon, float world_w, float world_h);

// The comparable form of a date.
struct DateKey {
  std::int32_t year = 0;
  std::optional<std::uint8_t> month;
  std::optional<std::uint8_t> day;
  bool operator==(const DateKey&) const = default;
};
std::optional<DateKey> date_key_of(std::string_view date);

// What one person's facts are judged against.
struct FactPersonContext {
  const MapSelection* selection = nullptr;
  const std::set<std::string>* spouses = nullptr;  // the lineage root's spouses
  const Gazetteer* places = nullptr;
  std::string_view person_id;
  std::optional<std::int32_t> death_year;
  std::optional<DateKey> birth_key;
  std::optional<DateKey> death_key;
  std::optional<std::tuple<std::int32_t, std::uint8_t, std::uint8_t>> death_day;
  // The birth's and death's date readings, handed on with their facts.
  std::optional<DateMonthReading> birth_months;
  std::optional<DateMonthReading> death_months;
};

// One offered fact.
struct OfferedFact {
  EventKind kind = EventKind::Other;
  std::optional<std::string> event_type;
  const std::optional<std::string>* date = nullptr;
  const std::optional<PlaceRef>* place = nullptr;
  std::vector<std::string> shared_with;
  const std::optional<std::string>* note = nullptr;
  bool key_stop = false;
  // The date's month reading when the caller has it already.
  const DateMonthReading* months = nullptr;
};

struct PlacedFact {
  DrawEvent event;
  double lat = 0;
  double lon = 0;
};

// The context of a person of the tree (its death year, birth and death keys).
FactPersonContext fact_context_of(const Person& person, const MapSelection& selection,
                                  const std::set<std::string>& spouses, const Gazetteer& places);

// Appends the fact as a placed fact when the selection's rules, its date
// and its place let it be drawn; otherwise leaves `out` alone.
void push_drawn_fact(const FactPersonContext& person, OfferedFact fact, std::vector<PlacedFact>& out);
// Orders a person's placed facts (stable): year, month, day, after-death step.
void sort_by_fact_order(std::vector<PlacedFact>& facts);
bool fact_order(const PlacedFact& a, const PlacedFact& b);

struct MapGeometryInput {
  const FamilyTree* tree = nullptr;
  const Gazetteer* places = nullptr;
  std::uint64_t places_rev = 0;
  float world_w = 2000;
  float world_h = 1000;
  // The admin-name table of the installed place pack; the built-in empty
  // table when null.
  const AdminNameTable* admin_names = nullptr;
  // The calendar year the span is cut to; the system clock's when absent.
  std::optional<std::int32_t> current_year;
};

MapGeometry build_map_geometry(const MapGeometryInput& input, const MapSelection& selection);

}  // namespace corvane::ui
