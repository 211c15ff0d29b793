// Writes the window icon, shrunk from the drawing by the program's own
// filter, as raw 64 x 64 RGBA: the launch then embeds the finished pixels
// instead of decoding and resampling a 1024-pixel PNG before every window.
// Usage: window_icon_asset <icon.png> <out.rgba>  (see scripts/make_window_icon)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "window_icon.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: window_icon_asset <icon.png> <out.rgba>\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto icon = corvane::desktop::window_icon_from_png(png);
  if (!icon) {
    std::fprintf(stderr, "%s does not decode to an icon\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(icon->rgba.data()), std::streamsize(icon->rgba.size()));
  return out ? 0 : 1;
}
