// The kit's gallery: every style in its four statuses, the icons at 15, 21
// and 40 px, and a contact sheet for one person, each rendered offscreen in
// both themes to PNGs under build/gallery/ for looking at. It runs in a child
// process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include "gallery/gallery_support.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../kit/run_in_child.hpp"
#include "assets.hpp"
#include "gui/app/theme.hpp"
#include "gui/kit/glyph_fonts.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "product_profile.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

using gallery::app_theme;
using gallery::gallery_dir;
using gallery::register_window_fonts;

using tk::Element;
using tk::Status;
using tk::Theme;

// Builds three sheets of widgets as element trees and saves each as a light and a dark PNG. Styles
// go into the trees as functions of the theme, so a sheet is put together without knowing its
// theme and gets its colours when it is rendered. The parent test starts a child process with a
// filter for the rendering test, then checks the exit code and that the six files exist. The child
// sets up the platform and the fonts before it draws, as the sheets ask for named font families.
// Sheet names and theme suffixes are written out in both tests and must stay the same in both.
tk::Text label(std::string s, float size = 12) {
  return tk::text(std::move(s)).size(size).line_height(tk::LineHeight::factor(1.3f));
}

// A button's look in one status, drawn as the container it paints.
Element button_look(std::function<tk::ButtonStyle(const Theme&, Status)> style, Status status, std::string text) {
  // The lambda is kept in the returned element and runs later, when the theme is known, so it
  // captures the style and the status by value; references to the parameters would dangle by then.
  auto look = [style, status](const Theme& t) {
    // A container has no status of its own, so the fixed one is passed here. That is how a hovered
    // or pressed look can be drawn with no pointer over it.
    const tk::ButtonStyle b = style(t, status);
    tk::ContainerStyle c;
    c.text_color = b.text_color;
    c.background = b.background;
    c.border = b.border;
    c.shadow = b.shadow;
    return c;
  };
  return tk::element(tk::container(label(std::move(text))).padding(tk::Padding(5, 10)).style(tk::ContainerStyleFn(look)));
}

// Two tables drive the sheet: button styles on the left in four statuses, container styles on the
// right, with text and icon styles below them. To show another style, add a row to the matching
// table; the loops do the rest.
Element styles_sheet() {
  // A std::function holds both the plain style functions and the lambdas that fix an extra
  // argument, so one table takes both.
  struct Named {
    const char* name;
    std::function<tk::ButtonStyle(const Theme&, Status)> style;
  };
  // Styles with a third argument are wrapped in a lambda that fixes it, and the label hints at the
  // value: "rail_button_style sel" passes true, plain "rail_button_style" passes false. A style
  // with two looks therefore needs two rows.
  const std::vector<Named> buttons = {
      {"pill_button_style", pill_button_style},
      {"soft_tinted_style", soft_tinted_style},
      {"ghost_button_style", ghost_button_style},
      {"link_button_style", link_button_style},
      {"primary_pill_style", primary_pill_style},
      {"danger_pill_style", danger_pill_style},
      {"tinted_pill_style", tinted_pill_style},
      {"combo_option_style hi", [](const Theme& t, Status s) { return combo_option_style(t, s, true); }},
      {"combo_option_style", [](const Theme& t, Status s) { return combo_option_style(t, s, false); }},
      {"selectable_pill_style 1", [](const Theme& t, Status s) { return selectable_pill_style(t, s, 1); }},
      {"dimmable_pill_style off", [](const Theme& t, Status s) { return dimmable_pill_style(t, s, false); }},
      {"zebra_row_style", zebra_row_style},
      {"rail_button_style sel", [](const Theme& t, Status s) { return rail_button_style(t, s, true); }},
      {"rail_button_style", [](const Theme& t, Status s) { return rail_button_style(t, s, false); }},
      {"nav_button_style sel", [](const Theme& t, Status s) { return nav_button_style(t, s, true); }},
      {"nav_button_style", [](const Theme& t, Status s) { return nav_button_style(t, s, false); }},
      {"card_button_style", card_button_style},
  };
  tk::Column buttons_col;
  buttons_col.spacing(6.0f);
  tk::Row head;
  // The heading uses the same widths as the rows below, 170 px for the name and 96 px for each
  // status, and the same 8 px spacing. Change them together or the headings no longer stand over
  // their columns.
  head.spacing(8.0f).push(tk::container(label("button", 11)).width(tk::Length::fixed(170)));
  // These words are matched to the statuses by position only, so their order must be that of the
  // status list in the row loop.
  for (const char* s : {"active", "hovered", "pressed", "disabled"})
    head.push(tk::container(label(s, 11).style(tk::TextColorFn(muted_text_style))).width(tk::Length::fixed(96)));
  buttons_col.push(std::move(head));
  for (const Named& b : buttons) {
    tk::Row r;
    r.spacing(8.0f).align_y(tk::Alignment::Center);
    r.push(tk::container(label(b.name, 11)).width(tk::Length::fixed(170)));
    // Same order as the words in the heading row: active, hovered, pressed, disabled.
    for (Status s : {Status::Active, Status::Hovered, Status::Pressed, Status::Disabled})
      r.push(tk::container(button_look(b.style, s, "Button")).width(tk::Length::fixed(96)));
    buttons_col.push(std::move(r));
  }

  // The size comes last and has defaults, so most rows give just a name and a style and are drawn
  // at 120 by 28 px.
  struct Box {
    const char* name;
    tk::ContainerStyleFn style;
    float w = 120, h = 28;
  };
  const tk::Color red = tk::Color::rgb8(200, 60, 40);
  // A row gives its own size where 120 by 28 px would not suit the style: rules are 1 or 2 px
  // high, the dots 10 by 10, the badge 40 by 40 and the gradient strip 180 by 4.
  const std::vector<Box> boxes = {
      {"card_style", card_style},
      {"popover_style", popover_style},
      {"divider_style", divider_style, 120, 1},
      {"menu_separator_style", menu_separator_style, 120, 1},
      {"menu_card_style", menu_card_style},
      {"panel_card_style 1", [](const Theme& t) { return panel_card_style(t, 1); }},
      {"panel_card_style 0.4", [](const Theme& t) { return panel_card_style(t, 0.4f); }},
      {"grip_style", grip_style},
      {"weak_rule_style", weak_rule_style, 120, 2},
      {"tab_chip_style on", [](const Theme& t) { return tab_chip_style(t, true); }},
      {"tab_chip_style off", [](const Theme& t) { return tab_chip_style(t, false); }},
      {"status_message_style err", [](const Theme& t) { return status_message_style(t, true); }},
      {"status_message_style", [](const Theme& t) { return status_message_style(t, false); }},
      {"progress_strip_style", progress_strip_style},
      {"rail_dot_style 1 / 0", [](const Theme& t) { return rail_dot_style(t, true); }, 10, 10},
      {"", [](const Theme& t) { return rail_dot_style(t, false); }, 10, 10},
      {"status_pill_style on", [](const Theme& t) { return status_pill_style(t, true); }},
      {"status_pill_style off", [](const Theme& t) { return status_pill_style(t, false); }},
      {"tooltip_style", tooltip_style},
      {"tinted_box_style", [red](const Theme& t) { return tinted_box_style(t, red); }},
      {"tinted_box_style 1", [red](const Theme& t) { return tinted_box_style(t, red, 1.0f); }},
      {"selection_tint_style 1", [](const Theme& t) { return selection_tint_style(t, 1); }},
      {"initials_badge_style", initials_badge_style, 40, 40},
      {"modal_backdrop_style", modal_backdrop_style},
      {"accent_gradient_style",
       [](const Theme& t) {
         return accent_gradient_style(t, tk::Color::from_hex(0xB8892E), tk::Color::from_hex(0xE3C27A));
       },
       180, 4},
  };
  tk::Column boxes_col;
  boxes_col.spacing(8.0f);
  for (const Box& b : boxes) {
    tk::Row r;
    r.spacing(8.0f).align_y(tk::Alignment::Center);
    r.push(tk::container(label(b.name, 11)).width(tk::Length::fixed(170)));
    // The empty Space gives the container its size, so what shows is the style's own paint and
    // nothing else.
    r.push(tk::container(tk::Space(tk::Length::fixed(b.w), tk::Length::fixed(b.h))).style(b.style));
    boxes_col.push(std::move(r));
  }
  // Text styles need no box: each label is drawn in the style it names.
  tk::Column texts_col;
  texts_col.spacing(4.0f);
  texts_col.push(label("muted_text_style", 13).style(tk::TextColorFn(muted_text_style)));
  texts_col.push(label("faint_text_style", 13).style(tk::TextColorFn(faint_text_style)));
  texts_col.push(label("danger_text_style", 13).style(tk::TextColorFn(danger_text_style)));
  texts_col.push(label("primary_text_style", 13).style(tk::TextColorFn(primary_text_style)));
  // One icon in four looks side by side, so that only the colouring differs: two plain svgs with
  // the primary and the muted style, then the rail's own icon with its flag on and off.
  tk::Row icons;
  icons.spacing(10.0f);
  icons.push(tk::svg(icon_handle("people")).width(tk::Length::fixed(24)).height(tk::Length::fixed(24))
                 .style(tk::SvgStyleFn(primary_icon_style)));
  icons.push(tk::svg(icon_handle("people")).width(tk::Length::fixed(24)).height(tk::Length::fixed(24))
                 .style(tk::SvgStyleFn(muted_icon_style)));
  icons.push(rail_icon("people", true));
  icons.push(rail_icon("people", false));
  texts_col.push(std::move(icons));
  boxes_col.push(std::move(texts_col));
  return tk::element(tk::row({std::move(buttons_col), std::move(boxes_col)}).spacing(32.0f).padding(tk::Padding(16)));
}

// Draws the whole icon set once for each size, as a heading followed by lines of at most 11 icons
// with their names.
Element icons_sheet() {
  tk::Column all;
  all.spacing(14.0f).padding(tk::Padding(16));
  for (float px : {15.f, 21.f, 40.f}) {
    all.push(label(std::to_string(int(px)) + " px", 13).font(tk::Font::named("Inter", tk::Weight::Semibold)));
    tk::Row line;
    line.spacing(6.0f);
    std::size_t in_line = 0;
    // Moves the finished line into the sheet and starts a new one. A moved-from row must not be
    // filled further, so it is replaced, and the new row needs its spacing set again.
    auto flush = [&] {
      all.push(std::move(line));
      line = tk::Row();
      line.spacing(6.0f);
      in_line = 0;
    };
    // The list is copied so that one more entry can be added by hand; it then goes through
    // icon_handle like the names from icon_names(). The views point at a string literal for that
    // entry, which outlives the loop.
    std::vector<std::string_view> names(icon_names().begin(), icon_names().end());
    names.push_back("(dot)");
    for (std::string_view name : names) {
      // Width and height are both set to px, so each icon gets a square of the size named in the
      // heading.
      auto icon = tk::svg(icon_handle(name)).width(tk::Length::fixed(px)).height(tk::Length::fixed(px))
                      .style(tk::SvgStyleFn([](const Theme& t, Status s) { return rail_icon_style(t, s, false); }));
      // The cell is 78 px wide at each of the three sizes, so captions get the same room under a
      // 15 px icon as under a 40 px one.
      line.push(tk::column({std::move(icon), label(std::string(name), 9).style(tk::TextColorFn(muted_text_style))})
                    .spacing(3.0f)
                    .align_x(tk::Alignment::Center)
                    .width(tk::Length::fixed(78)));
      // The count goes up before the test, so the eleventh icon closes its line. With 25 names the
      // lines hold 11, 11 and 3.
      if (++in_line == 11) flush();
    }
    // Adds the last, partly filled line. When the number of names is a multiple of 11, the counter
    // is back at 0 here and no empty line is added.
    if (in_line) flush();
  }
  return tk::element(std::move(all));
}

// A real button, unlike button_look: the style gets its status from the button and not from the
// caller. No code here reads the message it sends.
Element pill(std::function<tk::ButtonStyle(const Theme&, Status)> style, std::string text) {
  return tk::element(tk::button(label(std::move(text), 13)).on_press(tk::Message::wrap(1)).style(tk::ButtonStyleFn(style)));
}

// Assembles the pieces from the inside out and moves each into its parent, so a local such as
// badge or body must not be used again once it is placed. The result is a rail on the left and a
// 420 px column with the link card, the titled card and the menu on the right.
Element contact_sheet() {
  // One person, as the kit's pieces would show her.
  auto badge = tk::container(label("AK", 15).font(tk::Font::named("Fraunces", tk::Weight::Semibold))
                                 .style(tk::TextColorFn(primary_text_style)))
                   .width(tk::Length::fixed(40))
                   .height(tk::Length::fixed(40))
                   .align_x(tk::Alignment::Center)
                   .align_y(tk::Alignment::Center)
                   .style(tk::ContainerStyleFn(initials_badge_style));
  auto who = tk::column({label("Person", 12).style(tk::TextColorFn(muted_text_style)),
                         label("Anna Kowalska · 1901 – 1978", 14).font(tk::Font::named("Inter", tk::Weight::Semibold))})
                 .spacing(2.0f);
  // The horizontal space between the name and the arrow takes up what is left of the 300 px, which
  // pushes the arrow to the right edge.
  auto link_card = tk::container(tk::row({std::move(badge), std::move(who), tk::horizontal_space(),
                                          label("›", 17).style(tk::TextColorFn(faint_text_style))})
                                     .spacing(12.0f)
                                     .align_y(tk::Alignment::Center))
                       .width(tk::Length::fixed(300))
                       .padding(tk::Padding(12))
                       .style(tk::ContainerStyleFn(card_style));

  // The sign after the caption is text and not an svg, as are those on the ghost buttons below, so
  // it is drawn with the fonts registered at the start. A missing fallback would show up here.
  auto hint_row = tk::row({label("Birth place", 13), label("ⓘ", 13).style(tk::TextColorFn(muted_text_style)),
                           label("CHANGED", 11).font(tk::Font::named("Inter", tk::Weight::Semibold))
                               .style(tk::TextColorFn(primary_text_style))})
                      .spacing(4.0f)
                      .align_y(tk::Alignment::Center);
  auto glyphs = tk::row({pill(ghost_button_style, "✎"), pill(ghost_button_style, "⇄"), pill(ghost_button_style, "✕"),
                         pill(ghost_button_style, "⋮")})
                    .spacing(2.0f);
  auto actions = tk::row({pill(primary_pill_style, "Save"), pill(pill_button_style, "Cancel"),
                          pill(tinted_pill_style, "Tree"), pill(danger_pill_style, "Delete"),
                          pill(link_button_style, "Open page")})
                     .spacing(6.0f);
  // The first two chips use the same style with 1 and 0 as its last argument, so its two ends can
  // be compared; the third shows the dimmed look.
  auto chips = tk::row({pill([](const Theme& t, Status s) { return selectable_pill_style(t, s, 1); }, "Births"),
                        pill([](const Theme& t, Status s) { return selectable_pill_style(t, s, 0); }, "Deaths"),
                        pill([](const Theme& t, Status s) { return dimmable_pill_style(t, s, false); }, "Other")})
                   .spacing(4.0f);
  // The card takes its body as one vector of elements, so rows of different types are wrapped as
  // Element first.
  std::vector<Element> body;
  body.push_back(tk::element(std::move(hint_row)));
  body.push_back(tk::element(tk::container(label("Kraków, Małopolska", 13).style(tk::TextColorFn(muted_text_style)))
                                 .padding(tk::Padding(4, 8))
                                 .style(tk::ContainerStyleFn(popover_style))));
  body.push_back(tk::element(std::move(glyphs)));
  body.push_back(tk::element(std::move(actions)));
  body.push_back(tk::element(std::move(chips)));
  auto card = icon_titled_card("people", "Anna Kowalska", 7, std::move(body));

  tk::Column rail;
  rail.spacing(4.0f);
  // Only the first entry, "people", is drawn as selected; the other six get false.
  bool first = true;
  for (const char* name : {"people", "inspector", "tree", "map", "places", "sources", "anniversaries"}) {
    // The flag goes to both the icon and the button style, so the two agree. The style lambda
    // copies it, because the variable changes right after the push and is gone by the time the
    // sheet is rendered.
    rail.push(tk::button(tk::container(rail_icon(name, first)).width(tk::Length::fixed(24)).align_x(tk::Alignment::Center))
                  .width(tk::Length::fixed(38))
                  .padding(tk::Padding(6))
                  .on_press(tk::Message::wrap(1))
                  .style(tk::ButtonStyleFn([first](const Theme& t, Status s) { return rail_button_style(t, s, first); })));
    first = false;
  }

  tk::Column menu;
  menu.spacing(0.0f).width(tk::Length::fixed(170));
  for (const char* item : {"Show in tree", "Add parent", "Add child"})
    menu.push(tk::button(label(item, 13)).width(tk::Length::fill()).padding(tk::Padding(2, 6))
                  .on_press(tk::Message::wrap(1)).style(tk::ButtonStyleFn(ghost_button_style)));
  // The separator is an empty space 1 px high. It fills the width of the menu, which is fixed at
  // 170 px.
  menu.push(tk::container(tk::Space(tk::Length::fill(), tk::Length::fixed(1))).width(tk::Length::fill())
                .style(tk::ContainerStyleFn(menu_separator_style)));
  // The red of this entry comes from the label's own text style; the button keeps the ghost style
  // of the entries above.
  menu.push(tk::button(label("Delete", 13).style(tk::TextColorFn(danger_text_style))).width(tk::Length::fill())
                .padding(tk::Padding(2, 6)).on_press(tk::Message::wrap(1)).style(tk::ButtonStyleFn(ghost_button_style)));
  auto menu_card = tk::container(std::move(menu)).padding(tk::Padding(4)).style(tk::ContainerStyleFn(menu_card_style));

  auto right = tk::column({tk::element(std::move(link_card)), std::move(card), tk::element(std::move(menu_card))})
                   .spacing(14.0f)
                   .width(tk::Length::fixed(420));
  return tk::element(tk::row({tk::element(std::move(rail)), tk::element(std::move(right))}).spacing(16.0f).padding(tk::Padding(16)));
}

// Does the drawing, and only in the child process. In a plain run of the test program it skips
// itself, and Gallery.Renders starts it.
TEST(GalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside Gallery.Renders";
  tk::init_platform(true);
  register_window_fonts();
  const std::filesystem::path dir = gallery_dir();
  // Does nothing when the folder is already there; any other failure throws and so fails the test.
  std::filesystem::create_directories(dir);
  for (bool dark : {false, true}) {
    const Theme theme = app_theme(dark);
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    // Holds the function that builds the sheet, not a built sheet, so each theme gets a fresh
    // tree.
    struct Sheet {
      const char* name;
      std::function<Element()> view;
      tk::Size size;
    };
    // The name is the start of the file name, and the size is that of the picture in pixels.
    for (const Sheet& sheet : {Sheet{"styles", styles_sheet, {860, 1000}}, Sheet{"icons", icons_sheet, {900, 620}},
                               Sheet{"contact_sheet", contact_sheet, {520, 520}}}) {
      const tk::Snapshot shot = tk::render_element(sheet.view(), sheet.size, theme);
      // A wrong width ends the test at once, while a failed save below is only noted and the next
      // sheet is still drawn.
      ASSERT_EQ(shot.width, std::uint32_t(sheet.size.width));
      EXPECT_TRUE(tk::save_png(shot, dir / (std::string(sheet.name) + suffix))) << sheet.name;
    }
  }
}

// Skips itself in the child, so that a child run with a wider filter does not start children of
// its own.
TEST(Gallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  // The filter is matched against the full test name, so HomeGalleryChild is not run by it. Qt's
  // offscreen platform lets the child draw without a display.
  EXPECT_EQ(testing::run_in_child("GalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  // Checked even when the child has failed, so the output also names the pictures that are
  // missing: three sheets in two themes, six files.
  for (const char* name : {"styles", "icons", "contact_sheet"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(std::filesystem::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
