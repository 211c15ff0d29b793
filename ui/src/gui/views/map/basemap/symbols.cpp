// The twenty point symbols of the drawn overlay, in the manner of an old
// hand-drawn map: a few filled and stroked parts around the anchor, in
// canvas pixels, the same size at every zoom.
#include <vector>

#include "gui/views/map/basemap/paint.hpp"

namespace corvane::ui {

namespace {

// Ink and Paper are fills in those palette colours; Stroke is a line in ink, and the only one that
// reads GlyphPart::width.
enum class GlyphPaint : std::uint8_t { Ink, Paper, Stroke };

struct GlyphPart {
  GlyphPaint paint;
  float width;  // for strokes
  tk::Path path;
};

// Collects parts given as offsets from the anchor o, with negative y above it. Parts are painted
// in the order they were pushed, so a later one covers an earlier one.
struct GlyphBuilder {
  tk::Point o;
  std::vector<GlyphPart> parts;

  tk::Point at(float x, float y) const { return {o.x + x, o.y + y}; }
  // Takes the top left corner and a size, not two corners: rect(-4, -2, 8, 6.5) reaches from x -4
  // to 4 and from y -2 to 4.5.
  void rect(float x, float y, float w, float h) {
    parts.push_back({GlyphPaint::Ink, 0, tk::Path::make_rectangle(at(x, y), {w, h})});
  }
  void tri(float ax, float ay, float bx, float by, float cx, float cy) {
    parts.push_back({GlyphPaint::Ink, 0, triangle_path(at(ax, ay), at(bx, by), at(cx, cy))});
  }
  // The radius stands between x and y, in the order dome_path takes them.
  void dome(float x, float r, float y, GlyphPaint paint = GlyphPaint::Ink) {
    parts.push_back({paint, 0, dome_path(o.x + x, r, o.y + y)});
  }
  void line(float ax, float ay, float bx, float by, float w) {
    parts.push_back({GlyphPaint::Stroke, w, tk::Path::line(at(ax, ay), at(bx, by))});
  }
};

// Only appends parts and paints nothing. There is no default case, so a value without a case
// leaves the list as it was.
void build_glyph(GlyphBuilder& g, PoiSymbol kind) {
  using K = PoiSymbol;
  switch (kind) {
    case K::Mountain: g.tri(-5.5f, 4, 0.5f, 4, -2.5f, -5.5f), g.tri(-1, 4, 5.5f, 4, 2, -2); break;
    case K::Hills: g.dome(-2.6f, 3, 3), g.dome(2.6f, 3, 3); break;
    case K::Forest:
      g.tri(-5, 2, -0.2f, 2, -2.6f, -5), g.rect(-3.2f, 2, 1.2f, 2.4f);
      g.tri(0.8f, 3, 5.6f, 3, 3.2f, -1.6f), g.rect(2.6f, 3, 1.2f, 1.6f);
      break;
    // The Paper dome has to come second: radii 5 and 2.6 on the same base leave an ink rim of 2.4
    // pixels round the opening, which the ink dome would cover in the other order.
    case K::Cave: g.dome(0, 5, 4), g.dome(0, 2.6f, 4, GlyphPaint::Paper); break;
    // The three upper blocks end at -4.5 + 2.5 = -2, exactly the top of the wall, with gaps of 1
    // pixel between them.
    case K::Castle: g.rect(-4, -2, 8, 6.5f), g.rect(-4, -4.5f, 2, 2.5f), g.rect(-1, -4.5f, 2, 2.5f), g.rect(2, -4.5f, 2, 2.5f); break;
    // All three blocks end at y 4.5, as in -5.5 + 10, so a change of top needs a matching change
    // of height.
    case K::City: g.rect(-5.5f, -1, 3, 5.5f), g.rect(-1.6f, -5.5f, 3.2f, 10), g.rect(2.5f, -3, 3, 7.5f); break;
    case K::Village: g.rect(-3, -1, 6, 5), g.tri(-4.2f, -1, 4.2f, -1, 0, -5.5f); break;
    case K::Ruin: g.rect(-4.2f, -3, 2.4f, 7), g.rect(0.6f, -5, 2.4f, 4), g.rect(-1, 2.4f, 5.2f, 1.6f); break;
    case K::Temple:
      g.tri(-5.2f, -2, 5.2f, -2, 0, -6);
      g.rect(-4.2f, -1.4f, 1.6f, 5.4f), g.rect(-0.8f, -1.4f, 1.6f, 5.4f), g.rect(2.6f, -1.4f, 1.6f, 5.4f);
      break;
    // The flag starts at x 1.5, the tower's right edge (-1.5 + 3), so moving or widening the tower
    // means moving the flag.
    case K::Tower: g.rect(-1.5f, -5, 3, 9.5f), g.tri(1.5f, -5, 5.5f, -4, 1.5f, -3); break;
    case K::Port: {
      g.rect(-0.7f, -3.6f, 1.4f, 6.6f), g.rect(-3, -2.4f, 6, 1.3f);
      g.parts.push_back({GlyphPaint::Stroke, 1.1f, tk::Path::make_circle(g.at(0, -4.6f), 1.3f)});
      tk::Path arms;
      arms.move_to(g.at(-4.2f, 0.8f));
      tangent_arc(arms, g.at(-4.2f, 0.8f), g.at(0, 4.6f), g.at(4.2f, 0.8f), 4.4f);
      // An arc of radius 4.4 tangent to both sides of the corner at (0, 4.6) touches them about 4
      // pixels from it, while the tips lie about 5.7 away; this line carries the stroke on to the
      // right tip.
      arms.line_to(g.at(4.2f, 0.8f));
      g.parts.push_back({GlyphPaint::Stroke, 1.2f, std::move(arms)});
      break;
    }
    case K::Battlefield:
      g.line(-4.2f, -4.2f, 4.2f, 4.2f, 1.8f), g.line(4.2f, -4.2f, -4.2f, 4.2f, 1.8f);
      g.line(-3.2f, 1.4f, -1, 3.6f, 1.2f), g.line(3.2f, 1.4f, 1, 3.6f, 1.2f);
      break;
    case K::Church:
      g.rect(-3.2f, -1, 6.4f, 5), g.tri(-4.4f, -1, 4.4f, -1, 0, -5);
      g.line(0, -5.2f, 0, -8.2f, 1.2f), g.line(-1.4f, -7, 1.4f, -7, 1.2f);
      break;
    case K::Cemetery: g.line(0, -6, 0, 3, 1.6f), g.line(-2.6f, -3.4f, 2.6f, -3.4f, 1.6f), g.line(-4.6f, 3.6f, 4.6f, 3.6f, 1.2f); break;
    case K::Chapel: g.dome(0, 3.6f, 3.6f), g.line(0, -3.4f, 0, -6.2f, 1.1f), g.line(-1.2f, -5.2f, 1.2f, -5.2f, 1.1f); break;
    case K::Manor:
      g.rect(-5.2f, -0.6f, 10.4f, 4.6f), g.tri(-6.2f, -0.6f, 6.2f, -0.6f, 0, -4.6f);
      // The chimneys end at y -2, below the roof's slope at their outer edges (about -2.3), so no
      // gap shows between them and the roof.
      g.rect(-3.6f, -4.4f, 1.4f, 2.4f), g.rect(2.2f, -4.4f, 1.4f, 2.4f);
      break;
    case K::Mill: g.rect(-1.6f, -1, 3.2f, 5.4f), g.line(-4.4f, -6.4f, 4.4f, 1.6f, 1.3f), g.line(4.4f, -6.4f, -4.4f, 1.6f, 1.3f); break;
    case K::Tavern:
      g.rect(-3.4f, -1, 6.8f, 5), g.tri(-4.6f, -1, 4.6f, -1, 0, -4.8f);
      // The sign is centred on the bracket's end at x 6.2, and its top at -2.2 overlaps the 1
      // pixel wide bracket, which reaches down to -2.1.
      g.line(4.6f, -2.6f, 6.2f, -2.6f, 1.0f), g.rect(5.2f, -2.2f, 2, 2);
      break;
    case K::Farm:
      // The house ends at -1.4 + 4 = 2.6, the height of the fence rail and the foot of its posts.
      g.rect(-4.4f, -1.4f, 4.6f, 4), g.tri(-5.2f, -1.4f, -1, -1.4f, -3.1f, -4.4f);
      g.line(0.8f, 2.6f, 6, 2.6f, 1.0f);
      g.line(1.8f, 0.6f, 1.8f, 2.6f, 1.0f), g.line(3.4f, 0.6f, 3.4f, 2.6f, 1.0f), g.line(5, 0.6f, 5, 2.6f, 1.0f);
      break;
    case K::Monument: g.tri(-1.6f, -5.6f, 1.6f, -5.6f, 0, -7.6f), g.rect(-1.6f, -5.6f, 3.2f, 7.2f), g.rect(-3.2f, 1.6f, 6.4f, 1.6f); break;
  }
}

}  // namespace

void paint_poi_symbol(tk::canvas::Frame& frame, std::uint8_t kind, tk::Point anchor, const std::string& name) {
  // Checked before the cast to PoiSymbol; a code outside the table paints neither symbol nor name.
  if (kind >= kPoiSymbolCodes.size()) return;
  GlyphBuilder g{anchor, {}};
  build_glyph(g, static_cast<PoiSymbol>(kind));
  for (const GlyphPart& part : g.parts) {
    if (part.paint == GlyphPaint::Stroke) {
      tk::Stroke s;
      s.color = map_palette::ink;
      s.width = part.width;
      frame.stroke(part.path, s);
    } else {
      // Paper is painted over what lies beneath and is not a hole, so the map does not show
      // through it.
      frame.fill(part.path, part.paint == GlyphPaint::Ink ? map_palette::ink : map_palette::paper);
    }
  }
  // Comes after the parts, so a point without a name still shows its symbol.
  if (name.empty()) return;
  tk::canvas::Text t;
  t.content = name;
  // The text hangs from this point. The lowest filled part ends 4.6 pixels below the anchor (the
  // Forest's right trunk, 3 + 1.6), which leaves 3.4 pixels free; a deeper symbol would need a
  // larger offset.
  t.position = {anchor.x, anchor.y + 8};
  t.color = map_palette::poi_text;
  t.size = 10;
  t.line_height = tk::LineHeight::factor(1.2f);
  t.font = tk::Font::named("sans-serif");
  t.align_x = tk::Alignment::Center;
  t.align_y = tk::Alignment::Start;
  frame.fill_text(std::move(t));
}

}  // namespace corvane::ui
