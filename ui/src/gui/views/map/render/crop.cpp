#include "gui/views/map/render/crop.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <type_traits>
#include <variant>
#include <vector>

#include "tk/text.hpp"

namespace corvane::ui {

namespace {

// The canvas-space box being grown, and the transform in force.
struct CropPlace {
  // A local point p lands at (tx + p.x × s, ty + p.y × s). One s serves both axes because the walk
  // refuses unequal scales.
  float tx = 0, ty = 0, s = 1;
};

// `any` tells an empty box from one at the origin, so the first point sets the box instead of
// stretching it from (0, 0). The margin is in local units and scales too: with tx 10 and s 2, x 5
// and margin 1 give 18 to 22.
struct CropBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  void add(const CropPlace& t, float x, float y, float margin) {
    const float cx = t.tx + x * t.s, cy = t.ty + y * t.s, m = margin * t.s;
    if (!any) {
      x0 = cx - m, y0 = cy - m, x1 = cx + m, y1 = cy + m;
      any = true;
      return;
    }
    x0 = std::min(x0, cx - m), y0 = std::min(y0, cy - m), x1 = std::max(x1, cx + m), y1 = std::max(y1, cy + m);
  }
};

// Every point the path's outline can reach lies in the hull of its points
// and control points, or within a circle's or arc's radius.
void crop_path(CropBox& box, const CropPlace& t, const tk::Path& path, float margin) {
  for (const tk::Path::Command& c : path.commands())
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, tk::Path::MoveTo> || std::is_same_v<T, tk::Path::LineTo>) {
            box.add(t, x.p.x, x.p.y, margin);
          } else if constexpr (std::is_same_v<T, tk::Path::QuadTo>) {
            box.add(t, x.c.x, x.c.y, margin);
            box.add(t, x.p.x, x.p.y, margin);
          } else if constexpr (std::is_same_v<T, tk::Path::CubicTo>) {
            box.add(t, x.c1.x, x.c1.y, margin);
            box.add(t, x.c2.x, x.c2.y, margin);
            box.add(t, x.p.x, x.p.y, margin);
          } else if constexpr (std::is_same_v<T, tk::Path::Arc> || std::is_same_v<T, tk::Path::Circle>) {
            // An arc counts as its full circle whatever its sweep, which may be larger than needed
            // but not too small.
            box.add(t, x.center.x, x.center.y, margin + std::abs(x.radius));
          } else if constexpr (std::is_same_v<T, tk::Path::RectangleCmd> || std::is_same_v<T, tk::Path::RoundedRect>) {
            box.add(t, x.r.x, x.r.y, margin);
            box.add(t, x.r.x + x.r.width, x.r.y + x.r.height, margin);
          }
        },
        c);
}

// One measured line can bound neither text with line breaks nor text without an anchor; false then
// makes the caller give up on the whole list.
bool crop_text(CropBox& box, const CropPlace& t, const tk::TextPrimitive& text) {
  if (!text.anchored || text.content.find('\n') != std::string::npos) return false;
  const tk::Size m = tk::measure_line(text.content, text.font, text.size, text.line_height);
  auto start = [](float at, float extent, tk::Alignment a) {
    return a == tk::Alignment::Center ? at - extent / 2 : a == tk::Alignment::End ? at - extent : at;
  };
  const float x = start(text.anchor.x, m.width, text.align_x);
  const float y = start(text.anchor.y, m.height, text.align_y);
  // An em round the measured line: overhanging glyphs and antialiasing.
  const float em = std::max(text.size, 1.0f);
  box.add(t, x, y, em);
  box.add(t, x + m.width, y + m.height, em);
  return true;
}

}  // namespace

std::optional<tk::Rect> map_layer_ink_bounds(const tk::DrawList& list, tk::Size canvas, float give_up_share) {
  const float most = give_up_share * canvas.width * canvas.height;
  CropBox box;
  std::vector<CropPlace> saved;
  CropPlace t;
  for (const tk::DrawOp& op : list.ops()) {
    bool ok = true;
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, tk::op::PushTransform>) {
            saved.push_back(t);
          } else if constexpr (std::is_same_v<T, tk::op::PopTransform>) {
            if (!saved.empty()) {
              t = saved.back();
              saved.pop_back();
            }
          } else if constexpr (std::is_same_v<T, tk::op::Translate>) {
            // The shift is in local units, so it is scaled before it is added: after a scale of 2,
            // a shift of 5 moves the place by 10.
            t.tx += x.v.x * t.s;
            t.ty += x.v.y * t.s;
          } else if constexpr (std::is_same_v<T, tk::op::Scale>) {
            // Written as !(x > 0) so that a NaN scale is refused along with zero and negative
            // ones.
            if (x.x != x.y || !(x.x > 0)) ok = false;
            else t.s *= x.x;
          } else if constexpr (std::is_same_v<T, tk::op::PushClip> || std::is_same_v<T, tk::op::PopClip>) {
            // A clip only takes away.
          } else if constexpr (std::is_same_v<T, tk::op::FillPath>) {
            crop_path(box, t, x.path, 2);
          } else if constexpr (std::is_same_v<T, tk::op::StrokePath>) {
            // Miter joins reach a few widths out.
            crop_path(box, t, x.path, 5 * std::abs(x.stroke.width) + 2);
          } else if constexpr (std::is_same_v<T, tk::op::Text>) {
            ok = crop_text(box, t, x.text);
          } else if constexpr (std::is_same_v<T, tk::op::Image> || std::is_same_v<T, tk::op::Svg>) {
            box.add(t, x.bounds.x, x.bounds.y, 2);
            box.add(t, x.bounds.x + x.bounds.width, x.bounds.y + x.bounds.height, 2);
          } else {
            ok = false;  // rotations, quads, nested geometry
          }
        },
        op);
    if (!ok) return std::nullopt;
    // The box only grows, so once its part on the canvas passes the share, no later operation can
    // bring it back and the rest of the list need not be walked.
    if (give_up_share < 1 && box.any) {
      const float w = std::min(box.x1, canvas.width) - std::max(box.x0, 0.0f);
      const float h = std::min(box.y1, canvas.height) - std::max(box.y0, 0.0f);
      if (w > 0 && h > 0 && w * h > most) return std::nullopt;
    }
  }
  if (!box.any) return tk::Rect(0, 0, 0, 0);
  // Has to come before the clamp, which would turn an infinity into a canvas edge and let a NaN
  // through.
  if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
    return std::nullopt;
  // Rounded outwards, so a partly covered pixel stays in: 10.3 to 20.2 becomes 10 to 21.
  const float x0 = std::clamp(std::floor(box.x0), 0.0f, canvas.width);
  const float y0 = std::clamp(std::floor(box.y0), 0.0f, canvas.height);
  const float x1 = std::clamp(std::ceil(box.x1), 0.0f, canvas.width);
  const float y1 = std::clamp(std::ceil(box.y1), 0.0f, canvas.height);
  if (!(x1 > x0) || !(y1 > y0)) return tk::Rect(0, 0, 0, 0);
  return tk::Rect(x0, y0, x1 - x0, y1 - y0);
}

namespace {

tk::Geometry make_cropped_layer(const tk::Geometry& layer) {
  const tk::Size size = *layer->layer;
  if (std::floor(size.width) != size.width || std::floor(size.height) != size.height) return layer;
  const std::optional<tk::Rect> ink = map_layer_ink_bounds(*layer, size, 0.5f);
  if (!ink) return layer;
  // With an empty ink rectangle this stays a list without operations. Otherwise the inner list
  // moves the ink to its own origin and the outer one moves it back; only the inner list is marked
  // as a layer, at the ink's size.
  auto outer = std::make_shared<tk::DrawList>();
  if (ink->width > 0 && ink->height > 0) {
    auto inner = std::make_shared<tk::DrawList>();
    inner->push(tk::op::Translate{{-ink->x, -ink->y}});
    for (const tk::DrawOp& op : layer->ops()) inner->push(op);
    inner->layer = tk::Size{ink->width, ink->height};
    outer->push(tk::op::Translate{{ink->x, ink->y}});
    outer->push(tk::op::DrawGeometry{std::move(inner), {}, tk::Rect(0, 0, tk::kInfinity, tk::kInfinity)});
  }
  return outer;
}

struct CroppedEntry {
  std::weak_ptr<const tk::DrawList> source;
  tk::Geometry cropped;
};
std::mutex g_cropped_mutex;
std::unordered_map<const tk::DrawList*, CroppedEntry> g_cropped;

}  // namespace

tk::Geometry crop_kept_layer(const tk::Geometry& layer) {
  if (!layer || !layer->layer) return layer;
  {
    std::lock_guard lock(g_cropped_mutex);
    // The key is a bare address, which a later list may be given once the first is gone, so a hit
    // counts only while the weak handle still leads to this very layer.
    const auto it = g_cropped.find(layer.get());
    if (it != g_cropped.end() && it->second.source.lock() == layer)
      return it->second.cropped ? it->second.cropped : layer;
  }
  // Built outside the lock, so that a long list does not hold up other threads. Two threads that
  // miss together each build one, and the later insert replaces the earlier.
  tk::Geometry cropped = make_cropped_layer(layer);
  std::lock_guard lock(g_cropped_mutex);
  std::erase_if(g_cropped, [](const auto& kv) { return kv.second.source.expired(); });
  // The layer itself is not held here, or it would never expire.
  g_cropped[layer.get()] = CroppedEntry{layer, cropped == layer ? nullptr : cropped};
  return cropped;
}

}  // namespace corvane::ui
