#pragma once
// What both readers of a document (libyaml's events and the plain block
// form) use to put a container's children in place.
#include <cstddef>
#include <vector>

#include "yaml/yaml.hpp"

namespace corvane::yaml {

// Gives `node` (a sequence or a mapping) the children gathered in `scratch`
// from `first` on, as one list in the arena, and drops them from `scratch`.
// A mapping's children alternate key, value.
void close_container(NodeArena& arena, Node* node, std::vector<NodePtr>& scratch, std::size_t first);

}  // namespace corvane::yaml
