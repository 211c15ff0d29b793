#pragma once
// A kept canvas layer the size of a map or a window is laid over the
// painter's image each frame that shows it: the painter blends its rows
// itself, on two threads, as Qt blends them.
#include <cstdint>

namespace tk {

// How many layers the painter has laid over its image itself so far.
std::uint64_t painted_own_layers();
// How many pictures shown at their device size and an opacity below 1 (a
// map's relief tiles) it has blended itself so far.
std::uint64_t painted_own_translucent_images();

}  // namespace tk
