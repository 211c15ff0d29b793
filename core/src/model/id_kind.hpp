#pragma once
#include <cstdint>

namespace corvane {

// Selector of an identifier counter; the numbers are the stored codes.
enum class IdKind : std::uint8_t { Person = 0, Source = 1, Research = 2, Place = 3, Union = 4 };

}  // namespace corvane
