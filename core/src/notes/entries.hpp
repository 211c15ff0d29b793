#pragma once
// The list entries of a person note: events and facts, citations,
// relations and photo tags, as read from front matter and as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "yaml/fm_read.hpp"
#include "yaml/yaml_value.hpp"

namespace corvane {

struct CitationFm {
  std::optional<std::string> source;
  std::optional<std::string> page;
  std::optional<std::string> certainty;
  std::optional<std::string> note;
  std::optional<std::string> date;
  std::optional<std::string> text;
  std::optional<std::string> event;
  std::optional<std::string> role;
  CustomFields custom_fields;
  bool operator==(const CitationFm&) const = default;
};

// The texts (EventTexts) are each under their key of kEventTextKeys.
struct EventFm : EventTexts {
  std::optional<std::string> kind;
  std::optional<std::string> type;
  std::optional<std::string> date;
  std::optional<std::string> place;
  std::optional<std::string> value;
  std::vector<std::string> with;
  std::vector<CitationFm> sources;
  std::optional<YamlValue> no_evidence;
  std::optional<bool> highlight;
  CustomFields custom_fields;
  bool operator==(const EventFm&) const = default;
};

struct RelationFm {
  std::optional<std::string> kind;
  std::optional<std::string> person;
  std::optional<std::string> note;
  CustomFields custom_fields;
  bool operator==(const RelationFm&) const = default;
};

struct PhotoTagFm {
  std::string photo;
  float x = 0, y = 0, w = 0, h = 0;
  CustomFields custom_fields;
  bool operator==(const PhotoTagFm&) const = default;
};

// Lenient lists: the value must read as a generic value (duplicate keys and
// nesting fail); a non-list gives an empty list; items that do not fit are
// skipped.
bool read_event_entries(fm::Walker& w, const fm::Node* value, std::vector<EventFm>& out, fm::Error& error);
bool read_citation_entries(fm::Walker& w, const fm::Node* value, std::vector<CitationFm>& out, fm::Error& error);
bool read_relation_entries(fm::Walker& w, const fm::Node* value, std::vector<RelationFm>& out, fm::Error& error);
// Strict: any problem fails the front matter.
bool read_photo_tag_entries(fm::Walker& w, const fm::Node* value, std::vector<PhotoTagFm>& out, fm::Error& error);

std::optional<EventFm> deserialize_event_fm(fm::Walker& w, const fm::Node* item);
std::optional<CitationFm> deserialize_citation_fm(fm::Walker& w, const fm::Node* item);
std::optional<RelationFm> deserialize_relation_fm(fm::Walker& w, const fm::Node* item);

// Writers of the same entries, each under its key as a block list.
void write_event_entry(yaml::Emitter& e, std::string_view key, const std::vector<EventFm>& entries);
void write_citation_entries(yaml::Emitter& e, std::string_view key, const std::vector<CitationFm>& entries);
void write_relation_entries(yaml::Emitter& e, const std::vector<RelationFm>& entries);
void write_photo_tag_entries(yaml::Emitter& e, const std::vector<PhotoTagFm>& entries);
void write_float32_field(yaml::Emitter& e, std::string_view key, float value);

}  // namespace corvane
