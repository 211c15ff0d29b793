#pragma once
// Helpers of the query evaluation tests.
#include <string_view>

#include "dates/stored_form.hpp"
#include "query/display.hpp"

namespace corvane::testing {

// The year of a stored date text, as the program reads it.
inline const DateYearFunction kYear = [](std::string_view t) { return date_text_year(t); };

}  // namespace corvane::testing
