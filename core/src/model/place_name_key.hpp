#pragma once
// The normalisation key of a place text: what two spellings of one place
// share.
#include <string>
#include <string_view>

namespace corvane {

// Leading and trailing white space and commas removed, lower-cased, runs of
// white space collapsed to one space. Only white space and commas give "".
std::string place_name_key(std::string_view text);

}  // namespace corvane
