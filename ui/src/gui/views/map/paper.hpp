#pragma once
// The paper texture laid over the map: a faint brown grain of two value
// noise layers and a vignette, one RGBA image of the canvas's size, made
// once per size and drawn from a kept geometry.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gui/views/map/scene.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The paper texture over the map, when the look asks for it.
struct MapPaperCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_paper_canvas_program(MapPaperCanvas canvas);

// One noise layer: per pixel column and row its lattice cell and smoothstep
// weight, and the lattice values (cells + 2 a side), row by row.
struct ValueNoise {
  std::vector<std::pair<std::uint64_t, float>> columns;
  std::vector<std::pair<std::uint64_t, float>> rows;
  std::size_t lattice_columns = 0;
  std::size_t lattice_rows = 0;
  std::vector<float> lattice;
};
ValueNoise value_noise_new(std::uint32_t width, std::uint32_t height, float cell_size, std::uint32_t seed);
// Row y interpolated between its two lattice rows: one value per lattice
// column, written into `out` (resized, reused between rows).
void value_noise_row(const ValueNoise& noise, std::uint32_t y, std::vector<float>& out);

// The texture's RGBA pixels (not premultiplied) for a canvas of W × H
// logical pixels: ceil(W) × ceil(H), at least 1 × 1.
struct PaperPixels {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};
PaperPixels paper_texture_pixels(float width, float height);
// Whether the texture's rows are made eight pixels at a time where the
// processor can (on by default) or one pixel at a time, which must give the
// same bytes; gives the previous setting. For tests comparing the two.
bool set_paper_rows_vectored(bool on);

std::vector<tk::Geometry> draw_map_paper(const MapScene& scene, float width, float height);

}  // namespace corvane::ui
