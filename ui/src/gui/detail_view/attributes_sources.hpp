#pragma once
// Two sections of the inspector: the person's attributes as labelled rows,
// and every citation of the person and their facts as a button opening the
// source, with each cited source's pictures once.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// One button of the sources section.
struct CitationEntry {
  std::string label;       // the fact it supports, ": ", and citation_label
  std::string source_key;  // "@id@", or empty for a free-text citation
  bool operator==(const CitationEntry&) const = default;
};

// The value and the date-and-place text with the facts after them.
std::string attribute_shown_text(const Attribute& attribute);
std::optional<tk::Element> attributes_section(const Person& person, bool card);

// The person's citations, then those of the birth, the death, each event,
// each attribute and each event of the unions the person is a partner in.
std::vector<CitationEntry> citation_entries(const FamilyTree& tree, const Person& person);
std::optional<tk::Element> sources_section(const FamilyTree& tree, const Person& person,
                                           const std::filesystem::path& vault_root, bool card);

}  // namespace corvane::ui
