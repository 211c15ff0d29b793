#pragma once
// The privacy view: a copy of the family graph in which living persons are
// reduced to placeholders and the unions of living persons lose their facts.
#include <cstdint>
#include <memory>
#include <optional>

#include "model/records.hpp"

namespace corvane {

// Living: no death event, a birth date with a year, and fewer than 100 years
// between that year and the reference year.
bool is_living(const Person& person, std::int32_t reference_year);

// The same tree object when there is no reference year or nobody is living;
// otherwise a new tree. The given tree is never changed.
SharedTree build_privacy_view(SharedTree tree, std::optional<std::int32_t> reference_year);

// The current UTC year when the flag is set.
std::optional<std::int32_t> privacy_reference_year(bool anonymize_living);

}  // namespace corvane
