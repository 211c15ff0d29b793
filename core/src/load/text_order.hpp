#pragma once
// The order of many texts reached through pointers, as a load orders its
// persons' ids.
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// The positions of `texts` in the texts' byte order, equal texts in the
// order of their positions (what a stable sort on the texts gives).
std::vector<std::uint32_t> text_order(const std::vector<const std::string*>& texts);

}  // namespace corvane
