#pragma once
// The figures of a vault's home screen with its anniversary calendar and
// back-reference indexes, computed in one call from one tree.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gui/app/derived_records.hpp"
#include "gui/state/anniversaries.hpp"
#include "gui/state/back_references.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// `vault_root` is the vault's folder as its settings entry names it; the
// founder comes from the settings file, read afresh on every call. Never
// fails: unreadable settings give the defaults.
VaultDashboard compute_vault_dashboard(const FamilyTree& tree, std::string_view vault_root);

// The same on an id order already taken from `tree`, but with `cited_by`
// left empty, for a caller that builds it from names it already has.
// `dates`, when given, is the anniversary calendar's memo of the dates it
// read (see anniversary_calendar_of), kept between calls.
VaultDashboard compute_vault_dashboard_without_cited_by(const FamilyTree& tree, std::string_view vault_root,
                                                        const TreeIdOrder& order,
                                                        std::shared_ptr<AnniversaryDateMemo>* dates = nullptr);

struct DerivedTablesTouched;

// The same again after logged graph changes: each part `touched` marks
// unchanged is moved from `previous` (built from the tree before those
// changes), the others are built again. Equal to the call above.
VaultDashboard patch_vault_dashboard_without_cited_by(const FamilyTree& tree, std::string_view vault_root,
                                                      const TreeIdOrder& order,
                                                      std::shared_ptr<AnniversaryDateMemo>& dates,
                                                      VaultDashboard& previous, const DerivedTablesTouched& touched);

}  // namespace corvane::ui
