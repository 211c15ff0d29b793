#pragma once
// The spouses card of the person edit form: one block per union draft
// (spouse, ordinal, kind, wedding, end, the couple's other facts, and the
// add, split and merge actions), then the add-spouse picker and its create row.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gui/edit/events.hpp"
#include "gui/kit/form.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
struct PersonDraft;
struct UnionDraft;
}  // namespace corvane

namespace corvane::ui {

struct PersonListRow;

// The add-spouse options: the first rows matching `query`, never the person
// nor anyone who is a spouse in a union draft, at most `max`.
std::vector<ComboOption> spouse_candidates(const PersonDraft& draft, std::span<const PersonListRow> rows,
                                           std::string_view query, std::size_t max);
tk::Button new_spouse_button(std::string glyph, std::string name, Sex sex);

// The baseline of union `i`: the first baseline union of the same spouse
// and union id; none for a new union.
const UnionDraft* union_baseline(const UnionDraft& draft_union, std::span<const UnionDraft> baseline);

// `lists` carries the couple kind options as its kind options.
std::vector<tk::Element> spouses_unions_editor(const PersonDraft& draft, std::span<const UnionDraft> baseline,
                                               const FamilyTree& tree, const EventRowLists& lists);

}  // namespace corvane::ui
