#pragma once
#include <cstdint>

namespace corvane::ui {

// The data revision of the loaded family graph: a number from one
// process-wide counter that starts at 1, so a larger value is a later graph.
using Revision = std::uint64_t;

}  // namespace corvane::ui
