// Which area two frames paint differently: the frames of one view before
// and after a change, drawn by the interface, as a table of cases.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tk/damage.hpp"
#include "tk/user_interface.hpp"
#include "tk/widgets.hpp"

namespace {

using namespace tk;

constexpr Size kDamageWindow{400, 300};

DrawList damage_frame(Element root) {
  UserInterface ui(kDamageWindow);
  ui.rebuild(std::move(root));
  DrawList list;
  ui.draw(list, Theme::light());
  return list;
}

Element damage_view(std::string status, float pad = 0, bool clipped = false) {
  std::vector<Element> rows;
  for (int i = 0; i < 8; ++i) rows.push_back(element(text("Row " + std::to_string(i))));
  rows.push_back(element(container(text(std::move(status))).padding(pad)));
  Element body = element(column(std::move(rows)));
  if (clipped) return element(scrollable(column({body})).height(fixed(120)));
  return body;
}

struct DamageCase {
  const char* name;
  std::function<Element()> before, after;
  enum { None, Part, Whole } expect;
};

TEST(DrawListDamage, NamesTheChangedAreaOnly) {
  const DamageCase cases[] = {
      {"alike", [] { return damage_view("ready"); }, [] { return damage_view("ready"); }, DamageCase::None},
      {"one text", [] { return damage_view("ready"); }, [] { return damage_view("saved"); }, DamageCase::Part},
      {"a longer text", [] { return damage_view("ready"); }, [] { return damage_view("saved to disk at last"); },
       DamageCase::Part},
      {"text moved by padding", [] { return damage_view("ready"); }, [] { return damage_view("ready", 4); },
       DamageCase::Part},
      {"a row more", [] { return damage_view("ready"); },
       [] { return element(column({damage_view("ready"), element(text("new"))})); }, DamageCase::Whole},
  };
  for (const DamageCase& c : cases) {
    const DrawList a = damage_frame(c.before());
    const DrawList b = damage_frame(c.after());
    const std::optional<Rect> d = draw_list_damage(a, b, kDamageWindow);
    switch (c.expect) {
      case DamageCase::None: EXPECT_FALSE(d) << c.name; break;
      case DamageCase::Part:
        ASSERT_TRUE(d) << c.name;
        // Below the eight unchanged rows, and not the window's height.
        EXPECT_GT(d->y, 8 * 16.f) << c.name;
        EXPECT_LT(d->height, 60.f) << c.name;
        break;
      case DamageCase::Whole:
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(*d, Rect(0, 0, kDamageWindow.width, kDamageWindow.height)) << c.name;
        break;
    }
  }
}

TEST(DrawListDamage, TransformsAndClipsWidenOrBoundIt) {
  // A changed op under a scale cannot be bounded by its own box.
  DrawList a, b;
  a.push(op::PushTransform{});
  a.push(op::Scale{2, 2});
  a.fill_quad(Rect(10, 10, 5, 5), Background(Color::black));
  a.push(op::PopTransform{});
  b = a;
  std::get<op::Quad>(b.ops()[2]).bounds = Rect(12, 10, 5, 5);
  EXPECT_EQ(draw_list_damage(a, b, kDamageWindow), Rect(0, 0, kDamageWindow.width, kDamageWindow.height));
  // Under a translation it moves with it, and a clip cuts it.
  DrawList c, d;
  c.push(op::PushClip{Rect(0, 0, 100, 100)});
  c.push(op::PushTransform{});
  c.push(op::Translate{{50, 50}});
  c.fill_quad(Rect(10, 10, 200, 5), Background(Color::black));
  c.push(op::PopTransform{});
  c.push(op::PopClip{});
  d = c;
  std::get<op::Quad>(d.ops()[3]).background = Background(Color::white);
  const std::optional<Rect> r = draw_list_damage(c, d, kDamageWindow);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Rect(58, 58, 42, 9));
  // A changed clip moves what it holds: the whole window.
  std::get<op::PushClip>(d.ops()[0]).bounds = Rect(0, 0, 90, 100);
  EXPECT_EQ(draw_list_damage(c, d, kDamageWindow), Rect(0, 0, kDamageWindow.width, kDamageWindow.height));
  // A kept geometry compared by content: one list drawn twice is alike.
  auto geometry = std::make_shared<DrawList>(a);
  DrawList e, f;
  e.push(op::DrawGeometry{geometry, {}, Rect(0, 0, kInfinity, kInfinity)});
  f.push(op::DrawGeometry{std::make_shared<DrawList>(a), {}, Rect(0, 0, kInfinity, kInfinity)});
  EXPECT_FALSE(draw_list_damage(e, f, kDamageWindow));
}

}  // namespace
