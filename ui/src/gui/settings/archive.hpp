#pragma once
// The Archive and backups section: which vault is open and switching to
// another (asking first when an edit is unsaved), the tree's founder, the
// copies folder, the last copy's age, making and restoring a copy.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

std::vector<tk::Element> archive_section_cards(const std::optional<NestedOverlay>& ask, const OverlayContext& context);

// The last copy's line: never, today (within 24 hours, or a time ahead of
// the clock), or whole days ago.
std::string last_copy_text(std::optional<std::uint64_t> last_backup_at, std::int64_t now_unix);

inline constexpr std::size_t kSettingsPersonMatches = 6;

}  // namespace corvane::ui
