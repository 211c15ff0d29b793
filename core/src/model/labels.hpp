#pragma once
// Person labels under the process-wide name-order setting, surname keys,
// partner order, union ordinal labels and the automatic root person.
// (Person::birth_year and Person::death_year are defined in labels.cpp.)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// The name-order setting: 0 at start; its meaning belongs to format_person_name
// (1 shows birth surnames).
void set_name_order(std::uint8_t value);
std::uint8_t name_order();

// The person's display name under the current setting; empty when it has none.
std::string format_person_name_global(const Person& person);
// The display name of a person of the tree, else the id without the "@" at its ends.
std::string person_label_or_id(const FamilyTree& tree, std::string_view id);
// Texts by which a person is grouped under a family name (views into the person).
std::vector<std::string_view> person_surname_keys(const Person& person);

struct PartnerPair {
  std::optional<std::string> first;
  std::optional<std::string> second;
  bool operator==(const PartnerPair&) const = default;
};
// A male partner first, a female one second; otherwise the given order.
PartnerPair order_partners_male_first(const FamilyTree& tree, const std::optional<std::string>& a,
                                      const std::optional<std::string>& b);
// Whether that order puts b before a, when both are given.
bool male_first_swaps(Sex a, Sex b);

// "Union 2 (1850)" in the current language / in English.
std::string union_ordinal_label(std::uint64_t n, std::optional<std::int32_t> year);
std::string union_ordinal_label_in_locale(std::uint64_t n, std::optional<std::int32_t> year);

// The founder (no parents, at least one union) with the most descendants;
// then the earlier birth year, then the smaller id.
std::optional<std::string> pick_root_person(const FamilyTree& tree);

}  // namespace corvane
