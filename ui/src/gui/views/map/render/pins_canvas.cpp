#include "gui/views/map/render/pins_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/detail_view/facts.hpp"
#include "gui/views/map/hit.hpp"

namespace corvane::ui {

namespace {

constexpr tk::Color kPinsCardFill{1.0f, 0.99f, 0.965f, 0.9f};
constexpr tk::Color kPinsStrong{0.95f, 0.55f, 0.1f, 1.0f};
constexpr tk::Color kPinsThin{0.14f, 0.12f, 0.1f, 0.35f};
constexpr tk::Color kPinsText{0.14f, 0.12f, 0.1f, 1.0f};
constexpr float kPinsTextSize = 11.5f;

void pins_text(tk::canvas::Frame& frame, std::string content, tk::Point at, tk::Color color, tk::Alignment align_x) {
  tk::canvas::Text t;
  t.content = std::move(content);
  t.position = at;
  t.size = kPinsTextSize;
  t.line_height = tk::LineHeight::factor(1.2f);
  t.color = color;
  t.align_x = align_x;
  t.align_y = tk::Alignment::Center;
  frame.fill_text(std::move(t));
}

class MapPinsCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapPinsCanvasProgram(MapPinsCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect bounds, tk::Cursor cursor) const override {
    return draw_map_pins(canvas_.scene, bounds, cursor);
  }

 private:
  MapPinsCanvas canvas_;
};

}  // namespace

tk::Point fan_near_edge(const tk::Rect& row, tk::Point centre) {
  const float right = row.x + row.width;
  return {right - 1 < centre.x ? right : row.x, row.y + row.height / 2};
}

void paint_pinned_fan(tk::canvas::Frame& frame, const FanLayout& fan, const std::vector<LaidOutEvent>& events,
                      const std::optional<std::pair<std::string, std::size_t>>& hovered,
                      const std::optional<std::string>& highlighted) {
  const tk::Point centre = fan.centre;
  for (bool left : {true, false}) {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto take = [&](const tk::Rect& r) {
      if (!any) {
        x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
      }
      x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
      x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
      any = true;
    };
    for (const FanItem& item : fan.items)
      if ((centre.x > item.rect.x + item.rect.width / 2) == left) take(item.rect);
    if (fan.more_text && (centre.x > fan.more_rect.x + fan.more_rect.width / 2) == left) take(fan.more_rect);
    if (!any) continue;
    frame.fill(tk::Path::make_rounded_rectangle({x0 - 6, y0 - 6}, {x1 - x0 + 12, y1 - y0 + 12}, tk::Radius(8)),
               kPinsCardFill);
  }
  for (const FanItem& item : fan.items) {
    const bool lit = hovered && hovered->first == item.key && hovered->second == item.event;
    const tk::Point near = fan_near_edge(item.rect, centre);
    const bool at_right = near.x != item.rect.x;
    const float dx = near.x - centre.x, dy = near.y - centre.y;
    const float k = 7.5f / std::max(std::sqrt(dx * dx + dy * dy), 1.0f);
    tk::Stroke line;
    line.color = lit ? kPinsStrong : kPinsThin;
    line.width = lit ? 1.5f : 0.8f;
    frame.stroke(tk::Path::line({centre.x + dx * k, centre.y + dy * k}, near), line);
    if (lit) {
      tk::Stroke edge;
      edge.color = kPinsStrong;
      edge.width = 1.5f;
      frame.stroke(tk::Path::make_rounded_rectangle(item.rect.position(), item.rect.size(),
                                                    tk::Radius(item.rect.height / 2)),
                   edge);
    }
    if (item.event < events.size()) {
      const LaidOutEvent& e = events[item.event];
      tk::Color dot = to_tk_color(event_kind_color(static_cast<EventKind>(e.kind)));
      if (highlighted && e.person_id != *highlighted) dot.a *= 0.16f;
      frame.fill(tk::Path::make_circle({at_right ? near.x - 6 : near.x + 6, near.y}, 3.5f), dot);
    }
    pins_text(frame, item.caption, {at_right ? near.x - 15 : near.x + 15, near.y}, kPinsText,
              at_right ? tk::Alignment::End : tk::Alignment::Start);
  }
  if (fan.more_text)
    pins_text(frame, *fan.more_text, {fan.more_rect.x + 6, fan.more_rect.y + fan.more_rect.height / 2},
              tk::Color{0.14f, 0.12f, 0.1f, 0.7f}, tk::Alignment::Start);
}

std::vector<tk::Geometry> draw_map_pins(const MapScene& scene, tk::Rect bounds, tk::Cursor cursor) {
  if (bounds.width < 1 || bounds.height < 1) return {};
  if (!scene.render_cache || !scene.map_canvas || !scene.map_canvas->layout) return {};
  const std::optional<MapPlaceKey> key = scene.render_cache->remembered_target;
  if (scene.hide_story_overlays) return {};
  const MapCanvas& canvas = *scene.map_canvas;
  const auto group = fan_group_of_target(canvas, key);
  if (!group) return {};
  std::optional<std::pair<std::string, std::size_t>> hovered;
  if (const auto local = cursor.position_in(bounds))
    hovered = hit_fan_item(canvas, key, *local, bounds.width, bounds.height);
  const std::optional<std::string> highlighted = pick_highlighted_person(canvas, key, bounds, cursor);
  const FanLayout fan = layout_fan(canvas, *group, bounds.width, bounds.height);
  tk::canvas::Frame frame(bounds.size());
  paint_pinned_fan(frame, fan, canvas.layout->events, hovered, highlighted);
  return {frame.into_geometry()};
}

std::shared_ptr<const tk::canvas::Program> map_pins_canvas_program(MapPinsCanvas canvas) {
  return std::make_shared<MapPinsCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
