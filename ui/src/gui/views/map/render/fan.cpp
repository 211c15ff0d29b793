/*
 * Lays out, hit-tests and paints the rows that open round a place's pin, one for each entry up to
 * a limit and one more that counts the rest. layout_fan does the geometry: it splits the rows into
 * columns, picks one side near an edge and shifts the result onto the canvas. The hit tests and
 * draw_open_fan find the target's group and run that layout again, so no fan is stored between
 * calls. paint_open_fan works from a finished layout alone, and draws the columns' backing first
 * and the rows over it.
 */
#include "gui/views/map/render/fan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/detail_view/facts.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/render/card.hpp"
#include "gui/views/map/reveal.hpp"
#include "i18n/text_args.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

namespace {

// Which columns a fan's rows take: both sides of the pin, or one.
enum class FanSides : std::uint8_t { Both, Left, Right };

// Slot i of a fan of `slots` rows, `width` wide.
FanSlot fan_slot_at(std::size_t i, std::size_t slots, float width, FanSides sides = FanSides::Both) {
  // With both sides in use the left column takes the odd row: of 5 slots, 0 to 2 run down the left
  // and 3 and 4 down the right.
  const std::size_t left_count =
      sides == FanSides::Left ? slots : sides == FanSides::Right ? 0 : slots - slots / 2;
  const std::size_t right_count = slots - left_count;
  FanSlot s;
  s.left = i < left_count;
  const std::size_t j = s.left ? i : i - left_count;
  const float column = static_cast<float>(s.left ? left_count : right_count);
  s.x = s.left ? -kFanColumnOffset - width : kFanColumnOffset;
  // The column's height is counted as its pitches less 2, and half of it goes above the pin, so
  // two columns of unequal length are each centred on the pin by themselves.
  s.y = static_cast<float>(j) * kFanRowPitch - (column * kFanRowPitch - 2) / 2;
  s.width = width;
  s.height = kFanRowHeight;
  return s;
}

// A row's text width as drawn: the character estimate, or the measured
// text where it is wider (capitals, digits and wide letters run past the
// estimate, and the text past its row's end, off the canvas at its edge).
float fan_text_width(const std::string& text) {
  const float estimate = map_text_chars(text) * kFanTextSize * 0.55f;
  return std::max(estimate, tk::measure_line(text, tk::Font{}, kFanTextSize, tk::LineHeight::factor(1.2f)).width);
}

}  // namespace

// The right and bottom ends are outside, so a point on the line where two rows meet belongs to one
// of them at most.
bool fan_rect_holds(const tk::Rect& r, tk::Point p) {
  return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// The order matters: the columns are chosen first, and the shift then works on the rectangles of
// that choice. The slots keep their offsets from before the shift, so afterwards the rectangles
// alone tell where a row lies, while a slot still tells which column it belongs to. Without a
// layout the fan comes back empty.
FanLayout layout_fan(const MapCanvas& canvas, const MapPlaceGroup& group, float width, float height) {
  FanLayout out;
  if (!canvas.layout) return out;
  const MapLayout& layout = *canvas.layout;
  out.centre = world_to_screen(canvas, {group.position.first, group.position.second}, {width, height});
  const std::vector<FanEntry> entries = fan_entries(group, layout.events, canvas.fan_per_event);
  const std::size_t n = entries.size();
  // Up to 24 entries each get a row. From 25 on, 23 do and the 24th slot goes to the text that
  // counts the rest: 25 entries hide 2, 40 hide 17. Hiding a single entry would gain nothing, as
  // the count takes a row itself.
  out.hidden = n >= 25 ? n - 23 : 0;
  const std::size_t shown = n >= 25 ? 23 : n;
  const std::size_t slots = out.hidden > 0 ? shown + 1 : shown;
  std::vector<std::string> captions;
  std::vector<float> widths;
  captions.reserve(shown);
  widths.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) {
    captions.push_back(
        draw_event_caption(layout.events[entries[i].event], canvas.show_ages, canvas.caption_style, layout));
    // The painter starts the caption 15 in from the row's pin-side end, which leaves 9 of these 24
    // beyond the text; change the two numbers together.
    widths.push_back(fan_text_width(captions.back()) + 24);
  }
  std::optional<std::string> more;
  float more_width = 0;
  if (out.hidden > 0) {
    more = lookup_text_with_args("map.fan_more", {{"count", fmt::format("{}", out.hidden)}});
    more_width = fan_text_width(*more) + 12;
  }
  // Clears the lists first, since it may run a second time with another choice of sides. The
  // counting row takes the last slot, which puts it at the foot of the right column, or of the
  // only one.
  const auto place_rows = [&](FanSides sides) {
    out.items.clear();
    out.slots.clear();
    out.items.reserve(shown);
    out.slots.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
      const FanSlot slot = fan_slot_at(i, slots, widths[i], sides);
      out.slots.push_back(slot);
      out.items.push_back({entries[i].key, entries[i].event,
                           tk::Rect(out.centre.x + slot.x, out.centre.y + slot.y, slot.width, slot.height),
                           captions[i]});
    }
    if (more) {
      const FanSlot slot = fan_slot_at(shown, slots, more_width, sides);
      out.more_slot = slot;
      out.more_rect = tk::Rect(out.centre.x + slot.x, out.centre.y + slot.y, slot.width, slot.height);
      out.more_text = more;
    }
  };
  place_rows(FanSides::Both);
  // A pin near the left or right edge has no room for the column on that
  // side: moved in, it would lie over the pin, and the leader lines to the
  // other column would cross its texts. All the rows go on the side that
  // has room, while one column fits the canvas's height.
  {
    float widest = more_width;
    for (const float w : widths) widest = std::max(widest, w);
    float left_end = out.centre.x, right_end = out.centre.x;
    for (std::size_t i = 0; i < out.items.size(); ++i)
      if (out.slots[i].left) left_end = std::min(left_end, out.items[i].rect.x);
      else right_end = std::max(right_end, out.items[i].rect.right());
    // The 8 is a margin of 4 above and below the single column. A side is taken only if the widest
    // row fits there as well; failing that, the rows stay on both sides and the shift below moves
    // them in.
    const bool tall_enough = static_cast<float>(slots) * kFanRowPitch + 8 <= height;
    if (tall_enough && left_end < 4 && out.centre.x + kFanColumnOffset + widest <= width - 4)
      place_rows(FanSides::Right);
    else if (tall_enough && right_end > width - 4 && out.centre.x - kFanColumnOffset - widest >= 4)
      place_rows(FanSides::Left);
  }
  // A place near an edge keeps its rows on the canvas: the columns move
  // together, the leader lines still start at the place. Near the top or
  // bottom (the Playback card lies just above it), and the same sideways,
  // where a fan wider than the canvas keeps its left end on it, where the
  // rows' texts begin. `lo` and `hi` read a rectangle's ends on one axis.
  const float margin = 4;
  auto shift_onto_canvas = [&](auto lo, auto hi, float extent) {
    // The ends start from one of the fan's own rectangles: starting from 0 would make a fan that
    // lies well inside the canvas seem to touch its edge.
    float first = out.hidden > 0 ? lo(out.more_rect) : 0, last = out.hidden > 0 ? hi(out.more_rect) : 0;
    if (out.hidden == 0 && !out.items.empty()) first = last = lo(out.items.front().rect);
    for (const FanItem& item : out.items) first = std::min(first, lo(item.rect)), last = std::max(last, hi(item.rect));
    if (first < margin) return margin - first;
    // The shift back is cut short where it would push the near end past the margin. With an extent
    // of 400 and a fan from 10 to 420, the far end asks for -24 but the near end allows -6, so the
    // fan starts at 4 and runs over at the far end.
    if (last > extent - margin) return std::max(margin - first, extent - margin - last);
    return 0.0f;
  };
  const float down = shift_onto_canvas([](const tk::Rect& r) { return r.y; },
                                       [](const tk::Rect& r) { return r.bottom(); }, height);
  if (down != 0) {
    for (FanItem& item : out.items) item.rect.y += down;
    if (out.hidden > 0) out.more_rect.y += down;
  }
  const float sideways = shift_onto_canvas([](const tk::Rect& r) { return r.x; },
                                           [](const tk::Rect& r) { return r.right(); }, width);
  if (sideways != 0) {
    for (FanItem& item : out.items) item.rect.x += sideways;
    if (out.hidden > 0) out.more_rect.x += sideways;
  }
  return out;
}

// Looks the target up among the current groups on each call, so a target whose place is no longer
// among them gives none, and then nothing is hit or drawn. The group is returned as a copy and may
// outlive the list.
std::optional<MapPlaceGroup> fan_group_of_target(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target) {
  if (!target) return std::nullopt;
  const auto groups = current_place_groups(canvas);
  for (const MapPlaceGroup& g : *groups)
    if (g.key == *target) return g;
  return std::nullopt;
}

// `width` and `height` must be those the fan was drawn with: they decide the sides and the shift,
// so other values would test rectangles that differ from the ones on screen.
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

// The counting row stands for no single entry, so hit_fan_item does not report it and it has this
// test of its own. more_slot is set only when entries are hidden.
bool fan_more_hit(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target, tk::Point p, float width,
                  float height) {
  const auto group = fan_group_of_target(canvas, target);
  if (!group) return false;
  const FanLayout fan = layout_fan(canvas, *group, width, height);
  return fan.more_slot && fan_rect_holds(fan.more_rect, p);
}

void draw_open_fan(tk::canvas::Frame& frame, const MapCanvas& canvas, const std::optional<MapPlaceKey>& target,
                   float width, float height, const std::optional<std::pair<std::string, std::size_t>>& hovered,
                   const std::optional<std::string>& highlighted) {
  const auto group = fan_group_of_target(canvas, target);
  // The layout is checked here because its events are read below, before layout_fan's own check
  // could help.
  if (!group || !canvas.layout) return;
  paint_open_fan(frame, layout_fan(canvas, *group, width, height), canvas.layout->events, hovered, highlighted);
}

// A row that ends left of the pin, or less than 1 past it, is joined at its right end. Any other
// row is joined at its left end, even one that was shifted over the pin.
tk::Point fan_near_edge(const tk::Rect& row, tk::Point centre) {
  const float right = row.x + row.width;
  return {right - 1 < centre.x ? right : row.x, row.y + row.height / 2};
}

namespace {

constexpr tk::Color kFanCardFill{1.0f, 0.99f, 0.965f, 0.9f};
constexpr tk::Color kFanStrong{0.95f, 0.55f, 0.1f, 1.0f};
constexpr tk::Color kFanThin{0.14f, 0.12f, 0.1f, 0.35f};
constexpr tk::Color kFanInk{0.14f, 0.12f, 0.1f, 1.0f};

void fan_row_text(tk::canvas::Frame& frame, std::string content, tk::Point at, tk::Color color,
                  tk::Alignment align_x) {
  tk::canvas::Text t;
  t.content = std::move(content);
  t.position = at;
  t.size = kFanTextSize;
  t.line_height = tk::LineHeight::factor(1.2f);
  t.color = color;
  t.align_x = align_x;
  t.align_y = tk::Alignment::Center;
  frame.fill_text(std::move(t));
}

}  // namespace

void paint_open_fan(tk::canvas::Frame& frame, const FanLayout& fan, const std::vector<LaidOutEvent>& events,
                    const std::optional<std::pair<std::string, std::size_t>>& hovered,
                    const std::optional<std::string>& highlighted) {
  const tk::Point centre = fan.centre;
  // Both backings are filled before any row is drawn, so the leader lines, dots and texts lie on
  // top. Each is the hull of its column's rows with 6 added all round, and a side without rows
  // gets none.
  for (bool left : {true, false}) {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto take = [&](const tk::Rect& r) {
      if (!any) x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
      x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
      x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
      any = true;
    };
    // By column: a fan moved in from an edge may have a column over its pin.
    const auto on_left = [&](const tk::Rect& r, const FanSlot* slot) {
      // A row without a slot is sorted by its middle instead, which holds only while the fan has
      // not been shifted across the pin.
      return slot ? slot->left : centre.x > r.x + r.width / 2;
    };
    for (std::size_t i = 0; i < fan.items.size(); ++i)
      if (on_left(fan.items[i].rect, i < fan.slots.size() ? &fan.slots[i] : nullptr) == left) take(fan.items[i].rect);
    if (fan.more_text && on_left(fan.more_rect, fan.more_slot ? &*fan.more_slot : nullptr) == left)
      take(fan.more_rect);
    if (!any) continue;
    frame.fill(tk::Path::make_rounded_rectangle({x0 - 6, y0 - 6}, {x1 - x0 + 12, y1 - y0 + 12}, tk::Radius(8)),
               kFanCardFill);
  }
  for (const FanItem& item : fan.items) {
    const bool lit = hovered && hovered->first == item.key && hovered->second == item.event;
    const tk::Point near = fan_near_edge(item.rect, centre);
    // From here on the row is mirrored by this flag: the dot sits 6 and the text 15 inwards from
    // the joined end, and the text runs away from the pin.
    const bool at_right = near.x != item.rect.x;
    const float dx = near.x - centre.x, dy = near.y - centre.y;
    const float k = 7.5f / std::max(std::sqrt(dx * dx + dy * dy), 1.0f);
    tk::Stroke line;
    line.color = lit ? kFanStrong : kFanThin;
    line.width = lit ? 1.5f : 0.8f;
    frame.stroke(tk::Path::line({centre.x + dx * k, centre.y + dy * k}, near), line);
    if (lit) {
      tk::Stroke edge;
      edge.color = kFanStrong;
      edge.width = 1.5f;
      frame.stroke(tk::Path::make_rounded_rectangle(item.rect.position(), item.rect.size(),
                                                    tk::Radius(item.rect.height / 2)),
                   edge);
    }
    // `events` comes in apart from the fan, so the index is checked; a row whose index is past the
    // end loses its dot but keeps its line and caption.
    if (item.event < events.size()) {
      const LaidOutEvent& e = events[item.event];
      tk::Color dot = to_tk_color(event_kind_color(static_cast<EventKind>(std::min<std::uint8_t>(e.kind, 32))));
      // Highlighting one person fades only the dots of the others, to 16 % of their alpha;
      // captions and leader lines keep their strength.
      if (highlighted && e.person_id != *highlighted) dot.a *= 0.16f;
      frame.fill(tk::Path::make_circle({at_right ? near.x - 6 : near.x + 6, near.y}, 3.5f), dot);
    }
    fan_row_text(frame, item.caption, {at_right ? near.x - 15 : near.x + 15, near.y}, kFanInk,
                 at_right ? tk::Alignment::End : tk::Alignment::Start);
  }
  // Begins 6 in from the left end in either column, half of the 12 that layout_fan added to its
  // width. It gets neither leader line nor dot.
  if (fan.more_text)
    fan_row_text(frame, *fan.more_text, {fan.more_rect.x + 6, fan.more_rect.y + fan.more_rect.height / 2},
                 tk::Color{kFanInk.r, kFanInk.g, kFanInk.b, 0.7f}, tk::Alignment::Start);
}

}  // namespace corvane::ui
