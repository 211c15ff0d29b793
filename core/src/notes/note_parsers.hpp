#pragma once
// Reading one note text as the record of one kind. Each parser gives
// nothing for a text that is not a readable note of its kind; none of them
// logs or touches the file system.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/place_frontmatter.hpp"
#include "model/records.hpp"
#include "model/coord_source.hpp"

namespace corvane {

struct PlaceNote {
  std::optional<double> lat;
  std::optional<double> lon;
  std::string id;
  std::string name;
  std::vector<std::string> aliases;
  std::vector<HistoricalName> historical_names;
  std::optional<std::string> display_name;
  std::optional<std::string> region;
  std::optional<std::string> country;
  std::optional<std::string> county;
  std::optional<std::string> parish;
  std::optional<std::string> notes;
  CustomFields custom_fields;
  CoordSource source = CoordSource::Manual;
  bool operator==(const PlaceNote&) const = default;
};

// The front-matter block of a note whose `type` is of `kind`, else nothing.
std::optional<std::string_view> front_matter_of_kind(std::string_view note, NoteKind kind);

// The reader's error for a front matter (its document) that is not a
// readable source, research or place record when `kind` is that kind;
// nothing when it is readable, and for every other kind.
std::optional<std::string> note_record_fault(const yaml::Document& document, NoteKind kind);

// The person id (gedcom_id as written) of a person note.
std::optional<std::string> parse_person_note(std::string_view note);
std::optional<Source> parse_source_note(std::string_view note);
std::optional<ResearchNote> parse_research_note(std::string_view note);
std::optional<PlaceNote> parse_place_note(std::string_view note);

// Whether a note text reads, by `parse`, as the record that the writer's
// text `written` reads as; `written` is read once, at the first call, and
// must outlive the test. For note_over_disk_layout.
template <class Parse>
std::function<bool(std::string_view)> reads_as_written_note(std::string_view written, Parse parse) {
  auto record = std::make_shared<std::optional<decltype(parse(written))>>();
  return [written, parse, record](std::string_view note) {
    if (!*record) *record = parse(written);
    const auto candidate = parse(note);
    return **record && candidate && *candidate == ***record;
  };
}

}  // namespace corvane
