#pragma once
// The person's own events and attributes in the edit form, the editor of one
// event row (shared with a union's couple facts) and the three option lists
// of the kind pickers: built-in labels first, then the vault's vocabulary
// and the names in use, each text offered once.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dates/stored_form.hpp"
#include "gui/app/combo_id.hpp"
#include "gui/edit/citations.hpp"
#include "gui/edit/kept_parts.hpp"
#include "tk/element.hpp"

namespace corvane {
struct AttributeRow;
struct EventRow;
struct FamilyTree;
struct PersonDraft;
struct Vocabulary;
}  // namespace corvane

namespace corvane::ui {

struct PersonListRow;

// Which row an event editor edits: the person's event `event`, or the couple
// fact `event` of union `union_index`.
struct EventOwner {
  std::optional<Index> union_index;
  Index event = 0;
};

// What an event row reads besides its row, the same for every row of a frame.
struct EventRowLists {
  std::span<const std::string> kind_options;
  std::optional<ComboId> open;
  CitationLists citation_lists;
  std::span<const std::string> place_names;
  const FamilyTree* tree = nullptr;
  std::span<const PersonListRow> people_rows;
  DateYearFn parse_year = nullptr;
};

// Kind, date, place, notes, key stop, participants and citations of one row.
// `stored` (the baseline's row at the same place) drives the changed
// markers; the participant picker leaves out the two `excluded` ids.
tk::Element event_row_editor(const EventOwner& owner, const EventRow& row, const EventRow* stored,
                             const EventRowLists& lists, std::optional<std::string> excluded = std::nullopt,
                             std::optional<std::string> excluded_too = std::nullopt);

// The option lists; `in_use` are the kind names the vault's notes use.
std::vector<std::string> event_kind_options(const Vocabulary* vocabulary, std::span<const std::string> in_use);
// Empty without a union draft.
std::vector<std::string> couple_event_kind_options(const PersonDraft& draft, const Vocabulary* vocabulary,
                                                   std::span<const std::string> in_use);
std::vector<std::string> attribute_kind_options(const Vocabulary* vocabulary, std::span<const std::string> in_use);

// The hint, one card per event row (through `keep` when given), "+ Add Event".
std::vector<tk::Element> events_block(const PersonDraft& draft, const PersonDraft& baseline,
                                      const EventRowLists& lists, const RowKeeper* keep = nullptr);
// One card per attribute (kind, value, citations), "+ Add Attribute".
std::vector<tk::Element> attributes_block(const PersonDraft& draft, const PersonDraft& baseline,
                                          std::span<const std::string> kind_options, CitationLists citation_lists,
                                          std::optional<ComboId> open);

}  // namespace corvane::ui
