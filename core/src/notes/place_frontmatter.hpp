#pragma once
// The front matter of a place note.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/note_file.hpp"
#include "model/records.hpp"
#include "result.hpp"

namespace corvane {

struct HistoricalName {
  std::string name;
  std::optional<std::int32_t> from;
  std::optional<std::int32_t> to;
  bool operator==(const HistoricalName&) const = default;
};

struct PlaceFrontmatter {
  std::string id;
  std::string name;
  std::optional<double> lat;
  std::optional<double> lon;
  std::string source;
  std::vector<std::string> aliases;
  std::optional<std::string> display_name;
  std::optional<std::string> region;
  std::optional<std::string> country;
  std::optional<std::string> parish;
  std::optional<std::string> county;
  std::vector<HistoricalName> historical_names;
  CustomFields custom_fields;
};

struct PlaceFrontmatterOut {
  NoteKind kind = NoteKind::Place;
  std::optional<std::string> id;
  std::string name;
  std::optional<double> lat;
  std::optional<double> lon;
  std::optional<std::string> source;
  std::vector<std::string> aliases;
  std::optional<std::string> display_name;
  std::optional<std::string> region;
  std::optional<std::string> country;
  std::optional<std::string> parish;
  std::optional<std::string> county;
  std::vector<HistoricalName> historical_names;
  CustomFields custom_fields;
};

// Reads the YAML text of a place note's block.
Result<PlaceFrontmatter> read_place_front_matter(std::string_view block);
// The same from the block's document, already read.
Result<PlaceFrontmatter> read_place_front_matter(const yaml::Document& document);

// "---\n" + YAML + "---\n\n", or the YAML writer's error.
Result<std::string> render_place_front_matter(const PlaceFrontmatterOut& place);

void write_historical_names(yaml::Emitter& e, const std::vector<HistoricalName>& names);

}  // namespace corvane
