/*
 * Collects coordinates by place text into one map that the gatherers share and only add to. Each
 * PLAC passes through a single function that checks and stores it, so the order in which facts are
 * visited settles which coordinates a repeated text gets. A place without a usable pair is passed
 * over silently, leaving its text open for a later one.
 */
#include "importer/gedcom/gedcom_places.hpp"

#include <charconv>
#include <cmath>

#include "importer/gedcom/gedcom_events.hpp"
#include "text.hpp"

namespace corvane {

std::optional<double> parse_gedcom_coordinate(std::string_view input) {
  std::string_view s = text::trim(input);
  if (s.empty()) return std::nullopt;
  double sign = 1;
  switch (s.front()) {
    case 'S': case 's': case 'W': case 'w':
      sign = -1;
      [[fallthrough]];
    case 'N': case 'n': case 'E': case 'e':
      // The second trim lets "W 19.5" read: "19.5" remains and the sign makes it -19.5.
      s = text::trim(s.substr(1));
      break;
    default:
      break;
  }
  // from_chars takes no "+", which the standard syntax allows.
  if (s.starts_with('+') && s.size() > 1 && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // Parsing "50,06" stops at the comma with 50 read, so the end check is what rejects it. A lone
  // "N" leaves nothing and fails too.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return sign * value;
}

void record_place_coordinates(PlaceCoordinates& coordinates, const GedcomNode* place) {
  if (place == nullptr) return;
  std::string_view name = text::trim(place->value);
  if (name.empty()) return;
  const GedcomNode* map = place->child("MAP");
  if (map == nullptr) return;
  const GedcomNode* lati = map->child("LATI");
  const GedcomNode* longi = map->child("LONG");
  if (lati == nullptr || longi == nullptr) return;
  auto lat = parse_gedcom_coordinate(lati->value);
  auto lon = parse_gedcom_coordinate(longi->value);
  if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180) return;
  // An existing key is left untouched, so visiting the same PLAC twice does no harm.
  coordinates.try_emplace(std::string(name), *lat, *lon);
}

namespace {

const GedcomNode* place_of(const GedcomNode& fact) { return fact.child("PLAC"); }

}  // namespace

void gather_individual_place_coordinates(const GedcomNode& individual, PlaceCoordinates& coordinates) {
  // Going first, a birth's coordinates win even over an event written earlier in the record.
  for (std::string_view first : {"BIRT", "DEAT"})
    if (const GedcomNode* event = individual.child(first)) record_place_coordinates(coordinates, place_of(*event));
  for (const GedcomNode& c : individual.children)
    if (is_individual_event_tag(c.tag)) record_place_coordinates(coordinates, place_of(c));
  for (const GedcomNode& c : individual.children)
    if (gedcom_attribute_kind(c.tag)) record_place_coordinates(coordinates, place_of(c));
}

PlaceCoordinates gather_place_coordinates(const GedcomRecords& records) {
  PlaceCoordinates coordinates;
  gather_place_coordinates(records, coordinates);
  return coordinates;
}

void gather_place_coordinates(const GedcomRecords& records, PlaceCoordinates& coordinates) {
  // Families come second, so their events only fill in texts that no individual gave coordinates
  // for.
  for (const GedcomNode& individual : records.individuals) gather_individual_place_coordinates(individual, coordinates);
  for (const GedcomNode& family : records.families) {
    for (const GedcomNode& c : family.children)
      if (is_family_event_tag(c.tag)) record_place_coordinates(coordinates, place_of(c));
  }
}

}  // namespace corvane
