/*
 * Draws the add-relative screen by passing its anchor person to the shared person view; the labels
 * go by address, so they are read where the caller keeps them.
 */
#include "gui/app/screens/add_relative.hpp"
#include "gui/detail_view/person_view.hpp"
#include "gui/views/screens/person_screens.hpp"

namespace corvane::ui {

tk::Element add_relative_view(const AddRelativeScreen& screen, const FamilyTree& tree,
                              const std::filesystem::path& vault_root, const VaultDashboard& dashboard,
                              const PersonLabels& labels) {
  return person_detail_view(tree, screen.anchor, vault_root, dashboard, &labels);
}

}  // namespace corvane::ui
