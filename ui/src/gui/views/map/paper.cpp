#include "gui/views/map/paper.hpp"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/views/map/render/card.hpp"

namespace corvane::ui {

namespace {

std::uint32_t paper_hash(std::uint32_t h) {
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

std::vector<std::pair<std::uint64_t, float>> paper_cells(std::uint32_t n, float cell_size) {
  std::vector<std::pair<std::uint64_t, float>> out;
  out.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const float a = static_cast<float>(i) / cell_size;
    const float cell = std::floor(a);
    const float f = a - cell;
    out.emplace_back(static_cast<std::uint64_t>(cell), (3 - 2 * f) * f * f);
  }
  return out;
}

}  // namespace

ValueNoise value_noise_new(std::uint32_t width, std::uint32_t height, float cell_size, std::uint32_t seed) {
  ValueNoise n;
  n.columns = paper_cells(width, cell_size);
  n.rows = paper_cells(height, cell_size);
  n.lattice_columns = static_cast<std::size_t>((n.columns.empty() ? 0 : n.columns.back().first) + 2);
  n.lattice_rows = static_cast<std::size_t>((n.rows.empty() ? 0 : n.rows.back().first) + 2);
  n.lattice.resize(n.lattice_columns * n.lattice_rows);
  const std::uint32_t base = seed * 0xCB1AB31Fu;
  for (std::size_t m = 0; m < n.lattice_rows; ++m)
    for (std::size_t j = 0; j < n.lattice_columns; ++j) {
      const std::uint32_t h = base - static_cast<std::uint32_t>(m) * 669632447u -
                              static_cast<std::uint32_t>(j) * 1918454973u;
      n.lattice[m * n.lattice_columns + j] = static_cast<float>(paper_hash(h) & 0xFFFFu) / 65535.0f;
    }
  return n;
}

void value_noise_row(const ValueNoise& noise, std::uint32_t y, std::vector<float>& out) {
  const auto [b, g] = noise.rows[y];
  const float* upper = noise.lattice.data() + b * noise.lattice_columns;
  const float* lower = upper + noise.lattice_columns;
  out.resize(noise.lattice_columns);
  for (std::size_t j = 0; j < noise.lattice_columns; ++j) out[j] = upper[j] + (lower[j] - upper[j]) * g;
}

PaperPixels paper_texture_pixels(float width, float height) {
  PaperPixels out;
  out.width = static_cast<std::uint32_t>(std::max(1.0f, std::ceil(width)));
  out.height = static_cast<std::uint32_t>(std::max(1.0f, std::ceil(height)));
  const std::uint32_t w = out.width, h = out.height;
  const ValueNoise a = value_noise_new(w, h, 3, 0x0AB00B06u);
  const ValueNoise b = value_noise_new(w, h, 11, 0x9F57B8EFu);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float r = std::max(std::sqrt((fw / 2) * (fw / 2) + (fh / 2) * (fh / 2)), 1.1920929e-7f);
  std::vector<float> dx2(w);
  for (std::uint32_t x = 0; x < w; ++x) {
    const float d = (static_cast<float>(x) + 0.5f - fw / 2) / r;
    dx2[x] = d * d;
  }
  out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  // Each row depends on nothing but its own y, so blocks of rows are made
  // side by side with the same bytes as one row after another.
  tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, h, 64), [&](const tbb::blocked_range<std::uint32_t>& rows) {
    std::vector<float> row_a, row_b;
    std::uint8_t* px = out.rgba.data() + static_cast<std::size_t>(rows.begin()) * w * 4;
    for (std::uint32_t y = rows.begin(); y < rows.end(); ++y) {
      value_noise_row(a, y, row_a);
      value_noise_row(b, y, row_b);
      const float dy = (static_cast<float>(y) + 0.5f - fh / 2) / r;
      const float dy2 = dy * dy;
      for (std::uint32_t x = 0; x < w; ++x) {
        const auto [ca, wa] = a.columns[x];
        const auto [cb, wb] = b.columns[x];
        const float na = row_a[ca] + (row_a[ca + 1] - row_a[ca]) * wa;
        const float nb = row_b[cb] + (row_b[cb + 1] - row_b[cb]) * wb;
        const float n = 0.6f * na + 0.4f * nb;
        const float d2 = dx2[x] + dy2;
        float vignette = 0;
        if (d2 > 0.3025f) {
          const float t = std::clamp((std::sqrt(d2) - 0.55f) / 0.45f, 0.0f, 1.0f);
          vignette = (3 - 2 * t) * t * t * 0.1f;
        }
        const float alpha = std::round(std::clamp(n * 0.035f + vignette, 0.0f, 1.0f) * 255);
        px[0] = 0x2E;
        px[1] = 0x26;
        px[2] = 0x20;
        px[3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
        px += 4;
      }
    }
  });
  return out;
}

std::vector<tk::Geometry> draw_map_paper(const MapScene& scene, float width, float height) {
  if (!scene.render_cache) return {};
  MapRenderCache& cache = *scene.render_cache;
  if (!scene.look.paper || scene.hide_story_overlays) {
    if (cache.paper_key) {
      cache.paper_key.reset();
      cache.paper.clear();
      cache.paper_texture.reset();
    }
    return {};
  }
  const tk::Size size{width, height};
  if (!cache.paper_key || !(cache.paper_key->width == width && cache.paper_key->height == height)) {
    cache.paper.clear();
    cache.paper_key = size;
  }
  return {cache.paper.draw(size, [&](tk::canvas::Frame& frame) {
    if (!cache.paper_texture || !(cache.paper_texture->first.width == width && cache.paper_texture->first.height == height)) {
      PaperPixels pixels = paper_texture_pixels(width, height);
      cache.paper_texture.emplace(size, tk::ImageHandle::from_rgba(pixels.width, pixels.height, std::move(pixels.rgba)));
    }
    frame.draw_image(cache.paper_texture->second, tk::Rect(0, 0, width, height), {}, 1.0f);
  })};
}

std::shared_ptr<const tk::canvas::Program> map_paper_canvas_program(MapPaperCanvas canvas) {
  return map_passive_program(std::move(canvas.scene), &draw_map_paper);
}

}  // namespace corvane::ui
