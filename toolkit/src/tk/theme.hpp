#pragma once
// Themes from a six-colour palette, and the style records widgets draw with.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tk/geometry.hpp"

namespace tk {

struct Palette {
  Color background, text, primary, success, warning, danger;
  static Palette light();
  static Palette dark();
};

struct Pair {
  Color color;
  Color text;
};

// `weakest` and `strongest` are set apart only in the background group (menu
// cards, separators); the colour groups repeat their weak and strong pairs.
struct Group {
  Pair base, weak, strong;
  Pair weakest, strongest;
};

struct ExtendedPalette {
  Group background, primary, success, danger;
  bool is_dark = false;
  static ExtendedPalette generate(const Palette& p);
};

class Theme {
 public:
  static Theme light();
  static Theme dark();
  static Theme custom(std::string name, Palette palette);
  const std::string& name() const { return name_; }
  const Palette& palette() const { return palette_; }
  const ExtendedPalette& extended() const { return extended_; }
  bool is_dark() const { return extended_.is_dark; }

 private:
  std::string name_;
  Palette palette_;
  ExtendedPalette extended_;
};

// Colour helpers the derivations use; public because custom styles want them too.
Color mix(Color a, Color b, float factor);
Color darken(Color c, float amount);
Color lighten(Color c, float amount);
float relative_luminance(Color c);
Color readable_text(Color background);

struct ColorStop { float offset = 0; Color color; };
struct LinearGradient {
  float angle_radians = 0;  // 0 points right; grows clockwise (y down)
  std::vector<ColorStop> stops;
};

struct Background {
  enum class Kind : std::uint8_t { None, Solid, Gradient };
  Kind kind = Kind::None;
  Color color;
  LinearGradient gradient;
  Background() = default;
  Background(Color c) : kind(Kind::Solid), color(c) {}  // NOLINT: a colour is a background
  Background(LinearGradient g) : kind(Kind::Gradient), gradient(std::move(g)) {}  // NOLINT
};

struct Border {
  Color color = Color::transparent;
  float width = 0;
  Radius radius;
};

struct Shadow {
  Color color = Color::transparent;
  Vector offset;
  float blur = 0;
};

struct ContainerStyle {
  std::optional<Color> text_color;
  Background background;
  Border border;
  Shadow shadow;
};

enum class Status : std::uint8_t { Active, Hovered, Pressed, Disabled, Focused };

struct ButtonStyle {
  Background background;
  Color text_color = Color::black;
  Border border;
  Shadow shadow;
};

struct TextInputStyle {
  Background background;
  Border border;
  Color icon = Color::black;
  Color placeholder;
  Color value = Color::black;
  Color selection;
};

struct CheckboxStyle {
  Background background;
  Color icon_color;
  Border border;
  std::optional<Color> text_color;
};

struct RadioStyle {
  Background background;
  Color dot_color;
  float border_width = 1;
  Color border_color;
  std::optional<Color> text_color;
};

struct TogglerStyle {
  Color background;
  float background_border_width = 0;
  Color background_border_color = Color::transparent;
  Color foreground;
};

struct SliderStyle {
  Color rail_active, rail_inactive;
  float rail_width = 4;
  Color handle_color;
  float handle_radius = 7;
  Color handle_border_color = Color::transparent;
  float handle_border_width = 0;
};

struct ProgressBarStyle {
  Background background;
  Background bar;
  Border border;
};

struct PickListStyle {
  Color text_color, placeholder_color, handle_color;
  Background background;
  Border border;
};

struct MenuStyle {
  Background background;
  Border border;
  Color text_color, selected_text_color;
  Background selected_background;
  Shadow shadow;
};

struct ScrollableStyle {
  Background rail_background;
  Border rail_border;
  Color scroller_color;
  Radius scroller_radius;
  Background container;
};

struct RuleStyle {
  Color color;
  float width = 1;
  Radius radius;
};

struct SvgStyle {
  std::optional<Color> color;  // tint; none keeps the image's own colours
};

// Styles are pure functions of the theme and the widget's status.
using ContainerStyleFn = std::function<ContainerStyle(const Theme&)>;
using ButtonStyleFn = std::function<ButtonStyle(const Theme&, Status)>;
using TextInputStyleFn = std::function<TextInputStyle(const Theme&, Status)>;
using CheckboxStyleFn = std::function<CheckboxStyle(const Theme&, Status, bool checked)>;
using RadioStyleFn = std::function<RadioStyle(const Theme&, Status, bool selected)>;
using TogglerStyleFn = std::function<TogglerStyle(const Theme&, Status, bool on)>;
using SliderStyleFn = std::function<SliderStyle(const Theme&, Status)>;
using ProgressBarStyleFn = std::function<ProgressBarStyle(const Theme&)>;
using PickListStyleFn = std::function<PickListStyle(const Theme&, Status)>;
using MenuStyleFn = std::function<MenuStyle(const Theme&)>;
using ScrollableStyleFn = std::function<ScrollableStyle(const Theme&, Status)>;
using RuleStyleFn = std::function<RuleStyle(const Theme&)>;
using SvgStyleFn = std::function<SvgStyle(const Theme&, Status)>;
using TextColorFn = std::function<std::optional<Color>(const Theme&)>;

namespace style {
ContainerStyle transparent(const Theme&);
ContainerStyle rounded_box(const Theme&);
ContainerStyle bordered_box(const Theme&);
ButtonStyle primary(const Theme&, Status);
ButtonStyle secondary(const Theme&, Status);
ButtonStyle danger(const Theme&, Status);
ButtonStyle text_button(const Theme&, Status);
// The ring around a button that has the keyboard focus, whatever its own
// style: drawn just outside it, so it shows on filled and bare buttons alike.
Border focus_ring(const Theme&, Radius button_radius);
TextInputStyle text_input(const Theme&, Status);
CheckboxStyle checkbox(const Theme&, Status, bool);
RadioStyle radio(const Theme&, Status, bool);
TogglerStyle toggler(const Theme&, Status, bool);
SliderStyle slider(const Theme&, Status);
ProgressBarStyle progress_bar(const Theme&);
PickListStyle pick_list(const Theme&, Status);
MenuStyle menu(const Theme&);
ScrollableStyle scrollable(const Theme&, Status);
RuleStyle rule(const Theme&);
}  // namespace style

}  // namespace tk
