// The tree canvas driven as a person drives it (the toolkit's Simulator:
// presses, moves, wheel turns over the drawn canvas) and the painter read
// back from its draw list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/canvas_pan_zoom.hpp"
#include "gui/views/tree/render.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

// Drives a tree canvas with simulated input and checks the messages it publishes, then checks what
// the painter records for the same kind of model. The bench applies published pans and zooms to
// its canvas, so a later step in a test starts from the state an earlier one left. Painter tests
// call the painting function directly and sort its draw ops by kind, while the last test draws
// through the canvas program because it counts cache repaints. Both halves share one window size,
// on which the focus card's centring, and with it the expected screen points, depend.
constexpr tk::Size kCanvasWindow{800, 600};

// The name is derived from the id and never empty, so a card whose text is drawn adds one text op;
// the 90-card check below counts on that.
TreeCard card_at(std::string id, float x, float y, bool focus = false) {
  TreeCard c;
  c.id = std::move(id);
  c.name = "Name " + c.id;
  c.x = x;
  c.y = y;
  c.is_focus = focus;
  return c;
}

// A canvas filling the window; pan and zoom messages are applied as the
// App applies them, and every message is kept.
struct CanvasBench {
  TreeModel model;
  TreeCanvas canvas;
  std::vector<Message> seen;
  // Declared last because its callback reads the model and canvas, which must be constructed
  // first. The callback holds this, so copying or moving a bench would leave it pointing at the
  // old one.
  tk::testing::Simulator sim{[this] { return view(); }, kCanvasWindow};

  CanvasBench() {
    sim.set_update([this](const tk::Message& m) {
      const Message* mine = message_of(m);
      // A toolkit message that carries no app message gives null here and is neither kept nor
      // applied.
      if (!mine) return;
      seen.push_back(*mine);
      if (const auto* pan = mine->get_if<m::CanvasPan>()) canvas.pan = pan->v0;
      // A zoom brings its own offset, and both must be applied together: the scale alone would let
      // the point under the cursor slide away.
      if (const auto* zoom = mine->get_if<m::Zoom>()) {
        canvas.pan = zoom->offset;
        canvas.zoom = zoom->scale;
      }
      // The drawn geometry depends on pan and zoom, so it is dropped after each app message and
      // the next draw uses the new values.
      canvas.cache.clear();
    });
  }
  tk::Element view() {
    canvas.model = &model;
    return tk::element(tk::canvas_of(tree_canvas_program(canvas)).width(tk::fill()).height(tk::fill()));
  }
  // The screen point of a tree point under the current pan and zoom.
  tk::Point screen_of(float x, float y) const {
    // The offset depends on the zoom and is added to the pan. With the focus card at (24, 24),
    // zoom 1 and no pan it is (301, 252), so the card's centre (99, 48) lands on (400, 300).
    const tk::Vector o = tree_focus_offset(model, canvas.zoom, kCanvasWindow);
    return {canvas.pan.x + o.x + canvas.zoom * x, canvas.pan.y + o.y + canvas.zoom * y};
  }
  // Empties the list as it returns it, so a check sees just the messages published since the
  // previous take.
  std::vector<Message> take() { return std::exchange(seen, {}); }
};

// Copies: the list they come from is often a temporary.
template <class M>
std::vector<std::optional<M>> all_of(const std::vector<Message>& messages) {
  std::vector<std::optional<M>> out;
  for (const Message& m : messages)
    if (const auto* x = m.get_if<M>()) out.emplace_back(*x);
  return out;
}

// Messages other than the pans a click's moves publish.
std::vector<Message> not_pans(const std::vector<Message>& messages) {
  std::vector<Message> out;
  for (const Message& m : messages)
    if (!m.get_if<m::CanvasPan>()) out.push_back(m);
  return out;
}

TEST(TreeCanvas, PressMoveReleaseAndClicks) {
  CanvasBench b;
  b.model.cards = {card_at("@F@", 24, 24, true), card_at("@S@", 204, 24)};
  b.sim.rebuild();
  // With pan (0, 0) the focus card is centred: (325, 276)..(475, 324).
  const tk::Point centre = b.screen_of(99, 48);
  EXPECT_FLOAT_EQ(centre.x, 400);
  EXPECT_FLOAT_EQ(centre.y, 300);

  // As the toolkit sends it: a cursor move before the release. Within the
  // drag threshold nothing pans and the release is a click.
  struct Case {
    const char* what;
    float move;
    bool shift;
    // The person id expected in each kind of message; nullopt means that no such message may come.
    std::optional<std::string> detail, tree;
  } cases[] = {
      {"in place: the click, no pan", 0, false, "@F@", std::nullopt},
      {"2 px: no pan, the click", 2, false, "@F@", std::nullopt},
      {"past the threshold: a pan, no click", 4, false, std::nullopt, std::nullopt},
      {"Shift: the tree", 0, true, std::nullopt, "@F@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b.canvas.pan = {0, 0};
    b.sim.rebuild();
    // Sent before the press, since the modifier state has to be known when the click is judged.
    b.sim.send(tk::event::ModifiersChanged{tk::Modifiers{c.shift ? tk::Modifiers::kShift : 0u}});
    b.sim.press_at({400, 300});
    // Drops whatever the press published, so that the next take holds the move's messages alone.
    b.take();
    b.sim.move_to({400 + c.move, 300});
    const auto pans = all_of<m::CanvasPan>(b.take());
    // Strictly greater: a move of exactly the threshold still counts as a click. The 2 px and 4 px
    // cases lie on either side of it.
    const bool drag = c.move > kPanDragThreshold;
    ASSERT_EQ(pans.size(), drag ? 1u : 0u);
    if (drag) {
      EXPECT_FLOAT_EQ(pans[0]->v0.x, c.move);
    }
    b.sim.release_at({400 + c.move, 300});
    const auto after = b.take();
    EXPECT_TRUE(all_of<m::CanvasPan>(after).empty()) << "the move before the release pans nothing more";
    const auto details = all_of<m::GoToDetail>(after);
    const auto trees = all_of<m::GoToTree>(after);
    EXPECT_EQ(details.size(), c.detail ? 1u : 0u);
    if (c.detail && !details.empty()) {
      EXPECT_EQ(details[0]->person_id, *c.detail);
    }
    EXPECT_EQ(trees.size(), c.tree ? 1u : 0u);
    if (c.tree && !trees.empty()) {
      EXPECT_EQ(trees[0]->person_id, *c.tree);
    }
  }
  // The last case left Shift held; without this the clicks below would ask for the tree instead of
  // the detail.
  b.sim.send(tk::event::ModifiersChanged{tk::Modifiers{}});

  // The right edge of the second card (x 204 + 150) hits it; one past it misses.
  b.canvas.pan = {0, 0};
  b.sim.rebuild();
  // On screen this is (301 + 354, 252 + 48) = (655, 300). The edge itself belongs to the card, and
  // 656 is already empty canvas.
  const tk::Point edge = b.screen_of(354, 48);
  b.sim.click_at(edge);
  auto hit = all_of<m::GoToDetail>(b.take());
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_EQ(hit[0]->person_id, "@S@");
  b.sim.click_at({edge.x + 1, edge.y});
  EXPECT_TRUE(not_pans(b.take()).empty()) << "a click on empty canvas publishes nothing";

  // A right press on a card: the menu at the cursor's window position.
  b.sim.press_at({400, 300}, tk::MouseButton::Right);
  auto menus = all_of<m::OpenContextMenu>(b.take());
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0]->person_id, "@F@");
  EXPECT_FLOAT_EQ(menus[0]->x, 400);
  EXPECT_FLOAT_EQ(menus[0]->y, 300);
}

TEST(TreeCanvas, SpouseBadgeOverTheCardsTopEdge) {
  CanvasBench b;
  b.model.cards = {card_at("@F@", 24, 24, true)};
  b.model.cards[0].spouse_groups = 2;
  b.sim.rebuild();
  // The badge: x 24 + 150 - 8 - 25 .. 24 + 150 - 8, y 17.5 .. 30.5.
  const tk::Point on_badge = b.screen_of(155, 27);
  b.sim.click_at(on_badge);
  const auto got = not_pans(b.take());
  ASSERT_EQ(got.size(), 1u);
  const auto* menu = got[0].get_if<m::OpenContextMenu>();
  ASSERT_TRUE(menu) << "the badge opens the menu, not the inspector";
  EXPECT_EQ(menu->person_id, "@F@");
  EXPECT_FLOAT_EQ(menu->x, on_badge.x);
  EXPECT_FLOAT_EQ(menu->y, on_badge.y);

  // 200 cards at zoom 0.3: badges are neither drawn nor hit.
  CanvasBench many;
  // A grid of 20 columns and 10 rows, with the first card as focus, so the badge points used above
  // fit it too.
  for (int i = 0; i < 200; ++i)
    many.model.cards.push_back(card_at("@C" + std::to_string(i) + "@", 24 + 160.0f * (i % 20), 24 + 100.0f * (i / 20), i == 0));
  for (TreeCard& c : many.model.cards) c.spouse_groups = 3;
  many.canvas.zoom = 0.3f;
  many.sim.rebuild();
  many.sim.click_at(many.screen_of(155, 27));  // on the card, inside its badge
  auto inside = not_pans(many.take());
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_TRUE(inside[0].get_if<m::GoToDetail>());
  // y 19 is above the card's top at 24 but within the badge's 17.5 to 30.5. With badges off,
  // nothing is left there to hit.
  many.sim.click_at(many.screen_of(155, 19));  // the badge above the card's edge
  EXPECT_TRUE(not_pans(many.take()).empty());
}

TEST(TreeCanvas, WheelZoomsAboutTheCursorWithinItsLimits) {
  CanvasBench b;
  b.model.cards = {card_at("@F@", 24, 24, true), card_at("@S@", 1800, 900)};
  b.canvas.zoom = 4.9f;
  b.sim.rebuild();
  // One step up from 4.9 would pass the limit, so the scale is cut to 5 and still published,
  // because it changed.
  b.sim.scroll_at({300, 200}, 1);
  auto zooms = all_of<m::Zoom>(b.take());
  ASSERT_EQ(zooms.size(), 1u);
  EXPECT_FLOAT_EQ(zooms[0]->scale, 5.0f);
  b.sim.rebuild();
  b.sim.scroll_at({300, 200}, 1);
  EXPECT_TRUE(all_of<m::Zoom>(b.take()).empty()) << "at the limit nothing is published";

  // The tree point under the cursor stays put, also with the focus card far
  // off-screen.
  for (const tk::Vector pan : {tk::Vector{0, 0}, tk::Vector{-5000, 3000}}) {
    b.canvas.zoom = 1;
    b.canvas.pan = pan;
    b.sim.rebuild();
    const tk::Point cursor{123, 456};
    const tk::Vector o = tree_focus_offset(b.model, 1, kCanvasWindow);
    // The inverse of screen_of at zoom 1, hence no division. With no pan, the cursor (123, 456)
    // gives the tree point (123 - 301, 456 - 252) = (-178, 204).
    const tk::Point q{(cursor.x - pan.x - o.x), (cursor.y - pan.y - o.y)};
    b.sim.scroll_at(cursor, -2);
    ASSERT_EQ(all_of<m::Zoom>(b.take()).size(), 1u);
    EXPECT_FLOAT_EQ(b.canvas.zoom, 0.7f);
    // The bench has already applied the published offset and scale, so this maps the same tree
    // point under the new zoom. The tolerance allows for float rounding at coordinates in the
    // thousands.
    const tk::Point back = b.screen_of(q.x, q.y);
    EXPECT_NEAR(back.x, cursor.x, 1e-2);
    EXPECT_NEAR(back.y, cursor.y, 1e-2);
  }

  // Without a focus card there is nothing to centre on, and the offset is zero at any zoom.
  TreeModel no_focus;
  no_focus.cards = {card_at("@A@", 24, 24)};
  EXPECT_EQ(tree_focus_offset(no_focus, 2, kCanvasWindow), (tk::Vector{0, 0}));
}

// --- The painter, on its draw list.

struct Painted {
  std::vector<tk::op::FillPath> fills;
  std::vector<tk::op::StrokePath> strokes;
  std::vector<tk::canvas::Text> texts;
};

// Paints into a fresh frame without going through the canvas cache, so changed flags show at once.
// Order is kept within each kind of op but lost between kinds: strokes[0] is the first stroke
// painted, whatever fills came before it.
Painted paint(const TreeCanvas& canvas, const tk::Theme& theme = tk::Theme::light()) {
  tk::canvas::Frame frame(kCanvasWindow);
  paint_tree(frame, canvas, tree_viewport(canvas, kCanvasWindow), kCanvasWindow, theme);
  Painted p;
  for (const tk::DrawOp& op : frame.list().ops()) {
    if (const auto* f = std::get_if<tk::op::FillPath>(&op)) p.fills.push_back(*f);
    if (const auto* s = std::get_if<tk::op::StrokePath>(&op)) p.strokes.push_back(*s);
    if (const auto* t = std::get_if<tk::op::Text>(&op)) {
      tk::canvas::Text text;
      text.content = t->text.content;
      text.position = t->text.anchor;
      text.color = t->text.color;
      text.size = t->text.size;
      p.texts.push_back(text);
    }
  }
  return p;
}

// Looks at the first path command alone and gives null if it is no rounded rectangle. The path
// must not be empty, and the pointer is valid only as long as the op passed in.
const tk::Path::RoundedRect* rounded_of(const tk::op::FillPath& f) {
  return std::get_if<tk::Path::RoundedRect>(&f.path.commands().front());
}

TEST(TreePainter, DetailRuleAndLineWidths) {
  // The two counts lie on either side of the rule: at zoom 0.3, 90 cards still show their names
  // and 91 show none.
  for (const std::size_t n : {std::size_t{90}, std::size_t{91}}) {
    TreeModel m;
    for (std::size_t i = 0; i < n; ++i)
      m.cards.push_back(card_at("@C" + std::to_string(i) + "@", 24 + 155.0f * static_cast<float>(i % 10),
                                24 + 80.0f * static_cast<float>(i / 10), i == 0));
    TreeCanvas c;
    c.model = &m;
    c.zoom = 0.3f;
    EXPECT_EQ(paint(c).texts.size(), n == 90 ? 90u : 0u) << n << " cards at zoom 0.3";
  }

  TreeModel m;
  m.cards = {card_at("@P@", 24, 24, true)};
  TreeLink straight;
  straight.parent_x = 100;
  straight.parent_y = 72;
  straight.bus = 110;
  // The child is 0.2 to the side of its parent, near enough to be drawn as one straight line
  // without an elbow.
  straight.children = {{100.2f, 148, 0}};
  TreeLink elbow;
  elbow.parent_x = 100;
  elbow.parent_y = 72;
  elbow.bus = 132;
  // The third value is the kind of child: 0 for birth, 1 for adoptive. Links are painted in model
  // order, so these two children become strokes 1 and 2.
  elbow.children = {{110, 172, 0}, {300, 172, 1}};
  m.links = {straight, elbow};
  TreeCanvas c;
  c.model = &m;
  c.zoom = 0.1f;
  Painted p = paint(c);
  ASSERT_GE(p.strokes.size(), 3u);
  // The line is 1.5 wide at zoom 1, which at zoom 0.1 would give 0.15.
  EXPECT_FLOAT_EQ(p.strokes[0].stroke.width, 0.4f) << "the floor, not 0.15";
  EXPECT_EQ(p.strokes[0].path.commands().size(), 2u) << "a child below its parent: a straight line";
  EXPECT_TRUE(p.strokes[1].stroke.dash.empty()) << "a birth child: solid";
  EXPECT_FALSE(p.strokes[2].stroke.dash.empty()) << "an adoptive child: dashed";
  c.zoom = 1;
  p = paint(c);
  // Refers into p, so p must not be painted anew while this is in use.
  const auto& cmds = p.strokes[1].path.commands();
  ASSERT_EQ(cmds.size(), 6u);
  const auto* down = std::get_if<tk::Path::LineTo>(&cmds[1]);
  ASSERT_TRUE(down);
  // The nearer child is 10 to the side, so the corner's radius is 5 and the line down from the
  // parent stops at y 127, short of the bus at 132.
  EXPECT_FLOAT_EQ(down->p.y, 132 - 5) << "radius 5: half the horizontal distance";
}

TEST(TreePainter, DimmingBadgesLinesAndArcs) {
  TreeModel m;
  m.cards = {card_at("@F@", 24, 24, true), card_at("@A@", 204, 24)};
  m.cards[0].no_descendants = true;
  m.cards[1].spouse_groups = 12;
  m.cards[0].spouse_groups = 1;
  TreeCanvas c;
  c.model = &m;
  const std::set<std::string> none;
  // A pointer to an empty set means that a search matched nobody, while null means no search at
  // all. The set must outlive the canvas's use of it.
  c.matches = &none;
  // Without a shadow the card's fill comes first.
  Painted p = paint(c);
  ASSERT_FALSE(p.fills.empty());
  EXPECT_FLOAT_EQ(p.fills[0].fill.style.color.a, 0.22f) << "an empty match set dims the focus card too";
  c.matches = nullptr;
  c.dim_dead_ends = true;
  p = paint(c);
  // Index 1, because an undimmed card paints its shadow first. The focus card is marked as having
  // no descendants, so only its being the focus keeps it opaque.
  EXPECT_FLOAT_EQ(p.fills[1].fill.style.color.a, 1.0f) << "the focus card is never a dead end";
  int badges = 0;
  for (const auto& f : p.fills)
    if (const auto* r = rounded_of(f); r && r->r.height == 13 && std::abs(r->r.y - 17.5f) < 1e-3) {
      // Badges are recognised by their height of 13 and their top at 24 - 6.5 = 17.5, in tree
      // coordinates. Two digits widen the badge to 31 from the 25 of a single digit.
      EXPECT_FLOAT_EQ(r->r.width, 31);
      ++badges;
    }
  EXPECT_EQ(badges, 1) << "12 groups: one badge 31 wide; 1 group: none";

  // Birthplace 14 lower with the occupation line on (no occupation held).
  m.cards[1].birthplace = "Lipowiec";
  c.birthplace = true;
  // Paints anew at each call, so it sees the flags as they then stand. It gives -1 if the text is
  // not drawn.
  auto birthplace_y = [&] {
    for (const auto& t : paint(c).texts)
      if (t.content == "Lipowiec") return t.position.y;
    return -1.0f;
  };
  const float without = birthplace_y();
  c.occupation = true;
  EXPECT_FLOAT_EQ(birthplace_y() - without, 14);

  // Two relation arcs between one pair bulge 18 and 36.
  m.relation_lines = {{"godparent", {100, 100}, {300, 100}, 0}, {"friend", {100, 100}, {300, 100}, 1}};
  c.relation_labels = false;
  p = paint(c);
  std::vector<float> bulges;
  // An arc is a start and one quadratic curve. Both ends are at y 100, so the control point's y
  // less 100 is the bulge.
  for (const auto& s : p.strokes)
    if (s.path.commands().size() == 2)
      if (const auto* q = std::get_if<tk::Path::QuadTo>(&s.path.commands()[1])) bulges.push_back(q->c.y - 100);
  ASSERT_EQ(bulges.size(), 2u);
  EXPECT_FLOAT_EQ(bulges[0], 18);
  EXPECT_FLOAT_EQ(bulges[1], 36);
}

TEST(TreePainter, ATurnOfTheThemeRepaintsWithoutPanOrZoom) {
  TreeModel m;
  m.cards = {card_at("@F@", 24, 24, true), card_at("@A@", 204, 24)};
  TreeCanvas c;
  c.model = &m;
  auto program = tree_canvas_program(c);
  auto fill_of_second = [&](const tk::Theme& theme) {
    // The bounds are the same at each call, so a repaint counted below can come from the theme
    // alone.
    const auto geometry = program->draw({}, theme, tk::Rect(0, 0, 800, 600), tk::Cursor{});
    std::vector<tk::Color> fills;
    for (const tk::DrawOp& op : geometry.at(0)->ops())
      if (const auto* f = std::get_if<tk::op::FillPath>(&op)) fills.push_back(f->fill.style.color);
    return fills.at(3);  // shadow, focus fill, shadow, second card's fill
  };
  const tk::Color light = fill_of_second(tk::Theme::light());
  EXPECT_EQ(c.cache.repaint_count(), 1u);
  const tk::Color dark = fill_of_second(tk::Theme::dark());
  EXPECT_EQ(c.cache.repaint_count(), 2u) << "the cache was cleared by the theme's turn";
  EXPECT_LT(dark.r + dark.g + dark.b, light.r + light.g + light.b);
  // The colour is not needed here; the call is made for its effect on the repaint count.
  fill_of_second(tk::Theme::dark());
  EXPECT_EQ(c.cache.repaint_count(), 2u) << "the same theme reuses the cache";
}

}  // namespace
}  // namespace corvane::ui
