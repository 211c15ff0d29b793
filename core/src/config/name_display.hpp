#pragma once
// The name order choice: a setting of the program, read by the name texts
// of the model, so it lies below both.
#include <cstdint>

namespace corvane {

// Which surname name texts show.
enum class NameDisplay : std::uint8_t { Surname = 0, Maiden = 1 };

}  // namespace corvane
