#pragma once
// Union entries of a person note (`marriages`, `remarriages`).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/entries.hpp"

namespace corvane {

struct MarriageFm {
  std::string spouse;
  std::optional<std::string> union_kind;  // key `union`
  std::optional<std::string> union_id;
  std::vector<EventFm> events;
  std::vector<CitationFm> sources;
  std::optional<std::string> note;
  std::vector<std::string> media;
  std::optional<std::string> married;
  std::optional<std::string> married_place;
  std::optional<std::string> divorced;
  std::optional<std::string> divorced_place;
  std::optional<std::string> annulled;
  std::optional<std::string> annulled_place;
  std::optional<std::string> married_note;
  std::optional<std::string> divorced_note;
  std::optional<std::string> annulled_note;
  std::vector<CitationFm> married_sources;
  std::vector<CitationFm> divorced_sources;
  std::vector<CitationFm> annulled_sources;
  CustomFields custom_fields;
  bool operator==(const MarriageFm&) const = default;
};

struct MarriageFmOut {
  std::string spouse;
  std::optional<std::string> union_kind;  // key `union`
  std::optional<std::string> union_id;
  std::vector<EventFm> events;
  std::vector<CitationFm> sources;
  std::optional<std::string> note;
  std::vector<std::string> media;
  CustomFields custom_fields;
  bool operator==(const MarriageFmOut&) const = default;
};

// Strict: a value that is neither a list nor empty, or an entry that does
// not read, fails the front matter.
bool read_marriage_entries(fm::Walker& w, const fm::Node* value, std::vector<MarriageFm>& out, fm::Error& error);
bool read_marriage_entry(fm::Walker& w, const fm::Node* item, MarriageFm& out, fm::Error& error);

void write_marriage_entries(yaml::Emitter& e, std::string_view key, const std::vector<MarriageFmOut>& entries);

}  // namespace corvane
