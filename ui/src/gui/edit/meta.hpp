#pragma once
// The tags and custom properties of the person edit form's last section,
// with the ranked suggestions of tags and property keys already used in the
// vault, so that existing ones are reused as written.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/edit/kept_parts.hpp"
#include "tk/element.hpp"

namespace corvane {
struct CustomFieldRow;
}

namespace corvane::ui {

// A tag or key row never offers more suggestions than this.
inline constexpr std::size_t kMaxSuggestions = 6;

struct FoldedCandidates;

struct Suggestion {
  const std::string* text = nullptr;  // into the candidates
  bool exact = false;
  bool operator==(const Suggestion&) const = default;
};

// The candidates that match `typed`, best first (byte-equal once trimmed,
// then by match rank, ties in list order), at most six. A blank text keeps
// every candidate (a blank one first), none marked exact.
std::vector<Suggestion> rank_suggestions(std::string_view typed, std::span<const std::string> candidates);
// The same over candidates folded beforehand.
std::vector<Suggestion> rank_suggestions(std::string_view typed, const FoldedCandidates& candidates);

// One row per tag with its suggestions from `vault_tags`, then "+ Add tag".
// With `keep`, each row goes through it (the vault's tags are folded only
// when a row is built).
std::vector<tk::Element> tag_rows(std::span<const std::string> tags, std::span<const std::string> vault_tags,
                                  const RowKeeper* keep = nullptr);
// One row per property (key, value, ×) with key suggestions from
// `vault_keys`, then "+ Add Property".
std::vector<tk::Element> property_rows(std::span<const CustomFieldRow> rows, std::span<const std::string> vault_keys,
                                       const RowKeeper* keep = nullptr);

}  // namespace corvane::ui
