#pragma once
#include <vector>

#include "gui/app/messages/types.hpp"

namespace corvane::ui {

// A condition or group inside the tree of a query: the child index at each
// level, from the root group down.
using NodePath = std::vector<Index>;

}  // namespace corvane::ui
