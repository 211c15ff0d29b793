/*
 * Builds the map as one SVG document in a single string. Since SVG paints in document order, the
 * sequence of appends in render_map_svg is the stacking: sea, waterlines, land, lakes, grid,
 * provinces, overlay, names, trails, dots and place labels. Small helpers write path data, text
 * and colours into that string. They share one margin, added when world coordinates are written,
 * and map features with non-finite positions are skipped so that no "nan" or "inf" ends up among
 * the coordinates.
 */
#include "gui/views/map/svg/map_svg.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gui/detail_view/facts.hpp"
#include "gui/state/launch_slots.hpp"
#include "gui/views/map/basemap/labels.hpp"
#include "gui/views/map/svg/wrap_seams.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "xml_escape.hpp"

namespace corvane::ui {

namespace {

// Left free on all four sides, so world (0, 0) is written as (16, 16) and the document is 32
// larger than the world each way.
constexpr float kSvgMargin = 16;

bool svg_finite(tk::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The command letter also separates the points, so calls can follow each other directly: world
// (10, 0) with L gives "L26.0 16.0".
void put_point(std::string& out, char cmd, tk::Point p) {
  fmt::format_to(std::back_inserter(out), "{}{:.1f} {:.1f}", cmd, static_cast<double>(p.x + kSvgMargin),
                 static_cast<double>(p.y + kSvgMargin));
}

// Open or closed lines; non-finite points left out.
void put_lines(std::string& out, const std::vector<WorldRing>& rings, bool closed) {
  // Dropping a non-finite point joins its two neighbours directly; the ring is not broken there.
  for (const WorldRing& ring : rings) {
    bool first = true;
    for (const tk::Point& p : ring) {
      if (!svg_finite(p)) continue;
      put_point(out, first ? 'M' : 'L', p);
      first = false;
    }
    // When no point was written, first is still true and no stray Z follows.
    if (closed && !first) out += 'Z';
  }
}

// Formats the float itself, so 1.1f prints as 1.1; converted to double it would show a long tail
// of digits.
std::string shortest(float v) { return fmt::format("{}", v); }
std::string two_decimals(float v) { return fmt::format("{:.2f}", static_cast<double>(v)); }

// Only the content is escaped. The attributes are written as they stand, so names from the data
// belong in the content.
void put_text(std::string& doc, std::string_view attributes, std::string_view content) {
  doc += "<text ";
  doc += attributes;
  doc += '>';
  append_xml_escaped(doc, content);
  doc += "</text>";
}

// The view points at string literals, which outlive any use of the style.
struct SvgLabelStyle {
  std::string_view attributes;  // each preceded by a space
  tk::Color color;
};

// Kinds 1 and 2, the water names that put_names places first, are set in italic serif; an unlisted
// kind falls to the default.
SvgLabelStyle svg_label_style(std::uint8_t kind) {
  switch (kind) {
    case 1: return {R"( font-family="Fraunces, serif" font-style="italic" font-weight="600" letter-spacing="6.3")", {0.20f, 0.30f, 0.40f, 0.45f}};
    case 2: return {R"( font-family="Fraunces, serif" font-style="italic" font-weight="600")", {0.20f, 0.30f, 0.40f, 0.45f}};
    case 3: return {R"( font-weight="500")", {0.42f, 0.36f, 0.28f, 0.60f}};
    case 4: return {"", {0.32f, 0.46f, 0.68f, 0.90f}};
    default: return {"", {0.42f, 0.36f, 0.28f, 0.75f}};
  }
}

void put_graticule(std::string& doc, float w, float h) {
  std::string minor, major;
  auto seg = [](std::string& out, tk::Point a, tk::Point b) {
    fmt::format_to(std::back_inserter(out), "M{:.1f} {:.1f}L{:.1f} {:.1f}", a.x, a.y, b.x, b.y);
  };
  // Every 30 degrees, without the map's edges at 180 degrees. On a world 2000 wide, k = 0 falls at
  // 1000 + 16 = 1016 and goes to the heavier path, as the equator does below.
  for (int k = -5; k <= 5; ++k) {
    const float x = static_cast<float>((k * 30.0 + 180) / 360) * w + kSvgMargin;
    seg(k == 0 ? major : minor, {x, kSvgMargin}, {x, h + kSvgMargin});
  }
  for (int k = -2; k <= 2; ++k) {
    // Latitude is counted down from the north pole because y grows downwards: k = 2, 60 degrees
    // north, lies a sixth of the height from the top.
    const float y = static_cast<float>((90 - k * 30.0) / 180) * h + kSvgMargin;
    seg(k == 0 ? major : minor, {kSvgMargin, y}, {w + kSvgMargin, y});
  }
  for (auto [d, width] : {std::pair{&minor, "0.5"}, std::pair{&major, "0.8"}})
    if (!d->empty())
      fmt::format_to(std::back_inserter(doc),
                     R"(<path class="graticule" d="{}" fill="none" stroke="#4c4438" stroke-opacity="0.12" stroke-width="{}"/>)",
                     *d, width);
}

void put_names(std::string& doc, const WorldBasemap& map, const MapSvgView& view, const EraMap* era) {
  std::vector<const MapLabel*> labels;
  // Declared outside the blocks that fill them, because labels keeps pointers into these lists
  // until the end of the function.
  LabelList countries, features;
  if (era)
    for (const MapLabel& l : era->labels) labels.push_back(&l);
  const std::string language = current_language();
  // An era brings its own labels, so today's country names are used only without one.
  if (!era && view.countries && map.name_cache) {
    countries = localized_country_labels(*map.name_cache, language);
    for (const MapLabel& l : *countries) labels.push_back(&l);
  }
  if (view.annotations && map.overlay)
    for (const MapLabel& l : map.overlay->labels) labels.push_back(&l);
  if (view.look.names && map.local_name_cache) {
    features = localized_feature_labels(*map.local_name_cache, map.local_names, language);
    for (const MapLabel& l : *features)
      if (l.min_zoom <= 2.0f) labels.push_back(&l);
  }
  // The oceans and seas keep their place: they are placed before the
  // country names, which would otherwise cover the Atlantic, the
  // Mediterranean and the Gulf of Mexico on the whole world; then the label
  // order.
  const auto water_first = [](const MapLabel& l) { return l.kind == 1 || l.kind == 2 ? 0 : 1; };
  // Order decides who survives the crowding test below, since a label placed earlier is never
  // removed. Equal labels keep the order in which they were collected.
  std::stable_sort(labels.begin(), labels.end(), [&](const MapLabel* a, const MapLabel* b) {
    if (water_first(*a) != water_first(*b)) return water_first(*a) < water_first(*b);
    return label_order(*a, *b) < 0;
  });
  struct Box {
    float x0, y0, w, h;
  };
  std::vector<Box> placed;
  for (const MapLabel* l : labels) {
    if (!svg_finite(l->pos) || !std::isfinite(l->angle)) continue;
    const float size = label_font_size(*l);
    const float w = measure_label_width(*l), h = size * 1.3f;
    const float c = std::abs(std::cos(l->angle)), s = std::abs(std::sin(l->angle));
    // The upright box around the turned text: 100 x 20 at a right angle becomes 20 x 100.
    const float bw = w * c + h * s, bh = w * s + h * c;
    const Box box{l->pos.x - bw / 2, l->pos.y - bh / 2, bw, bh};
    // Comparisons with NaN are false, so such a box would never count as crowded.
    if (!std::isfinite(box.x0) || !std::isfinite(box.w)) continue;
    // Boxes must stay 2 units apart: beside one that ends at x = 100, a label starting at 101 is
    // dropped and one at 102 is kept. A dropped label reserves no space.
    const bool crowded = std::ranges::any_of(placed, [&](const Box& p) {
      return p.x0 < box.x0 + box.w + 2 && box.x0 < p.x0 + p.w + 2 && p.y0 < box.y0 + box.h + 2 &&
             box.y0 < p.y0 + p.h + 2;
    });
    if (crowded) continue;
    placed.push_back(box);
    const SvgLabelStyle style = svg_label_style(l->kind);
    const float x = l->pos.x + kSvgMargin, y = l->pos.y + kSvgMargin;
    std::string attrs = fmt::format(R"(x="{:.1f}" y="{:.1f}" font-size="{}"{})", x, y, shortest(size), style.attributes);
    // The angle is in radians and SVG wants degrees; turning about the label's own centre leaves
    // its position unchanged.
    if (l->angle != 0)
      fmt::format_to(std::back_inserter(attrs), R"svg( transform="rotate({:.1f} {:.1f} {:.1f})")svg",
                     static_cast<double>(l->angle * 57.29578f), x, y);
    fmt::format_to(std::back_inserter(attrs), R"( dominant-baseline="central" text-anchor="middle" fill="{}" fill-opacity="{}")",
                   svg_hex_color(style.color), two_decimals(style.color.a));
    put_text(doc, attrs, l->name);
  }
}

}  // namespace

// Channels are cut off, not rounded: 0.5 gives 127.5 and is written as 7f. Alpha is not part of
// the result, so callers write it as a separate opacity.
std::string svg_hex_color(tk::Color c) {
  auto channel = [](float v) {
    const float s = std::clamp(v * 255.0f, 0.0f, 255.0f);
    // std::clamp passes a NaN through, and converting one to an integer is undefined, so it
    // becomes 0 here.
    return static_cast<unsigned>(std::isnan(s) ? 0.0f : s);
  };
  return fmt::format("#{:02x}{:02x}{:02x}", channel(c.r), channel(c.g), channel(c.b));
}

// The result is empty when no ring has a finite point, which callers test to leave out the whole
// element.
std::string ring_path_data(const std::vector<WorldRing>& rings) {
  std::string out;
  put_lines(out, rings, true);
  return out;
}

void write_stroked_path(std::string& doc, std::string_view d, tk::Color color, float width) {
  if (d.empty()) return;
  fmt::format_to(std::back_inserter(doc), R"(<path d="{}" fill="none" stroke="{}" stroke-opacity="{}" stroke-width="{}"/>)",
                 d, svg_hex_color(color), two_decimals(color.a), shortest(width));
}

std::string render_map_svg(const WorldBasemap& map, const MapLayout& layout, const MapSvgView& view,
                           std::int32_t year, bool places_mode) {
  const float w = layout.world_w, h = layout.world_h;
  std::string doc;
  fmt::format_to(std::back_inserter(doc),
                 R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0:.0f}" height="{1:.0f}" viewBox="0 0 {0:.0f} {1:.0f}" font-family="Inter, sans-serif">)",
                 static_cast<double>(w + 32), static_cast<double>(h + 32));
  doc += R"(<rect width="100%" height="100%" fill="#d3e0e8"/>)";
  // With an era for the year, its borders, regions and labels replace the present-day ones
  // throughout; without one the pointer is null.
  const EraMap* era = era_of_year(map.eras.get(), year);
  const std::string land = ring_path_data(era ? era->borders.rings : map.countries.rings);
  const OverlayStore* overlay = view.annotations ? map.overlay.get() : nullptr;
  if (view.look.waterlines) {
    // The strokes are centred on the coast and drawn before the land, whose fill then hides their
    // inner half: of a width of 6, about 3 remains on the water side.
    std::vector<std::string> candidates = {land};
    if (overlay) candidates.push_back(ring_path_data(overlay->lands.rings));
    for (const std::string& d : candidates) {
      if (d.empty()) continue;
      for (auto [opacity, width] : {std::pair{"0.14", "6"}, std::pair{"0.30", "1.8"}})
        fmt::format_to(std::back_inserter(doc),
                       R"(<path class="waterline" d="{}" fill="none" stroke="#4c6b84" stroke-opacity="{}" stroke-width="{}" stroke-linejoin="round"/>)",
                       d, opacity, width);
    }
  }
  // Under the even-odd rule a ring inside another becomes a hole, whichever way its points run.
  if (!land.empty())
    fmt::format_to(std::back_inserter(doc),
                   R"(<path d="{}" fill="#f3eddf" fill-rule="evenodd" stroke="#8c7f70" stroke-width="0.8"/>)", land);
  // Each part starts with its own M, so the two strings join into one valid path. It is filled
  // with the sea colour, since lakes are painted over the land rather than cut out of it.
  const std::string lakes = ring_path_data(map.lakes.rings) + ring_path_data(map.detail_lakes.rings);
  if (view.look.lakes && !lakes.empty())
    fmt::format_to(std::back_inserter(doc),
                   R"(<path class="lakes" d="{}" fill="#d3e0e8" fill-rule="evenodd" stroke="#728c9e" stroke-opacity="0.80" stroke-width="0.6"/>)",
                   lakes);
  if (view.look.graticule) put_graticule(doc, w, h);
  if (view.provinces)
    write_stroked_path(doc, ring_path_data(era ? era->regions.rings : map.regions.rings), {0.64f, 0.60f, 0.53f, 0.60f},
                       0.5f);
  if (overlay) {
    const std::string drawn = ring_path_data(overlay->lands.rings);
    if (!drawn.empty())
      fmt::format_to(std::back_inserter(doc), R"(<path d="{}" fill="#f3eddf" stroke="#8c7f70" stroke-width="0.8"/>)", drawn);
    std::string rivers;
    // Rivers stay open; closing them would draw a line from the last point back to the first.
    put_lines(rivers, overlay->rivers.rings, false);
    write_stroked_path(doc, rivers, {0.40f, 0.55f, 0.78f, 0.80f}, 1.1f);
    write_stroked_path(doc, ring_path_data(overlay->countries.rings), {0.45f, 0.38f, 0.30f, 0.90f}, 1.0f);
  }
  put_names(doc, map, view, era);
  if (overlay)
    for (const OverlayPoi& p : overlay->pois) {
      if (!svg_finite(p.pos)) continue;
      const float x = p.pos.x + kSvgMargin, y = p.pos.y + kSvgMargin;
      fmt::format_to(std::back_inserter(doc), R"(<path d="M{:.1f} {:.1f}L{:.1f} {:.1f}L{:.1f} {:.1f}L{:.1f} {:.1f}Z" fill="#594c3f"/>)",
                     x, y - 4, x + 4, y, x, y + 4, x - 4, y);
      if (!p.name.empty())
        put_text(doc, fmt::format(R"(x="{:.1f}" y="{:.1f}" font-size="10" text-anchor="middle" fill="#4c4238")", x, y + 14),
                 p.name);
    }
  if (view.trails) {
    // A period of 0 is passed when wrapping is off.
    const float period = map_wrap_mode() != 0 ? 2000.0f : 0.0f;
    for (const PersonLine& line : layout.person_lines) {
      std::vector<tk::Point> pts;
      for (const auto& [x, y] : line.points)
        if (std::isfinite(x) && std::isfinite(y)) pts.push_back({x, y});
      std::string d;
      // The line is unwrapped before it is split, and each piece is written as its own M and L
      // pair, so pieces that do not meet are not joined by a false line.
      for (const Segment& s : wrap_split_segments(unwrap_polyline_longitudes(pts, period), 0, period)) {
        if (!svg_finite(s.first) || !svg_finite(s.second)) continue;
        put_point(d, 'M', s.first);
        put_point(d, 'L', s.second);
      }
      write_stroked_path(doc, d, {0.30f, 0.45f, 0.70f, 0.55f}, 1.0f);
    }
  }
  auto kind_hex = [](std::uint8_t kind) {
    const Rgba c = event_kind_color(static_cast<EventKind>(kind));
    return svg_hex_color({c.r, c.g, c.b, 1});
  };
  if (places_mode) {
    for (const PlaceTally& t : layout.places) {
      if (!std::isfinite(t.x) || !std::isfinite(t.y)) continue;
      // A place takes the colour of its first event in layout order; kind 0 stands in when no
      // event carries its key.
      std::uint8_t kind = 0;
      for (const LaidOutEvent& e : layout.events)
        if (e.place == t.key) {
          kind = e.kind;
          break;
        }
      const float cx = t.x + kSvgMargin, cy = t.y + kSvgMargin;
      fmt::format_to(std::back_inserter(doc), R"(<circle cx="{:.1f}" cy="{:.1f}" r="4.0" fill="{}" stroke="#ffffff" stroke-width="0.8"/>)",
                     cx, cy, kind_hex(kind));
      // A lone event needs no number, so the count appears from 2 upwards.
      if (t.count > 1)
        put_text(doc, fmt::format(R"(x="{:.1f}" y="{:.1f}" font-size="6" text-anchor="middle" fill="#231e19")", cx, cy + 10),
                 format_count(t.count));
    }
  } else {
    for (const LaidOutEvent& e : layout.events) {
      if (!std::isfinite(e.x) || !std::isfinite(e.y)) continue;
      fmt::format_to(std::back_inserter(doc), R"(<circle cx="{:.1f}" cy="{:.1f}" r="2.5" fill="{}"/>)", e.x + kSvgMargin,
                     e.y + kSvgMargin, kind_hex(e.kind));
    }
  }
  if (view.places) {
    // Text starts 4 units right of the point, clear of the larger dot's radius of 4.
    auto place_text = [&](float x, float y, const std::string& name) {
      if (!std::isfinite(x) || !std::isfinite(y)) return;
      put_text(doc, fmt::format(R"(x="{:.1f}" y="{:.1f}" font-size="10" fill="#514c44")", x + kSvgMargin + 4, y + kSvgMargin),
               name);
    };
    // The historical name is used only when it is both switched on and present; otherwise the
    // shown name stays.
    for (const PlaceLabel& l : layout.placed_places)
      place_text(l.x, l.y, view.historical_names && l.historical_name ? *l.historical_name : l.shown);
    for (const ApproximateLabel& l : layout.approximate_labels) place_text(l.x, l.y, l.text);
  }
  doc += "</svg>";
  return doc;
}

}  // namespace corvane::ui
