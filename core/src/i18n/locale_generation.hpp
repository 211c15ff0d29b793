#pragma once
// Changes whenever another locale table becomes current, so that whatever
// was read with the words of the one before can tell it is out of date.
#include <cstdint>

namespace corvane {

std::uint64_t locale_generation();

}  // namespace corvane
