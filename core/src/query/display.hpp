#pragma once
// A person's name as views show it, and a person's age at death.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"

namespace corvane {

// The year of a stored date text, or none; supplied by the caller so that
// the windowed program can read dates through its own profile.
using DateYearFunction = std::function<std::optional<std::int32_t>(std::string_view)>;

// The formatted name under the name-order setting; "No name" (in the current
// language) when that is empty.
std::string person_display_name(const Person& person);

// The text the people lists and the site's index search a person by: the
// name given, the birth date and place as stored, the shown birth and death
// dates, then the name parts (dates/person_search_text.hpp has the rules).
std::string person_search_text(const Person& person, std::string_view name);

// Whole years from birth to death: none without both dates, when a year
// cannot be read, or when death comes before birth. One year less when the
// death's month and day come before the birth's (both known).
std::optional<std::int32_t> lifespan_years(const Person& person, const DateYearFunction& date_year);

}  // namespace corvane
