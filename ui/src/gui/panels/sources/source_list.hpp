#pragma once
// The sources side panel's list face: one card per source, the two orders
// of the list, the labels of its pick lists, and the list itself with its
// counts, search, filters, grouping and (in Polish) the capture box.
#include <compare>
#include <filesystem>
#include <string>
#include <string_view>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/panel_drafts.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/revision.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane {
struct SearchKey;
}  // namespace corvane

namespace corvane::ui {

struct App;

// Every word of `key` occurs in `folded` (a text already folded).
bool folded_text_has_all_words(const SearchKey& key, std::string_view folded);

// The most rows a list draws; past it comes the "… n total" hint.
inline constexpr std::size_t kSourceListCap = 250;
// The recent view's length.
inline constexpr std::size_t kRecentSourceCount = 20;

// The card of one source: title, description line, cited-by count or the
// "uncited" badge, and a 40 × 40 picture of its first image entry. Striped
// cards (odd positions) use the alternate row look. Pressing sends ViewSource.
tk::Element source_card(const Source& source, const CitedByIndex& cited_by, const std::filesystem::path& vault_root,
                        bool striped);

// By folded title only: equal folded titles are equal.
bool source_title_less(const Source& a, const Source& b);
// Newer note first, a timed note before an untimed one, then folded title.
std::weak_ordering compare_source_recency(const FamilyTree& tree, const Source& a, const Source& b);

std::string source_grouping_label(SourceGrouping grouping);
// Fixed labels, the same in every language.
std::string citation_style_label(CitationFormat style);
// The accent's text colour of the theme, fully opaque.
tk::Color accent_text_style(const tk::Theme& theme);

tk::Element sources_list_view(const FamilyTree& tree, const SourcesPanelState& state, const CitedByIndex& cited_by,
                              const std::filesystem::path& vault_root);
// The same list, with what it reads of every source (folded titles and
// authors, the counts, both orders) kept for this graph revision and
// derived-lists revision; a data revision of 0 keeps nothing.
tk::Element sources_list_view(const FamilyTree& tree, const SourcesPanelState& state, const CitedByIndex& cited_by,
                              const std::filesystem::path& vault_root, Revision data, Revision derived);

// The sources slot of the side-panel host.
tk::Element sources_slot_view(const App& app);

}  // namespace corvane::ui
