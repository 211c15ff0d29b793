#pragma once
// The privacy view: a copy of the family graph in which living persons are
// reduced to placeholders and the unions of living persons lose their facts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "model/records.hpp"

namespace corvane {

// Living: no death event, a birth date with a year, and fewer than 100 years
// between that year and the reference year.
bool is_living(const Person& person, std::int32_t reference_year);

// Whether the person has neither a death nor a birth year.
bool has_no_life_dates(const Person& person);

// The persons who count as living in the privacy view: those living by
// their own dates, and those without dates (has_no_life_dates) with a
// parent or partner who is living by their own dates (a spouse or child
// recorded without dates is most often alive beside them). One step only:
// the second rule never feeds itself.
std::unordered_set<std::string_view> living_person_ids(const FamilyTree& tree, std::int32_t reference_year);

// How many of the persons an export writes (research persons are not
// written) the privacy view of `reference_year` reduces to placeholders; 0
// without a reference year.
std::size_t exported_placeholder_count(const FamilyTree& tree, std::optional<std::int32_t> reference_year);

// The same tree object when there is no reference year or nobody is living;
// otherwise a new tree. The given tree is never changed.
SharedTree build_privacy_view(SharedTree tree, std::optional<std::int32_t> reference_year);

// The plain form of the same view, which build_privacy_view must equal
// field for field: every member of the tree copied, then the living
// persons' records and bookkeeping replaced or dropped in the copy. Kept as
// the reference the tests and the scale bench compare against.
SharedTree build_privacy_view_by_full_copy(SharedTree tree, std::optional<std::int32_t> reference_year);

// The current UTC year when the flag is set.
std::optional<std::int32_t> privacy_reference_year(bool anonymize_living);

}  // namespace corvane
