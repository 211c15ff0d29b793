#pragma once
// The suggestion lists and usage counts the views read instead of walking the
// family graph: rebuilt whole after every change of the graph.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gui/app/derived_records.hpp"

namespace corvane {
struct FamilyTree;
enum class EventKind : std::uint8_t;
enum class AttributeKind : std::uint8_t;
}  // namespace corvane

namespace corvane::ui {

struct TreeIdOrder;

// The index of a tree; `category_labels` are the built-in source categories
// in the current language, always offered among the categories.
VaultTermIndex build_vault_term_index(const FamilyTree& tree, const std::vector<std::string>& category_labels);
// The same on an id order already taken from `tree`.
VaultTermIndex build_vault_term_index(const FamilyTree& tree, const TreeIdOrder& order,
                                      const std::vector<std::string>& category_labels);
// The index without the place lists (place_texts, place_labels and
// place_use_texts stay empty), for a caller whose place state fills them.
VaultTermIndex vault_terms_without_places(const FamilyTree& tree, const TreeIdOrder& order,
                                          const std::vector<std::string>& category_labels);

}  // namespace corvane::ui
