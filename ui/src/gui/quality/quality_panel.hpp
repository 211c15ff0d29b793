#pragma once
// The health side panel: the audit's and the evidence findings, duplicate
// people, place names to settle and the vault's snapshots, in four tabs.
// A pure view of the App; every action leaves it as one message.
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "duplicates/duplicate_scan.hpp"
#include "gui/app/messages/shell.hpp"
#include "tk/element.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

struct App;

// Finding lists show at most this many rows, then a line with the rest.
inline constexpr std::size_t kQualityListCap = 100;
// Duplicate pairs shown per page.
inline constexpr std::size_t kDuplicatePageSize = 30;

// The colour of the bar in front of a finding.
enum class FindingMark : std::uint8_t { Error = 0, Warning = 1, Muted = 3 };
tk::ContainerStyle finding_mark_style(const tk::Theme& theme, FindingMark mark);

// The pairs, in order, whose ids (smaller first) are not dismissed.
std::vector<const DuplicatePair*> visible_duplicate_pairs(const std::vector<DuplicatePair>& pairs,
                                                          const std::set<std::pair<std::string, std::string>>& dismissed);

tk::Element quality_panel_view(HealthSection tab, const App& app);

}  // namespace corvane::ui
