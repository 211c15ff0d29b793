#pragma once
// The late steps of the inspector's item list: related people both ways,
// the tags row, the custom properties and the notes.
#include <optional>
#include <string>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/detail_view/link.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// The relations the person holds, then those others hold towards them.
std::optional<tk::Element> related_people_section(const FamilyTree& tree, const Person& person,
                                                  const RelationBackrefIndex& backrefs, const PersonLinkMaker& link,
                                                  bool card);

// "#" before each tag, two blanks between them.
std::string tags_text(const std::vector<std::string>& tags);
std::optional<tk::Element> tags_row(const Person& person);

// A custom value on one line: scalars as they are, anything else as YAML
// with every run of white space made one blank; empty when it cannot be.
std::string custom_value_line(const YamlValue& value);
std::optional<tk::Element> properties_section(const Person& person, bool card);

// Present even when empty or blank.
std::optional<tk::Element> notes_section(const Person& person, bool card);

}  // namespace corvane::ui
