/*
 * Defines the workspace's special members as defaults; a copy shares its source's tree and place
 * index.
 */
#include "gui/app/workspace.hpp"

namespace corvane::ui {

VaultWorkspace::VaultWorkspace() = default;
VaultWorkspace::VaultWorkspace(const VaultWorkspace&) = default;
// Empties the source's shared pointers, its tree included.
VaultWorkspace::VaultWorkspace(VaultWorkspace&&) noexcept = default;
VaultWorkspace& VaultWorkspace::operator=(const VaultWorkspace&) = default;
VaultWorkspace& VaultWorkspace::operator=(VaultWorkspace&&) noexcept = default;
VaultWorkspace::~VaultWorkspace() = default;

}  // namespace corvane::ui
