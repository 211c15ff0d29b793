#pragma once
// The two screens that show persons as the inspector does, in plain mode:
// the add-relative screen (the anchor person) and the comparison screen
// (two persons side by side).
#include <filesystem>

#include "gui/detail_view/link.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct AddRelativeScreen;
struct CompareScreen;
struct VaultDashboard;

// The person "+ Child", "+ Spouse" or "+ Parent" was pressed on; the new
// relative, not saved yet, named by `labels` (see PersonLabels).
tk::Element add_relative_view(const AddRelativeScreen& screen, const FamilyTree& tree,
                              const std::filesystem::path& vault_root, const VaultDashboard& dashboard,
                              const PersonLabels& labels);

// Each person under their name; the score and reason of a pair from the
// duplicate scan; Merge (which asks first) and Dismiss for the pair.
tk::Element compare_screen_view(const CompareScreen& screen, const FamilyTree& tree,
                                const std::filesystem::path& vault_root, const VaultDashboard& dashboard);

}  // namespace corvane::ui
