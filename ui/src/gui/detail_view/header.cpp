/*
 * Draws the card at the top of the inspector: portrait or silhouette on the left, title and life
 * dates on the right, on a background tinted with the theme's primary colour. person_header_card
 * puts the parts together and turns the caller's fade into a tint weight. Colours are worked out
 * in style callbacks from the theme they are given, so none is fixed when the card is built.
 */
#include "gui/detail_view/header.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gui/detail_view/facts.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Both shapes are filled with currentColor, so the drawing carries no colour of its own.
constexpr std::string_view kSilhouetteSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
    "<circle cx=\"12\" cy=\"8.4\" r=\"4.1\" fill=\"currentColor\"/>"
    "<path d=\"M4 21C4.8 16.2 7.8 13.8 12 13.8C16.2 13.8 19.2 16.2 20 21Z\" fill=\"currentColor\"/>"
    "</svg>";

// Built on the first call and then shared, so the bytes are copied into a handle only once.
const tk::SvgHandle& silhouette_handle() {
  static const tk::SvgHandle handle =
      tk::SvgHandle::from_memory(std::vector<std::uint8_t>(kSilhouetteSvg.begin(), kSilhouetteSvg.end()));
  return handle;
}

tk::ContainerStyle placeholder_box_style(const tk::Theme& theme) {
  tk::ContainerStyle s;
  s.background = theme.is_dark() ? tk::Color::rgb8(46, 42, 37) : tk::Color::rgb8(239, 231, 216);
  s.border = {kit_colors(theme).border, 1, 6};
  return s;
}

// A death with neither date nor place still says that the person has died, through a text of its
// own. A place alone is enough to show the normal line.
std::string life_line(std::string_view mark, const Event& event, bool death) {
  std::string line(mark);
  line += ' ';
  if (death && !event.date && !event.place) line += lookup_text("value.deceased_unknown");
  else line += date_place_text(event.date, event.place ? &event.place->text : nullptr);
  return line;
}

}  // namespace

// A fade of 0 gives the full tint of 0.16, 0.5 gives 0.08, and 1 or more gives none. The clamp
// keeps values outside 0 to 1 from strengthening the tint or turning it negative.
float header_tint_weight(float fade) { return 0.16f * (1.0f - std::clamp(fade, 0.0f, 1.0f)); }

tk::ContainerStyle header_card_style(const tk::Theme& theme, float weight) {
  tk::ContainerStyle s = card_style(theme);
  if (weight > 0) {
    const tk::Color base = kit_colors(theme).paper;
    const tk::Color primary = theme.palette().primary;
    // Moves each channel from the paper colour towards the primary by the weight: 1.0 towards 0.5
    // at 0.16 gives 0.92. At weight 0 the background of card_style stays.
    s.background = tk::Color{base.r + weight * (primary.r - base.r), base.g + weight * (primary.g - base.g),
                             base.b + weight * (primary.b - base.b), 1.0f};
  }
  return s;
}

// The box is 74 wide, the same number the header passes to media_tile for a real portrait.
tk::Element portrait_placeholder() {
  tk::Svg figure = tk::svg(silhouette_handle())
                       .width(tk::fixed(52))
                       .height(tk::fixed(52))
                       .style([](const tk::Theme& theme, tk::Status) {
                         return tk::SvgStyle{*faint_text_style(theme)};
                       });
  return tk::element(tk::container(std::move(figure))
                         .width(tk::fixed(74))
                         .height(tk::fixed(98))
                         .align_x(tk::Alignment::Center)
                         .align_y(tk::Alignment::Center)
                         .style(placeholder_box_style)
                         .id("portrait-placeholder"));
}

tk::Element person_header_card(const Person& person, const std::filesystem::path& vault_root, float fade) {
  const std::optional<std::string> portrait = vault_portrait_entry(vault_root, person.media);
  tk::Element picture = portrait ? media_tile(vault_root, *portrait, 74) : portrait_placeholder();

  tk::Column info = tk::column({tk::element(sized_text(person_title(person), 24)
                                                .font(tk::Font::named("Fraunces", tk::Weight::Semibold)))})
                        .spacing(2);
  // A missing birth or death record adds no line at all, unlike a death record without details.
  if (person.birth)
    info.push(sized_text(life_line("\xE2\x9C\xB6", *person.birth, false), 13).style(muted_text_style));
  if (person.death)
    info.push(sized_text(life_line("\xE2\x9C\x9D", *person.death, true), 13).style(muted_text_style));

  tk::Row row = tk::row({std::move(picture), tk::element(std::move(info))}).spacing(12).align_y(tk::Alignment::Start);
  // Captured by value below, because the style callback outlives this call.
  const float weight = header_tint_weight(fade);
  return tk::element(tk::container(tk::column({accent_rule(), tk::element(std::move(row))}).spacing(8).width(tk::fill()))
                         .padding(12)
                         .width(tk::fill())
                         .style([weight](const tk::Theme& theme) { return header_card_style(theme, weight); }));
}

}  // namespace corvane::ui
