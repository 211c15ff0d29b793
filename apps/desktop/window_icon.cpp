#include "window_icon.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <system_error>
#include <thread>

#include "assets.hpp"
#include "tk/draw.hpp"
#include "tk/image.hpp"
#include "tk/render.hpp"

namespace corvane::desktop {

namespace {

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// The weights of one output position along one axis.
struct Tap {
  std::uint32_t first = 0;
  std::vector<double> weights;  // normalised to sum 1
};

std::vector<Tap> taps_for(std::uint32_t source_size, std::uint32_t target_size) {
  const double ratio = double(source_size) / double(target_size);
  // Shrinking widens the kernel so that every source pixel contributes.
  const double stretch = std::max(ratio, 1.0);
  const double support = 3.0 * stretch;
  std::vector<Tap> taps(target_size);
  for (std::uint32_t out = 0; out < target_size; ++out) {
    const double centre = (double(out) + 0.5) * ratio;
    const auto first = std::uint32_t(std::max(0.0, std::floor(centre - support)));
    const auto last = std::uint32_t(std::min(double(source_size), std::ceil(centre + support)));
    Tap& tap = taps[out];
    tap.first = first;
    double sum = 0.0;
    for (std::uint32_t in = first; in < last; ++in) {
      double w = lanczos3((double(in) + 0.5 - centre) / stretch);
      tap.weights.push_back(w);
      sum += w;
    }
    if (sum != 0.0)
      for (double& w : tap.weights) w /= sum;
  }
  return taps;
}

std::uint8_t to_byte(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

double lanczos3(double x) {
  if (x <= -3.0 || x >= 3.0) return 0.0;
  return sinc(x) * sinc(x / 3.0);
}

std::optional<RgbaImage> resize_lanczos3(const RgbaImage& source, std::uint32_t width, std::uint32_t height) {
  if (source.width == 0 || source.height == 0 || width == 0 || height == 0) return std::nullopt;
  if (source.pixels.size() != std::size_t(source.width) * source.height * 4) return std::nullopt;

  // Rows first, premultiplying as the source pixels are read: only the
  // narrow intermediate image is held, in premultiplied channels.
  const std::vector<Tap> across = taps_for(source.width, width);
  std::vector<double> rows(std::size_t(width) * source.height * 4, 0.0);
  // Each row stands alone: the two halves of the image are shrunk side by
  // side (the start waits on this, and the second core is idle then).
  auto shrink_rows = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t y = from; y < to; ++y) {
      const std::uint8_t* row = &source.pixels[std::size_t(y) * source.width * 4];
      for (std::uint32_t x = 0; x < width; ++x) {
        double* out = &rows[(std::size_t(y) * width + x) * 4];
        const Tap& tap = across[x];
        for (std::size_t k = 0; k < tap.weights.size(); ++k) {
          const std::uint8_t* in = row + (tap.first + k) * 4;
          // A transparent pixel adds nothing (a sum that starts at +0 is
          // never -0, so adding a zero leaves it as it is): skipped.
          if (in[3] == 0) continue;
          const double alpha_weight = tap.weights[k] * in[3];
          const double colour_weight = alpha_weight / 255.0;
          for (int c = 0; c < 3; ++c) out[c] += colour_weight * in[c];
          out[3] += alpha_weight;
        }
      }
    }
  };
  const std::uint32_t half = source.height / 2;
  std::thread lower;
  if (half >= 64) {
    try {
      lower = std::thread(shrink_rows, half, source.height);
    } catch (const std::system_error&) {
      // No second thread to be had: this one does both halves.
    }
  }
  shrink_rows(0, lower.joinable() ? half : source.height);
  if (lower.joinable()) lower.join();

  const std::vector<Tap> down = taps_for(source.height, height);
  RgbaImage target{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    const Tap& tap = down[y];
    for (std::uint32_t x = 0; x < width; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const double* in = &rows[((tap.first + k) * std::size_t(width) + x) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += tap.weights[k] * in[c];
      }
      std::uint8_t* out = &target.pixels[(std::size_t(y) * width + x) * 4];
      const std::uint8_t alpha = to_byte(sum[3]);
      out[3] = alpha;
      // Colour comes back from the unrounded alpha; a pixel that ends fully
      // transparent keeps no colour.
      const double a = std::clamp(sum[3], 0.0, 255.0);
      for (int c = 0; c < 3; ++c) out[c] = alpha == 0 ? 0 : to_byte(sum[c] * 255.0 / a);
    }
  }
  return target;
}

std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> png) {
  tk::ImageHandle handle = tk::ImageHandle::from_bytes({png.begin(), png.end()});
  const tk::ImageSize size = tk::image_dimensions(handle);
  if (size.width == 0 || size.height == 0) return std::nullopt;
  // Painted once at its own size over a transparent ground: the toolkit's
  // decoder, with its pixels read back as straight RGBA.
  tk::DrawList list;
  list.push(tk::op::Image{handle, tk::Rect{0, 0, float(size.width), float(size.height)}, {}, 1.0f});
  tk::Snapshot shot = tk::render_list(list, tk::Size{float(size.width), float(size.height)}, tk::Color::transparent);
  if (shot.width != size.width || shot.height != size.height) return std::nullopt;
  // Bytes that do not decode paint nothing: an image without a single
  // visible pixel is taken as undecodable.
  bool visible = false;
  for (std::size_t i = 3; i < shot.rgba.size() && !visible; i += 4) visible = shot.rgba[i] != 0;
  if (!visible) return std::nullopt;
  return RgbaImage{shot.width, shot.height, std::move(shot.rgba)};
}

std::optional<tk::WindowIcon> window_icon_from_png(std::span<const std::uint8_t> png) {
  auto decoded = decode_png(png);
  if (!decoded) return std::nullopt;
  auto small = resize_lanczos3(*decoded, kWindowIconSize, kWindowIconSize);
  if (!small || small->pixels.size() != std::size_t(kWindowIconSize) * kWindowIconSize * 4) return std::nullopt;
  return tk::WindowIcon{kWindowIconSize, kWindowIconSize, std::move(small->pixels)};
}

std::optional<tk::WindowIcon> prepared_window_icon() {
  auto bytes = assets::embedded_asset(kPreparedWindowIconAsset);
  if (!bytes || bytes->size() != std::size_t(kWindowIconSize) * kWindowIconSize * 4) return std::nullopt;
  return tk::WindowIcon{kWindowIconSize, kWindowIconSize, std::vector<std::uint8_t>(bytes->begin(), bytes->end())};
}

std::optional<tk::WindowIcon> embedded_window_icon() {
  // The pixels made ahead of time spare the launch a decode and a resample;
  // the drawing itself is the fallback.
  if (auto prepared = prepared_window_icon()) return prepared;
  auto bytes = assets::embedded_asset("brand/icon.png");
  if (!bytes) return std::nullopt;
  return window_icon_from_png({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

}  // namespace corvane::desktop
