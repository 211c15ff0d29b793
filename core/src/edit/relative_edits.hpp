#pragma once
// One-step relative edits ("+ Parent", "+ Child", "+ Spouse") planned through
// the whole save pipeline, and the check before a union row is removed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "edit/draft.hpp"
#include "edit/save_plan.hpp"

namespace corvane {

enum class RelativeKind : std::uint8_t { Parent = 0, Child = 1, Spouse = 2 };

EditPlan plan_shell_person_edit(const FamilyTree& tree, const Person& anchor, RelativeKind kind,
                                const std::string& relative_id);

// The number of children that removing union `index` moves to another union
// of the same couple; nothing when the removal moves none.
std::optional<std::size_t> union_removal_moves_children(const PersonDraft& draft, std::size_t index,
                                                        const FamilyTree& tree);

}  // namespace corvane
