// Every kit style against the looks it must give, per theme, status and
// captured value. Expected colours are written as literal kit colours or as
// the theme's palette roles, so a swapped role or a wrong alpha shows.
#include "gui/kit/styles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace corvane::ui {
namespace {

using tk::Background;
using tk::ButtonStyle;
using tk::Color;
using tk::ContainerStyle;
using tk::Status;
using tk::Theme;

// Built on the first call and kept until the program ends, so references and addresses taken from
// it, such as those in the case tables, stay valid.
const Theme& light() {
  static const Theme t = Theme::light();
  return t;
}
const Theme& dark() {
  static const Theme t = Theme::dark();
  return t;
}

// Without a second argument the colour is opaque; hex(0x3E3020, 0.10f) is the same brown at a
// tenth.
Color hex(std::uint32_t rgb, float a = 1) { return Color::from_hex(rgb).with_alpha(a); }

// Allows for rounding in mixed colours and multiplied alphas. One step of an 8-bit channel is
// 1/255, about 0.0039, so a colour that is off by a single step still fails.
bool near(Color a, Color b) {
  auto close = [](float x, float y) { return std::fabs(x - y) < 1e-4f; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

// For failure messages only. Colour channels are printed on the 0 to 255 scale and alpha as a
// fraction: white at 0.06 reads "rgba(255,255,255,0.060)".
std::string show(Color c) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "rgba(%.0f,%.0f,%.0f,%.3f)", c.r * 255, c.g * 255, c.b * 255, c.a);
  return buf;
}

std::string show(const Background& b) {
  if (b.kind == Background::Kind::None) return "none";
  if (b.kind == Background::Kind::Gradient) return "gradient";
  return show(b.color);
}

// Plain records of the parts the table fixes.
struct Look {
  // Arguments go by position, and the defaults let a case stop after the last part it cares about:
  // {std::nullopt, text} means no background, no border, square corners and no shadow. Background
  // and text have the same type, so the compiler won't notice if they are swapped.
  Look(std::optional<Color> bg = {}, std::optional<Color> txt = {}, Color bc = Color::transparent, float bw = 0,
       float r = 0, Color sh = Color::transparent, tk::Vector off = {}, float blur = 0)
      : background(bg), text(txt), border_color(bc), border_width(bw), radius(r), shadow(sh), shadow_offset(off),
        shadow_blur(blur) {}
  std::optional<Color> background;  // none: no background at all
  std::optional<Color> text;        // none: the widget's default
  Color border_color;
  float border_width;
  float radius;
  Color shadow;
  tk::Vector shadow_offset;
  float shadow_blur;
};

::testing::AssertionResult same(const std::string& label, const Background& bg, std::optional<Color> text,
                                const tk::Border& border, const tk::Shadow& shadow, const Look& want) {
  // Differences are gathered instead of returning at the first one, so a single failure names each
  // part that is wrong.
  std::string errors;
  // A gradient counts as a background here but never equals a wanted colour, so a style that turns
  // from solid to gradient fails instead of having its unused colour compared.
  const bool has_bg = bg.kind != Background::Kind::None;
  if (has_bg != want.background.has_value() || (has_bg && (bg.kind != Background::Kind::Solid ||
                                                           !near(bg.color, *want.background))))
    errors += " background " + show(bg) + " want " + (want.background ? show(*want.background) : "none");
  // Presence is compared first. Past that test both sides are set or both are empty, so reading
  // want.text is valid whenever text is set.
  if (text.has_value() != want.text.has_value() || (text && !near(*text, *want.text)))
    errors += " text " + (text ? show(*text) : "none") + " want " + (want.text ? show(*want.text) : "none");
  if (border.width != want.border_width) errors += " border width " + std::to_string(border.width);
  // The colour of a border without width can't be seen, so it is not compared. This is why cases
  // can pass {} as the border colour together with a width of 0.
  if (want.border_width > 0 && !near(border.color, want.border_color))
    errors += " border " + show(border.color) + " want " + show(want.border_color);
  // Wants the same radius at all corners; the message prints the top left one only, so a
  // difference at another corner shows as a number that looks right.
  if (!(border.radius == tk::Radius(want.radius))) errors += " radius " + std::to_string(border.radius.top_left);
  // Two shadows with alpha 0 count as equal whatever their other channels are, since neither draws
  // anything.
  if (!near(shadow.color, want.shadow) && !(shadow.color.a == 0 && want.shadow.a == 0))
    errors += " shadow " + show(shadow.color) + " want " + show(want.shadow);
  // Offset and blur matter only when a visible shadow is wanted, so cases without one can leave
  // them out.
  if (want.shadow.a > 0 && (shadow.offset.x != want.shadow_offset.x || shadow.offset.y != want.shadow_offset.y ||
                            shadow.blur != want.shadow_blur))
    errors += " shadow geometry";
  if (errors.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << label << ":" << errors;
}

// There is no default label, so a compiler that checks switches over enums can point out a newly
// added status. The "?" is reached only by a value outside those listed.
const char* name(Status s) {
  switch (s) {
    case Status::Active: return "active";
    case Status::Hovered: return "hovered";
    case Status::Pressed: return "pressed";
    case Status::Disabled: return "disabled";
    case Status::Focused: return "focused";
  }
  return "?";
}

// The order matters: the danger pill cases in button_cases pair kStatuses[i] with the i-th of four
// pill cases. Focused is left out and has its own test, which holds it against Active.
constexpr Status kStatuses[] = {Status::Active, Status::Hovered, Status::Pressed, Status::Disabled};

// ---- kit colours ----

TEST(KitStyles, KitColourTableByValue) {
  // Compares with literals, because many cases further down take their wanted colours from
  // kit_colors itself and would not notice a changed table.
  EXPECT_EQ(kit_colors(false).paper, hex(0xFFFDF9));
  EXPECT_EQ(kit_colors(false).border, hex(0xE2D8C6));
  EXPECT_EQ(kit_colors(false).faint, hex(0xA79A87));
  EXPECT_EQ(kit_colors(false).muted, hex(0x726757));
  EXPECT_EQ(kit_colors(true).paper, hex(0x262320));
  EXPECT_EQ(kit_colors(true).border, hex(0x3B342B));
  EXPECT_EQ(kit_colors(true).faint, hex(0x837665));
  EXPECT_EQ(kit_colors(true).muted, hex(0xB3A692));
  // The overload that takes a theme must give the very same table as the flag, not an equal copy,
  // hence the addresses.
  EXPECT_EQ(&kit_colors(dark()), &kit_colors(true));
}

TEST(KitStyles, BackgroundGroupGainsWeakestAndStrongest) {
  for (const Theme* t : {&light(), &dark()}) {
    const auto& p = t->palette();
    const auto& bg = t->extended().background;
    // The mix runs from the background towards the text: 0.05 stays next to the background, 0.60
    // passes the middle. Text colours are compared exactly, as they must come from readable_text
    // for the finished colour.
    EXPECT_TRUE(near(bg.weakest.color, tk::mix(p.background, p.text, 0.05f))) << t->name();
    EXPECT_TRUE(near(bg.strongest.color, tk::mix(p.background, p.text, 0.60f))) << t->name();
    EXPECT_EQ(bg.weakest.text, tk::readable_text(bg.weakest.color));
    EXPECT_EQ(bg.strongest.text, tk::readable_text(bg.strongest.color));
  }
  // Ordered from the background towards the text: weakest, weak, strong, strongest.
  const auto& l = light().extended().background;
  // Red serves as the measure of lightness: in the light theme it falls on the way from the
  // background to the text.
  EXPECT_GT(l.weakest.color.r, l.weak.color.r);
  EXPECT_GT(l.strong.color.r, l.strongest.color.r);
}

// ---- buttons ----

struct ButtonCase {
  std::string label;
  // A std::function, so that both plain style functions and lambdas that fix an extra argument fit
  // in one table.
  std::function<ButtonStyle(const Theme&, Status)> style;
  bool dark;
  Status status;
  Look want;
};

std::vector<ButtonCase> button_cases() {
  const auto& L = light();
  const auto& D = dark();
  const auto& lp = L.extended().primary;
  const auto& dp = D.extended().primary;
  std::vector<ButtonCase> cases;
  // Adds theme and status to the label, so a failure reads like "pill dark hovered" and points to
  // one group of lines.
  auto add = [&](std::string label, std::function<ButtonStyle(const Theme&, Status)> fn, bool is_dark,
                 Status st, Look want) {
    cases.push_back({label + " " + (is_dark ? "dark" : "light") + " " + name(st), fn, is_dark, st, want});
  };

  // Outlined pill: paper always, faint border on contact, faint text when disabled.
  for (bool d : {false, true}) {
    const Theme& t = d ? D : L;
    const KitColors& k = kit_colors(d);
    add("pill", pill_button_style, d, Status::Active, {k.paper, t.palette().text, k.border, 1, 999});
    add("pill", pill_button_style, d, Status::Hovered, {k.paper, t.palette().text, k.faint, 1, 999});
    add("pill", pill_button_style, d, Status::Pressed, {k.paper, t.palette().text, k.faint, 1, 999});
    add("pill", pill_button_style, d, Status::Disabled, {k.paper, k.faint, k.border, 1, 999});
    // Finds the four pill cases just added. Nothing may be added between them and this line, and
    // they must stay in the order of kStatuses, or statuses and looks get mixed up.
    const std::size_t first = cases.size() - 4;
    for (std::size_t i = 0; i < 4; ++i) {
      // Has to be a copy: add grows the vector, which can move its elements, and the change below
      // must not reach the plain pill's own case.
      Look w = cases[first + i].want;
      // Replaces the text in all four looks, so a disabled danger pill keeps the danger colour and
      // does not turn faint as the plain one does.
      w.text = t.palette().danger;
      add("danger pill", danger_pill_style, d, kStatuses[i], w);
    }
  }
  // The same case as in the loop, but with literal colours. The loop takes its colours from
  // kit_colors, so it would follow a wrong table; this one does not.
  add("pill", pill_button_style, true, Status::Disabled, {hex(0x262320), hex(0x837665), hex(0x3B342B), 1, 999});

  // Soft tint: nothing at rest or disabled, primary tint on contact.
  for (bool d : {false, true}) {
    const Theme& t = d ? D : L;
    const Color text = t.palette().text;
    const Color primary = t.palette().primary;
    // Text keeps its full colour in all four statuses, even disabled; contact shows in the
    // background alone, at 0.10 for hovering and 0.16 for pressing.
    add("soft", soft_tinted_style, d, Status::Active, {std::nullopt, text, {}, 0, 6});
    add("soft", soft_tinted_style, d, Status::Hovered, {primary.with_alpha(0.10f), text, {}, 0, 6});
    add("soft", soft_tinted_style, d, Status::Pressed, {primary.with_alpha(0.16f), text, {}, 0, 6});
    add("soft", soft_tinted_style, d, Status::Disabled, {std::nullopt, text, {}, 0, 6});
    // Zebra: a stripe at rest and disabled, the soft tint on contact.
    const Color stripe = d ? Color::white.with_alpha(0.06f) : Color::rgb8(239, 231, 216, 0.45f);
    add("zebra", zebra_row_style, d, Status::Active, {stripe, text, {}, 0, 6});
    add("zebra", zebra_row_style, d, Status::Hovered, {primary.with_alpha(0.10f), text, {}, 0, 6});
    add("zebra", zebra_row_style, d, Status::Pressed, {primary.with_alpha(0.16f), text, {}, 0, 6});
    add("zebra", zebra_row_style, d, Status::Disabled, {stripe, text, {}, 0, 6});
  }
  add("zebra", zebra_row_style, true, Status::Active, {Color{1, 1, 1, 0.06f}, dark().palette().text, {}, 0, 6});

  // Ghost: no background, base text faded by multiplying on hover and when disabled.
  for (bool d : {false, true}) {
    // Takes the text from the extended base group, not from the palette as the soft style does.
    // Pressing returns to the full text colour, so only hovering and disabling fade it.
    const Color text = (d ? D : L).extended().background.base.text;
    add("ghost", ghost_button_style, d, Status::Active, {std::nullopt, text});
    add("ghost", ghost_button_style, d, Status::Hovered, {std::nullopt, text.with_alpha(0.8f)});
    add("ghost", ghost_button_style, d, Status::Pressed, {std::nullopt, text});
    add("ghost", ghost_button_style, d, Status::Disabled, {std::nullopt, text.with_alpha(0.5f)});
  }

  // Link: primary text, a tint only on contact.
  for (bool d : {false, true}) {
    // Hovering and pressing look alike, and a disabled link looks just like one at rest.
    const Color primary = (d ? dp : lp).base.color;
    add("link", link_button_style, d, Status::Active, {std::nullopt, primary, {}, 0, 6});
    add("link", link_button_style, d, Status::Hovered, {primary.with_alpha(0.14f), primary, {}, 0, 6});
    add("link", link_button_style, d, Status::Pressed, {primary.with_alpha(0.14f), primary, {}, 0, 6});
    add("link", link_button_style, d, Status::Disabled, {std::nullopt, primary, {}, 0, 6});
  }

  // Primary pill.
  for (bool d : {false, true}) {
    // Contact switches to the strong pair, background and text together, so the text stays the one
    // made for its background.
    const auto& p = d ? dp : lp;
    add("primary", primary_pill_style, d, Status::Active, {p.base.color, p.base.text, {}, 0, 999});
    add("primary", primary_pill_style, d, Status::Hovered, {p.strong.color, p.strong.text, {}, 0, 999});
    add("primary", primary_pill_style, d, Status::Pressed, {p.strong.color, p.strong.text, {}, 0, 999});
    add("primary", primary_pill_style, d, Status::Disabled,
        {p.base.color.with_alpha(0.45f), p.base.text.with_alpha(0.8f), {}, 0, 999});
  }

  // Tinted pill: a light tint at rest and disabled, filled on contact.
  for (bool d : {false, true}) {
    const auto& p = d ? dp : lp;
    // At rest the primary colour is the text over its own light tint. On contact it becomes the
    // background, so the text has to change to base.text to stay readable.
    add("tinted", tinted_pill_style, d, Status::Active, {p.base.color.with_alpha(0.18f), p.base.color, {}, 0, 999});
    add("tinted", tinted_pill_style, d, Status::Hovered, {p.base.color, p.base.text, {}, 0, 999});
    add("tinted", tinted_pill_style, d, Status::Pressed, {p.base.color, p.base.text, {}, 0, 999});
    add("tinted", tinted_pill_style, d, Status::Disabled, {p.base.color.with_alpha(0.18f), p.base.color, {}, 0, 999});
  }

  // Combo options: unhighlighted is exactly the soft tint.
  for (bool d : {false, true}) {
    const Color primary = (d ? dp : lp).base.color;
    // The style takes a third argument, while the table calls with theme and status. The lambda
    // fixes the flag, as others below do for their own extra values.
    auto hi = [](const Theme& t, Status s) { return combo_option_style(t, s, true); };
    auto lo = [](const Theme& t, Status s) { return combo_option_style(t, s, false); };
    add("combo highlighted", hi, d, Status::Active, {primary.with_alpha(0.22f), primary, {}, 0, 6});
    add("combo highlighted", hi, d, Status::Hovered, {primary.with_alpha(0.30f), primary, {}, 0, 6});
    add("combo highlighted", hi, d, Status::Pressed, {primary.with_alpha(0.30f), primary, {}, 0, 6});
    add("combo highlighted", hi, d, Status::Disabled, {primary.with_alpha(0.22f), primary, {}, 0, 6});
    const Color text = (d ? D : L).palette().text;
    add("combo plain", lo, d, Status::Active, {std::nullopt, text, {}, 0, 6});
    add("combo plain", lo, d, Status::Pressed, {(d ? D : L).palette().primary.with_alpha(0.16f), text, {}, 0, 6});
  }

  // Selectable pill: 0 is the outlined pill, any other byte the primary pill.
  for (std::uint8_t sel : {0, 1, 2, 255}) {
    // Captures sel by value: the function is stored in the table and runs after this loop has
    // ended.
    auto fn = [sel](const Theme& t, Status s) { return selectable_pill_style(t, s, sel); };
    for (Status st : kStatuses) {
      // The wanted look comes from the two plain pills, whose own cases above hold them to fixed
      // looks. Reading ref.background.color as a solid colour is valid because both pills have a
      // solid background in all four statuses.
      ButtonStyle ref = sel == 0 ? pill_button_style(L, st) : primary_pill_style(L, st);
      add("selectable " + std::to_string(sel), fn, false, st,
          {ref.background.color, ref.text_color, ref.border.color, ref.border.width, 999});
    }
  }

  // Dimmable pill: the outlined pill; off turns its text faint in every status.
  for (bool d : {false, true}) {
    const Theme& t = d ? D : L;
    const KitColors& k = kit_colors(d);
    auto off = [](const Theme& th, Status s) { return dimmable_pill_style(th, s, false); };
    auto on = [](const Theme& th, Status s) { return dimmable_pill_style(th, s, true); };
    // The faint colour is written as a literal here and taken from the table on the next line, so
    // one of the two catches a wrong table. Hovering still gives the faint border, so a dimmed
    // pill reacts to the pointer.
    add("dimmable off", off, d, Status::Active, {k.paper, d ? hex(0x837665) : hex(0xA79A87), k.border, 1, 999});
    add("dimmable off", off, d, Status::Hovered, {k.paper, k.faint, k.faint, 1, 999});
    add("dimmable on", on, d, Status::Active, {k.paper, t.palette().text, k.border, 1, 999});
    add("dimmable on", on, d, Status::Disabled, {k.paper, k.faint, k.border, 1, 999});
  }

  // Rail and nav buttons: the selected tint wins over hovering.
  for (bool d : {false, true}) {
    const Theme& t = d ? D : L;
    const Color sel = t.extended().primary.base.color.with_alpha(0.16f);
    // Hovering tints with the text colour, selection with the primary colour, so the two can be
    // told apart by hue and not just by strength.
    const Color hov = t.extended().background.base.text.with_alpha(0.08f);
    const Color text = t.extended().background.base.text;
    auto rail_on = [](const Theme& th, Status s) { return rail_button_style(th, s, true); };
    auto rail_off = [](const Theme& th, Status s) { return rail_button_style(th, s, false); };
    auto nav_on = [](const Theme& th, Status s) { return nav_button_style(th, s, true); };
    auto nav_off = [](const Theme& th, Status s) { return nav_button_style(th, s, false); };
    // Selected buttons must look the same in all four statuses. The hovered case is the telling
    // one: a style that looks at the status first would give the 0.08 tint.
    for (Status st : kStatuses) {
      // The rail wants black text in both themes, while the nav button takes the theme's base
      // text.
      add("rail selected", rail_on, d, st, {sel, Color::black, {}, 0, 10});
      add("nav selected", nav_on, d, st, {sel, text, {}, 0, 6});
    }
    add("rail", rail_off, d, Status::Active, {std::nullopt, Color::black, {}, 0, 10});
    add("rail", rail_off, d, Status::Hovered, {hov, Color::black, {}, 0, 10});
    // Pressing an unselected rail button shows no tint; only hovering does.
    add("rail", rail_off, d, Status::Pressed, {std::nullopt, Color::black, {}, 0, 10});
    add("nav", nav_off, d, Status::Hovered, {hov, text, {}, 0, 6});
    add("nav", nav_off, d, Status::Disabled, {std::nullopt, text, {}, 0, 6});
  }
  // Repeats one case with the palette's primary in place of the extended group's, which ties the
  // two together for the light theme.
  add("rail selected", [](const Theme& t, Status s) { return rail_button_style(t, s, true); }, false,
      Status::Hovered, {light().palette().primary.with_alpha(0.16f), Color::black, {}, 0, 10});

  // Card buttons: the card at rest; a faint border and a deeper shadow on contact.
  for (bool d : {false, true}) {
    const Theme& t = d ? D : L;
    const KitColors& k = kit_colors(d);
    // Rest and deep are the shadows that the card and the popover have in container_cases. The
    // dark theme uses black at higher alphas, the light one brown.
    const Color rest_shadow = d ? Color::black.with_alpha(0.30f) : hex(0x3E3020, 0.10f);
    const Color deep_shadow = d ? Color::black.with_alpha(0.42f) : hex(0x3E3020, 0.14f);
    add("card button", card_button_style, d, Status::Active,
        {k.paper, t.palette().text, k.border, 1, 10, rest_shadow, {0, 1}, 3});
    add("card button", card_button_style, d, Status::Hovered,
        {k.paper, t.palette().text, k.faint, 1, 10, deep_shadow, {0, 2}, 8});
    add("card button", card_button_style, d, Status::Pressed,
        {k.paper, t.palette().text, k.faint, 1, 10, deep_shadow, {0, 2}, 8});
  }
  return cases;
}

TEST(KitStyles, ButtonStylesByThemeStatusAndCapturedValue) {
  for (const ButtonCase& c : button_cases()) {
    const ButtonStyle s = c.style(c.dark ? dark() : light(), c.status);
    // An expectation, not an assertion, so one wrong style does not hide the cases after it.
    EXPECT_TRUE(same(c.label, s.background, s.text_color, s.border, s.shadow, c.want));
  }
}

TEST(KitStyles, FocusedButtonsLookActive) {
  // The list needs one common type, so only functions that take just a theme and a status fit in
  // it. Styles with a captured value are not covered for Focused here.
  for (auto fn : {pill_button_style, soft_tinted_style, ghost_button_style, link_button_style, primary_pill_style,
                  tinted_pill_style, zebra_row_style, card_button_style}) {
    const ButtonStyle a = fn(light(), Status::Active);
    const ButtonStyle f = fn(light(), Status::Focused);
    // Covers background and text only; a different border or shadow for a focused button would
    // pass.
    EXPECT_EQ(a.background.kind, f.background.kind);
    EXPECT_EQ(a.background.color, f.background.color);
    EXPECT_EQ(a.text_color, f.text_color);
  }
}

TEST(KitStyles, DisabledPrimaryPillSetsAlphaRatherThanMultiplying) {
  // A palette whose primary is itself translucent: multiplying would give 0.225 and 0.4.
  tk::Palette p = tk::Palette::light();
  p.primary = p.primary.with_alpha(0.5f);
  const Theme t = Theme::custom("half", p);
  // Guards the checks below: if the derived group did not keep the 0.5, setting and multiplying
  // could no longer be told apart.
  ASSERT_FLOAT_EQ(t.extended().primary.base.color.a, 0.5f);
  const ButtonStyle s = primary_pill_style(t, Status::Disabled);
  EXPECT_FLOAT_EQ(s.background.color.a, 0.45f);
  EXPECT_FLOAT_EQ(s.text_color.a, 0.8f);
  // An enabled one keeps the palette's own alpha.
  EXPECT_FLOAT_EQ(primary_pill_style(t, Status::Active).background.color.a, 0.5f);
}

// ---- containers ----

struct ContainerCase {
  std::string label;
  // Containers have no status, so the theme is the only argument; openness, flags and colours are
  // fixed by lambdas.
  std::function<ContainerStyle(const Theme&)> style;
  bool dark;
  Look want;
};

std::vector<ContainerCase> container_cases() {
  const auto& L = light();
  const auto& D = dark();
  std::vector<ContainerCase> cases;
  auto add = [&](std::string label, std::function<ContainerStyle(const Theme&)> fn, bool d, Look want) {
    cases.push_back({label + (d ? " dark" : " light"), std::move(fn), d, want});
  };
  const Color brown = hex(0x3E3020);

  // The empty second value means that the style sets no text colour at all, and same() fails if it
  // sets one. The third value is the border colour.
  add("card", card_style, false, {hex(0xFFFDF9), {}, hex(0xE2D8C6), 1, 10, brown.with_alpha(0.10f), {0, 1}, 3});
  add("card", card_style, true, {hex(0x262320), {}, hex(0x3B342B), 1, 10, Color{0, 0, 0, 0.30f}, {0, 1}, 3});
  add("popover", popover_style, false, {hex(0xFFFDF9), {}, hex(0xE2D8C6), 1, 10, brown.with_alpha(0.14f), {0, 2}, 8});
  add("popover", popover_style, true, {hex(0x262320), {}, hex(0x3B342B), 1, 10, Color{0, 0, 0, 0.42f}, {0, 2}, 8});
  add("divider", divider_style, false, {hex(0xE2D8C6)});
  add("divider", divider_style, true, {hex(0x3B342B)});
  add("modal backdrop", modal_backdrop_style, false, {brown.with_alpha(0.35f)});
  add("modal backdrop", modal_backdrop_style, true, {Color{0, 0, 0, 0.55f}});

  // Makes a style for one openness. The inner lambda copies o, since the argument is gone by the
  // time the case runs.
  auto panel = [](float o) { return [o](const Theme& t) { return panel_card_style(t, o); }; };
  add("panel card 1", panel(1), false, {hex(0xFFFDF9), {}, hex(0xE2D8C6), 1, 10, brown.with_alpha(0.10f), {0, 1}, 3});
  // Openness multiplies the alphas of paper, border and shadow: 0.10 * 0.4 gives the 0.04 here,
  // and 0.30 * 0.4 the 0.12 of the dark case. Border width, radius, offset and blur stay as they
  // are.
  add("panel card 0.4", panel(0.4f), false,
      {hex(0xFFFDF9, 0.4f), {}, hex(0xE2D8C6, 0.4f), 1, 10, brown.with_alpha(0.04f), {0, 1}, 3});
  add("panel card 0.4", panel(0.4f), true,
      {hex(0x262320, 0.4f), {}, hex(0x3B342B, 0.4f), 1, 10, Color{0, 0, 0, 0.12f}, {0, 1}, 3});
  // At 0 everything is transparent, but the border keeps its width of 1. So its colour is still
  // compared, and has to be the kit's border colour with alpha 0.
  add("panel card 0", panel(0), true, {hex(0x262320, 0), {}, hex(0x3B342B, 0), 1, 10});

  for (bool d : {false, true}) {
    const Theme& t = d ? D : L;
    const auto& e = t.extended();
    add("menu separator", menu_separator_style, d, {e.background.strong.color});
    // Text is wanted explicitly here and comes from the same group as the background; the kit's
    // own card sets none.
    add("menu card", menu_card_style, d, {e.background.weakest.color, e.background.weakest.text, e.background.weak.color, 1, 5});
    add("grip", grip_style, d, {e.primary.weak.color, e.primary.weak.text});
    add("weak rule", weak_rule_style, d, {e.background.weak.color});
    add("tab chip on", [](const Theme& th) { return tab_chip_style(th, true); }, d,
        {e.primary.base.color.with_alpha(0.16f), {}, {}, 0, 6});
    add("tab chip off", [](const Theme& th) { return tab_chip_style(th, false); }, d, {std::nullopt, {}, {}, 0, 6});
    add("status error", [](const Theme& th) { return status_message_style(th, true); }, d,
        {e.danger.weak.color, e.danger.weak.text});
    add("status plain", [](const Theme& th) { return status_message_style(th, false); }, d, {e.background.base.color});
    add("progress strip", progress_strip_style, d, {e.background.base.color});
    // The flag picks between primary and danger, so false is a visible warning colour and not a
    // missing dot.
    add("rail dot 1", [](const Theme& th) { return rail_dot_style(th, true); }, d, {e.primary.base.color, {}, {}, 0, 999});
    add("rail dot 0", [](const Theme& th) { return rail_dot_style(th, false); }, d, {e.danger.base.color, {}, {}, 0, 999});
    add("status pill on", [](const Theme& th) { return status_pill_style(th, true); }, d,
        {t.palette().primary, {}, {}, 0, 999});
    add("status pill off", [](const Theme& th) { return status_pill_style(th, false); }, d,
        {t.palette().danger, {}, {}, 0, 999});
    add("tooltip", tooltip_style, d, {e.background.weak.color, e.background.weak.text, {}, 0, 2});
    add("initials badge", initials_badge_style, d, {t.palette().primary.with_alpha(0.13f), {}, {}, 0, 999});
    // Here only the byte 1 gives a tint; 2 and 255 look like 0. The selectable pill treats the
    // same bytes the other way and fills for anything but 0, so the two tests can't be merged.
    for (std::uint8_t v : {0, 1, 2, 255}) {
      add("selection tint " + std::to_string(v), [v](const Theme& th) { return selection_tint_style(th, v); }, d,
          {v == 1 ? std::optional(t.palette().primary.with_alpha(0.16f)) : std::nullopt, {}, {}, 0, 6});
    }
  }

  // The given colour has alpha 0.7, so a style that multiplied would give 0.7 * 0.25 = 0.175
  // instead of 0.25 and fail.
  const Color red = Color::rgb8(200, 40, 30, 0.7f);  // its own alpha is not the box's
  // Leaves out the last argument, which pins its default at 0.25.
  add("tinted box default", [red](const Theme& t) { return tinted_box_style(t, red); }, false,
      {red.with_alpha(0.25f), {}, {}, 0, 4});
  add("tinted box 1", [red](const Theme& t) { return tinted_box_style(t, red, 1.0f); }, true, {red.with_alpha(1), {}, {}, 0, 4});
  add("tinted box 0.6", [red](const Theme& t) { return tinted_box_style(t, red, 0.6f); }, false,
      {red.with_alpha(0.6f), {}, {}, 0, 4});
  return cases;
}

TEST(KitStyles, ContainerStylesByThemeAndCapturedValue) {
  for (const ContainerCase& c : container_cases()) {
    const ContainerStyle s = c.style(c.dark ? dark() : light());
    // Uses the same comparison as the buttons, so an unwanted text colour, border or visible
    // shadow fails as well.
    EXPECT_TRUE(same(c.label, s.background, s.text_color, s.border, s.shadow, c.want));
  }
}

TEST(KitStyles, PanelCardAtFullOpennessIsTheCard) {
  for (const Theme* t : {&light(), &dark()}) {
    const ContainerStyle a = panel_card_style(*t, 1.0f);
    const ContainerStyle b = card_style(*t);
    // Exact equality instead of near(): scaling by 1 must not change the colours at all.
    EXPECT_EQ(a.background.color, b.background.color);
    EXPECT_EQ(a.border.color, b.border.color);
    EXPECT_EQ(a.shadow.color, b.shadow.color);
  }
}

TEST(KitStyles, AccentGradientFadesAtBothEnds) {
  const Color gold = Color::from_hex(0xC9A227);
  const Color pale = Color::from_hex(0xE8D48A);
  for (bool d : {false, true}) {
    const ContainerStyle s = accent_gradient_style(d ? dark() : light(), gold, pale);
    ASSERT_EQ(s.background.kind, Background::Kind::Gradient);
    const auto& g = s.background.gradient;
    // acos(-1) is pi, so this wants an angle of pi / 2, about 1.5708.
    EXPECT_FLOAT_EQ(g.angle_radians, std::acos(-1.0f) / 2);
    // The style gets both colours and picks by theme: the first for light, the second for dark.
    const Color c = d ? pale : gold;
    // Stops the test on a wrong count, as the loop below reads four stops by index.
    ASSERT_EQ(g.stops.size(), 4u);
    const float offsets[] = {0, 0.25f, 0.75f, 1};
    const float alphas[] = {0, 1, 1, 0};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(g.stops[i].offset, offsets[i]);
      // The end stops must keep the accent's own red, green and blue with alpha 0. Plain
      // transparent black would fail, as near() compares all four channels.
      EXPECT_TRUE(near(g.stops[i].color, c.with_alpha(alphas[i]))) << i << " " << show(g.stops[i].color);
    }
    EXPECT_EQ(s.border.width, 0);
    EXPECT_EQ(s.border.radius, tk::Radius(999));
    EXPECT_EQ(s.shadow.color.a, 0);
    EXPECT_FALSE(s.text_color);
  }
}

// ---- texts and icons ----

TEST(KitStyles, TextAndIconColours) {
  struct Case {
    const char* label;
    bool dark;
    // Optional, because a style may leave the colour to the widget; an absent one must fail with
    // its label and not be read.
    std::optional<Color> got, want;
  };
  const auto& L = light();
  const auto& D = dark();
  const Case cases[] = {
      {"muted", false, muted_text_style(L), hex(0x726757)},
      {"muted", true, muted_text_style(D), hex(0xB3A692)},
      {"faint", false, faint_text_style(L), hex(0xA79A87)},
      {"faint", true, faint_text_style(D), hex(0x837665)},
      {"danger", false, danger_text_style(L), L.palette().danger},
      {"danger", true, danger_text_style(D), D.palette().danger},
      {"primary", false, primary_text_style(L), L.palette().primary},
      {"primary icon", true, primary_icon_style(D).color, D.extended().primary.base.color},
      {"muted icon", false, muted_icon_style(L).color, L.palette().text.with_alpha(0.38f)},
      {"muted icon", true, muted_icon_style(D).color, D.palette().text.with_alpha(0.38f)},
      {"rail icon on", true, rail_icon_style(D, Status::Active, true).color, D.palette().primary},
      {"rail icon off", false, rail_icon_style(L, Status::Hovered, false).color, L.palette().text.with_alpha(0.62f)},
      {"rail icon off", true, rail_icon_style(D, Status::Active, false).color, D.palette().text.with_alpha(0.62f)},
  };
  for (const Case& c : cases) {
    // Must come before the comparison, which reads through got. The wanted side is set in every
    // entry of the table, so it needs no such check.
    ASSERT_TRUE(c.got) << c.label;
    EXPECT_TRUE(near(*c.got, *c.want)) << c.label << (c.dark ? " dark " : " light ") << show(*c.got);
  }
}

TEST(KitStyles, StylesPlugIntoTheToolkitsFunctionTypes) {
  // The theme-only styles are handed to widgets as they are.
  tk::ContainerStyleFn c = card_style;
  tk::ButtonStyleFn b = pill_button_style;
  tk::TextColorFn t = muted_text_style;
  // Wrapped in a lambda that passes the status on. The icon style can also be called with a theme
  // alone, as the table above does, while this type is called with both.
  tk::SvgStyleFn i = [](const Theme& th, Status s) { return primary_icon_style(th, s); };
  // Calls through the stored functions, so this checks that they still reach the right style and
  // not just that the assignments compile.
  EXPECT_EQ(c(dark()).background.color, hex(0x262320));
  EXPECT_EQ(b(dark(), Status::Disabled).text_color, hex(0x837665));
  EXPECT_EQ(*t(light()), hex(0x726757));
  EXPECT_TRUE(i(light(), Status::Active).color);
}

}  // namespace
}  // namespace corvane::ui
