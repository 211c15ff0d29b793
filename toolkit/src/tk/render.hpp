#pragma once
// Offscreen rendering of an interface or any element tree to pixels and PNG.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "tk/text.hpp"
#include "tk/theme.hpp"
#include "tk/user_interface.hpp"

namespace tk {

struct Snapshot {
  std::uint32_t width = 0, height = 0;  // physical pixels
  std::vector<std::uint8_t> rgba;       // straight alpha, rows top to bottom
  Color pixel(std::uint32_t x, std::uint32_t y) const;
  // The pixel at a logical point for a snapshot taken at `scale`.
  Color at(Point logical, float scale = 1) const;
};

// Paints the interface over the theme's background at `scale` physical pixels per logical pixel.
Snapshot render(const UserInterface& ui, const Theme& theme, float scale = 1);
Snapshot render_element(Element root, Size size, const Theme& theme, float scale = 1);
Snapshot render_list(const DrawList& list, Size size, Color background, float scale = 1);
// A reusable offscreen target, like a window's backing store.
class Surface {
 public:
  Surface(Size size, float scale = 1);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  void paint(const DrawList& list, Color background);
  Snapshot snapshot() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

bool save_png(const Snapshot& snapshot, const std::filesystem::path& path);

// Makes ready, from any thread, what a first frame of `root` at `size` will
// need, so that the frame which shows it does not wait for it: its texts
// measured (the measurements are shared by every thread), its texts and
// icons painted once on the thread that paints frames (which keeps their
// fonts and laid-out lines), and its pictures decoded and scaled to the
// size they are drawn at on a target of `scale`. Nothing is shown. Returns
// the fonts its texts are drawn in, each once with the characters beyond
// ASCII drawn in it, for warm_fonts on the thread that will lay the frame
// out.
std::vector<SizedFont> prepare_frame(Element root, Size size, const Theme& theme, float scale = 1);

}  // namespace tk
