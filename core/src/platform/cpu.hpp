#pragma once
// Which processor the calling thread runs on.
#include <optional>

namespace corvane::platform {

// The number of the processor running the calling thread at the moment of
// the call (it may move at any time after), or none where the system does
// not say.
std::optional<unsigned> current_cpu();

}  // namespace corvane::platform
