#include "gui/views/map/render/fan.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "gui/detail_view/facts.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/render/card.hpp"
#include "gui/views/map/reveal.hpp"
#include "i18n/text_args.hpp"

namespace corvane::ui {

namespace {

// Slot i of a fan of `slots` rows, `width` wide.
FanSlot fan_slot_at(std::size_t i, std::size_t slots, float width) {
  const std::size_t left_count = slots - slots / 2;
  const std::size_t right_count = slots / 2;
  FanSlot s;
  s.left = i < left_count;
  const std::size_t j = s.left ? i : i - left_count;
  const float column = static_cast<float>(s.left ? left_count : right_count);
  s.x = s.left ? -kFanColumnOffset - width : kFanColumnOffset;
  s.y = static_cast<float>(j) * kFanRowPitch - (column * kFanRowPitch - 2) / 2;
  s.width = width;
  s.height = kFanRowHeight;
  return s;
}

}  // namespace

bool fan_rect_holds(const tk::Rect& r, tk::Point p) {
  return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

FanLayout layout_fan(const MapCanvas& canvas, const MapPlaceGroup& group, float width, float height) {
  FanLayout out;
  if (!canvas.layout) return out;
  const MapLayout& layout = *canvas.layout;
  out.centre = world_to_screen(canvas, {group.position.first, group.position.second}, {width, height});
  const std::vector<FanEntry> entries = fan_entries(group, layout.events, canvas.fan_per_event);
  const std::size_t n = entries.size();
  out.hidden = n >= 25 ? n - 23 : 0;
  const std::size_t shown = n >= 25 ? 23 : n;
  const std::size_t slots = out.hidden > 0 ? shown + 1 : shown;
  out.items.reserve(shown);
  out.slots.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) {
    std::string caption =
        draw_event_caption(layout.events[entries[i].event], canvas.show_ages, canvas.caption_style, layout);
    const float w = map_text_chars(caption) * kFanTextSize * 0.55f + 24;
    const FanSlot slot = fan_slot_at(i, slots, w);
    out.slots.push_back(slot);
    out.items.push_back({entries[i].key, entries[i].event,
                         tk::Rect(out.centre.x + slot.x, out.centre.y + slot.y, slot.width, slot.height),
                         std::move(caption)});
  }
  if (out.hidden > 0) {
    std::string more = lookup_text_with_args("map.fan_more", {{"count", fmt::format("{}", out.hidden)}});
    const float w = map_text_chars(more) * kFanTextSize * 0.55f + 12;
    const FanSlot slot = fan_slot_at(shown, slots, w);
    out.more_slot = slot;
    out.more_rect = tk::Rect(out.centre.x + slot.x, out.centre.y + slot.y, slot.width, slot.height);
    out.more_text = std::move(more);
  }
  return out;
}

std::optional<MapPlaceGroup> fan_group_of_target(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target) {
  if (!target) return std::nullopt;
  const auto groups = current_place_groups(canvas);
  for (const MapPlaceGroup& g : *groups)
    if (g.key == *target) return g;
  return std::nullopt;
}

std::optional<std::pair<std::string, std::size_t>> hit_fan_item(const MapCanvas& canvas,
                                                                const std::optional<MapPlaceKey>& target, tk::Point p,
                                                                float width, float height) {
  const auto group = fan_group_of_target(canvas, target);
  if (!group) return std::nullopt;
  const FanLayout fan = layout_fan(canvas, *group, width, height);
  for (const FanItem& item : fan.items)
    if (fan_rect_holds(item.rect, p)) return std::pair{item.key, item.event};
  return std::nullopt;
}

bool fan_more_hit(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target, tk::Point p, float width,
                  float height) {
  const auto group = fan_group_of_target(canvas, target);
  if (!group) return false;
  const FanLayout fan = layout_fan(canvas, *group, width, height);
  return fan.more_slot && fan_rect_holds(fan.more_rect, p);
}

void draw_open_fan(tk::canvas::Frame& frame, const MapCanvas& canvas, const std::optional<MapPlaceKey>& target,
                   float width, float height) {
  const auto group = fan_group_of_target(canvas, target);
  if (!group || !canvas.layout) return;
  const FanLayout fan = layout_fan(canvas, *group, width, height);
  const auto& events = canvas.layout->events;
  for (bool left : {true, false}) {
    bool any = false;
    tk::Rect box;
    auto take = [&](const tk::Rect& r) {
      if (!any) box = r;
      const float x0 = std::min(box.x, r.x), y0 = std::min(box.y, r.y);
      const float x1 = std::max(box.x + box.width, r.x + r.width), y1 = std::max(box.y + box.height, r.y + r.height);
      box = tk::Rect(x0, y0, x1 - x0, y1 - y0);
      any = true;
    };
    for (const FanItem& item : fan.items)
      if ((fan.centre.x > item.rect.x + item.rect.width / 2) == left) take(item.rect);
    if (fan.more_slot && (fan.centre.x > fan.more_rect.x + fan.more_rect.width / 2) == left) take(fan.more_rect);
    if (!any) continue;
    frame.fill(tk::Path::make_rounded_rectangle({box.x - 4, box.y - 4}, {box.width + 8, box.height + 8}, tk::Radius(6)),
               tk::Color{kFilmPaperText.r, kFilmPaperText.g, kFilmPaperText.b, 0.94f});
  }
  for (const FanItem& item : fan.items) {
    const bool right = item.rect.x >= fan.centre.x;
    const tk::Point end{right ? item.rect.x : item.rect.x + item.rect.width, item.rect.y + item.rect.height / 2};
    tk::Stroke s;
    s.color = tk::Color{kFilmInk.r, kFilmInk.g, kFilmInk.b, 0.45f};
    s.width = 1;
    frame.stroke(tk::Path::line(fan.centre, end), s);
    const tk::Color dot =
        item.event < events.size()
            ? to_tk_color(event_kind_color(static_cast<EventKind>(std::min<std::uint8_t>(events[item.event].kind, 32))))
            : kFilmAccent;
    frame.fill(tk::Path::make_circle({item.rect.x + 8, item.rect.y + item.rect.height / 2}, 3.5f), dot);
    tk::canvas::Text t;
    t.content = item.caption;
    t.position = {item.rect.x + 15, item.rect.y + item.rect.height / 2};
    t.color = kFilmInk;
    t.size = kFanTextSize;
    t.align_y = tk::Alignment::Center;
    frame.fill_text(std::move(t));
  }
  if (fan.more_text) {
    tk::canvas::Text t;
    t.content = *fan.more_text;
    t.position = {fan.more_rect.x + 6, fan.more_rect.y + fan.more_rect.height / 2};
    t.color = tk::Color{kFilmInk.r, kFilmInk.g, kFilmInk.b, 0.7f};
    t.size = kFanTextSize;
    t.align_y = tk::Alignment::Center;
    frame.fill_text(std::move(t));
  }
}

}  // namespace corvane::ui
