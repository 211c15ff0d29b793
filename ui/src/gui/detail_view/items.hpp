#pragma once
// The body of the person inspector: a flat list of elements (the title and
// detail rows, then the titled sections) that the caller stacks in a
// column. Panel mode (the side panel, under the header card) leaves out
// the title and the birth and death rows and draws every section as a
// card with its count; plain mode draws headings and no counts.
#include <filesystem>
#include <string_view>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/app/revision.hpp"
#include "gui/detail_view/link.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// The text key of a sex ("sex.male", "sex.female", "sex.unknown").
std::string_view sex_key(Sex sex);

// `labels` name the persons the user is making (see PersonLabels).
std::vector<tk::Element> person_detail_items(const FamilyTree& tree, const Person& person, std::string_view person_id,
                                             const std::filesystem::path& vault_root, const PersonLinkMaker& link,
                                             const VaultDashboard& dashboard, bool panel_mode,
                                             const PersonLabels* labels = nullptr);

// The same items with go_to_detail_link as the link, the sections that
// read only the graph (events, shared events, attributes, related people,
// tags, properties, notes) kept for this person, graph revision and
// derived-lists revision (and the language, calendar, date reader and
// name order they were built under). The detail rows, the sources and the
// family, whose pictures are checked on disk, are built on every call; a
// data revision of 0 keeps nothing.
std::vector<tk::Element> person_detail_items(const FamilyTree& tree, const Person& person, std::string_view person_id,
                                             const std::filesystem::path& vault_root, const VaultDashboard& dashboard,
                                             bool panel_mode, Revision data, Revision derived);

// The detail rows (nickname, birth surname, born and died in plain mode,
// sex), as label and value.
struct DetailRow {
  std::string label;
  std::string value;
  bool operator==(const DetailRow&) const = default;
};
std::vector<DetailRow> person_detail_rows(const Person& person, bool panel_mode);

}  // namespace corvane::ui
