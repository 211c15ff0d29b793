#pragma once
// The painter writes two kinds of batch straight into the image it paints
// on, where Qt spends most of a dense graph's frame on per-item
// bookkeeping: opaque hairlines (segments at most one device pixel wide, a
// graph's edges), drawn within a few levels of Qt's antialiased hairlines,
// and many copies of one disc sprite (a graph's nodes, map pins), copied
// with Qt's own blend. Whatever it cannot draw so (another target, a
// rotation, a clip that is no rectangle, wide or translucent lines, a
// sprite that would be scaled) it leaves to Qt.
#include <cstdint>

namespace tk {

// Qt's premultiplied multiply of all four channels of a 0xAARRGGBB pixel
// by a / 255, rounded: the byte arithmetic of its blends.
inline std::uint32_t premul_byte_mul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ffu) * a;
  t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
  t &= 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
  x &= 0xff00ff00u;
  return x | t;
}

// How many segments, and how many sprite copies, the painter has drawn
// itself so far.
std::uint64_t painted_own_thin_lines();
std::uint64_t painted_own_sprites();
// How many large cards the painter has drawn from their kept parts (shadow,
// fill and outline painted once alone) so far.
std::uint64_t painted_kept_cards();
// How many strokes the painter has drawn from their kept pixels, and how
// many opaque pictures it has copied instead of blending them.
std::uint64_t painted_kept_strokes();
std::uint64_t painted_opaque_images();

// While off, everything is left to Qt (to compare the two) and every card is
// painted afresh. Returns the previous setting. Not meant to be switched
// while another thread paints.
bool set_direct_paint(bool on);

}  // namespace tk
