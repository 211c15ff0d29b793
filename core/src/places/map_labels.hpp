#pragma once
// The map's place labels: every place's name as first seen, a short name
// without a trailing piece that names the prevailing country, and the
// qualifier that tells it from its namesakes.
#include <optional>
#include <string>
#include <unordered_map>

#include "places/gazetteer.hpp"
#include "places/pack.hpp"

namespace corvane {

struct PlaceMapLabel {
  std::string name;
  std::string short_name;
  std::optional<std::string> qualifier;
  bool operator==(const PlaceMapLabel&) const = default;
};

using PlaceMapLabels = std::unordered_map<PlaceLabelKey, PlaceMapLabel, PlaceLabelKeyHash>;

// The prevailing country is the one that the last comma piece of at least
// three place names names, strictly more often than any other; a tie at the
// top gives none. Former states spanning several countries count nowhere.
PlaceMapLabels place_map_labels(const Gazetteer& gazetteer, const AdminNameTable& table);

}  // namespace corvane
