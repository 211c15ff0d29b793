#pragma once
// Whole numbers as people type them into a form or an address.
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// White space around, one optional sign, then ASCII digits only; absent for
// anything else or a value outside 32 bits ("+12" is 12, "1 2" and "12a" are
// nothing).
std::optional<std::int32_t> parse_typed_int32(std::string_view typed);

}  // namespace corvane
