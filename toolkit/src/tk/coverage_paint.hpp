#pragma once
// The painter fills opaque polygons of one colour (paths of moves, lines
// and closes) and strokes opaque batches of flat- or square-ended segments
// wider than a device pixel itself, straight into the image it paints on,
// where Qt's antialiased rasterisers spend most of a map's coasts on their
// per-span bookkeeping. Each pixel gets the share of it the shape covers,
// as Qt computes it: a fill's pixel from the area wound round (non-zero or
// even-odd), each segment of a stroke blended on its own as Qt blends them.
// Whatever else (another target, a rotation, a clip that is no rectangle,
// translucent ink, curves, round ends) is left to Qt, and so is everything
// while the painter's own drawing is off (tk/direct_paint.hpp).
#include <cstdint>

namespace tk {

// How many fills and segment batches the painter has drawn itself so far.
std::uint64_t painted_own_coverage();
// How many opaque rectangles on whole pixels it has filled itself.
std::uint64_t painted_own_rectangles();

// Whether a wide segment is drawn from its two sides (the fast path, on by
// default) or through the general sweep it must match within a level;
// gives the previous setting. For tests comparing the two.
bool set_own_segments_by_sides(bool on);

}  // namespace tk
