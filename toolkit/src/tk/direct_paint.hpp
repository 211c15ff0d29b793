#pragma once
// The painter draws batches of opaque hairlines (segments at most one device
// pixel wide, as a graph's edges) itself, straight into the image it paints
// on: Qt's own thin-line stroker spends most of a dense graph's frame on
// per-pixel span bookkeeping. What it draws matches Qt's antialiased
// hairlines to within a few levels per pixel; whatever it cannot draw so
// (another target, a rotation, a clip that is no rectangle, wide or
// translucent lines) it leaves to Qt.
#include <cstdint>

namespace tk {

// How many segments the painter has drawn itself so far.
std::uint64_t painted_own_thin_lines();

// While off, every line is left to Qt (to compare the two). Returns the
// previous setting. Not meant to be switched while another thread paints.
bool set_own_thin_lines(bool on);

}  // namespace tk
