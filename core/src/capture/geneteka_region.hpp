#pragma once
// The process-wide Geneteka region (a voivodeship code) that the logging of
// a search on that index records. Set at launch from the settings and by
// the settings page; any thread may read it.
#include <optional>
#include <string>

namespace corvane {

// A copy of the stored code; none when unset.
std::optional<std::string> geneteka_voivodeship_setting();

// Stores the code, trimmed of white space; none, an empty or a blank text
// unsets it. The code is not checked against the region table: readers
// decide what an unknown code means.
void set_geneteka_voivodeship(std::optional<std::string> region);

}  // namespace corvane
