#pragma once
// The suggestion lists and usage counts the views read instead of walking the
// family graph: rebuilt whole after every change of the graph.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvane {
struct FamilyTree;
enum class EventKind : std::uint8_t;
enum class AttributeKind : std::uint8_t;
}  // namespace corvane

namespace corvane::ui {

struct TreeIdOrder;

// Every list is sorted by bytes and holds each text once; blank texts (empty
// or only white space) are in no list and no count. Texts are kept as
// written, except family names, which are trimmed. Maps count occurrences.
struct VaultTermIndex {
  std::vector<std::string> place_texts;
  std::vector<std::string> place_labels;     // filled by the place state
  std::vector<std::string> place_use_texts;  // filled by the place state
  std::vector<std::string> custom_event_types;
  std::vector<std::string> custom_attribute_types;
  std::vector<std::string> custom_field_names;
  std::vector<std::string> source_titles;
  std::vector<std::string> source_categories;
  std::vector<std::string> relation_kinds;
  std::vector<std::string> tags;
  std::vector<std::string> surnames;
  std::map<EventKind, std::size_t> event_kind_counts;
  std::map<std::string, std::size_t> custom_event_counts;
  std::map<AttributeKind, std::size_t> attribute_kind_counts;
  std::map<std::string, std::size_t> custom_attribute_counts;
  std::map<std::string, std::size_t> relation_kind_counts;
  std::map<std::string, std::size_t> source_category_counts;

  bool operator==(const VaultTermIndex&) const = default;
};

// The index of a tree; `category_labels` are the built-in source categories
// in the current language, always offered among the categories.
VaultTermIndex build_vault_term_index(const FamilyTree& tree, const std::vector<std::string>& category_labels);
// The same on an id order already taken from `tree`.
VaultTermIndex build_vault_term_index(const FamilyTree& tree, const TreeIdOrder& order,
                                      const std::vector<std::string>& category_labels);

}  // namespace corvane::ui
