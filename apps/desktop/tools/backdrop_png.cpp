// Renders one of the home screen's backdrop drawings to the PNG the program
// embeds, through the toolkit's own offscreen painter, so the picture is the
// one the window's SVG renderer makes. The area outside the drawing's shapes
// stays transparent.
// Usage: backdrop_png <drawing.svg> <out.png>  (see scripts/home-backdrops)
#include <cstdio>

#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/widgets.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: backdrop_png <drawing.svg> <out.png>\n", stderr);
    return 2;
  }
  tk::init_platform(true);
  const tk::SvgHandle drawing = tk::SvgHandle::from_path(argv[1]);
  const tk::ImageSize natural = tk::svg_dimensions(drawing);
  if (natural.width == 0 || natural.height == 0) {
    std::fprintf(stderr, "%s is not a drawing\n", argv[1]);
    return 1;
  }
  tk::Palette clear = tk::Palette::light();
  clear.background = tk::Color{0, 0, 0, 0};
  const tk::Size size{float(natural.width), float(natural.height)};
  const tk::Snapshot shot = tk::render_element(
      tk::element(tk::svg(drawing).width(tk::fixed(size.width)).height(tk::fixed(size.height))), size,
      tk::Theme::custom("backdrop", clear));
  if (!tk::save_png(shot, argv[2])) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
