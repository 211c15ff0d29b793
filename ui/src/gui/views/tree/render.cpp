/*
 * Paints a laid-out tree on a canvas and turns pointer events on it into messages. A tree point is
 * drawn at its model pixels times the zoom, shifted by the pan and by an offset that centres the
 * focus card; hit tests run the same sum backwards, so painting and clicking must use the same
 * camera. The canvas program therefore first asks for the record as shown at the current size,
 * which settles a fitted camera, and only then paints, hits or zooms. Painted geometry is kept in
 * a cache shared by copies of the record. Lines are painted before cards, so cards cover them.
 */
#include "gui/views/tree/render.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "files.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/canvas_pan_zoom.hpp"
#include "gui/views/tree/card.hpp"
#include "i18n/relation_kinds.hpp"
#include "vault/media_store.hpp"

namespace corvane::ui {

namespace {

using tk::Color;
using tk::Point;

// Serves parent-child lines, and also relation lines when their colours are switched off.
constexpr Color kTreeLinkColor{0.58f, 0.54f, 0.48f, 1};
constexpr Color kTreeShadow{0, 0, 0, 0.1f};
constexpr Color kTreeFocusFill{0.9f, 0.45f, 0.2f, 1};
constexpr Color kTreeFocusBorder{0.6f, 0.28f, 0.1f, 1};
constexpr Color kTreeCited{0.22f, 0.6f, 0.27f, 1};
constexpr Color kTreeMissing{0.82f, 0.24f, 0.22f, 1};
constexpr Color kTreeBrick{0.8f, 0.45f, 0.12f, 1};
constexpr Color kTreePill{0.12f, 0.13f, 0.17f, 1};
constexpr Color kTreePillText{0.96f, 0.97f, 1.0f, 1};

// Indexed by the card's `sex`; anything above 2 is drawn with the last entry.
constexpr Color kTreeSexColors[3] = {{0.27f, 0.5f, 0.78f, 1}, {0.83f, 0.42f, 0.56f, 1}, {0.63f, 0.6f, 0.55f, 1}};

// The light and dark tables are read with the same index, so entry n of both stands for the same
// kind. The index is taken modulo 10, and both tables must keep ten entries.
constexpr Color kTreeRelationLight[10] = {
    {0.45f, 0.36f, 0.72f, 1}, {0.16f, 0.52f, 0.53f, 1}, {0.74f, 0.53f, 0.18f, 1}, {0.63f, 0.31f, 0.49f, 1},
    {0.36f, 0.53f, 0.3f, 1},  {0.36f, 0.44f, 0.58f, 1}, {0.66f, 0.36f, 0.22f, 1}, {0.3f, 0.36f, 0.66f, 1},
    {0.47f, 0.56f, 0.42f, 1}, {0.58f, 0.44f, 0.62f, 1}};
constexpr Color kTreeRelationDark[10] = {
    {0.68f, 0.6f, 0.92f, 1}, {0.4f, 0.76f, 0.76f, 1}, {0.9f, 0.73f, 0.4f, 1},   {0.85f, 0.55f, 0.72f, 1},
    {0.6f, 0.78f, 0.54f, 1}, {0.62f, 0.71f, 0.86f, 1}, {0.88f, 0.6f, 0.44f, 1}, {0.58f, 0.64f, 0.9f, 1},
    {0.68f, 0.78f, 0.62f, 1}, {0.8f, 0.66f, 0.84f, 1}};

// The colours that differ between a light and a dark background.
struct TreeColors {
  Color connector;
  Color card_text;
  Color mix_target;
  // The share of `mix_target` in a card's fill: at 0.84 toward white, a red channel of 0.27
  // becomes 0.27 + 0.73 x 0.84, about 0.88.
  float mix_share = 0;
  Color theme_text;
  // Points at one of the constant tables above and owns nothing.
  const Color* relations = nullptr;
};

TreeColors tree_colors_for(const tk::Theme& theme) {
  TreeColors c;
  if (tree_dark_background(theme)) {
    c.connector = {0.929f, 0.902f, 0.847f, 1};
    c.card_text = {0.93f, 0.94f, 0.98f, 1};
    c.mix_target = {0.13f, 0.14f, 0.18f, 1};
    c.mix_share = 0.72f;
    c.relations = kTreeRelationDark;
  } else {
    c.connector = {0.18f, 0.149f, 0.125f, 1};
    c.card_text = {0.12f, 0.12f, 0.16f, 1};
    c.mix_target = {1, 1, 1, 1};
    c.mix_share = 0.84f;
    c.relations = kTreeRelationLight;
  }
  // Labels on lines stand on the bare background, not on a card, so they take the theme's own text
  // colour.
  c.theme_text = theme.palette().text;
  return c;
}

// Alpha comes out as 1 whatever the inputs hold; dimming is applied afterwards by the caller.
Color mixed_toward(Color base, Color target, float share) {
  return {base.r + (target.r - base.r) * share, base.g + (target.g - base.g) * share,
          base.b + (target.b - base.b) * share, 1};
}

// Drawing helpers on tree coordinates: every value is scaled by the zoom.
struct TreePen {
  // Borrowed: a pen is good only as long as the frame it draws on.
  tk::canvas::Frame& frame;
  float z = 1;

  Point at(float x, float y) const { return {x * z, y * z}; }
  // Lines never get thinner than 0.4, so they don't fade out when zoomed far out: a width of 1.5
  // at zoom 0.2 would be 0.3 and is drawn as 0.4.
  float width(float w) const { return std::max(w * z, 0.4f); }
  // `on` and `off` are tree pixels like the width, but they scale without a lower limit.
  tk::Stroke stroke(Color color, float w, bool dashed, float on = 3, float off = 3) const {
    tk::Stroke s;
    s.color = color;
    s.width = width(w);
    s.cap = tk::LineCap::Butt;
    s.join = tk::LineJoin::Miter;
    if (dashed) s.dash = {on * z, off * z};
    return s;
  }
  void rounded(float x, float y, float w, float h, float r, Color fill) const {
    frame.fill(tk::Path::make_rounded_rectangle(at(x, y), {w * z, h * z}, tk::Radius(r * z)), fill);
  }
  // `x` and `y` name the centre of the text, not its corner, since both alignments are centred.
  void text(std::string content, float x, float y, float size, Color color, tk::Font font = {}) const {
    tk::canvas::Text t;
    t.content = std::move(content);
    t.position = at(x, y);
    t.color = color;
    t.size = size * z;
    t.line_height = tk::LineHeight::factor(1.2f);
    t.font = std::move(font);
    t.align_x = tk::Alignment::Center;
    t.align_y = tk::Alignment::Center;
    frame.fill_text(std::move(t));
  }
};

bool boxes_meet(const tk::Rect& a, const tk::Rect& b) {
  // Edges touching count.
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Small trees show details everywhere. Larger ones show them only at a readable zoom and for boxes
// that touch the visible part, which spares text and images nobody could read or see.
bool detail_shown(const TreeViewport& viewport, const tk::Rect& box) {
  return viewport.all_details || (viewport.readable_zoom && boxes_meet(box, viewport.visible));
}

// Each child gets a path of its own: from the parent to the bus, along it, and on to the child.
// Siblings draw the shared stretch again, but each line can be dashed or left out by itself.
void paint_link(const TreePen& pen, const TreeLink& link, bool horizontal, const tk::Rect& visible) {
  const float px = link.parent_x, py = link.parent_y, bus = link.bus;
  for (const TreeLinkChild& child : link.children) {
    const float cx = child.x, cy = child.y;
    // Wholly outside what is seen: nothing to draw.
    const tk::Rect box(std::min({px, cx, horizontal ? bus : px}) - 2, std::min({py, cy, horizontal ? py : bus}) - 2,
                       std::abs(cx - px) + std::abs(bus - (horizontal ? px : py)) + 4,
                       std::abs(cy - py) + std::abs(bus - (horizontal ? px : py)) + 4);
    if (!boxes_meet(box, visible)) continue;
    tk::Path path;
    if (!horizontal) {
      // A child almost in line with its parent gets a straight line; there is no sideways run to
      // bend into.
      if (std::abs(cx - px) < 0.5f) {
        path.move_to(pen.at(px, py)).line_to(pen.at(cx, cy));
      } else {
        // The radius is at most 9 and at most half of each leg, so the two bends can't overlap.
        // With parent and child 10 apart sideways it is at most 5, and the bends meet in the
        // middle of the bus.
        const float r = std::min({9.0f, std::abs(cx - px) / 2, std::abs(bus - py) / 2, std::abs(cy - bus) / 2});
        // `s` carries the sideways direction. The other axis has no such sign: `bus - r` and `bus
        // + r` expect the bus between the parent before it and the child after it.
        const float s = cx > px ? r : -r;
        path.move_to(pen.at(px, py))
            .line_to(pen.at(px, bus - r))
            .quadratic_to(pen.at(px, bus), pen.at(px + s, bus))
            .line_to(pen.at(cx - s, bus))
            .quadratic_to(pen.at(cx, bus), pen.at(cx, bus + r))
            .line_to(pen.at(cx, cy));
      }
    } else {
      // The same shape with the axes swapped: the bus is now an x, and the bends turn up or down.
      if (std::abs(cy - py) < 0.5f) {
        path.move_to(pen.at(px, py)).line_to(pen.at(cx, cy));
      } else {
        const float r = std::min({9.0f, std::abs(cy - py) / 2, std::abs(bus - px) / 2, std::abs(cx - bus) / 2});
        const float s = cy > py ? r : -r;
        path.move_to(pen.at(px, py))
            .line_to(pen.at(bus - r, py))
            .quadratic_to(pen.at(bus, py), pen.at(bus, py + s))
            .line_to(pen.at(bus, cy - s))
            .quadratic_to(pen.at(bus, cy), pen.at(bus + r, cy))
            .line_to(pen.at(cx, cy));
      }
    }
    // Any child kind other than 0 is drawn dashed.
    pen.frame.stroke(path, pen.stroke(kTreeLinkColor, 1.5f, child.kind != 0));
  }
}

void paint_connector(const TreePen& pen, const CoupleConnector& c, const TreeColors& colors,
                     const TreeViewport& viewport) {
  // A connector with fewer than two points has no line, but its label can still be drawn below.
  if (c.points.size() >= 2) {
    tk::Path path;
    path.move_to(pen.at(c.points[0].x, c.points[0].y));
    for (std::size_t i = 1; i < c.points.size(); ++i) path.line_to(pen.at(c.points[i].x, c.points[i].y));
    // Dashed whenever the connector carries a union kind, whichever it is.
    pen.frame.stroke(path, pen.stroke(colors.connector, 2.4f, c.union_kind.has_value()));
  }
  // The label is tested by a 40 by 40 box around its anchor instead of by its real extent.
  if (!c.has_label || !detail_shown(viewport, tk::Rect(c.label_x - 20, c.label_y - 20, 40, 40))) return;
  for (const CoupleLabelLine& line : layout_couple_label(c)) {
    const float ay = c.label_y + line.y_offset;
    for (const CoupleLabelItem& item : line.items) {
      if (const auto* t = std::get_if<CoupleLabelText>(&item)) {
        pen.text(t->text, c.label_x + t->x, ay, 10.5f, colors.theme_text);
      } else if (const auto* s = std::get_if<CoupleLabelSymbol>(&item)) {
        const float ax = c.label_x + s->x;
        const tk::Stroke ring = pen.stroke(colors.connector, 1.1f, false);
        // Two interlocked rings: their centres are about 4.6 apart and their radii add up to 5.88,
        // so they overlap. The radius is scaled by hand because `at` scales only points.
        pen.frame.stroke(tk::Path::make_circle(pen.at(ax - 2.058f, ay - 1.029f), 2.94f * pen.z), ring);
        pen.frame.stroke(tk::Path::make_circle(pen.at(ax + 2.058f, ay + 1.029f), 2.94f * pen.z), ring);
      }
    }
  }
}

// Draws a curve whose control point is pushed sideways from the middle of the straight line. A
// higher `index` pushes further, 18 for index 0 and 36 for index 1, which keeps lines between the
// same ends apart.
void paint_relation(const TreePen& pen, const RelationLine& line, const TreeCanvas& canvas, const TreeColors& colors,
                    const TreeViewport& viewport) {
  const float dx = line.to.x - line.from.x, dy = line.to.y - line.from.y;
  // The lower limit avoids a division by zero when both ends coincide.
  const float length = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
  const float bulge = static_cast<float>(line.index + 1) * 18.0f;
  const float qx = (line.from.x + line.to.x) * 0.5f - dy / length * bulge;
  const float qy = (line.from.y + line.to.y) * 0.5f + dx / length * bulge;
  const Color relation = colors.relations[relation_kind_index(line.kind) % 10];
  const Color color = canvas.relation_colors ? relation : kTreeLinkColor;
  tk::Path path;
  path.move_to(pen.at(line.from.x, line.from.y)).quadratic_to(pen.at(qx, qy), pen.at(line.to.x, line.to.y));
  pen.frame.stroke(path, pen.stroke(color, 1.3f, true, 6, 4));
  if (!canvas.relation_labels) return;
  // The middle of a quadratic curve is a quarter of each end plus half of the control point. The
  // label therefore sits on the curve, at half the push: 9 pixels off the straight line for index
  // 0.
  const float mx = 0.25f * line.from.x + 0.5f * qx + 0.25f * line.to.x;
  const float my = 0.25f * line.from.y + 0.5f * qy + 0.25f * line.to.y;
  if (!detail_shown(viewport, tk::Rect(mx - 30, my - 8, 60, 16))) return;
  pen.text(relation_kind_label(line.kind), mx, my, 9.5f, canvas.relation_colors ? relation : colors.theme_text);
}

std::size_t decimal_digits(std::uint64_t n) { return fmt::formatted_size("{}", n); }

// Paints from back to front: shadow, fill and border, then the details. Positions are tree pixels
// relative to the card's corner, and the pen applies the zoom.
void paint_card(const TreePen& pen, const TreeCard& card, const TreeCanvas& canvas, const TreeColors& colors,
                const TreeViewport& viewport) {
  const TreeModel& model = *canvas.model;
  const float x = card.x, y = card.y, w = model.card_width, h = model.card_height;
  // Without a match set no filter is active and nothing is dimmed by it. The focus card is exempt
  // from dead-end dimming, but not from the filter.
  bool dimmed = canvas.matches && !canvas.matches->contains(card.id);
  if (!dimmed && canvas.dim_dead_ends && card.no_descendants && !card.is_focus) dimmed = true;
  const float a = dimmed ? 0.22f : 1.0f;
  const Color sex = kTreeSexColors[std::min<std::uint8_t>(card.sex, 2)];

  // A dimmed card is translucent and its shadow would show through, so it has none.
  if (!dimmed) pen.rounded(x + 1, y + 2, w, h, 7, kTreeShadow);
  const Color fill = card.is_focus ? kTreeFocusFill : mixed_toward(sex, colors.mix_target, colors.mix_share);
  pen.rounded(x, y, w, h, 7, fill.with_alpha(a));
  const Color border = card.is_focus ? kTreeFocusBorder : sex;
  // A dashed border marks a card reached through a relation.
  pen.frame.stroke(tk::Path::make_rounded_rectangle(pen.at(x, y), {w * pen.z, h * pen.z}, tk::Radius(7 * pen.z)),
                   pen.stroke(border.with_alpha(a), 1.6f, card.via_relation, 4, 3));

  // Everything below is detail; a large tree seen from afar stops here with plain coloured boxes.
  if (!detail_shown(viewport, tk::Rect(x, y, w, h))) return;
  const Color text = card.is_focus ? Color{1, 1, 1, 1} : colors.card_text;
  // A portrait takes 34 pixels on the left, 4 of margin and 30 of picture, and the text is centred
  // in the rest. For a card 150 wide the centre lies at 34 + 116 / 2 = 92.
  const float column_left = canvas.portraits ? x + 34 : x;
  const float column_width = canvas.portraits ? w - 34 : w;
  const float cx = column_left + column_width / 2;

  if (canvas.portraits) {
    std::optional<std::filesystem::path> file;
    if (auto entry = resolve_portrait_image(canvas.vault_root, card.media))
      file = join_vault_relative_path(canvas.vault_root, *entry);
    // Without a usable picture a head and shoulders figure is drawn in the same 30 by 40 frame, so
    // the text column doesn't depend on whether one was found.
    if (file) {
      pen.frame.draw_image(tk::ImageHandle::from_path(*file), tk::Rect(pen.at(x + 4, y + 4), {30 * pen.z, 40 * pen.z}),
                           tk::Radius(4 * pen.z), a);
    } else {
      pen.rounded(x + 4, y + 4, 30, 40, 4, text.with_alpha(0.1f));
      const Color figure = text.with_alpha(dimmed ? 0.18f : 0.38f);
      pen.frame.fill(tk::Path::make_circle(pen.at(x + 19, y + 17.6f), 6.6f * pen.z), figure);
      tk::Path shoulders;
      shoulders.move_to(pen.at(x + 7, y + 42)).quadratic_to(pen.at(x + 19, y + 26), pen.at(x + 31, y + 42)).close();
      pen.frame.fill(shoulders, figure);
    }
  }

  // Room for the name lines beyond the first, taken from the model and not from this card, so the
  // rows below the name line up across cards.
  const float reserve = static_cast<float>(model.name_lines - 1) * 16;
  const std::vector<std::string> lines = wrap_card_name(card.name, model.name_lines);
  const float n = static_cast<float>(lines.size());
  // A name shorter than the reserve is centred in it. With two lines allowed, a single line sits
  // at y + 24, while two lines sit at y + 16 and y + 32.
  for (std::size_t i = 0; i < lines.size(); ++i)
    pen.text(lines[i], cx, y + 16 + (reserve - (n - 1) * 16) / 2 + 16 * static_cast<float>(i), 13.5f,
             text.with_alpha(a), tk::Font::named("Inter", tk::Weight::Bold));
  if (!card.life.empty()) pen.text(card.life, cx, y + 33 + reserve, 10.5f, text.with_alpha(0.6f * a));
  float line_y = y + 46 + reserve;
  if (canvas.occupation) {
    if (card.occupation) pen.text(shorten_card_line(*card.occupation), cx, line_y, 10, text.with_alpha(0.6f * a));
    // The row is used up even if this card has no occupation, so birthplaces stay level from card
    // to card.
    line_y += 14;
  }
  if (canvas.birthplace && card.birthplace)
    pen.text(shorten_card_line(*card.birthplace), cx, line_y, 10, text.with_alpha(0.6f * a));

  switch (canvas.marker) {
    case TreeMarker::None: break;
    case TreeMarker::Sources:
      // This marker is drawn on every detailed card, in one colour for cited and another for
      // uncited; the next two are drawn only where they apply.
      pen.frame.fill(tk::Path::make_circle(pen.at(x + w - 8, y + h - 8), 3.6f * pen.z),
                     (card.has_sources ? kTreeCited : kTreeMissing).with_alpha(a));
      break;
    case TreeMarker::Brick:
      if (card.no_parents)
        pen.frame.fill(tk::Path::make_rectangle(pen.at(x + w - 11, y + h - 11), {7 * pen.z, 7 * pen.z}),
                       kTreeBrick.with_alpha(a));
      break;
    case TreeMarker::Descendants:
      if (card.descendants != 0) {
        const std::string t = fmt::format("{}", card.descendants);
        // The pill allows 6 pixels per digit plus 8, so a count of 123 gets 26, and it grows
        // leftward from 4 pixels inside the card's right edge.
        const float pw = 6 * static_cast<float>(t.size()) + 8;
        const float left = x + w - 4 - pw, top = y + h - 16;
        pen.rounded(left, top, pw, 13, 4, kTreePill.with_alpha(0.82f * a));
        pen.text(t, left + pw / 2, top + 6.5f, 9, kTreePillText.with_alpha(a));
      }
      break;
  }

  if (card.spouse_groups >= 2) {
    // The rectangle comes from the function the hit test uses, so the painted badge and the
    // clickable one agree.
    const tk::Rect badge = tree_badge_rect(card, w);
    pen.rounded(badge.x, badge.y, badge.width, badge.height, 6.5f, kTreePill.with_alpha(0.82f * a));
    const tk::Stroke bar = pen.stroke(kTreePillText.with_alpha(a), 1.2f, false);
    // The badge is centred on the card's top edge, so both bars are placed around `y` itself.
    pen.frame.stroke(tk::Path::line(pen.at(badge.x + 5, y - 1.6f), pen.at(badge.x + 12, y - 1.6f)), bar);
    pen.frame.stroke(tk::Path::line(pen.at(badge.x + 5, y + 1.6f), pen.at(badge.x + 12, y + 1.6f)), bar);
    // The number is centred between the bars and a margin of 4 on the right: with one digit the
    // badge is 25 wide and the centre falls at 18.5.
    pen.text(fmt::format("{}", card.spouse_groups), badge.x + 16 + (badge.width - 20) / 2, y, 9,
             kTreePillText.with_alpha(a));
  }
}

// The point relative to the canvas, in tree pixels.
Point tree_point_of(const TreeCanvas& canvas, tk::Size size, Point at) {
  // Undoes the painting sum. With zoom 0.5, pan 20 and offset 100, a click at 170 is tree pixel
  // (170 - 20 - 100) / 0.5 = 100. The canvas passed in must already carry the camera that was
  // painted.
  const tk::Vector offset = tree_focus_offset(*canvas.model, canvas.zoom, size);
  return {(at.x - canvas.pan.x - offset.x) / canvas.zoom, (at.y - canvas.pan.y - offset.y) / canvas.zoom};
}

bool rect_holds(const tk::Rect& r, Point p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// Lives with the widget between events. The modifier bits are kept apart from the drag because a
// click has to know whether Shift was down.
struct TreeCanvasState {
  std::uint32_t modifiers = 0;
  PanZoom drag;
};

class TreeCanvasProgram : public tk::canvas::Program {
 public:
  explicit TreeCanvasProgram(TreeCanvas canvas) : canvas_(std::move(canvas)) {}

  std::any create_state() const override { return TreeCanvasState{}; }

  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme& theme, tk::Rect bounds, tk::Cursor) const override {
    if (bounds.width < 1 || bounds.height < 1 || !canvas_.model) return {};
    const tk::Size size = bounds.size();
    const TreeCanvas canvas = at_size(size);
    const TreeViewport viewport = tree_viewport(canvas, size);
    const bool dark = tree_dark_background(theme);
    // The cache is told only the size, so a switch between light and dark is noticed here and the
    // cache emptied. `painted_dark` is shared through a pointer, which lets this const method
    // record it; it must be set, as it is read unchecked.
    if (*canvas.painted_dark != dark) {
      tk::canvas::Cache shared = canvas.cache;  // copies share one cache
      shared.clear();
      *canvas.painted_dark = dark;
    }
    return {canvas.cache.draw(size, [&](tk::canvas::Frame& frame) { paint_tree(frame, canvas, viewport, size, theme); })};
  }

  std::optional<tk::canvas::Action> update(std::any& state, const tk::Event& event, tk::Rect bounds,
                                           tk::Cursor cursor) const override {
    auto& s = std::any_cast<TreeCanvasState&>(state);
    // Handled before the model check and without capturing, so the modifier state stays current
    // even while no tree is shown.
    if (const auto* e = std::get_if<tk::event::ModifiersChanged>(&event)) {
      s.modifiers = e->modifiers.bits;
      s.drag.modifiers = e->modifiers;
      return std::nullopt;
    }
    if (!canvas_.model) return std::nullopt;
    const TreeCanvas canvas = at_size(bounds.size());
    const PanZoomOutcome outcome = canvas_pan_zoom_event(s.drag, event, bounds, cursor, canvas.pan, false);
    if (std::holds_alternative<pan_zoom::Ignored>(outcome)) return std::nullopt;
    tk::canvas::Action action;
    // Whatever the pan and zoom helper didn't ignore is captured and redrawn, even when no message
    // follows, as with a click on empty canvas.
    action.capture = true;
    action.redraw = true;
    const tk::Size size = bounds.size();
    if (const auto* pan = std::get_if<pan_zoom::PanTo>(&outcome)) {
      action.message = msg(m::CanvasPan{pan->offset});
    } else if (const auto* click = std::get_if<pan_zoom::Click>(&outcome)) {
      // The badge is tried first because its lower half lies on the card; the other way round, a
      // click there would open the person. The click is relative to the canvas, so the bounds are
      // added for the menu's position.
      if (const TreeCard* card = tree_badge_at(canvas, size, click->at)) {
        action.message = msg(m::OpenContextMenu{click->at.x + bounds.x, click->at.y + bounds.y, card->id});
      } else if (const TreeCard* hit = tree_card_at(canvas, size, click->at)) {
        if (s.modifiers & tk::Modifiers::kShift) action.message = msg(m::GoToTree{hit->id});
        else action.message = msg(m::GoToDetail{hit->id});
      }
    } else if (const auto* press = std::get_if<pan_zoom::ContextPress>(&outcome)) {
      if (const TreeCard* hit = tree_card_at(canvas, size, press->at))
        action.message = msg(m::OpenContextMenu{press->window.x, press->window.y, hit->id});
    } else if (const auto* zoom = std::get_if<pan_zoom::ZoomBy>(&outcome)) {
      const float old_zoom = canvas.zoom;
      // At either limit the clamped zoom equals the old one and no message is sent.
      const float next = std::min(kTreeMaxZoom, std::max(kTreeMinZoom, zoom->factor * old_zoom));
      if (std::abs(next - old_zoom) >= std::numeric_limits<float>::epsilon()) {
        // Keeps the tree point under the pointer in place. `q` is that point at the old zoom, and
        // the new pan solves pointer = next x q + offset + pan. The offset has to be worked out
        // again for the new zoom, since it depends on it.
        const Point q = tree_point_of(canvas, size, zoom->about);
        const tk::Vector offset = tree_focus_offset(*canvas.model, next, size);
        const tk::Vector pan{zoom->about.x - next * q.x - offset.x, zoom->about.y - next * q.y - offset.y};
        action.message = msg(m::Zoom{next, pan});
      }
    }
    return action;
  }

  tk::Interaction mouse_interaction(const std::any& state, tk::Rect bounds, tk::Cursor cursor) const override {
    const auto& s = std::any_cast<const TreeCanvasState&>(state);
    if (s.drag.phase == PanZoomPhase::Dragging) return tk::Interaction::Grabbing;
    const auto p = cursor.position_over(bounds);
    if (!p || !canvas_.model) return tk::Interaction::None;
    const TreeCanvas canvas = at_size(bounds.size());
    const Point at{p->x - bounds.x, p->y - bounds.y};
    // The same hit tests as for a click, so the pointer cursor shows exactly where a plain click
    // does something.
    if (tree_badge_at(canvas, bounds.size(), at) || tree_card_at(canvas, bounds.size(), at))
      return tk::Interaction::Pointer;
    return tk::Interaction::None;
  }

 private:
  // The record as a canvas of `size` shows it: while the camera follows the
  // canvas, with the fitted pan and zoom, which are kept for the handlers
  // (a first pan or zoom starts from them).
  TreeCanvas at_size(tk::Size size) const {
    // Drawing, events and the cursor all pass through here. Using `canvas_` directly would test
    // clicks against a camera that isn't on screen while the tree is being fitted.
    if (!canvas_.fitted || !canvas_.model) return canvas_;
    TreeCanvas shown = canvas_;
    *shown.fitted = fit_tree_camera(*shown.model, size);
    shown.pan = shown.fitted->pan;
    shown.zoom = shown.fitted->zoom;
    return shown;
  }

  TreeCanvas canvas_;
};

}  // namespace

// Goes by the plain average of the background's channels: 0.2, 0.3 and 0.7 average 0.4 and count
// as dark.
bool tree_dark_background(const tk::Theme& theme) {
  const Color bg = theme.palette().background;
  return (bg.r + bg.g + bg.b) / 3 < 0.5f;
}

// The shift that puts the focus card's centre in the middle of the canvas at pan 0. In a canvas
// 800 wide at zoom 1, a card at x 100 and 150 wide gives 400 - 175 = 225. Without a focus card the
// tree's origin stays in the canvas corner.
tk::Vector tree_focus_offset(const TreeModel& model, float zoom, tk::Size canvas) {
  for (const TreeCard& card : model.cards)
    if (card.is_focus)
      return {canvas.width / 2 - zoom * (card.x + model.card_width / 2),
              canvas.height / 2 - zoom * (card.y + model.card_height / 2)};
  return {0, 0};
}

FittedCamera fit_tree_camera(const TreeModel& model, tk::Size canvas) {
  FittedCamera fit;
  fit.size = canvas;
  // Nothing to fit: the result keeps its default camera with only the size filled in. Writing the
  // test as not greater than 0 also catches NaN and keeps the divisions below valid.
  if (model.cards.empty() || canvas.width < 1 || canvas.height < 1 || !(model.width > 0) || !(model.height > 0))
    return fit;
  // Shrinks to show the whole tree but never enlarges it. A tree of 1600 by 900 in a canvas of 800
  // by 600 asks for 0.5; the minimum zoom wins if it is higher, and then the tree is larger than
  // the view.
  const float z = std::max(kTreeFitMinZoom, std::min({1.0f, canvas.width / model.width, canvas.height / model.height}));
  fit.zoom = z;
  const tk::Vector offset = tree_focus_offset(model, z, canvas);
  const TreeCard* focus = nullptr;
  for (const TreeCard& card : model.cards)
    if (card.is_focus) focus = &card;
  // One axis: `start` is where the tree's edge lands with no pan, `extent`
  // its drawn length, `card` and `card_length` the focus card's. A tree
  // that fits is centred; a larger one covers the view, as near to centring
  // the focus card as that allows, the focus card in view.
  auto place = [](float view, float start, float extent, std::optional<float> card, float card_length, bool& over) {
    // The half pixel absorbs rounding, so a tree scaled to exactly the view isn't taken for a
    // larger one.
    over = extent > view + 0.5f;
    if (!over) return view / 2 - start - extent / 2;
    // `a` puts the tree's near edge at the view's start and `b` its far edge at the view's end; a
    // pan between them leaves no gap. Pan 0 centres the focus card, so it is clamped into that
    // range: view 800, start 300 and extent 1000 give -300 and -500, and the pan becomes -300.
    const float a = -start, b = view - (start + extent);
    float pan = std::min(std::max(0.0f, std::min(a, b)), std::max(a, b));
    // Applied last, so keeping the focus card in view wins over covering the view. A card longer
    // than the view is left out, as no pan could hold it.
    if (card && card_length <= view) pan = std::min(std::max(pan, -*card), view - (*card + card_length));
    return pan;
  };
  const auto card_x = focus ? std::optional<float>(offset.x + z * focus->x) : std::nullopt;
  const auto card_y = focus ? std::optional<float>(offset.y + z * focus->y) : std::nullopt;
  fit.pan.x = place(canvas.width, offset.x, z * model.width, card_x, z * model.card_width, fit.wider);
  fit.pan.y = place(canvas.height, offset.y, z * model.height, card_y, z * model.card_height, fit.taller);
  return fit;
}

TreeViewport tree_viewport(const TreeCanvas& canvas, tk::Size size) {
  TreeViewport viewport;
  const tk::Vector offset = tree_focus_offset(*canvas.model, canvas.zoom, size);
  // The canvas rectangle carried back into tree pixels: at zoom 0.5 a canvas 800 wide shows 1600
  // of them.
  viewport.visible = tk::Rect(-(canvas.pan.x + offset.x) / canvas.zoom, -(canvas.pan.y + offset.y) / canvas.zoom,
                              size.width / canvas.zoom, size.height / canvas.zoom);
  viewport.all_details = canvas.model->cards.size() <= kTreeAllDetailsCards;
  viewport.readable_zoom = canvas.zoom >= kTreeReadableZoom;
  return viewport;
}

tk::Rect tree_badge_rect(const TreeCard& card, float card_width) {
  // 6 pixels per digit plus 19 for the bars and margins, so one digit gives 25. The badge ends 8
  // pixels inside the card's right edge and reaches 6.5 above its top.
  const float bw = 6 * static_cast<float>(decimal_digits(card.spouse_groups)) + 19;
  return tk::Rect(card.x + card_width - 8 - bw, card.y - 6.5f, bw, 13);
}

void paint_tree(tk::canvas::Frame& frame, const TreeCanvas& canvas, const TreeViewport& viewport, tk::Size size,
                const tk::Theme& theme) {
  if (!canvas.model) return;
  const TreeModel& model = *canvas.model;
  const tk::Vector offset = tree_focus_offset(model, canvas.zoom, size);
  // The frame is only shifted, not scaled; the pen multiplies by the zoom. Scaling the frame as
  // well would apply the zoom twice.
  frame.translate(canvas.pan + offset);
  const TreePen pen{frame, canvas.zoom};
  const TreeColors colors = tree_colors_for(theme);
  // What lies wholly outside the canvas is left out; the margin covers
  // shadows, badges and line widths.
  const tk::Rect seen(viewport.visible.x - 24, viewport.visible.y - 24, viewport.visible.width + 48,
                      viewport.visible.height + 48);
  for (const TreeLink& link : model.links) paint_link(pen, link, model.horizontal, seen);
  for (const CoupleConnector& c : model.connectors) paint_connector(pen, c, colors, viewport);
  for (const RelationLine& line : model.relation_lines) paint_relation(pen, line, canvas, colors, viewport);
  for (const TreeCard& card : model.cards) {
    // The box reaches 8 pixels above the card for the badge and 2 below it for the shadow.
    if (!boxes_meet(tk::Rect(card.x, card.y - 8, model.card_width, model.card_height + 10), seen)) continue;
    paint_card(pen, card, canvas, colors, viewport);
  }
}

// Cards are tried in the model's order and the first hit wins. The result points into the model
// and lasts only as long as it does.
const TreeCard* tree_card_at(const TreeCanvas& canvas, tk::Size size, Point at) {
  if (!canvas.model) return nullptr;
  const Point q = tree_point_of(canvas, size, at);
  for (const TreeCard& card : canvas.model->cards)
    if (rect_holds(tk::Rect(card.x, card.y, canvas.model->card_width, canvas.model->card_height), q)) return &card;
  return nullptr;
}

const TreeCard* tree_badge_at(const TreeCanvas& canvas, tk::Size size, Point at) {
  if (!canvas.model) return nullptr;
  const TreeModel& model = *canvas.model;
  const bool every = model.cards.size() <= kTreeAllDetailsCards;
  // Badges count only where they are painted: this and the visibility test below repeat the
  // condition for card details, so an undrawn badge can't be clicked.
  if (!every && canvas.zoom < kTreeReadableZoom) return nullptr;
  const TreeViewport viewport = tree_viewport(canvas, size);
  const Point q = tree_point_of(canvas, size, at);
  for (const TreeCard& card : model.cards) {
    if (card.spouse_groups < 2) continue;
    if (!every && !boxes_meet(tk::Rect(card.x, card.y, model.card_width, model.card_height), viewport.visible))
      continue;
    if (rect_holds(tree_badge_rect(card, model.card_width), q)) return &card;
  }
  return nullptr;
}

std::shared_ptr<const tk::canvas::Program> tree_canvas_program(TreeCanvas canvas) {
  return std::make_shared<TreeCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
