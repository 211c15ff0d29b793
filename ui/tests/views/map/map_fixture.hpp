/*
 * Fills a family tree and a place index in memory and runs build_map_geometry over them. Places
 * and persons are added first and families after them, because a family links back only to persons
 * already in the tree. build() then hands both collections over by address, and at_year() makes
 * the request for laying out the resulting geometry at a chosen month.
 */
#pragma once
// Small vaults for the map tests: persons, unions and places built by hand,
// so that every order is the one the test states.
#include <optional>
#include <string>
#include <vector>

#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "model/records.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"

namespace corvane::ui::map_testing {

// The place goes in as text only, with the reference's first field left empty; without a place the
// event has none at all.
inline Event map_event(EventKind kind, std::optional<std::string> date, std::optional<std::string> place = {}) {
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  if (place) e.place = PlaceRef{std::nullopt, *place};
  return e;
}

struct MapVault {
  FamilyTree tree;
  Gazetteer places;

  // A place record at a latitude and longitude, found by its name.
  void place(const std::string& id, const std::string& name, double lat, double lon) {
    GazetteerEntry e;
    e.raw_first_seen = name;
    e.coord = PlaceCoord{};
    e.coord->lat = lat;
    e.coord->lon = lon;
    places.entries[id] = std::move(e);
    // Reindexed after each addition, so that the new name can be looked up at once.
    places.reindex();
  }

  // A second call with the same id reopens the record: events and family links stay, and the birth
  // is replaced only if a date or a place is given.
  Person& person(const std::string& id, std::optional<std::string> born = std::nullopt,
                 std::optional<std::string> born_at = std::nullopt) {
    Person& p = tree.persons[id];
    p.id = id;
    p.name.given = "P" + id;
    if (born || born_at) p.birth = map_event(EventKind::Birth, born, born_at);
    return p;
  }
  // Call person() first: the subscript creates a missing record, but its id and name are not
  // filled in here.
  void died(const std::string& id, std::optional<std::string> date, std::optional<std::string> at = std::nullopt) {
    tree.persons[id].death = map_event(EventKind::Death, std::move(date), std::move(at));
  }
  // Use the returned reference before adding another event to the same person, as growing the list
  // may move its elements.
  Event& event(const std::string& id, EventKind kind, std::optional<std::string> date,
               std::optional<std::string> at = std::nullopt) {
    return tree.persons[id].events.emplace_back(map_event(kind, std::move(date), std::move(at)));
  }

  Family& family(const std::string& id, std::optional<std::string> p1, std::optional<std::string> p2,
                 std::vector<std::string> children = {}) {
    Family& f = tree.families[id];
    f.id = id;
    f.partner1 = p1;
    f.partner2 = p2;
    f.children = children;
    // Partners and children not yet in the tree stay named in the family but get no link back. A
    // repeated call with one id replaces the family's members yet appends the links again.
    for (const auto* p : {&p1, &p2})
      if (*p && tree.persons.contains(**p)) tree.persons[**p].families_as_spouse.push_back(id);
    for (const std::string& c : children)
      if (tree.persons.contains(c)) tree.persons[c].families_as_child.push_back(id);
    return f;
  }

  // The current year is a fixed default, so results do not change with the day the tests run.
  MapGeometry build(const MapSelection& selection = {}, std::int32_t now = 2026) const {
    MapGeometryInput input;
    input.tree = &tree;
    input.places = &places;
    input.admin_names = &builtin_admin_names();
    input.current_year = now;
    return build_map_geometry(input, selection);
  }
};

inline MapLayoutRequest at_year(std::int32_t year, std::uint8_t month = 12) {
  MapLayoutRequest r;
  r.year = year;
  r.month = month;
  return r;
}

}  // namespace corvane::ui::map_testing
