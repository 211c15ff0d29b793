#pragma once
// Place coordinates that a GEDCOM file gives in PLAC / MAP / LATI, LONG.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "importer/gedcom/gedcom_reader.hpp"

namespace corvane {

using PlaceCoordinates = std::unordered_map<std::string, std::pair<double, double>>;

// "N50.06", "W19.5", "-19.94", "n 50.5": a leading N, E (positive) or S, W
// (negative) letter in any case, then a decimal number in the standard
// syntax that takes the whole rest (a leading "+" allowed). None for
// anything else: a decimal comma, an empty text, infinities, NaN.
std::optional<double> parse_gedcom_coordinate(std::string_view text);

// Trimmed place text -> (latitude, longitude) of a PLAC with a MAP whose
// LATI and LONG both read, the latitude within +-90 and the longitude
// within +-180; a text already in the map keeps its coordinates.
void record_place_coordinates(PlaceCoordinates& coordinates, const GedcomNode* place);

// The coordinates of every place of the records: per individual its first
// birth's, its first death's, all its events', all its attributes'; then
// the families' events'. The first place met with a text decides.
PlaceCoordinates gather_place_coordinates(const GedcomRecords& records);
// The same, added to `coordinates` (which keep theirs); and an
// individual's part of it.
void gather_place_coordinates(const GedcomRecords& records, PlaceCoordinates& coordinates);
void gather_individual_place_coordinates(const GedcomNode& individual, PlaceCoordinates& coordinates);

}  // namespace corvane
